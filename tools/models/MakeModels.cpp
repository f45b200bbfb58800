// make_models <game folder>: writes the sample models (.x text files) and the
// files that go with them into the game folder.
#include "tools/models/SampleModels.h"
#include "tools/models/XWriter.h"
#include "tools/models/YardModels.h"

#include <cstdio>
#include <string>

// Runs each generator in turn, gathers the files they return in memory as path and text, and only
// then saves them under the folder given. A generator that throws therefore leaves the folder
// untouched. The exit code is 0 on success, 1 on a failed write and 2 on wrong usage.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_models <game folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    // Every generator's files, in this order.
    using Builder = std::vector<xgen::SampleFile> (*)();
    // A generator missing from this table is never run, so its files are not written.
    const Builder builders[] = {
        xgen::BuildStaticModels,
        xgen::BuildFigure,
        xgen::BuildDrivers,
        xgen::BuildVehicleModels,
        xgen::BuildHarvestModels,
        xgen::BuildYardModels,
        xgen::BuildSkyModels,
        xgen::BuildPlayerModels,
        xgen::BuildPlantModels,
        xgen::BuildGrassModels,
        xgen::BuildFieldModels,
        xgen::BuildSiloModels,
        xgen::BuildHiredModels,
        xgen::BuildGrassMachineModels,
        xgen::BuildLoaderModels,
        xgen::BuildOrchardModels,
        xgen::BuildAnimalModels,
        xgen::BuildBuildingModels,
        xgen::BuildWorkers,
        xgen::BuildOrchardMachineModels,
        xgen::BuildRoadModels,
        xgen::BuildSceneryModels,
        xgen::BuildMeadowModels,
        xgen::BuildPowerLineModels,
        xgen::BuildWindmillModels,
    };
    std::vector<xgen::SampleFile> files;
    // The vector returned by build() lives until the inner loop ends, so its elements can be moved
    // from.
    for (const Builder build : builders)
        for (xgen::SampleFile& f : build())
            files.push_back(std::move(f));
    // The first failure ends the run; files saved before it are not removed.
    for (const xgen::SampleFile& f : files) {
        if (!xgen::SaveFile(folder + "/" + f.path, f.text)) {
            std::fprintf(stderr, "make_models: cannot write %s/%s\n", folder.c_str(), f.path.c_str());
            return 1;
        }
    }
    std::printf("make_models: %zu files written to %s\n", files.size(), folder.c_str());
    return 0;
}
