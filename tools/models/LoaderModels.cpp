// The sample front-loader tractor "loader01": the farm's small tractor body
// (its wheels, hook and three-point linkage as "tractor01") with the
// loader's pivot "frontloader" above the bonnet, an L-shaped arm reaching
// forward and down to its "tool" socket, and a grab for round bales on that
// socket. The arm turns about its pivot (raised by a negative angle); at its
// lowest the tool stands 1.5 ahead of the pivot and 1.1 below it, so that a
// bale lying on the ground is within the grab's reach of the tool.
#include "tools/models/SampleModels.h"

#include "tools/models/Shapes.h"

namespace xgen {

namespace {

constexpr float ARM_REACH = 1.5f;   // the tool's socket ahead of the pivot
constexpr float ARM_DROP = 1.1f;    // and below it
constexpr float ARM_SPREAD = 0.5f;  // half the distance between the two beams

// Two beams beside the bonnet, forward from the pivot and down to the tool,
// tied by a cross tube at the bend and one at the tool.
XFile LoaderArm()
{
    Mesh mesh = NewMesh("arm", {"mat_arm"});
    for (float x : {-ARM_SPREAD, ARM_SPREAD}) {
        AddBox(mesh, Vec3{x, 0.0f, ARM_REACH * 0.5f}, Vec3{0.1f, 0.14f, ARM_REACH + 0.1f}, 0);
        AddBox(mesh, Vec3{x, -ARM_DROP * 0.5f, ARM_REACH}, Vec3{0.1f, ARM_DROP + 0.1f, 0.12f}, 0);
    }
    AddBox(mesh, Vec3{0.0f, -0.1f, ARM_REACH}, Vec3{2.0f * ARM_SPREAD, 0.1f, 0.1f}, 0);
    AddBox(mesh, Vec3{0.0f, -ARM_DROP, ARM_REACH}, Vec3{2.0f * ARM_SPREAD + 0.1f, 0.08f, 0.08f}, 0);
    return OneFrame({Painted("mat_arm", samplepaint::YELLOW)}, {mesh});
}

std::vector<Socket> LoaderArmSockets() { return {{"tool", {0.0f, -ARM_DROP, ARM_REACH}}}; }

// The grab: a back plate across on the tool's socket and two short clamps
// reaching forward at its ends (not beyond 0.5 ahead, short of a bale at
// the grab point).
XFile LoaderTool()
{
    Mesh mesh = NewMesh("tool", {"mat_plate", "mat_clamp"});
    AddBox(mesh, Vec3{0.0f, 0.2f, 0.05f}, Vec3{1.4f, 0.8f, 0.1f}, 0);
    for (float x : {-0.66f, 0.66f})
        AddBox(mesh, Vec3{x, 0.2f, 0.3f}, Vec3{0.08f, 0.12f, 0.5f}, 1);
    return OneFrame({Painted("mat_plate", samplepaint::DARK), Painted("mat_clamp", samplepaint::STEEL)}, {mesh});
}

} // namespace

std::vector<SampleFile> BuildLoaderModels()
{
    std::vector<SampleFile> files = TractorBodyFiles("prefabs\\pojazdy\\loader01\\loader_nocenter.x", "loader01.txt",
                                                     {{"frontloader", {0.0f, 1.6f, 0.6f}}});
    files.push_back({"prefabs/pojazdy/loader01/arm_nocenter.x", WriteXText(LoaderArm())});
    files.push_back({"scripts/mesh_sockets/loader01_arm.txt",
                     SocketFile("prefabs\\pojazdy\\loader01\\arm_nocenter.x", LoaderArmSockets())});
    files.push_back({"prefabs/pojazdy/loader01/tool_nocenter.x", WriteXText(LoaderTool())});
    return files;
}

} // namespace xgen
