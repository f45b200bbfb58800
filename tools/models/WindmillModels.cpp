// The wind turbine of the sample world's hills: a tall white tower with the
// socket "motor" at its top, the motor (nacelle) with the sockets "rotor"
// (the hub, in front) and "blink" (the night light on its roof), and the
// three-blade rotor turning about its forward axis (+z). Each part keeps its
// origin at its pivot ("_nocenter"): the tower on the ground, the motor on
// the tower's top, the rotor at its hub.
#include "tools/models/SampleModels.h"
#include "tools/models/Shapes.h"

#include <cmath>

namespace xgen {

namespace {

constexpr float TOWER_HEIGHT = 40.0f;
constexpr float NACELLE_HEIGHT = 2.6f;
constexpr float NACELLE_LENGTH = 7.0f;
constexpr float NACELLE_FRONT = 2.7f;        // the nacelle's front face, in front of the tower's axis
constexpr float HUB_AHEAD = 0.6f;            // the rotor's hub in front of the nacelle
constexpr float BLADE_LENGTH = 15.0f;        // from the rotor's axis to the tip
constexpr float HUB_RADIUS = 1.0f;

constexpr const char* TOWER_FILE = "prefabs\\world\\windmill\\turbine_tower_nocenter.x";
constexpr const char* MOTOR_FILE = "prefabs\\world\\windmill\\turbine_motor_nocenter.x";

// A box along the orthonormal axes a, b, c with half sizes ha, hb, hc, each
// face seen from both sides.
void AddTurnedBox(Mesh& mesh, Vec3 centre, Vec3 a, Vec3 b, Vec3 c, float ha, float hb, float hc, uint32_t material)
{
    for (float s : {-1.0f, 1.0f}) {
        AddDoubleQuad(mesh, Add(centre, Scale(a, s * ha)), Scale(b, hb), Scale(c, hc), material);
        AddDoubleQuad(mesh, Add(centre, Scale(b, s * hb)), Scale(a, ha), Scale(c, hc), material);
        AddDoubleQuad(mesh, Add(centre, Scale(c, s * hc)), Scale(a, ha), Scale(b, hb), material);
    }
}

// The tower: three stacked white sections narrowing upwards, standing on
// its origin.
XFile Tower()
{
    Mesh mesh = NewMesh("turbine_tower", {"mat_white"});
    AddCylinder(mesh, Vec3{0.0f, -1.0f, 0.0f}, 2.0f, 15.0f, 20, 0);
    AddCylinder(mesh, Vec3{0.0f, 14.0f, 0.0f}, 1.65f, 14.0f, 20, 0);
    AddCylinder(mesh, Vec3{0.0f, 28.0f, 0.0f}, 1.3f, TOWER_HEIGHT - 28.0f, 20, 0);
    return OneFrame({Textured("mat_white", "bialy.dds")}, {mesh});
}

// The motor: a white nacelle lying along z on the tower's top, a little
// roof box where the night light sits.
XFile Motor()
{
    Mesh mesh = NewMesh("turbine_motor", {"mat_white", "mat_dark"});
    const float middle = NACELLE_FRONT - 0.5f * NACELLE_LENGTH;
    AddBox(mesh, Vec3{0.0f, 0.5f * NACELLE_HEIGHT, middle}, Vec3{2.4f, NACELLE_HEIGHT, NACELLE_LENGTH}, 0);
    AddBox(mesh, Vec3{0.0f, NACELLE_HEIGHT + 0.1f, middle - 2.5f}, Vec3{0.6f, 0.2f, 0.6f}, 1);
    return OneFrame({Textured("mat_white", "bialy.dds"), Painted("mat_dark", samplepaint::DARK)}, {mesh});
}

// The rotor: a hub and three blades in the plane facing +z, 120 degrees
// apart, each wider at its root.
XFile Rotor()
{
    Mesh mesh = NewMesh("turbine_rotor", {"mat_white"});
    const Vec3 forward{0.0f, 0.0f, 1.0f};
    AddTurnedBox(mesh, Vec3{0.0f, 0.0f, 0.3f}, Vec3{1.0f, 0.0f, 0.0f}, Vec3{0.0f, 1.0f, 0.0f}, forward, HUB_RADIUS,
                 HUB_RADIUS, 0.9f, 0);
    for (int blade = 0; blade < 3; ++blade) {
        const float angle = 2.0943951f * static_cast<float>(blade);
        const Vec3 out{std::sin(angle), std::cos(angle), 0.0f};
        const Vec3 across{std::cos(angle), -std::sin(angle), 0.0f};
        const float root = 6.0f;   // the wide part from the hub out to here
        AddTurnedBox(mesh, Scale(out, 0.5f * (HUB_RADIUS + root)), out, across, forward, 0.5f * (root - HUB_RADIUS),
                     0.7f, 0.2f, 0);
        AddTurnedBox(mesh, Scale(out, 0.5f * (root + BLADE_LENGTH)), out, across, forward,
                     0.5f * (BLADE_LENGTH - root), 0.45f, 0.15f, 0);
    }
    return OneFrame({Textured("mat_white", "bialy.dds")}, {mesh});
}

} // namespace

std::vector<SampleFile> BuildWindmillModels()
{
    const float hubZ = NACELLE_FRONT + HUB_AHEAD;
    return {
        {"prefabs/world/windmill/turbine_tower_nocenter.x", WriteXText(Tower())},
        {"prefabs/world/windmill/turbine_motor_nocenter.x", WriteXText(Motor())},
        {"prefabs/world/windmill/turbine_rotor_nocenter.x", WriteXText(Rotor())},
        {"scripts/mesh_sockets/turbine_tower.txt", SocketFile(TOWER_FILE, {{"motor", {0.0f, TOWER_HEIGHT, 0.0f}}})},
        {"scripts/mesh_sockets/turbine_motor.txt",
         SocketFile(MOTOR_FILE, {{"rotor", {0.0f, 0.5f * NACELLE_HEIGHT, hubZ}},
                                 {"blink", {0.0f, NACELLE_HEIGHT + 0.3f, NACELLE_FRONT - 0.5f * NACELLE_LENGTH - 2.5f}}})},
    };
}

} // namespace xgen
