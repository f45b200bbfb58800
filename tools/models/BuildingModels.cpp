// The upgradeable buildings' level meshes and the fruit factories' conveyor
// crates, as plain painted boxes standing on their origin (the "_nocenter"
// files are placed by that origin):
//   "prefabs\world\buildings\<kind>_upg<n>_nocenter.x", one per level of the
//   shed, gas station, car service, sheep barn, cowshed, henhouse, stable
//   and biorefinery, each level larger than the one before; the cowshed's
//   three meshes and the car service's two carry an "info" socket before
//   their front (-z);
//   "prefabs\world\buildings\fruit_<line>_upg0_nocenter.x" (a foundation),
//   "..._upg1_nocenter.x" (the hall) with its annexes "a", "b" and "c";
//   "prefabs\world\objects\fruit_conv_<line>_nocenter.x", a small crate of
//   the line's colour.
#include "tools/models/SampleModels.h"

#include "tools/models/Shapes.h"

#include <string>

namespace xgen {

namespace {

// A box of the size standing on the origin, in one paint.
XFile Block(const char* name, Vec3 size, const samplepaint::Paint& paint)
{
    Mesh mesh = NewMesh(name, {"mat_paint"});
    AddBox(mesh, Vec3{0.0f, size.y * 0.5f, 0.0f}, size, 0);
    return OneFrame({Painted("mat_paint", paint)}, {mesh});
}

std::string BuildingPath(const std::string& mesh) { return "prefabs/world/buildings/" + mesh + "_nocenter.x"; }

struct strYardKind {
    const char* meshes[3];
    Vec3 size;                     // level 0; each level adds a quarter of it across
    const samplepaint::Paint& paint;
};

} // namespace

std::vector<SampleFile> BuildBuildingModels()
{
    const strYardKind yard[] = {
        {{"shed_upg1", "shed_upg3"}, {6.0f, 3.5f, 5.0f}, samplepaint::DARK},
        {{"gas_station_upg1", "gas_station_upg2"}, {4.0f, 3.0f, 4.0f}, samplepaint::RED},
        {{"car_service_home_upg1", "car_service_home_upg2"}, {8.0f, 4.0f, 6.0f}, samplepaint::BLUE},
        {{"sheep_barn_upg1", "sheep_barn_upg2", "sheep_barn_upg3"}, {8.0f, 4.0f, 6.0f}, samplepaint::CONCRETE},
        {{"cowshed_upg1", "cowshed_upg2", "cowshed_upg3"}, {12.0f, 5.0f, 8.0f}, samplepaint::RED},
        {{"henhouse_upg1", "henhouse_upg3", "henhouse_upg5"}, {5.0f, 3.0f, 4.0f}, samplepaint::YELLOW},
        {{"stable_upg1", "stable_upg2", "stable_upg3"}, {10.0f, 4.5f, 6.0f}, samplepaint::DARK},
        {{"biorafinery_upg1", "biorafinery_upg2"}, {6.0f, 8.0f, 6.0f}, samplepaint::GREEN},
    };
    std::vector<SampleFile> files;
    for (const strYardKind& kind : yard)
        for (int level = 0; level < 3 && kind.meshes[level]; ++level) {
            const float grow = 1.0f + 0.25f * static_cast<float>(level);
            const Vec3 size{kind.size.x * grow, kind.size.y, kind.size.z * grow};
            const std::string mesh = kind.meshes[level];
            files.push_back({BuildingPath(mesh), WriteXText(Block(mesh.c_str(), size, kind.paint))});
            if (mesh.rfind("cowshed", 0) == 0 || mesh.rfind("car_service", 0) == 0) {
                const std::string game = "prefabs\\world\\buildings\\" + mesh + "_nocenter.x";
                // Named to sort after the test fixtures' socket files ("f000"...).
                files.push_back({"scripts/mesh_sockets/yard_" + mesh + ".txt",
                                 SocketFile(game.c_str(), {{"info", {0.0f, 0.0f, -size.z * 0.5f - 1.5f}}})});
            }
        }

    struct Line {
        const char* name;
        const samplepaint::Paint& paint;
    };
    const Line lines[] = {{"frozen", samplepaint::BLUE}, {"canned", samplepaint::STEEL},
                          {"jam", samplepaint::RED}, {"syrup", samplepaint::YELLOW}};
    for (const Line& line : lines) {
        const std::string base = std::string("fruit_") + line.name + "_upg";
        files.push_back({BuildingPath(base + "0"),
                         WriteXText(Block((base + "0").c_str(), {30.0f, 0.3f, 20.0f}, samplepaint::CONCRETE))});
        files.push_back({BuildingPath(base + "1"), WriteXText(Block((base + "1").c_str(), {30.0f, 9.0f, 20.0f},
                                                                    line.paint))});
        const char* const annexes[] = {"a", "b", "c"};
        for (const char* annex : annexes)
            files.push_back({BuildingPath(base + "1" + annex),
                             WriteXText(Block((base + "1" + annex).c_str(), {8.0f, 5.0f, 8.0f}, samplepaint::STEEL))});
        const std::string crate = std::string("fruit_conv_") + line.name;
        files.push_back({"prefabs/world/objects/" + crate + "_nocenter.x",
                         WriteXText(Block(crate.c_str(), {0.6f, 0.4f, 0.4f}, line.paint))});
    }
    return files;
}

} // namespace xgen
