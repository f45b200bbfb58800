// The sample world's power-line pole "models\slupy\slup01_nocenter.x": a
// wooden pole 9 m tall standing on its origin ("_nocenter": the reader keeps
// the origin, so the world file gives the foot's point), a cross arm near the
// top along z with an insulator at each end, and one more insulator on the
// top. Its socket file names the three wires' points on the insulators,
// "kabel1" (arm, -z), "kabel2" (top) and "kabel3" (arm, +z); a line of these
// poles runs along x.
#include "tools/models/SampleModels.h"
#include "tools/models/Shapes.h"

namespace xgen {
namespace {

constexpr float POLE_HEIGHT = 8.8f;     // the wooden pole; the top insulator reaches 9 m
constexpr float POLE_WIDTH = 0.26f;
constexpr float ARM_HEIGHT = 8.3f;      // the cross arm's middle
constexpr float ARM_LENGTH = 2.3f;
constexpr float ARM_WIRE = 1.0f;        // the arm's insulators, either side of the pole
constexpr float INSULATOR_HEIGHT = 0.2f;

XFile Pole()
{
    Mesh mesh = NewMesh("slup01", {"mat_pole", "mat_insulator"});
    AddCylinder(mesh, Vec3{0.0f, 0.0f, 0.0f}, POLE_WIDTH * 0.5f, POLE_HEIGHT, 10, 0);
    AddBox(mesh, Vec3{0.0f, ARM_HEIGHT, 0.0f}, Vec3{0.12f, 0.12f, ARM_LENGTH}, 0);
    for (float z : {-ARM_WIRE, ARM_WIRE})
        AddCylinder(mesh, Vec3{0.0f, ARM_HEIGHT + 0.06f, z}, 0.05f, INSULATOR_HEIGHT, 8, 1);
    AddCylinder(mesh, Vec3{0.0f, POLE_HEIGHT, 0.0f}, 0.05f, INSULATOR_HEIGHT, 8, 1);
    return OneFrame({Textured("mat_pole", "fence_wood.dds"), Painted("mat_insulator", samplepaint::STEEL)}, {mesh});
}

std::vector<Socket> PoleSockets()
{
    const float armTop = ARM_HEIGHT + 0.06f + INSULATOR_HEIGHT;
    return {
        {"kabel1", {0.0f, armTop, -ARM_WIRE}},
        {"kabel2", {0.0f, POLE_HEIGHT + INSULATOR_HEIGHT, 0.0f}},
        {"kabel3", {0.0f, armTop, ARM_WIRE}},
    };
}

} // namespace

std::vector<SampleFile> BuildPowerLineModels()
{
    return BodyFiles("models\\slupy\\slup01_nocenter.x", Pole(), "slup01.txt", PoleSockets());
}

} // namespace xgen
