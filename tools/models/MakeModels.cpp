// make_models <game folder>: writes the sample models (.x text files) and the
// files that go with them into the game folder.
#include "tools/models/SampleModels.h"
#include "tools/models/XWriter.h"
#include "tools/models/YardModels.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_models <game folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::vector<xgen::SampleFile> files = xgen::BuildStaticModels();
    for (xgen::SampleFile& f : xgen::BuildFigure())
        files.push_back(std::move(f));
    for (xgen::SampleFile& f : xgen::BuildDrivers())
        files.push_back(std::move(f));
    for (xgen::SampleFile& f : xgen::BuildVehicleModels())
        files.push_back(std::move(f));
    for (xgen::SampleFile& f : xgen::BuildHarvestModels())
        files.push_back(std::move(f));
    for (xgen::SampleFile& f : xgen::BuildYardModels())
        files.push_back(std::move(f));
    for (xgen::SampleFile& f : xgen::BuildSkyModels())
        files.push_back(std::move(f));
    for (xgen::SampleFile& f : xgen::BuildPlayerModels())
        files.push_back(std::move(f));
    for (xgen::SampleFile& f : xgen::BuildPlantModels())
        files.push_back(std::move(f));
    for (xgen::SampleFile& f : xgen::BuildGrassModels())
        files.push_back(std::move(f));
    for (xgen::SampleFile& f : xgen::BuildFieldModels())
        files.push_back(std::move(f));
    for (xgen::SampleFile& f : xgen::BuildSiloModels())
        files.push_back(std::move(f));
    for (xgen::SampleFile& f : xgen::BuildHiredModels())
        files.push_back(std::move(f));
    for (xgen::SampleFile& f : xgen::BuildGrassMachineModels())
        files.push_back(std::move(f));
    for (xgen::SampleFile& f : xgen::BuildLoaderModels())
        files.push_back(std::move(f));
    for (xgen::SampleFile& f : xgen::BuildOrchardModels())
        files.push_back(std::move(f));
    for (xgen::SampleFile& f : xgen::BuildAnimalModels())
        files.push_back(std::move(f));
    for (xgen::SampleFile& f : xgen::BuildBuildingModels())
        files.push_back(std::move(f));
    for (const xgen::SampleFile& f : files) {
        if (!xgen::SaveFile(folder + "/" + f.path, f.text)) {
            std::fprintf(stderr, "make_models: cannot write %s/%s\n", folder.c_str(), f.path.c_str());
            return 1;
        }
    }
    std::printf("make_models: %zu files written to %s\n", files.size(), folder.c_str());
    return 0;
}
