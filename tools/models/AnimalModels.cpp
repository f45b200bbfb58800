// The farm animals: six rigged figures of boxes (cow, hen, duck, horse, goat,
// sheep), "models\animals\<species>\<species>.x", each box weighted wholly
// to one bone, with every clip the animals play (idles; lying down, lying and
// standing up for cows, hens and ducks; bending, eating and raising the head
// for cows, horses, goats and sheep) at 30 ticks a second, each with a
// "sockets.txt" beside it that lists no socket. Also the pen
// marker "prefabs\special\pen.x" (a flat unit box the world scales to a pen's
// ground) and the three heaps of the yard's service places.
#include "tools/models/SampleModels.h"
#include "tools/models/Shapes.h"

#include <cmath>
#include <initializer_list>
#include <string>

namespace xgen {

namespace {

constexpr float PI = 3.14159265f;
constexpr uint32_t TICKS_PER_SECOND = 30;
const Vec3 X_AXIS{1.0f, 0.0f, 0.0f};
const Vec3 Y_AXIS{0.0f, 1.0f, 0.0f};
const Vec3 Z_AXIS{0.0f, 0.0f, 1.0f};

struct strBone {
    std::string name;
    int parent;       // index, -1 for a child of the root frame
    Vec3 joint;       // bind position in model space
    Vec3 boxCentre;   // the body part it carries
    Vec3 boxSize;
};

// A species' shape: four legs (quadrupeds) or two (birds), with the sizes of
// the body, neck, head and legs; y up, z forward, feet at y 0.
struct strShape {
    const char* species;
    bool bird;
    Vec3 body;        // body box size
    float legLength;
    float legThick;
    Vec3 neck;        // neck box size
    Vec3 head;        // head box size
    samplepaint::Paint paint;
    float origin;     // height of the model's origin above the feet (the game
                      // stands a cow 1.14 above its pen, the others on it)
};

std::vector<strBone> Skeleton(const strShape& s)
{
    const float feet = -s.origin;
    const float bodyY = feet + s.legLength + s.body.y * 0.5f;
    const float front = s.body.z * 0.5f;
    std::vector<strBone> bones;
    bones.push_back({"Body", -1, {0.0f, bodyY, 0.0f}, {0.0f, bodyY, 0.0f}, s.body});
    const Vec3 neckJoint{0.0f, bodyY + s.body.y * 0.25f, front * 0.9f};
    const Vec3 neckCentre{0.0f, neckJoint.y + s.neck.y * 0.4f, neckJoint.z + s.neck.z * 0.3f};
    bones.push_back({"Neck", 0, neckJoint, neckCentre, s.neck});
    const Vec3 headJoint{0.0f, neckJoint.y + s.neck.y * 0.8f, neckJoint.z + s.neck.z * 0.5f};
    bones.push_back({"Head", 1, headJoint, {0.0f, headJoint.y, headJoint.z + s.head.z * 0.45f}, s.head});
    const float hipY = feet + s.legLength;
    const Vec3 leg{s.legThick, s.legLength, s.legThick};
    auto addLeg = [&](const char* name, float x, float z) {
        bones.push_back({name, 0, {x, hipY, z}, {x, feet + s.legLength * 0.5f, z}, leg});
    };
    const float side = s.body.x * 0.3f;
    if (s.bird) {
        addLeg("LegL", -side, 0.0f);
        addLeg("LegR", side, 0.0f);
    } else {
        const float along = s.body.z * 0.38f;
        addLeg("LegFL", -side, along);
        addLeg("LegFR", side, along);
        addLeg("LegBL", -side, -along);
        addLeg("LegBR", side, -along);
    }
    return bones;
}

Vec3 LocalJoint(const std::vector<strBone>& bones, int bone)
{
    const int parent = bones[bone].parent;
    return parent < 0 ? bones[bone].joint : Sub(bones[bone].joint, bones[parent].joint);
}

int BoneIndex(const std::vector<strBone>& bones, const std::string& name)
{
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name)
            return static_cast<int>(i);
    return 0;
}

Frame BoneFrame(const std::vector<strBone>& bones, int bone)
{
    Frame frame;
    frame.name = bones[bone].name;
    const Vec3 local = LocalJoint(bones, bone);
    frame.matrix = Translation(local.x, local.y, local.z);
    for (size_t child = 0; child < bones.size(); ++child)
        if (bones[child].parent == bone)
            frame.children.push_back(BoneFrame(bones, static_cast<int>(child)));
    return frame;
}

Mesh Body(const std::vector<strBone>& bones, const std::string& material)
{
    Mesh mesh;
    mesh.name = "animal_body";
    mesh.materialRefs = {material};
    for (const strBone& bone : bones) {
        const uint32_t first = static_cast<uint32_t>(mesh.positions.size());
        AddBox(mesh, bone.boxCentre, bone.boxSize, 0);
        SkinWeights skin;
        skin.bone = bone.name;
        for (uint32_t v = first; v < mesh.positions.size(); ++v) {
            skin.vertices.push_back(v);
            skin.weights.push_back(1.0f);
        }
        skin.offset = Translation(-bone.joint.x, -bone.joint.y, -bone.joint.z);
        mesh.skin.push_back(std::move(skin));
    }
    return mesh;
}

// Builds one species' clips on its skeleton.
class Clips {
public:
    explicit Clips(const std::vector<strBone>& bones) : m_Bones(bones) {}

    // Turns a bone about an axis through the angles at evenly spaced ticks.
    BoneTrack Swing(const char* bone, Vec3 axis, std::initializer_list<float> degrees, uint32_t step) const
    {
        return SwingTrack(bone, axis, degrees, step, LocalJoint(m_Bones, BoneIndex(m_Bones, bone)));
    }
    // Lowers the body by the fractions of the leg length at evenly spaced ticks.
    BoneTrack Sink(std::initializer_list<float> fractions, uint32_t step) const
    {
        BoneTrack track;
        track.bone = "Body";
        const Vec3 rest = LocalJoint(m_Bones, 0);
        const float leg = m_Bones.back().boxSize.y;   // the leg's length
        uint32_t time = 0;
        for (float f : fractions) {
            track.positions.push_back(PositionKey{time, Vec3{rest.x, rest.y - f * leg * 0.8f, rest.z}});
            time += step;
        }
        track.rotations.push_back(RotationKey{0, Quat{1.0f, 0.0f, 0.0f, 0.0f}});
        return track;
    }
    // The legs folded by the fractions (0 standing, 1 folded under).
    void Fold(AnimationSet* set, std::initializer_list<float> fractions, uint32_t step) const
    {
        for (size_t i = 3; i < m_Bones.size(); ++i) {
            const bool front = m_Bones[i].joint.z > 0.0f;
            std::vector<float> angles;
            for (float f : fractions)
                angles.push_back((front ? 80.0f : -80.0f) * f);
            BoneTrack track;
            track.bone = m_Bones[i].name;
            uint32_t time = 0;
            for (float a : angles) {
                track.rotations.push_back(RotationKey{time, AxisAngle(X_AXIS, a)});
                time += step;
            }
            const Vec3 rest = LocalJoint(m_Bones, static_cast<int>(i));
            track.positions.push_back(PositionKey{0, rest});
            track.positions.push_back(PositionKey{time - step, rest});
            set->tracks.push_back(track);
        }
    }

private:
    const std::vector<strBone>& m_Bones;
};

AnimationSet Named(const std::string& name)
{
    AnimationSet set;
    set.name = name;
    return set;
}

// Idles: breathing, looking left, looking right (as many as the species has).
void AddIdles(std::vector<AnimationSet>* sets, const Clips& c, std::initializer_list<const char*> names)
{
    int i = 0;
    for (const char* name : names) {
        AnimationSet set = Named(name);
        if (i == 0)
            set.tracks.push_back(c.Swing("Neck", X_AXIS, {0.0f, 4.0f, 0.0f}, 20));
        else
            set.tracks.push_back(c.Swing("Head", Y_AXIS, {0.0f, i == 1 ? 25.0f : -25.0f, 0.0f}, 20));
        set.tracks.push_back(c.Swing("Body", Z_AXIS, {0.0f, 2.0f, 0.0f}, 20));
        sets->push_back(std::move(set));
        ++i;
    }
}

// Lying down, lying (breathing, or the head turning), standing up.
void AddLying(std::vector<AnimationSet>* sets, const Clips& c, const char* lieDown,
              std::initializer_list<const char*> lying, const char* standUp)
{
    AnimationSet down = Named(lieDown);
    down.tracks.push_back(c.Sink({0.0f, 0.5f, 1.0f}, 15));
    c.Fold(&down, {0.0f, 0.5f, 1.0f}, 15);
    sets->push_back(std::move(down));
    int i = 0;
    for (const char* name : lying) {
        AnimationSet set = Named(name);
        set.tracks.push_back(c.Sink({1.0f, 1.0f}, 40));
        c.Fold(&set, {1.0f, 1.0f}, 40);
        if (i++ == 0)
            set.tracks.push_back(c.Swing("Neck", X_AXIS, {0.0f, 5.0f, 0.0f}, 20));
        else
            set.tracks.push_back(c.Swing("Head", Y_AXIS, {0.0f, 30.0f, 0.0f}, 20));
        sets->push_back(std::move(set));
    }
    AnimationSet up = Named(standUp);
    up.tracks.push_back(c.Sink({1.0f, 0.5f, 0.0f}, 15));
    c.Fold(&up, {1.0f, 0.5f, 0.0f}, 15);
    sets->push_back(std::move(up));
}

// Bending down to the grass, eating (the head nodding down there), raising the head.
void AddEating(std::vector<AnimationSet>* sets, const Clips& c, const char* bend,
               std::initializer_list<const char*> eating, const char* raise)
{
    AnimationSet down = Named(bend);
    down.tracks.push_back(c.Swing("Neck", X_AXIS, {0.0f, 35.0f, 70.0f}, 12));
    sets->push_back(std::move(down));
    int i = 0;
    for (const char* name : eating) {
        AnimationSet set = Named(name);
        set.tracks.push_back(c.Swing("Neck", X_AXIS, {70.0f, 70.0f}, 30));
        set.tracks.push_back(c.Swing("Head", i++ == 0 ? X_AXIS : Y_AXIS, {0.0f, 12.0f, 0.0f, 12.0f, 0.0f}, 8));
        sets->push_back(std::move(set));
    }
    AnimationSet up = Named(raise);
    up.tracks.push_back(c.Swing("Neck", X_AXIS, {70.0f, 35.0f, 0.0f}, 12));
    sets->push_back(std::move(up));
}

XFile AnimalFile(const strShape& s, const std::vector<strBone>& bones)
{
    XFile file;
    file.ticksPerSecond = TICKS_PER_SECOND;
    const std::string material = std::string("mat_") + s.species;
    file.materials.push_back(Painted(material.c_str(), s.paint));
    Frame root;
    root.name = "Scene_Root";
    root.children.push_back(BoneFrame(bones, 0));
    Frame body;
    body.name = "Skin";
    body.meshes.push_back(Body(bones, material));
    root.children.push_back(std::move(body));
    file.frames.push_back(std::move(root));
    return file;
}

std::vector<SampleFile> Animal(const strShape& s)
{
    const std::vector<strBone> bones = Skeleton(s);
    const Clips c(bones);
    XFile file = AnimalFile(s, bones);
    const std::string w = s.species;
    std::vector<AnimationSet> sets;
    if (w == "cow") {
        AddIdles(&sets, c, {"cowidle1", "cowidle2", "cowidle3"});
        AddLying(&sets, c, "cowkladzie", {"cowlezy1", "cowlezy2"}, "cowstaje");
        AddEating(&sets, c, "cowpochyla", {"cowje1", "cowje2"}, "cowpodnosi");
    } else if (w == "hen") {
        AddIdles(&sets, c, {"hendziobie"});
        AddLying(&sets, c, "hensiada", {"hensiedzi"}, "henwstaje");
    } else if (w == "duck") {
        AddIdles(&sets, c, {"duckstoi1", "duckstoi2"});
        AddLying(&sets, c, "ducksiada", {"ducksiedzi1", "ducksiedzi"}, "duckwstaje");
    } else if (w == "horse") {
        AddIdles(&sets, c, {"konidle1", "konidle2", "konidle3"});
        AddEating(&sets, c, "konpochyla", {"konje"}, "konpodnosi");
    } else if (w == "goat") {
        AddIdles(&sets, c, {"goatidle1", "goatidle2", "goatidle3"});
        AddEating(&sets, c, "goatpochyla", {"goatje"}, "goatpodnosi");
    } else {
        AddIdles(&sets, c, {"sheepidle1", "sheepidle2", "sheepidle3"});
        AddEating(&sets, c, "sheeppochyla", {"sheepje"}, "sheeppodnosi");
    }
    file.animations = std::move(sets);
    const std::string folder = "models/animals/" + w + "/";
    // The game asks no socket of an animal: the file lists none.
    return {{folder + w + ".x", WriteXText(file)}, {folder + "sockets.txt", ""}};
}

// A flat unit box on the ground: scaled by the world to a pen's ground.
XFile Pen()
{
    Mesh mesh = NewMesh("pen", {"mat_pen"});
    AddBox(mesh, Vec3{0.0f, 0.025f, 0.0f}, Vec3{1.0f, 0.05f, 1.0f}, 0);
    return OneFrame({Textured("mat_pen", "bialy.dds")}, {mesh});
}

// A heap standing on the ground, one unit high: the game scales its height
// with the stock.
XFile Heap(const char* name, Vec3 size, const samplepaint::Paint& paint)
{
    const std::string material = std::string("mat_") + name;
    Mesh mesh = NewMesh(name, {material});
    AddBox(mesh, Vec3{0.0f, size.y * 0.5f, 0.0f}, size, 0);
    AddBox(mesh, Vec3{0.0f, size.y * 1.1f, 0.0f}, Vec3{size.x * 0.6f, size.y * 0.2f, size.z * 0.6f}, 0);
    return OneFrame({Painted(material.c_str(), paint)}, {mesh});
}

} // namespace

std::vector<SampleFile> BuildAnimalModels()
{
    using namespace samplepaint;
    const strShape shapes[] = {
        {"cow", false, {0.9f, 0.8f, 2.0f}, 0.8f, 0.18f, {0.35f, 0.5f, 0.4f}, {0.35f, 0.35f, 0.55f}, DARK, 1.14f},
        {"hen", true, {0.22f, 0.22f, 0.32f}, 0.16f, 0.03f, {0.08f, 0.14f, 0.08f}, {0.09f, 0.1f, 0.12f}, CONCRETE, 0.0f},
        {"duck", true, {0.24f, 0.18f, 0.38f}, 0.12f, 0.04f, {0.07f, 0.16f, 0.07f}, {0.08f, 0.09f, 0.16f}, STEEL, 0.0f},
        {"horse", false, {0.7f, 0.8f, 2.0f}, 1.0f, 0.15f, {0.3f, 0.8f, 0.4f}, {0.25f, 0.3f, 0.6f}, RED, 0.0f},
        {"goat", false, {0.4f, 0.45f, 0.9f}, 0.5f, 0.08f, {0.15f, 0.3f, 0.18f}, {0.16f, 0.18f, 0.3f}, SKIN, 0.0f},
        {"sheep", false, {0.6f, 0.55f, 1.0f}, 0.45f, 0.1f, {0.2f, 0.25f, 0.2f}, {0.2f, 0.22f, 0.3f}, CONCRETE, 0.0f},
    };
    std::vector<SampleFile> files;
    for (const strShape& s : shapes)
        for (SampleFile& f : Animal(s))
            files.push_back(std::move(f));
    files.push_back({"prefabs/special/pen.x", WriteXText(Pen())});
    files.push_back({"prefabs/world/buildings/ensilage_grass.x",
                     WriteXText(Heap("ensilage_grass", {8.0f, 1.0f, 6.0f}, samplepaint::GREEN))});
    files.push_back({"prefabs/world/buildings/ensilage_corn.x",
                     WriteXText(Heap("ensilage_corn", {8.0f, 1.0f, 6.0f}, samplepaint::YELLOW))});
    files.push_back({"prefabs/world/buildings/ensilage_dung.x",
                     WriteXText(Heap("ensilage_dung", {6.0f, 4.0f, 6.0f}, samplepaint::DARK))});
    return files;
}

} // namespace xgen
