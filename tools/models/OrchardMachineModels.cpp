// The sample orchard machines, each body standing on its origin with its
// front towards +z ("..._nocenter.x", so the reader keeps that origin), with
// its socket file ("x forward up" in the body's space):
// - the tree planter "planter01": a frame on the tractor's three-point
//   linkage with a seat at its back for the seated worker ("w1") and two
//   sapling trays beside the seat ("plant1", "plant2");
// - the picking platform "platform01": a raised deck on two axles, towed on
//   a drawbar, with four standing places at its corners ("w1" to "w4") and
//   two pallet boxes along its middle ("palletbox1", "palletbox2");
// - the bush harvester "bushharvester01": a self-propelled portal that
//   straddles a row of bushes, its picking point at the front of the tunnel
//   ("fx0") and the tunnel's back ("fx1"), its cab on the portal and one
//   pallet box on a shelf at its back ("palletbox1").
// The pallet box (a mesh centred by the reader, 0.8 high) stands on a socket
// 0.4 above the floor it rests on; a worker figure's feet are at its origin,
// its hips' underside 0.85 above it.
#include "tools/models/SampleModels.h"

#include "tools/models/Shapes.h"

namespace xgen {

namespace {

constexpr float BOX_HALF_HEIGHT = 0.4f;   // the pallet box's
constexpr float SEATED_HIPS = 0.85f;      // a seated figure's origin below its seat

// ---- Tree planter ------------------------------------------------------------------

constexpr float PLANTER_SEAT_Y = 0.95f;   // the seat's top
constexpr float PLANTER_SEAT_Z = -1.1f;

XFile PlanterBody()
{
    Mesh mesh = NewMesh("planter", {"mat_frame", "mat_dark", "mat_tray"});
    AddBox(mesh, Vec3{0.0f, 0.75f, 0.05f}, Vec3{1.2f, 0.12f, 0.12f}, 0);                     // headstock bar
    AddBox(mesh, Vec3{0.0f, 1.0f, 0.05f}, Vec3{0.12f, 0.5f, 0.12f}, 0);                      // top-link mast
    AddBox(mesh, Vec3{0.0f, 0.6f, -0.6f}, Vec3{0.15f, 0.15f, 1.3f}, 0);                      // beam back to the seat
    AddBox(mesh, Vec3{0.0f, 0.25f, -0.45f}, Vec3{0.08f, 0.45f, 0.3f}, 1);                    // furrow opener
    AddBox(mesh, Vec3{0.0f, PLANTER_SEAT_Y - 0.3f, PLANTER_SEAT_Z}, Vec3{0.1f, 0.55f, 0.1f}, 1);  // seat post
    AddBox(mesh, Vec3{0.0f, PLANTER_SEAT_Y - 0.04f, PLANTER_SEAT_Z}, Vec3{0.45f, 0.08f, 0.4f}, 1);  // seat
    AddBox(mesh, Vec3{0.0f, 0.15f, PLANTER_SEAT_Z + 0.55f}, Vec3{0.6f, 0.05f, 0.25f}, 1);      // footrest
    for (float x : {-0.75f, 0.75f}) {
        AddBox(mesh, Vec3{x, 0.72f, -0.7f}, Vec3{0.5f, 0.06f, 1.0f}, 2);                     // sapling tray
        AddBox(mesh, Vec3{x * 0.6f, 0.66f, -0.7f}, Vec3{0.5f, 0.06f, 0.08f}, 0);             // its arm
    }
    return OneFrame({Painted("mat_frame", samplepaint::YELLOW), Painted("mat_dark", samplepaint::DARK),
                     Textured("mat_tray", "wood_planks.dds")},
                    {mesh});
}

std::vector<Socket> PlanterSockets()
{
    return {
        {"zaczep3p", {0.0f, 0.45f, 0.1f}},
        {"zaczep3p_gora", {0.0f, 1.2f, 0.05f}},
        // The seated worker, facing forward, his hips on the seat.
        {"w1", {0.0f, PLANTER_SEAT_Y - SEATED_HIPS, PLANTER_SEAT_Z}},
        // Saplings 0-10 lie on the left tray, 11-19 on the right.
        {"plant1", {-0.75f, 0.85f, -0.7f}},
        {"plant2", {0.75f, 0.85f, -0.7f}},
    };
}

// ---- Picking platform -----------------------------------------------------------------

constexpr float PLATFORM_WHEEL_RADIUS = 0.4f;   // the bale trailer's wheel
constexpr float DECK_TOP = 1.0f;
constexpr float DECK_HALF_WIDTH = 1.3f;
constexpr float DECK_FRONT = 2.0f;
constexpr float DECK_BACK = -2.0f;
constexpr float STAND_X = 1.0f;    // the workers' places beside the boxes
constexpr float STAND_Z = 1.3f;
constexpr float BOX_Z = 0.6f;      // the boxes' centres ahead of and behind the middle

XFile PlatformBody()
{
    Mesh mesh = NewMesh("platform", {"mat_deck", "mat_frame"});
    const float deckLength = DECK_FRONT - DECK_BACK;
    AddBox(mesh, Vec3{0.0f, DECK_TOP - 0.05f, 0.0f}, Vec3{2.0f * DECK_HALF_WIDTH, 0.1f, deckLength}, 0);  // deck
    AddBox(mesh, Vec3{0.0f, DECK_TOP - 0.25f, 0.0f}, Vec3{0.8f, 0.3f, deckLength - 0.4f}, 1);            // frame
    AddBox(mesh, Vec3{0.0f, 0.6f, 3.0f}, Vec3{0.12f, 0.12f, 1.6f}, 1);                                   // drawbar
    AddBox(mesh, Vec3{0.0f, 0.8f, DECK_FRONT + 0.1f}, Vec3{0.3f, 0.4f, 0.2f}, 1);                       // drawbar mount
    // Railings along the front and the back, leaving the sides open to the trees.
    for (float z : {DECK_FRONT - 0.03f, DECK_BACK + 0.03f}) {
        AddBox(mesh, Vec3{0.0f, DECK_TOP + 1.0f, z}, Vec3{2.0f * DECK_HALF_WIDTH, 0.05f, 0.05f}, 1);
        for (float x : {-DECK_HALF_WIDTH + 0.03f, 0.0f, DECK_HALF_WIDTH - 0.03f})
            AddBox(mesh, Vec3{x, DECK_TOP + 0.5f, z}, Vec3{0.05f, 1.0f, 0.05f}, 1);
    }
    return OneFrame({Textured("mat_deck", "wood_planks.dds"), Painted("mat_frame", samplepaint::GREEN)}, {mesh});
}

std::vector<Socket> PlatformSockets()
{
    const float boxY = DECK_TOP + BOX_HALF_HEIGHT;
    return {
        {"wheel_fl", {-0.8f, PLATFORM_WHEEL_RADIUS, 1.3f}},
        {"wheel_fr", {0.8f, PLATFORM_WHEEL_RADIUS, 1.3f}},
        {"wheel_rl", {-0.8f, PLATFORM_WHEEL_RADIUS, -1.3f}},
        {"wheel_rr", {0.8f, PLATFORM_WHEEL_RADIUS, -1.3f}},
        {"hak", {0.0f, 0.6f, 3.8f}},
        // Four pickers standing on the deck, two on each side.
        {"w1", {-STAND_X, DECK_TOP, STAND_Z}},
        {"w2", {STAND_X, DECK_TOP, STAND_Z}},
        {"w3", {-STAND_X, DECK_TOP, -STAND_Z}},
        {"w4", {STAND_X, DECK_TOP, -STAND_Z}},
        {"palletbox1", {0.0f, boxY, BOX_Z}},
        {"palletbox2", {0.0f, boxY, -BOX_Z}},
    };
}

// ---- Bush harvester ------------------------------------------------------------------

constexpr float HARVESTER_WHEEL_RADIUS = 0.65f;   // the tractor's rear wheel
constexpr float TUNNEL_HALF_WIDTH = 0.8f;
constexpr float TUNNEL_TOP = 2.0f;
constexpr float PORTAL_FRONT = 1.6f;
constexpr float PORTAL_BACK = -1.6f;
constexpr float SHELF_TOP = 1.0f;
constexpr float SHELF_Z = -2.3f;

XFile HarvesterBody()
{
    Mesh mesh = NewMesh("bushharvester", {"mat_paint", "mat_dark", "mat_glass"});
    const float length = PORTAL_FRONT - PORTAL_BACK;
    // The two side frames beside the tunnel and the bridge over it.
    for (float x : {-TUNNEL_HALF_WIDTH - 0.2f, TUNNEL_HALF_WIDTH + 0.2f})
        AddBox(mesh, Vec3{x, 1.3f, 0.0f}, Vec3{0.4f, 1.4f, length}, 0);
    AddBox(mesh, Vec3{0.0f, TUNNEL_TOP + 0.15f, 0.0f}, Vec3{2.0f * TUNNEL_HALF_WIDTH + 0.8f, 0.3f, length}, 0);
    // The shaking rods inside the tunnel's front.
    for (float x : {-TUNNEL_HALF_WIDTH + 0.05f, TUNNEL_HALF_WIDTH - 0.05f})
        AddBox(mesh, Vec3{x, 1.0f, PORTAL_FRONT - 0.6f}, Vec3{0.1f, 1.4f, 0.8f}, 1);
    // The cab on the bridge, offset to the left.
    AddBox(mesh, Vec3{-0.4f, TUNNEL_TOP + 0.35f, 0.4f}, Vec3{1.2f, 0.1f, 1.4f}, 1);        // cab floor
    AddBox(mesh, Vec3{-0.4f, TUNNEL_TOP + 1.75f, 0.4f}, Vec3{1.2f, 0.1f, 1.4f}, 0);        // cab roof
    for (float x : {-0.97f, 0.17f})
        for (float z : {-0.27f, 1.07f})
            AddBox(mesh, Vec3{x, TUNNEL_TOP + 1.05f, z}, Vec3{0.06f, 1.3f, 0.06f}, 1);      // cab posts
    // The windscreen: one pane, seen through once from either side.
    AddQuad(mesh, Vec3{-0.4f, TUNNEL_TOP + 1.05f, 1.07f}, Vec3{0.54f, 0.0f, 0.0f}, Vec3{0.0f, 0.6f, 0.0f}, 2);
    AddBox(mesh, Vec3{-0.4f, TUNNEL_TOP + 0.6f, 0.2f}, Vec3{0.5f, 0.1f, 0.5f}, 1);         // seat
    // The box shelf at the back.
    AddBox(mesh, Vec3{0.0f, SHELF_TOP - 0.05f, SHELF_Z}, Vec3{2.0f * TUNNEL_HALF_WIDTH + 0.8f, 0.1f, 1.3f}, 1);
    return OneFrame({Painted("mat_paint", samplepaint::BLUE), Painted("mat_dark", samplepaint::DARK),
                     Textured("mat_glass", "glass_pane.dds")},
                    {mesh});
}

std::vector<Socket> HarvesterSockets()
{
    const float wheelX = TUNNEL_HALF_WIDTH + 0.2f;
    return {
        {"wheel_fl", {-wheelX, HARVESTER_WHEEL_RADIUS, 1.1f}},
        {"wheel_fr", {wheelX, HARVESTER_WHEEL_RADIUS, 1.1f}},
        {"wheel_rl", {-wheelX, HARVESTER_WHEEL_RADIUS, -1.1f}},
        {"wheel_rr", {wheelX, HARVESTER_WHEEL_RADIUS, -1.1f}},
        {"kierowca", {-0.4f, TUNNEL_TOP + 0.65f - SEATED_HIPS, 0.2f}},   // hips on the seat
        {"kamera", {-0.4f, TUNNEL_TOP + 1.45f, 0.25f}},
        {"in_out", {-2.0f, 0.0f, 0.4f}},
        {"kierownica", {-0.4f, TUNNEL_TOP + 0.95f, 0.55f}},
        // The picking point at the tunnel's mouth and the tunnel's back.
        {"fx0", {0.0f, 0.6f, PORTAL_FRONT - 0.3f}},
        {"fx1", {0.0f, 0.6f, PORTAL_BACK + 0.3f}},
        {"palletbox1", {0.0f, SHELF_TOP + BOX_HALF_HEIGHT, SHELF_Z}},
    };
}

} // namespace

std::vector<SampleFile> BuildOrchardMachineModels()
{
    std::vector<SampleFile> files =
        BodyFiles("prefabs\\pojazdy\\planter01\\planter_nocenter.x", PlanterBody(), "planter01.txt", PlanterSockets());
    for (SampleFile& f : BodyFiles("prefabs\\pojazdy\\platform01\\platform_nocenter.x", PlatformBody(),
                                   "platform01.txt", PlatformSockets()))
        files.push_back(std::move(f));
    for (SampleFile& f : BodyFiles("prefabs\\pojazdy\\bushharvester01\\bushharvester_nocenter.x", HarvesterBody(),
                                   "bushharvester01.txt", HarvesterSockets()))
        files.push_back(std::move(f));
    return files;
}

} // namespace xgen
