// The sample models of the game folder and the text files that go with them.
#pragma once

#include <string>
#include <vector>

namespace xgen {

struct SampleFile {
    std::string path;   // relative to the game folder, '/' between folders
    std::string text;
};

// The static meshes: a box, a two-material barn, a tree, a three-level
// silo, a mesh kept off-centre, a grass tuft, a box with DeclData, the
// pallet box and its five fruit surfaces, the round hay bale and its hull.
std::vector<SampleFile> BuildStaticModels();

// The sample machines (tractor, bale trailer, plough), their wheels and
// their socket files.
std::vector<SampleFile> BuildVehicleModels();

// The harvest machines (combine with its lift and pipe, header, seed drill)
// and their socket files.
std::vector<SampleFile> BuildHarvestModels();

// One sample machine's body written at another mesh path (the game's name,
// '\\' between folders) with its socket file
// "scripts/mesh_sockets/<socketFile>": the hired workers' machines are the
// sample machines under their own names, their wheels and moving parts the
// sample machines' own meshes.
std::vector<SampleFile> TractorBodyFiles(const char* meshFile, const char* socketFile);
std::vector<SampleFile> PloughBodyFiles(const char* meshFile, const char* socketFile);
std::vector<SampleFile> CultivatorBodyFiles(const char* meshFile, const char* socketFile);
std::vector<SampleFile> CombineBodyFiles(const char* meshFile, const char* socketFile);
std::vector<SampleFile> HeaderBodyFiles(const char* meshFile, const char* socketFile);
std::vector<SampleFile> DrillBodyFiles(const char* meshFile, const char* socketFile);

// The rigged citizen figure with its animations and its "sockets.txt".
std::vector<SampleFile> BuildFigure();

// The sky dome with its cloud layer.
std::vector<SampleFile> BuildSkyModels();

// The three vehicle drivers (the citizen's rig in three colours) with their
// looping "drive" animation and their (empty) socket files.
std::vector<SampleFile> BuildDrivers();

// The hero (the player's own mesh) and the weather station's base, mast,
// vane and cups with the mast's socket file.
std::vector<SampleFile> BuildPlayerModels();

// The crop models of "prefabs\plants\": four growth stages, the stubble and
// a level-of-detail model per crop, and the weed.
std::vector<SampleFile> BuildPlantModels();

// The wild grass tufts of "prefabs\grass\": three tufts and a
// level-of-detail model of each.
std::vector<SampleFile> BuildGrassModels();

// The field square "models\fields\field_square.x": a unit square facing up
// with the never-drawn texture "do_not_render.dds".
std::vector<SampleFile> BuildFieldModels();

// The farm's silo pad with its socket file, and the 24 bins bought for it
// (six goods kinds, four upgrades each).
std::vector<SampleFile> BuildSiloModels();

// The hired workers' machines (tractor, combine, header, plough, cultivator,
// seed drill) and the crop-dusting plane with its rotor and rotor echo.
std::vector<SampleFile> BuildHiredModels();
// The bale wrapper with its lift, elevator, table and stretcher, and the
// rake with its rotor, and their socket files.
std::vector<SampleFile> BuildGrassMachineModels();
// The orchard plants of "prefabs\orchard\": an apple tree and a
// blackcurrant bush as seedling, small and grown, and three fruit stages of each.
std::vector<SampleFile> BuildOrchardModels();

struct Socket;
// The small tractor's body and its sockets with more sockets added.
std::vector<SampleFile> TractorBodyFiles(const char* meshFile, const char* socketFile,
                                         const std::vector<Socket>& more);
// The front-loader tractor (the small tractor's body with the loader's
// pivot), its arm with the tool's socket and its bale grab.
std::vector<SampleFile> BuildLoaderModels();

// The six farm animals' rigs with all their clips and their (empty) socket
// files, the pen marker and the three heaps of the yard's service places.
std::vector<SampleFile> BuildAnimalModels();

// The upgradeable buildings' level meshes (plain boxes; the cowshed's with
// an "info" socket), the fruit factories' meshes and the four conveyor crates.
std::vector<SampleFile> BuildBuildingModels();

// The two orchard workers (the citizen's rig in two colours) with their
// seated, standing, planting and picking clips and their hand sockets.
std::vector<SampleFile> BuildWorkers();

// The orchard machines: the tree planter, the picking platform and the bush
// harvester, with their socket files.
std::vector<SampleFile> BuildOrchardMachineModels();

// The country road along the sample world's loop "ruch001" and the civilian
// pickup with its wheel and socket file.
std::vector<SampleFile> BuildRoadModels();

// The repeated scenery of "worlds\land.w.om": "prefabs\trees\pine01.x",
// "prefabs\trees\bush01.x" and "prefabs\fences\fence_post01.x".
std::vector<SampleFile> BuildSceneryModels();

// The meadow "models\meadow\meadow01.x" under the blowing leaves: 66 x 66 m
// of grass over the terrain south of field01, centred on its box.
std::vector<SampleFile> BuildMeadowModels();

// The power-line pole "models\slupy\slup01_nocenter.x" with its three wire
// sockets.
std::vector<SampleFile> BuildPowerLineModels();

// The wind turbine: tower, motor and three-blade rotor with the tower's and
// the motor's socket files.
std::vector<SampleFile> BuildWindmillModels();

} // namespace xgen
