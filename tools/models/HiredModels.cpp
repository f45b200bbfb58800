// The hired workers' machines and the crop-dusting plane.
//
// The hired tractor, combine, header, plough, cultivator and seed drill are
// the sample machines' bodies under the hired machines' own mesh names, each
// with its socket file; their descriptions ("scripts\vehicles\worker_*.txt")
// reuse the sample machines' wheels and moving parts. The plane is a plain
// object: a high-wing crop duster standing on its origin with its nose
// towards +z, its propeller hub at the socket "rotor", a propeller and a
// faint disc (the spinning propeller's blur) turned about the flight axis.
#include "tools/models/SampleModels.h"

#include "farm/RuchAI.h"
#include "tools/models/Shapes.h"

#include <cmath>
#include <numbers>

namespace xgen {

namespace {

constexpr float PLANE_NOSE_Z = 3.3f;      // the engine cowling's front
constexpr float PLANE_AXIS_Y = 1.5f;      // the propeller's axis above the ground
constexpr float PROPELLER_RADIUS = 1.1f;

XFile PlaneBody()
{
    Mesh mesh = NewMesh("plane", {"mat_paint", "mat_dark", "mat_glass", "mat_trim"});
    AddBox(mesh, Vec3{0.0f, 1.5f, 0.0f}, Vec3{1.0f, 1.1f, 5.6f}, 0);                // fuselage
    AddBox(mesh, Vec3{0.0f, 1.5f, 3.0f}, Vec3{1.1f, 1.0f, 0.6f}, 1);                // engine cowling
    AddBox(mesh, Vec3{0.0f, 1.6f, -3.6f}, Vec3{0.5f, 0.6f, 1.6f}, 0);               // tail boom
    AddBox(mesh, Vec3{0.0f, 2.35f, 1.0f}, Vec3{0.9f, 0.6f, 1.2f}, 2);               // cockpit canopy
    AddBox(mesh, Vec3{0.0f, 2.75f, 0.8f}, Vec3{11.0f, 0.14f, 1.7f}, 0);             // wing
    for (float x : {-1.8f, 1.8f})
        AddBox(mesh, Vec3{x, 2.2f, 0.8f}, Vec3{0.08f, 1.1f, 0.08f}, 1);             // wing struts
    AddBox(mesh, Vec3{0.0f, 1.9f, -4.2f}, Vec3{3.6f, 0.1f, 0.9f}, 0);               // tailplane
    AddBox(mesh, Vec3{0.0f, 2.5f, -4.3f}, Vec3{0.1f, 1.2f, 0.9f}, 3);               // fin
    AddBox(mesh, Vec3{0.0f, 1.05f, 0.6f}, Vec3{9.0f, 0.06f, 0.06f}, 1);             // spray bar
    for (float x : {-0.9f, 0.9f}) {
        AddBox(mesh, Vec3{x, 0.6f, 1.6f}, Vec3{0.08f, 0.9f, 0.08f}, 1);             // gear legs
        AddBox(mesh, Vec3{x, 0.3f, 1.6f}, Vec3{0.15f, 0.6f, 0.6f}, 1);              // wheels
    }
    return OneFrame({Painted("mat_paint", samplepaint::YELLOW), Painted("mat_dark", samplepaint::DARK),
                     Textured("mat_glass", "glass_pane.dds"), Painted("mat_trim", samplepaint::RED)},
                    {mesh});
}

std::vector<Socket> PlaneSockets() { return {{"rotor", {0.0f, PLANE_AXIS_Y, PLANE_NOSE_Z + 0.05f}}}; }

// Two crossed blades and a spinner, in the plane across the flight axis,
// turning about their origin.
XFile Rotor()
{
    Mesh mesh = NewMesh("rotor", {"mat_blade", "mat_spinner"});
    AddBox(mesh, Vec3{0.0f, 0.0f, 0.0f}, Vec3{0.14f, 2.0f * PROPELLER_RADIUS, 0.04f}, 0);
    AddBox(mesh, Vec3{0.0f, 0.0f, 0.0f}, Vec3{2.0f * PROPELLER_RADIUS, 0.14f, 0.04f}, 0);
    AddBox(mesh, Vec3{0.0f, 0.0f, 0.12f}, Vec3{0.3f, 0.3f, 0.25f}, 1);
    return OneFrame({Painted("mat_blade", samplepaint::DARK), Painted("mat_spinner", samplepaint::RED)}, {mesh});
}

// The propeller's blur: a thin see-through disc seen from both sides.
XFile RotorEcho()
{
    Mesh mesh = NewMesh("rotor_echo", {"mat_glass"});
    constexpr int SEGMENTS = 24;
    for (Vec3 facing : {Vec3{0.0f, 0.0f, 1.0f}, Vec3{0.0f, 0.0f, -1.0f}}) {
        const uint32_t centre = AddVertex(mesh, Vec3{0.0f, 0.0f, 0.0f}, facing, Vec2{0.5f, 0.5f});
        for (int i = 0; i < SEGMENTS; ++i) {
            const float a0 = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / SEGMENTS;
            const float a1 = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i + 1) / SEGMENTS;
            const uint32_t p0 = AddVertex(mesh, Vec3{PROPELLER_RADIUS * std::cos(a0), PROPELLER_RADIUS * std::sin(a0), 0.0f},
                                          facing, Vec2{0.5f + 0.5f * std::cos(a0), 0.5f + 0.5f * std::sin(a0)});
            const uint32_t p1 = AddVertex(mesh, Vec3{PROPELLER_RADIUS * std::cos(a1), PROPELLER_RADIUS * std::sin(a1), 0.0f},
                                          facing, Vec2{0.5f + 0.5f * std::cos(a1), 0.5f + 0.5f * std::sin(a1)});
            AddFace(mesh, centre, p0, p1, facing, 0);
        }
    }
    return OneFrame({Textured("mat_glass", "glass_pane.dds")}, {mesh});
}

std::string FolderPath(const char* meshFile)
{
    std::string path = meshFile;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

void Append(std::vector<SampleFile>& to, std::vector<SampleFile> files)
{
    for (SampleFile& f : files)
        to.push_back(std::move(f));
}

} // namespace

std::vector<SampleFile> BuildHiredModels()
{
    std::vector<SampleFile> files;
    Append(files, TractorBodyFiles(RUCHAI_TRACTOR_MESH, "hired_tractor05.txt"));
    Append(files, CombineBodyFiles(RUCHAI_COMBINE_MESH, "hired_combine01.txt"));
    Append(files, HeaderBodyFiles(RUCHAI_HEADER_MESH, "hired_header01.txt"));
    Append(files, PloughBodyFiles(RUCHAI_PLOUGH_MESH, "hired_plough05.txt"));
    Append(files, CultivatorBodyFiles(RUCHAI_CULTIVATOR_MESH, "hired_cultivator01.txt"));
    Append(files, DrillBodyFiles(RUCHAI_SEEDER_MESH, "hired_seeder01.txt"));
    Append(files, BodyFiles(RUCHAI_PLANE_MESH, PlaneBody(), "hired_plane01.txt", PlaneSockets()));
    files.push_back({FolderPath(RUCHAI_ROTOR_MESH), WriteXText(Rotor())});
    files.push_back({FolderPath(RUCHAI_ROTOR_ECHO_MESH), WriteXText(RotorEcho())});
    return files;
}

} // namespace xgen
