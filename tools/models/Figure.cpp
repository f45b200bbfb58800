// The rigged citizen figure: a humanoid of boxes, each box weighted wholly to
// one bone of a nine-bone skeleton, with a walk cycle and four idles
// ("walk1", "idle1" to "idle4") at 30 ticks a second, and its sockets; the
// three vehicle drivers on the same rig, seated ("drive") and turning the
// wheel ("drive_left", "drive_right"), standing ("idle1") and running
// ("run1") as other players' figures, with socket files that list no
// socket; the two orchard workers on the same
// rig, seated on a tree planter or standing on a picking platform, with
// their hand sockets "Reka" and "RekaL"; the eight townspeople ("man1" to
// "man4", "woman1" to "woman4"): the citizen in other colours and builds.
#include "tools/models/SampleModels.h"
#include "tools/models/Shapes.h"

#include <cmath>
#include <initializer_list>
#include <string>

namespace xgen {

namespace {

constexpr float PI = 3.14159265f;
constexpr uint32_t TICKS_PER_SECOND = 30;

struct strBoneDef {
    const char* name;
    int parent;     // index into BONES, -1 for a child of the root frame
    Vec3 joint;     // bind position of the joint in model space
    Vec3 boxCentre; // the body part it carries
    Vec3 boxSize;
};

const strBoneDef BONES[] = {
    {"Hips", -1, {0.0f, 0.95f, 0.0f}, {0.0f, 0.95f, 0.0f}, {0.34f, 0.2f, 0.2f}},
    {"Spine", 0, {0.0f, 1.1f, 0.0f}, {0.0f, 1.28f, 0.0f}, {0.4f, 0.4f, 0.22f}},
    {"Head", 1, {0.0f, 1.5f, 0.0f}, {0.0f, 1.62f, 0.0f}, {0.2f, 0.24f, 0.22f}},
    {"LeftArm", 1, {-0.24f, 1.45f, 0.0f}, {-0.27f, 1.18f, 0.0f}, {0.09f, 0.56f, 0.09f}},
    {"RightArm", 1, {0.24f, 1.45f, 0.0f}, {0.27f, 1.18f, 0.0f}, {0.09f, 0.56f, 0.09f}},
    {"LeftUpLeg", 0, {-0.1f, 0.9f, 0.0f}, {-0.1f, 0.69f, 0.0f}, {0.14f, 0.42f, 0.15f}},
    {"LeftLeg", 5, {-0.1f, 0.48f, 0.0f}, {-0.1f, 0.25f, 0.0f}, {0.12f, 0.48f, 0.13f}},
    {"RightUpLeg", 0, {0.1f, 0.9f, 0.0f}, {0.1f, 0.69f, 0.0f}, {0.14f, 0.42f, 0.15f}},
    {"RightLeg", 7, {0.1f, 0.48f, 0.0f}, {0.1f, 0.25f, 0.0f}, {0.12f, 0.48f, 0.13f}},
};
constexpr int BONE_COUNT = sizeof(BONES) / sizeof(BONES[0]);

int BoneIndex(const char* name)
{
    for (int i = 0; i < BONE_COUNT; ++i)
        if (std::string(BONES[i].name) == name)
            return i;
    return 0;
}

// The figure's build: widths (x, z) and heights (y) of the rig scaled. The
// citizens come in several builds; every other figure has the plain one.
struct strBuild {
    float width = 1.0f;
    float height = 1.0f;
};
strBuild g_Build;

Vec3 Built(Vec3 v) { return Vec3{v.x * g_Build.width, v.y * g_Build.height, v.z * g_Build.width}; }
Vec3 Joint(int bone) { return Built(BONES[bone].joint); }

// The joint relative to its parent: the bone's rest translation.
Vec3 LocalJoint(int bone)
{
    const int parent = BONES[bone].parent;
    return parent < 0 ? Joint(bone) : Sub(Joint(bone), Joint(parent));
}

Frame BoneFrame(int bone)
{
    Frame frame;
    frame.name = BONES[bone].name;
    const Vec3 local = LocalJoint(bone);
    frame.matrix = Translation(local.x, local.y, local.z);
    for (int child = 0; child < BONE_COUNT; ++child)
        if (BONES[child].parent == bone)
            frame.children.push_back(BoneFrame(child));
    return frame;
}

Mesh Body()
{
    Mesh mesh;
    mesh.name = "citizen_body";
    mesh.materialRefs = {"mat_citizen"};
    for (int bone = 0; bone < BONE_COUNT; ++bone) {
        const uint32_t first = static_cast<uint32_t>(mesh.positions.size());
        AddBox(mesh, Built(BONES[bone].boxCentre), Built(BONES[bone].boxSize), 0);
        SkinWeights skin;
        skin.bone = BONES[bone].name;
        for (uint32_t v = first; v < mesh.positions.size(); ++v) {
            skin.vertices.push_back(v);
            skin.weights.push_back(1.0f);
        }
        const Vec3 j = Joint(bone);
        skin.offset = Translation(-j.x, -j.y, -j.z);
        mesh.skin.push_back(std::move(skin));
    }
    return mesh;
}

// A track that turns a bone about an axis through the given angles at evenly
// spaced ticks, keeping its rest translation.
BoneTrack Swing(const char* bone, Vec3 axis, std::initializer_list<float> degrees, uint32_t step)
{
    return SwingTrack(bone, axis, degrees, step, LocalJoint(BoneIndex(bone)));
}

// A stride cycle of four steps `step` ticks apart: thighs swinging through
// +-thigh, knees bending by knee1 and knee2, arms swinging through +-arm and
// the hips rising by `bounce` between the steps.
AnimationSet Stride(const char* name, float thigh, float knee1, float knee2, float arm, uint32_t step, float bounce)
{
    const Vec3 x{1.0f, 0.0f, 0.0f};
    AnimationSet set;
    set.name = name;
    set.tracks.push_back(Swing("LeftUpLeg", x, {0.0f, thigh, 0.0f, -thigh, 0.0f}, step));
    set.tracks.push_back(Swing("RightUpLeg", x, {0.0f, -thigh, 0.0f, thigh, 0.0f}, step));
    set.tracks.push_back(Swing("LeftLeg", x, {0.0f, 0.0f, -knee1, -knee2, 0.0f}, step));
    set.tracks.push_back(Swing("RightLeg", x, {-knee1, -knee2, 0.0f, 0.0f, -knee1}, step));
    set.tracks.push_back(Swing("LeftArm", x, {0.0f, -arm, 0.0f, arm, 0.0f}, step));
    set.tracks.push_back(Swing("RightArm", x, {0.0f, arm, 0.0f, -arm, 0.0f}, step));
    BoneTrack hips;
    hips.bone = "Hips";
    const Vec3 rest = LocalJoint(0);
    for (uint32_t t = 0; t <= 4 * step; t += step)
        hips.positions.push_back(
            PositionKey{t, Vec3{rest.x, rest.y + (t % (2 * step) == 0 ? 0.0f : bounce), rest.z}});
    hips.rotations.push_back(RotationKey{0, Quat{1.0f, 0.0f, 0.0f, 0.0f}});
    set.tracks.push_back(hips);
    return set;
}

AnimationSet Walk() { return Stride("walk1", 25.0f, 20.0f, 35.0f, 20.0f, 10, 0.03f); }

// The run of another player's figure: longer strides, deeper knees, wider
// arms, a higher bounce, a step every 6 ticks.
AnimationSet Run() { return Stride("run1", 40.0f, 35.0f, 70.0f, 40.0f, 6, 0.06f); }

std::vector<AnimationSet> Idles()
{
    const Vec3 x{1.0f, 0.0f, 0.0f};
    const Vec3 y{0.0f, 1.0f, 0.0f};
    const Vec3 z{0.0f, 0.0f, 1.0f};
    std::vector<AnimationSet> sets(4);
    sets[0].name = "idle1";   // breathing
    sets[0].tracks.push_back(Swing("Spine", x, {0.0f, 3.0f, 0.0f}, 30));
    sets[1].name = "idle2";   // looking around
    sets[1].tracks.push_back(Swing("Head", y, {0.0f, 25.0f, 0.0f, -25.0f, 0.0f}, 20));
    sets[2].name = "idle3";   // swaying arms
    sets[2].tracks.push_back(Swing("LeftArm", z, {0.0f, -6.0f, 0.0f}, 30));
    sets[2].tracks.push_back(Swing("RightArm", z, {0.0f, 6.0f, 0.0f}, 30));
    sets[3].name = "idle4";   // shifting weight
    sets[3].tracks.push_back(Swing("Hips", z, {0.0f, 4.0f, 0.0f, -4.0f, 0.0f}, 15));
    sets[3].tracks.push_back(Swing("Spine", z, {0.0f, -4.0f, 0.0f, 4.0f, 0.0f}, 15));
    return sets;
}

// Seated at the wheel: thighs forward, shins down, arms reaching forward
// and turning the wheel a little to either side, the back leaning a little
// back. As the game's model reader plays the keys, a positive turn about x
// swings a hanging limb towards the figure's front, +z, where the vehicle's
// front is; the turns of the head about y are mirrored with them.
AnimationSet Drive()
{
    const Vec3 x{1.0f, 0.0f, 0.0f};
    AnimationSet set;
    set.name = "drive";
    set.tracks.push_back(Swing("LeftUpLeg", x, {85.0f, 85.0f}, 30));
    set.tracks.push_back(Swing("RightUpLeg", x, {85.0f, 85.0f}, 30));
    set.tracks.push_back(Swing("LeftLeg", x, {-80.0f, -80.0f}, 30));
    set.tracks.push_back(Swing("RightLeg", x, {-80.0f, -80.0f}, 30));
    set.tracks.push_back(Swing("LeftArm", x, {55.0f, 48.0f, 55.0f, 62.0f, 55.0f}, 15));
    set.tracks.push_back(Swing("RightArm", x, {55.0f, 62.0f, 55.0f, 48.0f, 55.0f}, 15));
    set.tracks.push_back(Swing("Spine", x, {-5.0f, -5.0f}, 30));
    return set;
}

// Seated as in "drive", turning the wheel over one second: from the seated
// pose at time 0 to full lock at time 1, the hand on the turn's side
// pulling down, the other pushing up, the head turning into the turn. The
// game holds the pose at a time that grows with the steering.
AnimationSet DriveTurn(bool left)
{
    const Vec3 x{1.0f, 0.0f, 0.0f};
    const Vec3 y{0.0f, 1.0f, 0.0f};
    const float side = left ? 1.0f : -1.0f;
    AnimationSet set;
    set.name = left ? "drive_left" : "drive_right";
    set.tracks.push_back(Swing("LeftUpLeg", x, {85.0f, 85.0f}, 30));
    set.tracks.push_back(Swing("RightUpLeg", x, {85.0f, 85.0f}, 30));
    set.tracks.push_back(Swing("LeftLeg", x, {-80.0f, -80.0f}, 30));
    set.tracks.push_back(Swing("RightLeg", x, {-80.0f, -80.0f}, 30));
    set.tracks.push_back(Swing("LeftArm", x, {55.0f, 55.0f - 7.5f * side, 55.0f - 15.0f * side}, 15));
    set.tracks.push_back(Swing("RightArm", x, {55.0f, 55.0f + 7.5f * side, 55.0f + 15.0f * side}, 15));
    set.tracks.push_back(Swing("Spine", x, {-5.0f, -5.0f}, 30));
    set.tracks.push_back(Swing("Head", y, {0.0f, 10.0f * side, 20.0f * side}, 15));
    return set;
}

// ---- Orchard workers -------------------------------------------------------------

// A bone's turn through keyed angles: (tick, degrees) pairs.
struct strKey {
    uint32_t tick;
    float degrees;
};

BoneTrack Keyed(const char* bone, Vec3 axis, std::initializer_list<strKey> keys)
{
    BoneTrack track;
    track.bone = bone;
    for (const strKey& k : keys)
        track.rotations.push_back(RotationKey{k.tick, AxisAngle(axis, k.degrees)});
    const Vec3 rest = LocalJoint(BoneIndex(bone));
    track.positions.push_back(PositionKey{0, rest});
    track.positions.push_back(PositionKey{track.rotations.back().time, rest});
    return track;
}

// The seated legs: thighs forward, shins down, over `ticks`.
void SeatedLegs(AnimationSet* set, uint32_t ticks)
{
    const Vec3 x{1.0f, 0.0f, 0.0f};
    set->tracks.push_back(Keyed("LeftUpLeg", x, {{0, -85.0f}, {ticks, -85.0f}}));
    set->tracks.push_back(Keyed("RightUpLeg", x, {{0, -85.0f}, {ticks, -85.0f}}));
    set->tracks.push_back(Keyed("LeftLeg", x, {{0, 80.0f}, {ticks, 80.0f}}));
    set->tracks.push_back(Keyed("RightLeg", x, {{0, 80.0f}, {ticks, 80.0f}}));
}

// Seated on the planter, hands on the knees, breathing (2 s, looped).
AnimationSet WorkerSitting()
{
    const Vec3 x{1.0f, 0.0f, 0.0f};
    AnimationSet set;
    set.name = "W_idle_siedzi";
    SeatedLegs(&set, 60);
    set.tracks.push_back(Keyed("LeftArm", x, {{0, -35.0f}, {60, -35.0f}}));
    set.tracks.push_back(Keyed("RightArm", x, {{0, -35.0f}, {60, -35.0f}}));
    set.tracks.push_back(Keyed("Spine", x, {{0, 4.0f}, {30, 7.0f}, {60, 4.0f}}));
    return set;
}

// Seated, bending down to one side and setting a sapling into the ground
// with that hand: 4 s at 30 ticks a second. The planter plays it at 2.7
// and holds it at 3.1 s until the slot is reached, so the hand is lowest
// from 3.1 s on; it reaches out from 0.7 s and comes back after 3.1 s.
AnimationSet WorkerPlanting(bool right)
{
    const Vec3 x{1.0f, 0.0f, 0.0f};
    const Vec3 z{0.0f, 0.0f, 1.0f};
    const float side = right ? -1.0f : 1.0f;   // the lean about z towards the hand's side
    AnimationSet set;
    set.name = right ? "W_sadzi_drzewo_prawo" : "W_sadzi_drzewo_lewo";
    SeatedLegs(&set, 120);
    const char* hand = right ? "RightArm" : "LeftArm";
    const char* other = right ? "LeftArm" : "RightArm";
    set.tracks.push_back(Keyed("Spine", z, {{0, 0.0f}, {21, 8.0f * side}, {60, 25.0f * side}, {93, 35.0f * side},
                                            {105, 20.0f * side}, {120, 0.0f}}));
    set.tracks.push_back(Keyed(hand, x, {{0, -35.0f}, {21, -50.0f}, {60, -30.0f}, {93, -15.0f}, {105, -25.0f},
                                         {120, -35.0f}}));
    set.tracks.push_back(Keyed(other, x, {{0, -35.0f}, {120, -35.0f}}));
    set.tracks.push_back(Keyed("Head", z, {{0, 0.0f}, {93, 10.0f * side}, {120, 0.0f}}));
    return set;
}

// Standing on the platform: breathing, or looking round (2 s each).
AnimationSet WorkerStanding(bool lookRound)
{
    const Vec3 x{1.0f, 0.0f, 0.0f};
    const Vec3 y{0.0f, 1.0f, 0.0f};
    AnimationSet set;
    set.name = lookRound ? "W_idle_stoi2" : "W_idle_stoi";
    if (lookRound)
        set.tracks.push_back(Keyed("Head", y, {{0, 0.0f}, {20, 30.0f}, {40, -30.0f}, {60, 0.0f}}));
    else
        set.tracks.push_back(Keyed("Spine", x, {{0, 0.0f}, {30, 3.0f}, {60, 0.0f}}));
    set.tracks.push_back(Keyed("LeftArm", x, {{0, 0.0f}, {60, 0.0f}}));
    set.tracks.push_back(Keyed("RightArm", x, {{0, 0.0f}, {60, 0.0f}}));
    return set;
}

// Standing, reaching up into the crown and bringing the fruit down to the
// box (2 s): both hands, or the right hand while the left holds a branch.
AnimationSet WorkerPicking(bool bothHands)
{
    const Vec3 x{1.0f, 0.0f, 0.0f};
    AnimationSet set;
    set.name = bothHands ? "W_zbiera_jablko1" : "W_zbiera_jablko2";
    set.tracks.push_back(Keyed("RightArm", x, {{0, 0.0f}, {15, -150.0f}, {30, -160.0f}, {45, -60.0f}, {60, 0.0f}}));
    if (bothHands)
        set.tracks.push_back(Keyed("LeftArm", x, {{0, 0.0f}, {15, -150.0f}, {30, -160.0f}, {45, -60.0f}, {60, 0.0f}}));
    else
        set.tracks.push_back(Keyed("LeftArm", x, {{0, 0.0f}, {15, -140.0f}, {45, -140.0f}, {60, 0.0f}}));
    set.tracks.push_back(Keyed("Head", x, {{0, 0.0f}, {20, -20.0f}, {40, -20.0f}, {60, 0.0f}}));
    set.tracks.push_back(Keyed("Spine", x, {{0, 0.0f}, {20, -6.0f}, {45, 6.0f}, {60, 0.0f}}));
    return set;
}

// The figure's rig and body in one colour.
XFile FigureFile(const Material& material)
{
    XFile file;
    file.ticksPerSecond = TICKS_PER_SECOND;
    file.materials.push_back(material);
    Frame root;
    root.name = "Scene_Root";
    root.children.push_back(BoneFrame(0));
    Frame body;
    body.name = "Body";
    body.meshes.push_back(Body());
    body.meshes.back().materialRefs = {material.name};
    root.children.push_back(std::move(body));
    file.frames.push_back(std::move(root));
    return file;
}

} // namespace

std::vector<SampleFile> BuildDrivers()
{
    // Overalls of three colours.
    const Material colours[3] = {Painted("mat_driver1", samplepaint::BLUE), Painted("mat_driver2", samplepaint::GREEN),
                                 Painted("mat_driver3", samplepaint::RED)};
    std::vector<SampleFile> files;
    for (int i = 0; i < 3; ++i) {
        XFile file = FigureFile(colours[i]);
        file.animations.push_back(Drive());
        file.animations.push_back(DriveTurn(true));
        file.animations.push_back(DriveTurn(false));
        // Another player's figure walks on the same model.
        file.animations.push_back(Idles()[0]);
        file.animations.push_back(Run());
        const std::string name = "driver" + std::to_string(i + 1);
        const std::string folder = "models/postacie/kierowcy/" + name + "/";
        files.push_back({folder + name + ".x", WriteXText(file)});
        // The game asks no socket of a seated driver: the file lists none.
        files.push_back({folder + "sockets.txt", ""});
    }
    return files;
}

std::vector<SampleFile> BuildWorkers()
{
    // Overalls: worker1 green, worker2 blue.
    const Material colours[2] = {Painted("mat_worker1", samplepaint::GREEN),
                                 Painted("mat_worker2", samplepaint::CLOTHES)};
    // The hands at the arms' ends, as the citizen's.
    const std::string sockets = "Reka RightArm 0 -0.56 0 0 0 0\r\n"
                                "RekaL LeftArm 0 -0.56 0 0 0 0\r\n";
    std::vector<SampleFile> files;
    for (int i = 0; i < 2; ++i) {
        XFile file = FigureFile(colours[i]);
        file.animations.push_back(WorkerSitting());
        file.animations.push_back(WorkerStanding(false));
        file.animations.push_back(WorkerStanding(true));
        file.animations.push_back(WorkerPlanting(true));
        file.animations.push_back(WorkerPlanting(false));
        file.animations.push_back(WorkerPicking(true));
        file.animations.push_back(WorkerPicking(false));
        const std::string name = "worker" + std::to_string(i + 1);
        const std::string folder = "models/postacie/workers/" + name + "/";
        files.push_back({folder + name + ".x", WriteXText(file)});
        files.push_back({folder + "sockets.txt", sockets});
    }
    return files;
}

std::vector<SampleFile> BuildFigure()
{
    XFile file = FigureFile(Material{"mat_citizen", 1, 1, 1, 1, "bialy.dds"});
    file.animations.push_back(Walk());
    for (AnimationSet& idle : Idles())
        file.animations.push_back(std::move(idle));

    // Socket name, bone, offset x y z, rotation x y z (degrees).
    const std::string sockets = "hand_l LeftArm 0 -0.56 0 0 0 0\r\n"
                                "hand_r RightArm 0 -0.56 0 0 0 0\r\n"
                                "head Head 0 0.25 0 0 0 0\r\n";
    std::vector<SampleFile> files = {
        {"models/postacie/citizens/man/man1.x", WriteXText(file)},
        {"models/postacie/citizens/man/sockets.txt", sockets},
    };

    // The other townspeople: the rig in their own colours and builds, with
    // the same walk and idles.
    struct strCitizen {
        const char* name;   // folder/name
        samplepaint::Paint paint;
        strBuild build;
    };
    const strCitizen citizens[] = {
        {"man/man2", samplepaint::BLUE, {1.1f, 1.04f}},      {"man/man3", samplepaint::DARK, {0.95f, 1.08f}},
        {"man/man4", samplepaint::GREEN, {1.2f, 0.97f}},     {"woman/woman1", samplepaint::RED, {0.88f, 0.95f}},
        {"woman/woman2", samplepaint::YELLOW, {0.85f, 0.98f}}, {"woman/woman3", samplepaint::CLOTHES, {0.92f, 0.93f}},
        {"woman/woman4", samplepaint::SKIN, {0.9f, 1.0f}},
    };
    for (const strCitizen& c : citizens) {
        g_Build = c.build;
        const std::string name = c.name;
        const std::string material = "mat_" + name.substr(name.find('/') + 1);
        XFile citizen = FigureFile(Painted(material.c_str(), c.paint));
        citizen.animations.push_back(Walk());
        for (AnimationSet& idle : Idles())
            citizen.animations.push_back(std::move(idle));
        files.push_back({"models/postacie/citizens/" + name + ".x", WriteXText(citizen)});
        g_Build = strBuild{};
    }
    files.push_back({"models/postacie/citizens/woman/sockets.txt", sockets});
    return files;
}

} // namespace xgen
