// The sample harvest machines: a combine with its header lift and grain
// pipe, a header that mounts on the lift, the header's bar part, and a
// three-point seed drill. Bodies stand on their origins with their fronts
// towards +z ("_nocenter"); the socket files give "x forward up".
#include "tools/models/SampleModels.h"

#include "tools/models/Shapes.h"

#include <cstdio>

namespace xgen {

namespace {

XFile Painted1(const char* name, Vec3 centre, Vec3 size, const samplepaint::Paint& paint)
{
    Mesh mesh = NewMesh(name, {"mat_paint"});
    AddBox(mesh, centre, size, 0);
    return OneFrame({Painted("mat_paint", paint)}, {mesh});
}

// ---- Combine ---------------------------------------------------------------------

constexpr float COMBINE_FRONT_RADIUS = 0.65f;   // the tractor's rear wheels
constexpr float COMBINE_REAR_RADIUS = 0.4f;     // the tractor's front wheels

XFile CombineBody()
{
    Mesh mesh = NewMesh("combine", {"mat_paint", "mat_dark", "mat_glass"});
    AddBox(mesh, Vec3{0.0f, 1.6f, -0.6f}, Vec3{2.2f, 1.6f, 5.0f}, 0);     // threshing body
    AddBox(mesh, Vec3{0.0f, 2.8f, -1.6f}, Vec3{2.0f, 0.8f, 2.6f}, 0);     // grain tank
    AddBox(mesh, Vec3{0.0f, 3.0f, 1.2f}, Vec3{1.4f, 1.2f, 1.3f}, 1);      // cab frame
    // The windscreen: one pane, seen through once from either side.
    AddQuad(mesh, Vec3{0.0f, 3.0f, 1.86f}, Vec3{0.65f, 0.0f, 0.0f}, Vec3{0.0f, 0.5f, 0.0f}, 2);
    AddBox(mesh, Vec3{0.0f, 1.0f, -3.2f}, Vec3{1.2f, 0.6f, 0.4f}, 1);     // straw hood
    return OneFrame({Painted("mat_paint", samplepaint::GREEN), Painted("mat_dark", samplepaint::DARK),
                     Textured("mat_glass", "glass_pane.dds")},
                    {mesh});
}

std::vector<Socket> CombineSockets()
{
    return {
        {"wheel_fl", {-1.35f, COMBINE_FRONT_RADIUS, 1.0f}},
        {"wheel_fr", {1.35f, COMBINE_FRONT_RADIUS, 1.0f}},
        {"wheel_rl", {-1.2f, COMBINE_REAR_RADIUS, -2.4f}},
        {"wheel_rr", {1.2f, COMBINE_REAR_RADIUS, -2.4f}},
        // The driver's figure stands on its origin, its hips 0.95 m up and
        // its head's top 1.74 m: with its eyes at the camera's height it
        // sits in the cab (2.4 to 3.6 m up) with its head under the roof.
        {"kierowca", {0.0f, 1.8f, 1.2f}},
        {"kamera", {0.0f, 3.4f, 1.3f}},
        {"in_out", {-1.6f, 0.0f, 1.0f}},
        {"kierownica", {0.0f, 3.0f, 1.6f}},
        // The header lift's hinge at the front, the grain pipe on the tank's
        // left side, the straw outlet under the hood at the back.
        {"lift", {0.0f, 1.2f, 1.9f}},
        {"pipe", {-1.0f, 3.1f, -1.0f}},
        {"wysyp", {0.0f, 0.8f, -3.4f}},
    };
}

// The header lift: a feeder channel reaching 1.2 m forward and down from its
// hinge, the header's "heder" socket at its front end.
XFile CombineLift() { return Painted1("lift", Vec3{0.0f, -0.2f, 0.6f}, Vec3{1.2f, 0.5f, 1.2f}, samplepaint::GREEN); }
std::vector<Socket> CombineLiftSockets() { return {{"heder", {0.0f, -0.4f, 1.2f}}}; }

// The grain pipe: at rest 3 m back along the tank's left side from its
// socket, swung out (1.5 radians) 3 m out to the left, over a trailer
// driven alongside; the grain leaves at "rash" at its end, where "zboze"
// marks the unloading point.
XFile CombinePipe() { return Painted1("pipe", Vec3{0.0f, 0.0f, -1.5f}, Vec3{0.3f, 0.3f, 3.0f}, samplepaint::YELLOW); }
std::vector<Socket> CombinePipeSockets() { return {{"rash", {0.0f, -0.2f, -3.0f}}, {"zboze", {0.0f, -0.2f, -3.0f}}}; }

// ---- Header ----------------------------------------------------------------------

constexpr float HEADER_HALF_WIDTH = 2.25f;   // a 4.5 m cutter bar

XFile HeaderBody()
{
    Mesh mesh = NewMesh("header", {"mat_paint", "mat_knife"});
    AddBox(mesh, Vec3{0.0f, 0.45f, 0.0f}, Vec3{2.0f * HEADER_HALF_WIDTH, 0.7f, 0.9f}, 0);   // trough
    AddBox(mesh, Vec3{0.0f, 0.08f, 0.6f}, Vec3{2.0f * HEADER_HALF_WIDTH, 0.06f, 0.3f}, 1);  // cutter bar
    return OneFrame({Painted("mat_paint", samplepaint::GREEN), Painted("mat_knife", samplepaint::STEEL)}, {mesh});
}

// The "heder" socket sits low on the trough's back: the combine settles on
// its wheels with its object's origin 0.5 m below the ground, and hung on
// its lowered lift the header clears the ground by some 0.2 m instead of
// dragging on it (the combine could not pull it).
std::vector<Socket> HeaderSockets()
{
    return {
        {"heder", {0.0f, 0.3f, -0.45f}},
        {"bar_start", {-HEADER_HALF_WIDTH, 0.1f, 0.7f}},
        {"bar_end", {HEADER_HALF_WIDTH, 0.1f, 0.7f}},
        {"s0", {-HEADER_HALF_WIDTH, 0.0f, 0.7f}},
        {"s1", {HEADER_HALF_WIDTH, 0.0f, 0.7f}},
        {"cut_l", {-1.2f, 0.3f, 0.7f}},
        {"cut_r", {1.2f, 0.3f, 0.7f}},
    };
}

// One part of the header's moving bar (two laid along it).
XFile HeaderBarPart()
{
    return Painted1("bar_part", Vec3{0.0f, 0.0f, 0.0f}, Vec3{HEADER_HALF_WIDTH, 0.04f, 0.1f}, samplepaint::STEEL);
}

// ---- Seed drill ----------------------------------------------------------------------

constexpr float DRILL_HALF_WIDTH = 1.5f;

XFile DrillBody()
{
    Mesh mesh = NewMesh("seeder", {"mat_paint", "mat_coulter"});
    AddBox(mesh, Vec3{0.0f, 0.75f, 0.05f}, Vec3{0.9f, 0.12f, 0.12f}, 0);                       // headstock bar
    AddBox(mesh, Vec3{0.0f, 1.0f, 0.05f}, Vec3{0.12f, 0.5f, 0.12f}, 0);                        // top-link mast
    AddBox(mesh, Vec3{0.0f, 1.1f, -0.6f}, Vec3{2.0f * DRILL_HALF_WIDTH, 0.6f, 0.6f}, 0);        // seed hopper
    AddBox(mesh, Vec3{0.0f, 0.45f, -0.7f}, Vec3{2.0f * DRILL_HALF_WIDTH, 0.1f, 0.1f}, 0);       // coulter bar
    for (int i = 0; i < 9; ++i) {
        const float x = -1.4f + 0.35f * static_cast<float>(i);
        AddBox(mesh, Vec3{x, 0.2f, -0.75f}, Vec3{0.04f, 0.45f, 0.04f}, 1);                     // coulter
    }
    return OneFrame({Painted("mat_paint", samplepaint::RED), Painted("mat_coulter", samplepaint::STEEL)}, {mesh});
}

std::vector<Socket> DrillSockets()
{
    return {
        {"zaczep3p", {0.0f, 0.45f, 0.1f}},
        {"zaczep3p_gora", {0.0f, 1.2f, 0.05f}},
        {"s0", {-DRILL_HALF_WIDTH, 0.0f, -0.75f}},
        {"s1", {DRILL_HALF_WIDTH, 0.0f, -0.75f}},
    };
}

} // namespace

std::vector<SampleFile> CombineBodyFiles(const char* meshFile, const char* socketFile)
{
    return BodyFiles(meshFile, CombineBody(), socketFile, CombineSockets());
}

std::vector<SampleFile> HeaderBodyFiles(const char* meshFile, const char* socketFile)
{
    return BodyFiles(meshFile, HeaderBody(), socketFile, HeaderSockets());
}

std::vector<SampleFile> DrillBodyFiles(const char* meshFile, const char* socketFile)
{
    return BodyFiles(meshFile, DrillBody(), socketFile, DrillSockets());
}

std::vector<SampleFile> BuildHarvestModels()
{
    return {
        {"prefabs/pojazdy/combine01/combine_nocenter.x", WriteXText(CombineBody())},
        {"prefabs/pojazdy/combine01/lift_nocenter.x", WriteXText(CombineLift())},
        {"prefabs/pojazdy/combine01/pipe_nocenter.x", WriteXText(CombinePipe())},
        {"scripts/mesh_sockets/harvest_combine01.txt",
         SocketFile("prefabs\\pojazdy\\combine01\\combine_nocenter.x", CombineSockets())},
        {"scripts/mesh_sockets/harvest_combine01_lift.txt",
         SocketFile("prefabs\\pojazdy\\combine01\\lift_nocenter.x", CombineLiftSockets())},
        {"scripts/mesh_sockets/harvest_combine01_pipe.txt",
         SocketFile("prefabs\\pojazdy\\combine01\\pipe_nocenter.x", CombinePipeSockets())},
        {"prefabs/pojazdy/header01/header_nocenter.x", WriteXText(HeaderBody())},
        {"prefabs/pojazdy/header01/bar_part.x", WriteXText(HeaderBarPart())},
        {"scripts/mesh_sockets/harvest_header01.txt",
         SocketFile("prefabs\\pojazdy\\header01\\header_nocenter.x", HeaderSockets())},
        {"prefabs/pojazdy/seeder01/seeder_nocenter.x", WriteXText(DrillBody())},
        {"scripts/mesh_sockets/harvest_seeder01.txt",
         SocketFile("prefabs\\pojazdy\\seeder01\\seeder_nocenter.x", DrillSockets())},
    };
}

} // namespace xgen
