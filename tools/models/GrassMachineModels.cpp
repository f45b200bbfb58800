// The sample grass machines: the bale wrapper "wrapper01" (a frame on two
// wheels with its lift, elevator, wrapping table and film stretcher, the
// elevator and the table each with the bale's "catch_bale" point) and the
// rake "rake01" (a frame on two wheels with two rotors, each gathering the
// grass to its own target point behind the frame). Both take the bale
// trailer's wheel.
#include "tools/models/SampleModels.h"

#include "tools/models/Shapes.h"

namespace xgen {

namespace {

// ---- Bale wrapper ----------------------------------------------------------------

XFile WrapperBody()
{
    Mesh mesh = NewMesh("wrapper", {"mat_frame", "mat_dark"});
    AddBox(mesh, Vec3{0.0f, 0.55f, -0.3f}, Vec3{1.8f, 0.15f, 2.0f}, 0);        // frame
    AddBox(mesh, Vec3{0.0f, 0.45f, 1.6f}, Vec3{0.12f, 0.12f, 2.2f}, 1);        // drawbar
    AddBox(mesh, Vec3{-1.0f, 0.4f, -0.3f}, Vec3{0.1f, 0.1f, 0.3f}, 1);         // axle stubs
    AddBox(mesh, Vec3{1.0f, 0.4f, -0.3f}, Vec3{0.1f, 0.1f, 0.3f}, 1);
    return OneFrame({Painted("mat_frame", samplepaint::RED), Painted("mat_dark", samplepaint::DARK)}, {mesh});
}

std::vector<Socket> WrapperSockets()
{
    return {
        {"wheel_l", {-1.2f, 0.4f, -0.3f}},
        {"wheel_r", {1.2f, 0.4f, -0.3f}},
        {"hak", {0.0f, 0.45f, 2.7f}},
        {"lift", {0.0f, 0.65f, -0.9f}},
        {"elevator", {1.1f, 0.3f, 0.6f}},
        {"table", {0.0f, 0.7f, -0.5f}},
        {"stretch", {0.85f, 1.3f, -0.5f}},
    };
}

XFile WrapperPart(const char* name, Vec3 centre, Vec3 size, const samplepaint::Paint& paint)
{
    Mesh mesh = NewMesh(name, {"mat_part"});
    AddBox(mesh, centre, size, 0);
    return OneFrame({Painted("mat_part", paint)}, {mesh});
}

// The elevator's arm reaches forward to the bale lying beside the drawbar;
// the table's rollers carry the bale 0.6 above its pivot.
std::vector<Socket> ElevatorSockets() { return {{"catch_bale", {0.0f, 0.5f, 0.4f}}}; }
std::vector<Socket> TableSockets() { return {{"catch_bale", {0.0f, 0.6f, 0.0f}}}; }

// ---- Rake ----------------------------------------------------------------------

XFile RakeBody()
{
    Mesh mesh = NewMesh("rake", {"mat_frame", "mat_dark"});
    AddBox(mesh, Vec3{0.0f, 0.9f, -0.4f}, Vec3{3.0f, 0.12f, 0.2f}, 0);         // cross beam
    AddBox(mesh, Vec3{0.0f, 0.7f, 1.2f}, Vec3{0.12f, 0.12f, 3.2f}, 1);         // drawbar
    return OneFrame({Painted("mat_frame", samplepaint::GREEN), Painted("mat_dark", samplepaint::DARK)}, {mesh});
}

std::vector<Socket> RakeSockets()
{
    return {
        {"wheel_l", {-0.6f, 0.4f, 0.6f}},
        {"wheel_r", {0.6f, 0.4f, 0.6f}},
        {"hak", {0.0f, 0.6f, 2.8f}},
        {"rotor_l", {-1.3f, 0.35f, -0.5f}},
        {"rotor_r", {1.3f, 0.35f, -0.5f}},
        // Both rotors lay their grass into one windrow behind the frame.
        {"grass_l", {-0.2f, 0.0f, -2.4f}},
        {"grass_r", {0.2f, 0.0f, -2.4f}},
    };
}

// A rotor: a hub with four tine arms across, turning about its up axis.
XFile RakeRotor()
{
    Mesh mesh = NewMesh("rotor", {"mat_hub", "mat_tine"});
    AddBox(mesh, Vec3{0.0f, 0.2f, 0.0f}, Vec3{0.2f, 0.4f, 0.2f}, 0);
    AddBox(mesh, Vec3{0.0f, 0.0f, 0.0f}, Vec3{1.6f, 0.05f, 0.05f}, 1);
    AddBox(mesh, Vec3{0.0f, 0.0f, 0.0f}, Vec3{0.05f, 0.05f, 1.6f}, 1);
    return OneFrame({Painted("mat_hub", samplepaint::DARK), Painted("mat_tine", samplepaint::STEEL)}, {mesh});
}

} // namespace

std::vector<SampleFile> BuildGrassMachineModels()
{
    return {
        {"prefabs/pojazdy/wrapper01/wrapper_nocenter.x", WriteXText(WrapperBody())},
        {"scripts/mesh_sockets/wrapper01.txt",
         SocketFile("prefabs\\pojazdy\\wrapper01\\wrapper_nocenter.x", WrapperSockets())},
        {"prefabs/pojazdy/wrapper01/lift_nocenter.x",
         WriteXText(WrapperPart("lift", Vec3{0.0f, 0.0f, 0.0f}, Vec3{1.4f, 0.1f, 0.3f}, samplepaint::DARK))},
        {"prefabs/pojazdy/wrapper01/elevator_nocenter.x",
         WriteXText(WrapperPart("elevator", Vec3{0.0f, 0.25f, 0.2f}, Vec3{0.3f, 0.5f, 0.8f}, samplepaint::STEEL))},
        {"scripts/mesh_sockets/wrapper01_elevator.txt",
         SocketFile("prefabs\\pojazdy\\wrapper01\\elevator_nocenter.x", ElevatorSockets())},
        {"prefabs/pojazdy/wrapper01/table_nocenter.x",
         WriteXText(WrapperPart("table", Vec3{0.0f, 0.05f, 0.0f}, Vec3{1.3f, 0.1f, 1.3f}, samplepaint::DARK))},
        {"scripts/mesh_sockets/wrapper01_table.txt",
         SocketFile("prefabs\\pojazdy\\wrapper01\\table_nocenter.x", TableSockets())},
        {"prefabs/pojazdy/wrapper01/stretch_nocenter.x",
         WriteXText(WrapperPart("stretch", Vec3{0.0f, 0.0f, 0.0f}, Vec3{0.12f, 0.7f, 0.12f}, samplepaint::YELLOW))},
        {"prefabs/pojazdy/rake01/rake_nocenter.x", WriteXText(RakeBody())},
        {"scripts/mesh_sockets/rake01.txt", SocketFile("prefabs\\pojazdy\\rake01\\rake_nocenter.x", RakeSockets())},
        {"prefabs/pojazdy/rake01/rotor_nocenter.x", WriteXText(RakeRotor())},
    };
}

} // namespace xgen
