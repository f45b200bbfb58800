// The farm's silo: "prefabs\world\buildings\silo_base_nocenter.x", a
// concrete pad with an elevator tower and its spout, standing on its origin,
// and the bins a player buys for it, "silo_<goods>_<1-4>_nocenter.x" (one
// per goods kind of the six bins and upgrade), each a steel bin with a band
// of its goods' colour, taller and wider with every upgrade. The pad's
// socket file gives the tipping pit ("parking", west of the pad), the spout
// ("wsyp", east, 4 m up, over the lane where trailers are loaded), the
// bins' places "1"-"6" in two rows of three and the info point ("info", on
// the ground before the pad's north side, towards the yard).
#include "tools/models/SampleModels.h"

#include "tools/models/Shapes.h"

#include <cstdio>

namespace xgen {

namespace {

constexpr float PAD_HALF_X = 7.0f;
constexpr float PAD_HALF_Z = 4.0f;
constexpr float PAD_HEIGHT = 0.2f;
constexpr float PIT_X = -8.5f;          // the tipping pit, west of the pad
constexpr float SPOUT_X = 8.5f;         // the loading lane, east of the pad
constexpr float SPOUT_Y = 4.0f;
constexpr float PIPE_END_Y = 4.4f;     // the pipe ends above the spout, clear of the falling grain
constexpr float TOWER_X = 6.0f;
constexpr float ARM_Y = 5.5f;
constexpr float BIN_ROW_X = 3.6f;       // the bins' spacing across
constexpr float BIN_ROW_Z = 1.8f;       // the rows' distance from the middle
constexpr float INFO_Z = PAD_HALF_Z + 1.5f;   // the info point, off the pad's north side

XFile SiloBase()
{
    Mesh mesh = NewMesh("silo_base", {"mat_concrete", "mat_steel", "mat_dark"});
    AddBox(mesh, Vec3{0.0f, PAD_HEIGHT * 0.5f, 0.0f}, Vec3{2.0f * PAD_HALF_X, PAD_HEIGHT, 2.0f * PAD_HALF_Z}, 0);
    // The pit's grate, flat on the ground.
    AddQuad(mesh, Vec3{PIT_X, 0.02f, 0.0f}, Vec3{1.5f, 0.0f, 0.0f}, Vec3{0.0f, 0.0f, 1.5f}, 2);
    // The elevator tower, its arm over the lane and the spout's pipe.
    AddBox(mesh, Vec3{TOWER_X, 3.0f, 0.0f}, Vec3{1.0f, 6.0f, 1.0f}, 1);
    AddBox(mesh, Vec3{(TOWER_X + SPOUT_X) * 0.5f, ARM_Y, 0.0f}, Vec3{SPOUT_X - TOWER_X + 0.4f, 0.4f, 0.4f}, 1);
    AddBox(mesh, Vec3{SPOUT_X, (ARM_Y + PIPE_END_Y) * 0.5f, 0.0f}, Vec3{0.3f, ARM_Y - PIPE_END_Y, 0.3f}, 2);
    return OneFrame({Painted("mat_concrete", samplepaint::CONCRETE), Painted("mat_steel", samplepaint::STEEL),
                     Painted("mat_dark", samplepaint::DARK)},
                    {mesh});
}

std::vector<Socket> SiloBaseSockets()
{
    std::vector<Socket> sockets = {
        {"parking", {PIT_X, 0.0f, 0.0f}},
        {"wsyp", {SPOUT_X, SPOUT_Y, 0.0f}},
        {"info", {0.0f, 0.0f, INFO_Z}},
    };
    static const char* const digits[] = {"1", "2", "3", "4", "5", "6"};
    for (int b = 0; b < 6; ++b) {
        const float x = BIN_ROW_X * static_cast<float>(b % 3 - 1);
        const float z = b < 3 ? BIN_ROW_Z : -BIN_ROW_Z;
        sockets.push_back({digits[b], {x, PAD_HEIGHT, z}});
    }
    return sockets;
}

// A bin standing on its origin: its radius and height grow with the upgrade
// (1-4); a band of the goods' colour below its roof.
XFile SiloBin(int upgrade, const samplepaint::Paint& band)
{
    const float radius = 0.9f + 0.2f * static_cast<float>(upgrade);
    const float height = 2.0f + 2.0f * static_cast<float>(upgrade);
    Mesh mesh = NewMesh("bin", {"mat_steel", "mat_band"});
    AddCylinder(mesh, Vec3{0.0f, 0.0f, 0.0f}, radius, height - 0.6f, 16, 0);
    AddCylinder(mesh, Vec3{0.0f, height - 0.6f, 0.0f}, radius + 0.02f, 0.6f, 16, 1);
    AddCone(mesh, Vec3{0.0f, height, 0.0f}, radius + 0.1f, 0.8f, 16, 0);
    return OneFrame({Painted("mat_steel", samplepaint::STEEL), Painted("mat_band", band)}, {mesh});
}

} // namespace

std::vector<SampleFile> BuildSiloModels()
{
    std::vector<SampleFile> files = {
        {"prefabs/world/buildings/silo_base_nocenter.x", WriteXText(SiloBase())},
        {"scripts/mesh_sockets/silo_base.txt",
         SocketFile("prefabs\\world\\buildings\\silo_base_nocenter.x", SiloBaseSockets())},
    };
    struct Goods {
        const char* name;
        const samplepaint::Paint& band;
    };
    const Goods goods[] = {{"wheat", samplepaint::YELLOW}, {"corn", samplepaint::RED},
                           {"barley", samplepaint::CONCRETE}, {"rape", samplepaint::DARK},
                           {"pea", samplepaint::GREEN}, {"soya", samplepaint::BLUE}};
    for (const Goods& g : goods)
        for (int upgrade = 1; upgrade <= 4; ++upgrade)
            files.push_back({"prefabs/world/buildings/silo_" + std::string(g.name) + "_" + std::to_string(upgrade) +
                                 "_nocenter.x",
                             WriteXText(SiloBin(upgrade, g.band))});
    return files;
}

} // namespace xgen
