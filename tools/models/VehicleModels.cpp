// The sample machines: a small tractor with its three-point linkage parts, a
// two-axle bale trailer, a two-axle tipping grain trailer with its drawbar, a
// three-furrow plough and a folding cultivator. Each body stands on its origin with its front towards
// +z and is named "..._nocenter.x", so the mesh reader keeps that origin (a
// vehicle's chassis is built from it). Wheels and the steering wheel are
// meshes of their own, centred by the reader. The socket files give every
// socket as "x forward up" in the body's space.
#include "tools/models/SampleModels.h"

#include "tools/models/Shapes.h"

#include <cstdio>

namespace xgen {

namespace {

// A tyre with a lighter hub: radius and width in metres.
XFile Wheel(float radius, float width)
{
    Mesh mesh = NewMesh("wheel", {"mat_tyre", "mat_hub"});
    AddClosedCylinderX(mesh, Vec3{0.0f, 0.0f, 0.0f}, radius, width, 24, 0);
    AddClosedCylinderX(mesh, Vec3{0.0f, 0.0f, 0.0f}, radius * 0.55f, width + 0.02f, 12, 1);
    return OneFrame({Textured("mat_tyre", "czarne.dds"), Painted("mat_hub", samplepaint::YELLOW)}, {mesh});
}

XFile SteeringWheel()
{
    Mesh mesh = NewMesh("steering_wheel", {"mat_black"});
    AddCylinder(mesh, Vec3{0.0f, 0.0f, 0.0f}, 0.2f, 0.04f, 16, 0);
    return OneFrame({Textured("mat_black", "czarne.dds")}, {mesh});
}

// ---- Tractor ----------------------------------------------------------------

constexpr float TRACTOR_FRONT_RADIUS = 0.4f;
constexpr float TRACTOR_REAR_RADIUS = 0.65f;
// The driver's seat: its top 1.35 m up, a hand's breadth behind the middle
// of the cab, so that the seated driver's knees and hands stay behind the
// windscreen.
constexpr float TRACTOR_SEAT_TOP = 1.35f;
constexpr float TRACTOR_SEAT_Z = -0.75f;
// A seated driver figure's origin lies this far below the seat it sits on
// (the bottom of its hips; the figure stands 1.74 m tall on its origin).
constexpr float SEATED_HIPS = 0.85f;

// The cab's displays take their picture from a texture the game draws into:
// a quad of `mesh` whose texture coordinates span u0..u1 of it across (u1
// may be below u0: a mirror shows the view turned left for right).
void AddDisplay(Mesh& mesh, Vec3 centre, Vec3 right, Vec3 up, float u0, float u1, uint32_t material)
{
    AddQuad(mesh, centre, right, up, material);
    for (size_t k = mesh.uvs.size() - 4; k < mesh.uvs.size(); ++k)
        mesh.uvs[k].u = u0 + mesh.uvs[k].u * (u1 - u0);
}

// The displays: the dashboard in front of the steering wheel (just below
// the driver's level look: he looks down at it), the mirror
// glasses on their arms and the back camera's monitor in the windscreen's
// top right corner, all facing the driver. The mirrors' picture holds the
// left mirror's view in its left quarter, the monitor's in its middle half
// and the right mirror's in its right quarter.
void AddTractorCabDisplays(Mesh& mesh, uint32_t dark, uint32_t panel, uint32_t mirrors)
{
    AddDisplay(mesh, Vec3{0.0f, 1.79f, -0.15f}, Vec3{0.14f, 0.0f, 0.0f}, Vec3{0.0f, 0.14f, 0.0f}, 0.0f, 1.0f, panel);
    // The mirrors sit on the front posts, no wider than the fenders.
    for (float side : {-1.0f, 1.0f}) {
        AddBox(mesh, Vec3{side * 0.6f, 2.0f, -0.18f}, Vec3{0.1f, 0.2f, 0.02f}, dark);             // frame
        const float u0 = side < 0.0f ? 0.25f : 1.0f;
        AddDisplay(mesh, Vec3{side * 0.6f, 2.0f, -0.195f}, Vec3{0.045f, 0.0f, 0.0f}, Vec3{0.0f, 0.09f, 0.0f}, u0,
                   u0 - 0.25f, mirrors);
    }
    AddBox(mesh, Vec3{0.2f, 2.2f, -0.14f}, Vec3{0.058f, 0.058f, 0.02f}, dark);                   // monitor case
    AddDisplay(mesh, Vec3{0.2f, 2.2f, -0.16f}, Vec3{0.022f, 0.0f, 0.0f}, Vec3{0.0f, 0.022f, 0.0f}, 0.75f, 0.25f,
               mirrors);
}

// The body; the farm's own tractor ("tractor01") has the cab's displays.
XFile TractorBody(bool cabDisplays = false)
{
    Mesh mesh = NewMesh("tractor", {"mat_paint", "mat_dark", "mat_glass", "mat_panel", "mat_mirrors"});
    AddBox(mesh, Vec3{0.0f, 0.75f, 0.3f}, Vec3{0.7f, 0.3f, 3.0f}, 1);            // frame
    AddBox(mesh, Vec3{0.0f, 1.15f, 0.95f}, Vec3{0.8f, 0.6f, 1.7f}, 0);           // bonnet
    AddBox(mesh, Vec3{0.0f, 1.05f, -0.75f}, Vec3{1.3f, 0.3f, 1.1f}, 0);          // floor and rear fenders
    AddBox(mesh, Vec3{0.0f, 2.45f, -0.7f}, Vec3{1.2f, 0.1f, 1.3f}, 0);           // cab roof
    for (float x : {-0.57f, 0.57f})
        for (float z : {-1.28f, -0.12f})
            AddBox(mesh, Vec3{x, 1.8f, z}, Vec3{0.06f, 1.2f, 0.06f}, 1);         // cab posts
    // The windscreen: one pane, seen through once from either side.
    AddQuad(mesh, Vec3{0.0f, 1.8f, -0.12f}, Vec3{0.54f, 0.0f, 0.0f}, Vec3{0.0f, 0.55f, 0.0f}, 2);
    AddBox(mesh, Vec3{0.0f, 1.3f, TRACTOR_SEAT_Z}, Vec3{0.5f, 0.1f, 0.5f}, 1);   // seat
    AddBox(mesh, Vec3{0.35f, 1.85f, 1.4f}, Vec3{0.08f, 0.8f, 0.08f}, 1);         // exhaust pipe
    AddBox(mesh, Vec3{0.0f, 0.55f, -1.55f}, Vec3{0.2f, 0.15f, 0.3f}, 1);         // drawbar hook
    if (cabDisplays)
        AddTractorCabDisplays(mesh, 1, 3, 4);
    return OneFrame({Painted("mat_paint", samplepaint::RED), Painted("mat_dark", samplepaint::DARK),
                     Textured("mat_glass", "glass_pane.dds"), Textured("mat_panel", "panel_tractor.dds"),
                     Textured("mat_mirrors", "mirrors.dds")},
                    {mesh});
}

std::vector<Socket> TractorSockets()
{
    return {
        {"wheel_fl", {-0.72f, TRACTOR_FRONT_RADIUS, 1.35f}},
        {"wheel_fr", {0.72f, TRACTOR_FRONT_RADIUS, 1.35f}},
        {"wheel_rl", {-0.85f, TRACTOR_REAR_RADIUS, -0.75f}},
        {"wheel_rr", {0.85f, TRACTOR_REAR_RADIUS, -0.75f}},
        {"kierowca", {0.0f, TRACTOR_SEAT_TOP - SEATED_HIPS, TRACTOR_SEAT_Z}},   // hips on the seat
        {"kamera", {0.0f, 2.1f, -0.5f}},
        {"in_out", {-1.3f, 0.0f, -0.5f}},
        {"rura", {0.35f, 2.25f, 1.4f}},
        {"hak", {0.0f, 0.55f, -1.7f}},
        {"zaczep3p", {0.0f, 0.45f, -1.75f}},
        {"zaczep3p_gora", {0.0f, 1.0f, -1.5f}},
        {"kierownica", {0.0f, 1.65f, -0.2f}},
        {"light_fl", {-0.3f, 1.2f, 1.81f}},
        {"light_fr", {0.3f, 1.2f, 1.81f}},
        {"light_rl", {-0.6f, 1.2f, -1.31f}},
        {"light_rr", {0.6f, 1.2f, -1.31f}},
        {"light_reverse", {0.0f, 2.4f, -1.36f}},
        {"mirror_l", {-0.8f, 2.0f, -0.1f}},
        {"mirror_r", {0.8f, 2.0f, -0.1f}},
        {"back_camera", {0.0f, 2.35f, -1.4f}},
        // The backward work light on the cab roof's back edge, behind the cab.
        {"light_work", {0.0f, 2.45f, -1.4f}},
        // The three-point linkage: lower links, lift arms, top link, drive shaft.
        {"z3p1", {0.0f, 0.5f, -1.3f}},
        {"z3p2", {0.0f, 1.15f, -1.4f}},
        {"piston", {0.0f, 1.0f, -1.5f}},
        {"shaft", {0.0f, 0.6f, -1.72f}},
    };
}

// Where the cab's displays look from: the mirrors' eyes at their glasses
// and the points they look at; the back camera under the roof's back edge
// looks down at the hitch ("cam1target", reversing) or far behind
// ("cam2target").
std::vector<Socket> TractorCabViewSockets()
{
    std::vector<Socket> sockets = TractorSockets();
    sockets.insert(sockets.end(), {
                                      {"ML", {-0.62f, 2.0f, -0.2f}},
                                      {"MLTarget", {-1.5f, 1.3f, -12.0f}},
                                      {"MR", {0.62f, 2.0f, -0.2f}},
                                      {"MRTarget", {1.5f, 1.3f, -12.0f}},
                                      {"Cam1", {0.0f, 2.38f, -1.42f}},
                                      {"cam1target", {0.0f, 0.2f, -4.0f}},
                                      {"cam2target", {0.0f, 1.2f, -14.0f}},
                                  });
    return sockets;
}

// The linkage parts, each standing on its pivot ("_nocenter"), pointing along
// +z or -z as the linkage turns it: the lower links and the lift arms reach
// back from their pivots, the lift rods rise from the lower links, each
// top-link half reaches towards the other one, each shaft half towards the
// other end.
constexpr float LINK_SPREAD = 0.35f;   // half the distance between the left and right links

XFile LinkagePart(const char* name, Vec3 centre, Vec3 size, bool pair, const samplepaint::Paint& paint)
{
    Mesh mesh = NewMesh(name, {"mat_link"});
    if (pair) {
        AddBox(mesh, Vec3{-LINK_SPREAD, centre.y, centre.z}, size, 0);
        AddBox(mesh, Vec3{LINK_SPREAD, centre.y, centre.z}, size, 0);
    } else {
        AddBox(mesh, centre, size, 0);
    }
    return OneFrame({Painted("mat_link", paint)}, {mesh});
}

// The lift rods hang on the lower links here.
std::vector<Socket> LowerLinkSockets()
{
    return {{"z3p3", {0.0f, 0.0f, -0.3f}}};
}

// ---- Bale trailer -------------------------------------------------------------

constexpr float TRAILER_WHEEL_RADIUS = 0.4f;

XFile TrailerBody()
{
    Mesh mesh = NewMesh("trailer", {"mat_deck", "mat_frame"});
    AddBox(mesh, Vec3{0.0f, 0.9f, 0.0f}, Vec3{2.2f, 0.1f, 4.4f}, 0);              // deck
    AddBox(mesh, Vec3{0.0f, 0.7f, 0.0f}, Vec3{0.8f, 0.3f, 4.0f}, 1);              // frame
    AddBox(mesh, Vec3{0.0f, 1.5f, 2.15f}, Vec3{2.2f, 1.1f, 0.1f}, 0);             // front ladder
    AddBox(mesh, Vec3{0.0f, 0.6f, 3.0f}, Vec3{0.12f, 0.12f, 1.6f}, 1);            // drawbar
    return OneFrame({Textured("mat_deck", "wood_planks.dds"), Painted("mat_frame", samplepaint::BLUE)},
                    {mesh});
}

std::vector<Socket> TrailerSockets()
{
    std::vector<Socket> s = {
        {"wheel_fl", {-0.8f, TRAILER_WHEEL_RADIUS, 1.3f}},
        {"wheel_fr", {0.8f, TRAILER_WHEEL_RADIUS, 1.3f}},
        {"wheel_rl", {-0.8f, TRAILER_WHEEL_RADIUS, -1.3f}},
        {"wheel_rr", {0.8f, TRAILER_WHEEL_RADIUS, -1.3f}},
        {"hak", {0.0f, 0.6f, 3.8f}},
        // The bale walls stand across the deck (the walls' boxes are wide
        // across and thin along): at its front ladder and its back end.
        {"phys0", {0.0f, 0.95f, 2.05f}},
        {"phys1", {0.0f, 0.95f, -2.15f}},
        {"light_rl", {-0.9f, 0.8f, -2.21f}},
        {"light_rr", {0.9f, 0.8f, -2.21f}},
    };
    // Eight bale places on the deck, two across and four along.
    static const char* const names[] = {"b01", "b02", "b03", "b04", "b05", "b06", "b07", "b08"};
    for (int i = 0; i < 8; ++i)
        s.push_back({names[i], {i % 2 == 0 ? -0.55f : 0.55f, 1.55f, 1.5f - 1.0f * static_cast<float>(i / 2)}});
    return s;
}

// ---- Grain trailer -------------------------------------------------------------

// A tipping box on two axles (the bale trailer's wheels), its front axle on a
// turntable that the drawbar swings from. The drawbar is a mesh of its own,
// standing on its middle: the trailer's end ("przyczepa") 1.2 behind, the
// eye for the tractor's hook ("traktor") 1.3 ahead, both 0.6 up, where its
// body's box lies. Fitted to the trailer's "zaczep" socket it reaches 4.8
// ahead of the trailer's origin.
constexpr float GRAIN_BOX_FRONT = 2.0f;
constexpr float GRAIN_BOX_BACK = -2.1f;

// The chassis: the frame, the mudguards over the wheels and the turntable.
// The tipping box, its tailgate, the gate's hook, the two small gate pistons
// and the four parts of the tipping ram are meshes of their own, posed by
// the tipping every frame. The box hinges on the chassis's "trolley" socket
// at the rear of the floor; closed, it stands where the body's box was.
XFile GrainTrailerBody()
{
    Mesh mesh = NewMesh("graintrailer", {"mat_box", "mat_frame"});
    AddBox(mesh, Vec3{0.0f, 0.7f, 0.0f}, Vec3{0.8f, 0.2f, 4.3f}, 1);                        // frame
    for (float x : {-0.95f, 0.95f})
        AddBox(mesh, Vec3{x, 0.82f, 0.0f}, Vec3{0.3f, 0.04f, 3.6f}, 0);                     // mudguards
    AddBox(mesh, Vec3{0.0f, 0.6f, 2.2f}, Vec3{0.6f, 0.12f, 0.3f}, 1);                       // turntable
    return OneFrame({Painted("mat_box", samplepaint::YELLOW), Painted("mat_frame", samplepaint::DARK)}, {mesh});
}

// The box's hinge, at the rear of its floor, and the ram's base on the
// frame under the box's front.
constexpr float GRAIN_HINGE_Y = 0.85f;
constexpr float GRAIN_RAM_BASE_Z = 1.6f;

std::vector<Socket> GrainTrailerSockets()
{
    return {
        {"wheel_fl", {-0.85f, TRAILER_WHEEL_RADIUS, 1.3f}},
        {"wheel_fr", {0.85f, TRAILER_WHEEL_RADIUS, 1.3f}},
        {"wheel_rl", {-0.85f, TRAILER_WHEEL_RADIUS, -1.3f}},
        {"wheel_rr", {0.85f, TRAILER_WHEEL_RADIUS, -1.3f}},
        {"zaczep", {0.0f, 0.6f, 2.3f}},
        {"light_rl", {-0.9f, 0.8f, -2.16f}},
        {"light_rr", {0.9f, 0.8f, -2.16f}},
        {"trolley", {0.0f, GRAIN_HINGE_Y, GRAIN_BOX_BACK}},
        {"trolley_piston1", {0.0f, 0.5f, GRAIN_RAM_BASE_Z}},
        // Where the cargo pours out: behind the tailgate.
        {"trailer", {0.0f, 0.6f, GRAIN_BOX_BACK - 0.3f}},
    };
}

// The tipping box in its hinge's space: floor, side walls and front wall;
// the rear is the tailgate.
XFile GrainTrailerBox()
{
    Mesh mesh = NewMesh("graintrailer_box", {"mat_box"});
    const float length = GRAIN_BOX_FRONT - GRAIN_BOX_BACK;
    const float middle = 0.5f * length;
    AddBox(mesh, Vec3{0.0f, 0.05f, middle}, Vec3{2.2f, 0.1f, length}, 0);                   // floor
    for (float x : {-1.07f, 1.07f})
        AddBox(mesh, Vec3{x, 0.55f, middle}, Vec3{0.06f, 0.9f, length}, 0);                 // side walls
    AddBox(mesh, Vec3{0.0f, 0.55f, length - 0.03f}, Vec3{2.2f, 0.9f, 0.06f}, 0);            // front wall
    return OneFrame({Painted("mat_box", samplepaint::YELLOW)}, {mesh});
}

std::vector<Socket> GrainTrailerBoxSockets()
{
    return {
        {"trolley_gate", {0.0f, 1.0f, 0.0f}},           // the tailgate's hinge along the top
        {"trolley_hook", {0.0f, 0.12f, -0.08f}},        // the hook under it
        {"trolley_piston1", {0.0f, -0.05f, 3.7f}},      // the ram's head under the floor
    };
}

// The tailgate hangs from its hinge; the gate piston's end near its side.
XFile GrainTrailerGate()
{
    Mesh mesh = NewMesh("graintrailer_gate", {"mat_box"});
    AddBox(mesh, Vec3{0.0f, -0.45f, 0.03f}, Vec3{2.2f, 0.9f, 0.06f}, 0);
    return OneFrame({Painted("mat_box", samplepaint::YELLOW)}, {mesh});
}

std::vector<Socket> GrainTrailerGateSockets() { return {{"trolley_piston_gate", {0.95f, -0.3f, -0.06f}}}; }

XFile GrainTrailerHook()
{
    Mesh mesh = NewMesh("graintrailer_hook", {"mat_hook"});
    AddBox(mesh, Vec3{0.0f, 0.0f, -0.04f}, Vec3{2.0f, 0.06f, 0.08f}, 0);
    return OneFrame({Painted("mat_hook", samplepaint::DARK)}, {mesh});
}

std::vector<Socket> GrainTrailerHookSockets() { return {{"trolley_piston_hook", {0.95f, 0.0f, -0.1f}}}; }

// A piston part: a bar along its own up axis, centred on its origin (the
// ram's middle parts are stretched along it with the tilt).
XFile TippingPiston(const char* name, float thickness, float length, const samplepaint::Paint& paint)
{
    Mesh mesh = NewMesh(name, {"mat_piston"});
    AddBox(mesh, Vec3{0.0f, 0.0f, 0.0f}, Vec3{thickness, length, thickness}, 0);
    return OneFrame({Painted("mat_piston", paint)}, {mesh});
}

XFile Drawbar()
{
    Mesh mesh = NewMesh("drawbar", {"mat_bar", "mat_eye"});
    AddBox(mesh, Vec3{0.0f, 0.6f, 0.05f}, Vec3{0.12f, 0.12f, 2.5f}, 0);     // bar
    AddBox(mesh, Vec3{0.0f, 0.6f, -1.15f}, Vec3{0.9f, 0.1f, 0.1f}, 0);      // cross bar on the turntable
    for (float x : {-0.22f, 0.22f})                                          // stays
        AddBox(mesh, Vec3{x, 0.6f, -0.7f}, Vec3{0.08f, 0.08f, 0.9f}, 0);
    AddBox(mesh, Vec3{0.0f, 0.6f, 1.3f}, Vec3{0.2f, 0.06f, 0.2f}, 1);       // eye
    return OneFrame({Painted("mat_bar", samplepaint::DARK), Painted("mat_eye", samplepaint::STEEL)}, {mesh});
}

std::vector<Socket> DrawbarSockets()
{
    return {
        {"przyczepa", {0.0f, 0.6f, -1.2f}},
        {"traktor", {0.0f, 0.6f, 1.3f}},
    };
}

// ---- Plough -----------------------------------------------------------------

XFile PloughBody()
{
    Mesh mesh = NewMesh("plough", {"mat_frame", "mat_share"});
    AddBox(mesh, Vec3{0.0f, 0.55f, -0.9f}, Vec3{0.15f, 0.15f, 1.8f}, 0);          // beam
    AddBox(mesh, Vec3{0.0f, 0.75f, 0.05f}, Vec3{0.9f, 0.12f, 0.12f}, 0);          // headstock bar
    AddBox(mesh, Vec3{0.0f, 1.0f, 0.05f}, Vec3{0.12f, 0.5f, 0.12f}, 0);           // top-link mast
    for (int i = 0; i < 3; ++i) {
        const float z = -0.3f - 0.6f * static_cast<float>(i);
        const float x = 0.1f + 0.3f * static_cast<float>(i);
        AddBox(mesh, Vec3{x, 0.3f, z}, Vec3{0.08f, 0.45f, 0.08f}, 0);             // leg
        AddBox(mesh, Vec3{x + 0.1f, 0.08f, z}, Vec3{0.3f, 0.16f, 0.45f}, 1);      // share
    }
    return OneFrame({Painted("mat_frame", samplepaint::GREEN), Painted("mat_share", samplepaint::STEEL)}, {mesh});
}

std::vector<Socket> PloughSockets()
{
    return {
        {"zaczep3p", {0.0f, 0.45f, 0.1f}},
        {"zaczep3p_gora", {0.0f, 1.2f, 0.05f}},
        {"plow0", {0.2f, 0.0f, -0.3f}},
        {"plow1", {0.9f, 0.0f, -1.5f}},
    };
}

// ---- Cultivator ----------------------------------------------------------------

// A three-point frame 1.5 m wide with five tines and two wings that fold up
// about their hinges on the frame's beam (each wing hangs on its origin and
// reaches 0.75 m outwards), a fold piston from the frame's mast to each wing
// and a stand under the beam's back that drops when the cultivator stands
// unhitched.
constexpr float CULTIVATOR_HALF_WIDTH = 0.75f;   // the frame's
constexpr float CULTIVATOR_WING = 0.75f;         // each wing's reach
constexpr float CULTIVATOR_BEAM_Y = 0.55f;
constexpr float CULTIVATOR_BEAM_Z = -0.6f;

XFile CultivatorBody()
{
    Mesh mesh = NewMesh("cultivator", {"mat_frame", "mat_tine"});
    AddBox(mesh, Vec3{0.0f, 0.75f, 0.05f}, Vec3{0.9f, 0.12f, 0.12f}, 0);                    // headstock bar
    AddBox(mesh, Vec3{0.0f, 1.0f, 0.05f}, Vec3{0.12f, 0.5f, 0.12f}, 0);                     // top-link mast
    AddBox(mesh, Vec3{0.0f, 0.65f, -0.3f}, Vec3{0.12f, 0.12f, 0.7f}, 0);                    // centre beam
    AddBox(mesh, Vec3{0.0f, CULTIVATOR_BEAM_Y, CULTIVATOR_BEAM_Z},
           Vec3{2.0f * CULTIVATOR_HALF_WIDTH, 0.12f, 0.12f}, 0);                           // tine beam
    AddBox(mesh, Vec3{0.0f, 1.0f, CULTIVATOR_BEAM_Z}, Vec3{0.6f, 0.08f, 0.08f}, 0);         // piston bar
    AddBox(mesh, Vec3{0.0f, 0.8f, CULTIVATOR_BEAM_Z}, Vec3{0.08f, 0.4f, 0.08f}, 0);         // piston post
    for (int i = 0; i < 5; ++i) {
        const float x = -0.6f + 0.3f * static_cast<float>(i);
        AddBox(mesh, Vec3{x, 0.3f, CULTIVATOR_BEAM_Z}, Vec3{0.05f, 0.5f, 0.05f}, 1);        // tine
        AddBox(mesh, Vec3{x, 0.03f, CULTIVATOR_BEAM_Z + 0.05f}, Vec3{0.08f, 0.06f, 0.15f}, 1);   // point
    }
    return OneFrame({Painted("mat_frame", samplepaint::BLUE), Painted("mat_tine", samplepaint::STEEL)}, {mesh});
}

std::vector<Socket> CultivatorSockets()
{
    const float edge = CULTIVATOR_HALF_WIDTH + CULTIVATOR_WING;
    return {
        {"zaczep3p", {0.0f, 0.45f, 0.1f}},
        {"zaczep3p_gora", {0.0f, 1.2f, 0.05f}},
        // The working width's ends, at the wings' outer tines.
        {"s0", {-edge, 0.0f, CULTIVATOR_BEAM_Z}},
        {"s1", {edge, 0.0f, CULTIVATOR_BEAM_Z}},
        {"wing_l", {-CULTIVATOR_HALF_WIDTH, CULTIVATOR_BEAM_Y, CULTIVATOR_BEAM_Z}},
        {"wing_r", {CULTIVATOR_HALF_WIDTH, CULTIVATOR_BEAM_Y, CULTIVATOR_BEAM_Z}},
        {"piston_l", {-0.3f, 1.0f, CULTIVATOR_BEAM_Z}},
        {"piston_r", {0.3f, 1.0f, CULTIVATOR_BEAM_Z}},
        {"stopka", {0.0f, 0.6f, -0.7f}},
    };
}

// A wing: a beam with three tines reaching outwards from its hinge (side -1
// left, +1 right), the fold piston's eye on top of its middle.
XFile CultivatorWing(const char* name, float side)
{
    Mesh mesh = NewMesh(name, {"mat_frame", "mat_tine"});
    AddBox(mesh, Vec3{side * 0.5f * CULTIVATOR_WING, 0.0f, 0.0f}, Vec3{CULTIVATOR_WING, 0.12f, 0.12f}, 0);
    AddBox(mesh, Vec3{side * 0.4f, 0.1f, 0.0f}, Vec3{0.06f, 0.1f, 0.06f}, 0);                 // piston eye
    for (int i = 0; i < 3; ++i) {
        const float x = side * (0.15f + 0.25f * static_cast<float>(i));
        AddBox(mesh, Vec3{x, -0.25f, 0.0f}, Vec3{0.05f, 0.5f, 0.05f}, 1);
        AddBox(mesh, Vec3{x, -0.52f, 0.05f}, Vec3{0.08f, 0.06f, 0.15f}, 1);
    }
    return OneFrame({Painted("mat_frame", samplepaint::BLUE), Painted("mat_tine", samplepaint::STEEL)}, {mesh});
}

std::vector<Socket> CultivatorWingSockets(float side)
{
    return {{"piston", {side * 0.4f, 0.15f, 0.0f}}};
}

// A fold piston: a barrel and a rod along +z from its origin, which sits on
// the frame and faces the wing.
XFile CultivatorPiston()
{
    Mesh mesh = NewMesh("piston", {"mat_barrel", "mat_rod"});
    AddBox(mesh, Vec3{0.0f, 0.0f, 0.25f}, Vec3{0.07f, 0.07f, 0.5f}, 0);
    AddBox(mesh, Vec3{0.0f, 0.0f, 0.7f}, Vec3{0.03f, 0.03f, 0.4f}, 1);
    return OneFrame({Painted("mat_barrel", samplepaint::DARK), Painted("mat_rod", samplepaint::STEEL)}, {mesh});
}

// The stand: a leg hanging 0.3 below its socket with a foot, which reaches
// the ground when dropped by 0.3.
XFile CultivatorStand()
{
    Mesh mesh = NewMesh("stand", {"mat_stand"});
    AddBox(mesh, Vec3{0.0f, -0.15f, 0.0f}, Vec3{0.06f, 0.3f, 0.06f}, 0);
    AddBox(mesh, Vec3{0.0f, -0.28f, 0.0f}, Vec3{0.2f, 0.04f, 0.2f}, 0);
    return OneFrame({Painted("mat_stand", samplepaint::DARK)}, {mesh});
}

} // namespace

std::vector<SampleFile> TractorBodyFiles(const char* meshFile, const char* socketFile)
{
    return BodyFiles(meshFile, TractorBody(), socketFile, TractorSockets());
}

std::vector<SampleFile> TractorBodyFiles(const char* meshFile, const char* socketFile,
                                         const std::vector<Socket>& more)
{
    std::vector<Socket> sockets = TractorSockets();
    sockets.insert(sockets.end(), more.begin(), more.end());
    return BodyFiles(meshFile, TractorBody(), socketFile, sockets);
}

std::vector<SampleFile> PloughBodyFiles(const char* meshFile, const char* socketFile)
{
    return BodyFiles(meshFile, PloughBody(), socketFile, PloughSockets());
}

std::vector<SampleFile> CultivatorBodyFiles(const char* meshFile, const char* socketFile)
{
    return BodyFiles(meshFile, CultivatorBody(), socketFile, CultivatorSockets());
}

std::vector<SampleFile> BuildVehicleModels()
{
    return {
        {"prefabs/pojazdy/tractor01/tractor_nocenter.x", WriteXText(TractorBody(true))},
        {"prefabs/pojazdy/tractor01/wheel_front.x", WriteXText(Wheel(TRACTOR_FRONT_RADIUS, 0.25f))},
        {"prefabs/pojazdy/tractor01/wheel_rear.x", WriteXText(Wheel(TRACTOR_REAR_RADIUS, 0.4f))},
        {"prefabs/pojazdy/tractor01/steering_wheel.x", WriteXText(SteeringWheel())},
        {"prefabs/pojazdy/tractor01/z3p1_nocenter.x",
         WriteXText(LinkagePart("z3p1", Vec3{0.0f, 0.0f, -0.275f}, Vec3{0.06f, 0.06f, 0.55f}, true, samplepaint::DARK))},
        {"prefabs/pojazdy/tractor01/z3p2_nocenter.x",
         WriteXText(LinkagePart("z3p2", Vec3{0.0f, 0.0f, -0.175f}, Vec3{0.06f, 0.08f, 0.35f}, true, samplepaint::DARK))},
        {"prefabs/pojazdy/tractor01/z3p3_nocenter.x",
         WriteXText(LinkagePart("z3p3", Vec3{0.0f, 0.3f, 0.0f}, Vec3{0.04f, 0.6f, 0.04f}, true, samplepaint::STEEL))},
        {"prefabs/pojazdy/tractor01/piston1_nocenter.x",
         WriteXText(LinkagePart("piston1", Vec3{0.0f, 0.0f, -0.175f}, Vec3{0.08f, 0.08f, 0.35f}, false, samplepaint::DARK))},
        {"prefabs/pojazdy/tractor01/piston2_nocenter.x",
         WriteXText(LinkagePart("piston2", Vec3{0.0f, 0.0f, 0.175f}, Vec3{0.05f, 0.05f, 0.35f}, false, samplepaint::STEEL))},
        {"prefabs/pojazdy/tractor01/shaft1_nocenter.x",
         WriteXText(LinkagePart("shaft1", Vec3{0.0f, 0.0f, 0.125f}, Vec3{0.06f, 0.06f, 0.25f}, false, samplepaint::YELLOW))},
        {"prefabs/pojazdy/tractor01/shaft2_nocenter.x",
         WriteXText(LinkagePart("shaft2", Vec3{0.0f, 0.0f, -0.125f}, Vec3{0.05f, 0.05f, 0.25f}, false, samplepaint::YELLOW))},
        {"prefabs/pojazdy/tractor01/shaft1s_nocenter.x",
         WriteXText(LinkagePart("shaft1s", Vec3{0.0f, 0.0f, 0.0f}, Vec3{0.1f, 0.1f, 0.1f}, false, samplepaint::DARK))},
        {"prefabs/pojazdy/tractor01/shaft2s_nocenter.x",
         WriteXText(LinkagePart("shaft2s", Vec3{0.0f, 0.0f, 0.0f}, Vec3{0.1f, 0.1f, 0.1f}, false, samplepaint::DARK))},
        {"scripts/mesh_sockets/tractor01_z3p1.txt",
         SocketFile("prefabs\\pojazdy\\tractor01\\z3p1_nocenter.x", LowerLinkSockets())},
        {"scripts/mesh_sockets/tractor01.txt",
         SocketFile("prefabs\\pojazdy\\tractor01\\tractor_nocenter.x", TractorCabViewSockets())},
        {"prefabs/pojazdy/trailer01/trailer_nocenter.x", WriteXText(TrailerBody())},
        {"prefabs/pojazdy/trailer01/wheel.x", WriteXText(Wheel(TRAILER_WHEEL_RADIUS, 0.3f))},
        {"scripts/mesh_sockets/trailer01.txt",
         SocketFile("prefabs\\pojazdy\\trailer01\\trailer_nocenter.x", TrailerSockets())},
        {"prefabs/pojazdy/graintrailer01/graintrailer_nocenter.x", WriteXText(GrainTrailerBody())},
        {"scripts/mesh_sockets/graintrailer01.txt",
         SocketFile("prefabs\\pojazdy\\graintrailer01\\graintrailer_nocenter.x", GrainTrailerSockets())},
        {"prefabs/pojazdy/graintrailer01/box_nocenter.x", WriteXText(GrainTrailerBox())},
        {"scripts/mesh_sockets/graintrailer01_box.txt",
         SocketFile("prefabs\\pojazdy\\graintrailer01\\box_nocenter.x", GrainTrailerBoxSockets())},
        {"prefabs/pojazdy/graintrailer01/gate_nocenter.x", WriteXText(GrainTrailerGate())},
        {"scripts/mesh_sockets/graintrailer01_gate.txt",
         SocketFile("prefabs\\pojazdy\\graintrailer01\\gate_nocenter.x", GrainTrailerGateSockets())},
        {"prefabs/pojazdy/graintrailer01/hook_nocenter.x", WriteXText(GrainTrailerHook())},
        {"scripts/mesh_sockets/graintrailer01_hook.txt",
         SocketFile("prefabs\\pojazdy\\graintrailer01\\hook_nocenter.x", GrainTrailerHookSockets())},
        {"prefabs/pojazdy/graintrailer01/piston_gate_nocenter.x",
         WriteXText(TippingPiston("piston_gate", 0.05f, 0.3f, samplepaint::STEEL))},
        {"prefabs/pojazdy/graintrailer01/piston_hook_nocenter.x",
         WriteXText(TippingPiston("piston_hook", 0.08f, 0.3f, samplepaint::DARK))},
        {"prefabs/pojazdy/graintrailer01/ram1_nocenter.x", WriteXText(TippingPiston("ram1", 0.2f, 0.3f, samplepaint::DARK))},
        {"prefabs/pojazdy/graintrailer01/ram2_nocenter.x", WriteXText(TippingPiston("ram2", 0.16f, 1.0f, samplepaint::STEEL))},
        {"prefabs/pojazdy/graintrailer01/ram3_nocenter.x", WriteXText(TippingPiston("ram3", 0.12f, 1.0f, samplepaint::STEEL))},
        {"prefabs/pojazdy/graintrailer01/ram4_nocenter.x", WriteXText(TippingPiston("ram4", 0.14f, 0.2f, samplepaint::DARK))},
        {"prefabs/pojazdy/graintrailer01/drawbar_nocenter.x", WriteXText(Drawbar())},
        {"scripts/mesh_sockets/graintrailer01_drawbar.txt",
         SocketFile("prefabs\\pojazdy\\graintrailer01\\drawbar_nocenter.x", DrawbarSockets())},
        {"prefabs/pojazdy/plough01/plough_nocenter.x", WriteXText(PloughBody())},
        {"scripts/mesh_sockets/plough01.txt",
         SocketFile("prefabs\\pojazdy\\plough01\\plough_nocenter.x", PloughSockets())},
        // The cultivator's socket files sort after "f..." like the other
        // sample files (the socket table's overflow test fills it with those).
        {"prefabs/pojazdy/cultivator01/cultivator_nocenter.x", WriteXText(CultivatorBody())},
        {"scripts/mesh_sockets/tillage_cultivator01.txt",
         SocketFile("prefabs\\pojazdy\\cultivator01\\cultivator_nocenter.x", CultivatorSockets())},
        {"prefabs/pojazdy/cultivator01/wing_l_nocenter.x", WriteXText(CultivatorWing("wing_l", -1.0f))},
        {"scripts/mesh_sockets/tillage_cultivator01_wing_l.txt",
         SocketFile("prefabs\\pojazdy\\cultivator01\\wing_l_nocenter.x", CultivatorWingSockets(-1.0f))},
        {"prefabs/pojazdy/cultivator01/wing_r_nocenter.x", WriteXText(CultivatorWing("wing_r", 1.0f))},
        {"scripts/mesh_sockets/tillage_cultivator01_wing_r.txt",
         SocketFile("prefabs\\pojazdy\\cultivator01\\wing_r_nocenter.x", CultivatorWingSockets(1.0f))},
        {"prefabs/pojazdy/cultivator01/piston_nocenter.x", WriteXText(CultivatorPiston())},
        {"prefabs/pojazdy/cultivator01/stand_nocenter.x", WriteXText(CultivatorStand())},
    };
}

} // namespace xgen
