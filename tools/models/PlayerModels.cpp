// The player's models: the hero (the walking player's own mesh, never
// drawn: its size is the player's) and the weather station he can buy, a
// concrete base, a mast with the sockets "speed" (the cups) and "direction"
// (the vane), the vane and the cups. The station's parts keep their origin
// on the ground or on their pivot ("_nocenter"); the cups and the vane turn
// about their vertical axis at the mast's sockets.
#include "tools/models/SampleModels.h"
#include "tools/models/Shapes.h"

#include <cmath>
#include <cstdio>

namespace xgen {

namespace {

constexpr float MAST_HEIGHT = 4.0f;
constexpr float CUPS_HEIGHT = 4.05f;   // the cups' hub just above the mast's top
constexpr float VANE_HEIGHT = 3.4f;

// A standing figure of the player's size: 0.5 x 1.84 x 0.5, a body and a
// head, facing +z.
XFile Hero()
{
    Mesh mesh = NewMesh("hero", {"mat_clothes", "mat_skin"});
    AddBox(mesh, Vec3{0.0f, 0.75f, 0.0f}, Vec3{0.5f, 1.5f, 0.3f}, 0);
    AddBox(mesh, Vec3{0.0f, 1.67f, 0.0f}, Vec3{0.26f, 0.34f, 0.26f}, 1);
    return OneFrame({Painted("mat_clothes", samplepaint::CLOTHES), Painted("mat_skin", samplepaint::SKIN)}, {mesh});
}

// A concrete slab with a low kerb, 1.6 m square.
XFile MeteoGround()
{
    Mesh mesh = NewMesh("meteo_ground", {"mat_concrete"});
    AddBox(mesh, Vec3{0.0f, 0.05f, 0.0f}, Vec3{1.6f, 0.1f, 1.6f}, 0);
    for (float side : {-1.0f, 1.0f}) {
        AddBox(mesh, Vec3{side * 0.77f, 0.15f, 0.0f}, Vec3{0.06f, 0.1f, 1.6f}, 0);
        AddBox(mesh, Vec3{0.0f, 0.15f, side * 0.77f}, Vec3{1.48f, 0.1f, 0.06f}, 0);
    }
    return OneFrame({Painted("mat_concrete", samplepaint::CONCRETE)}, {mesh});
}

// The mast: a thin pole with a white instrument box half-way up.
XFile MeteoMast()
{
    Mesh mesh = NewMesh("meteo_mast", {"mat_pole", "mat_box"});
    AddCylinder(mesh, Vec3{0.0f, 0.0f, 0.0f}, 0.05f, MAST_HEIGHT, 12, 0);
    AddBox(mesh, Vec3{0.0f, 1.5f, 0.12f}, Vec3{0.3f, 0.4f, 0.15f}, 1);
    return OneFrame({Painted("mat_pole", samplepaint::STEEL), Textured("mat_box", "bialy.dds")}, {mesh});
}

// The vane: a rod along z through its pivot, a pointer at +z and a fin at -z.
XFile MeteoVane()
{
    Mesh mesh = NewMesh("meteo_vane", {"mat_vane"});
    AddBox(mesh, Vec3{0.0f, 0.0f, 0.0f}, Vec3{0.03f, 0.03f, 0.9f}, 0);
    AddBox(mesh, Vec3{0.0f, 0.0f, 0.47f}, Vec3{0.08f, 0.08f, 0.08f}, 0);
    AddDoubleQuad(mesh, Vec3{0.0f, 0.0f, -0.4f}, Vec3{0.0f, 0.0f, 0.12f}, Vec3{0.0f, 0.12f, 0.0f}, 0);
    AddCylinder(mesh, Vec3{0.0f, -0.06f, 0.0f}, 0.03f, 0.12f, 8, 0);
    return OneFrame({Painted("mat_vane", samplepaint::DARK)}, {mesh});
}

// The cups: three arms from a hub, a small cone at the end of each.
XFile MeteoCups()
{
    Mesh mesh = NewMesh("meteo_cups", {"mat_cups"});
    AddCylinder(mesh, Vec3{0.0f, 0.0f, 0.0f}, 0.04f, 0.1f, 10, 0);
    for (int arm = 0; arm < 3; ++arm) {
        const float a = 2.0943951f * static_cast<float>(arm);
        const Vec3 out{std::sin(a), 0.0f, std::cos(a)};
        const Vec3 side{std::cos(a), 0.0f, -std::sin(a)};
        // The arm (a thin upright strip), then a cup standing at its end.
        AddDoubleQuad(mesh, Add(Vec3{0.0f, 0.06f, 0.0f}, Scale(out, 0.15f)), Scale(out, 0.15f),
                      Vec3{0.0f, 0.012f, 0.0f}, 0);
        AddCone(mesh, Add(Vec3{0.0f, 0.0f, 0.0f}, Add(Scale(out, 0.3f), Scale(side, 0.02f))), 0.05f, 0.1f, 10, 0);
    }
    return OneFrame({Textured("mat_cups", "bialy.dds")}, {mesh});
}

// A socket line: name, then x, z, y (the file's second and third axes are
// swapped).
std::string SocketLine(const char* name, float x, float y, float z)
{
    char line[128];
    std::snprintf(line, sizeof(line), "socket %s %.3f %.3f %.3f\r\n", name, x, z, y);
    return line;
}

} // namespace

std::vector<SampleFile> BuildPlayerModels()
{
    const std::string mastSockets = std::string("mesh_filename prefabs\\world\\buildings\\meteo_nocenter.X\r\n") +
                                    SocketLine("speed", 0.0f, CUPS_HEIGHT, 0.0f) +
                                    SocketLine("direction", 0.0f, VANE_HEIGHT, 0.0f);
    return {
        {"prefabs/special/hero.x", WriteXText(Hero())},
        {"prefabs/world/buildings/meteo_ground_upg2_nocenter.X", WriteXText(MeteoGround())},
        {"prefabs/world/buildings/meteo_nocenter.X", WriteXText(MeteoMast())},
        {"prefabs/world/buildings/meteo_direction_nocenter.X", WriteXText(MeteoVane())},
        {"prefabs/world/buildings/meteo_speed_nocenter.X", WriteXText(MeteoCups())},
        {"scripts/mesh_sockets/meteo.txt", mastSockets},
    };
}

} // namespace xgen
