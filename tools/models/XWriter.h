// Writes DirectX .x model files in text form, in the layout the game's own
// reader expects: a "xof 0303txt 0032" header, every count, vertex, face,
// normal, texture coordinate, face material index and DeclData word on a
// line of its own, each count and matrix on the line after its keyword,
// material references written as "{ name }", CR LF line ends.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace xgen {

struct Vec2 { float u, v; };
struct Vec3 { float x, y, z; };
struct Quat { float w, x, y, z; };
using Matrix16 = std::array<float, 16>;   // row by row, translation in the fourth row

Matrix16 Identity();
Matrix16 Translation(float x, float y, float z);
// The rotation by the angle in degrees about the unit axis.
Quat AxisAngle(Vec3 axis, float degrees);

struct Material {
    std::string name;
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    std::string texture;   // empty: no TextureFilename
};

// One element of a DeclData block: type, method, usage, usage index.
struct DeclElement { int type, method, usage, usageIndex; };

struct SkinWeights {
    std::string bone;
    std::vector<uint32_t> vertices;
    std::vector<float> weights;
    Matrix16 offset;   // mesh space to bone space
};

struct Mesh {
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;      // one per vertex; written with the faces as normal faces
    std::vector<Vec2> uvs;          // one per vertex
    std::vector<std::array<uint32_t, 3>> faces;
    std::vector<uint32_t> faceMaterials;       // index into materialRefs, one per face
    std::vector<std::string> materialRefs;     // names of top-level materials
    std::vector<DeclElement> declElements;     // DeclData, written when not empty
    std::vector<uint32_t> declWords;
    std::vector<SkinWeights> skin;
};

struct Frame {
    std::string name;
    Matrix16 matrix = Identity();
    std::vector<Mesh> meshes;
    std::vector<Frame> children;
};

struct RotationKey { uint32_t time; Quat q; };
struct PositionKey { uint32_t time; Vec3 p; };

struct BoneTrack {
    std::string bone;
    std::vector<RotationKey> rotations;
    std::vector<PositionKey> positions;
};

struct AnimationSet {
    std::string name;
    std::vector<BoneTrack> tracks;
};

// A track that turns a bone about the unit axis through the angles (degrees)
// at ticks `step` apart, keeping the bone's rest translation.
BoneTrack SwingTrack(const char* bone, Vec3 axis, std::initializer_list<float> degrees, uint32_t step, Vec3 rest);

struct XFile {
    std::vector<Material> materials;
    std::vector<Frame> frames;
    std::vector<AnimationSet> animations;
    uint32_t ticksPerSecond = 0;   // written when there are animations
};

// The whole file as text.
std::string WriteXText(const XFile& file);

// Writes text to a native path, creating its folders; false on failure.
bool SaveFile(const std::string& path, const std::string& text);

} // namespace xgen
