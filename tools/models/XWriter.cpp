/*
 * Turns an in-memory model into .x text and saves text to disk, with a few helpers for building
 * matrices, quaternions and swinging bone tracks. WriteXText creates one text buffer and passes it
 * by reference through the material, frame and animation writers, each of which appends whole
 * lines, so the order of calls is the order in the file. Frames recurse into their children, and
 * the indentation depth travels down as an argument. Counts come from the vectors' sizes, so lists
 * that describe the same vertices or faces must already match in length when they arrive here.
 */
#include "tools/models/XWriter.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace xgen {

namespace {

constexpr const char* EOL = "\r\n";

class CText {
public:
    // One line: indentation, then the text, then CR LF.
    void Line(int depth, const std::string& text)
    {
        m_Out.append(static_cast<size_t>(depth), ' ');
        m_Out += text;
        m_Out += EOL;
    }
    // Hands out the buffer itself rather than a copy, which lets WriteXText move the finished text
    // out.
    std::string& Out() { return m_Out; }

private:
    std::string m_Out;
};

std::string F(float v)
{
    // Negative zero compares equal to zero, so this branch catches it and stores the positive one.
    if (v == 0.0f)
        v = 0.0f;   // no "-0.000000"
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%.6f", static_cast<double>(v));
    return buffer;
}

std::string U(uint32_t v) { return std::to_string(v); }

// A list item: ',' after every item but the last, which gets `last`.
const char* Sep(size_t i, size_t n, const char* last) { return i + 1 < n ? "," : last; }

// All 16 numbers on one line. Every number keeps its decimal point: some
// readers take "1,0" for the one number 1.0.
std::string MatrixLine(const Matrix16& m)
{
    std::string line;
    for (size_t i = 0; i < 16; ++i) {
        line += F(m[i]);
        line += i + 1 < 16 ? "," : ";;";
    }
    return line;
}

void WriteMaterial(CText& t, const Material& m)
{
    t.Line(0, "Material " + m.name + " {");
    t.Line(1, F(m.r) + ";" + F(m.g) + ";" + F(m.b) + ";" + F(m.a) + ";;");
    // The template's fixed order after the face colour is specular power, specular colour,
    // emissive colour. All three are written as zero, so only the face colour and texture vary
    // between materials.
    t.Line(1, F(0.0f) + ";");
    t.Line(1, F(0.0f) + ";" + F(0.0f) + ";" + F(0.0f) + ";;");
    t.Line(1, F(0.0f) + ";" + F(0.0f) + ";" + F(0.0f) + ";;");
    if (!m.texture.empty()) {
        t.Line(1, "TextureFilename {");
        t.Line(2, "\"" + m.texture + "\";");
        t.Line(1, "}");
    }
    t.Line(0, "}");
}

// Writes the count, then one triangle a line: the faces (0,1,2) and (0,2,3) give "2;", "3;0,1,2;,"
// and "3;0,2,3;;". The leading 3 is the corner count. WriteMesh uses it for both the position
// faces and the normal faces.
void WriteFaces(CText& t, int depth, const std::vector<std::array<uint32_t, 3>>& faces)
{
    t.Line(depth, U(static_cast<uint32_t>(faces.size())) + ";");
    for (size_t i = 0; i < faces.size(); ++i)
        t.Line(depth, "3;" + U(faces[i][0]) + "," + U(faces[i][1]) + "," + U(faces[i][2]) + ";" +
                          Sep(i, faces.size(), ";"));
}

// Writes positions and faces unconditionally, then each optional block only when its list has
// entries, all nested inside the Mesh braces.
void WriteMesh(CText& t, int depth, const Mesh& mesh)
{
    t.Line(depth, "Mesh " + mesh.name + " {");
    const int d = depth + 1;
    t.Line(d, U(static_cast<uint32_t>(mesh.positions.size())) + ";");
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        const Vec3& p = mesh.positions[i];
        t.Line(d, F(p.x) + ";" + F(p.y) + ";" + F(p.z) + ";" + Sep(i, mesh.positions.size(), ";"));
    }
    WriteFaces(t, d, mesh.faces);

    if (!mesh.normals.empty()) {
        t.Line(d, "MeshNormals {");
        t.Line(d + 1, U(static_cast<uint32_t>(mesh.normals.size())) + ";");
        for (size_t i = 0; i < mesh.normals.size(); ++i) {
            const Vec3& n = mesh.normals[i];
            t.Line(d + 1, F(n.x) + ";" + F(n.y) + ";" + F(n.z) + ";" + Sep(i, mesh.normals.size(), ";"));
        }
        // The normals reuse the position faces, so normal i must belong to vertex i and there must
        // be a normal for every index the faces use.
        WriteFaces(t, d + 1, mesh.faces);
        t.Line(d, "}");
    }
    if (!mesh.uvs.empty()) {
        t.Line(d, "MeshTextureCoords {");
        t.Line(d + 1, U(static_cast<uint32_t>(mesh.uvs.size())) + ";");
        for (size_t i = 0; i < mesh.uvs.size(); ++i)
            t.Line(d + 1, F(mesh.uvs[i].u) + ";" + F(mesh.uvs[i].v) + ";" + Sep(i, mesh.uvs.size(), ";"));
        t.Line(d, "}");
    }
    if (!mesh.materialRefs.empty()) {
        t.Line(d, "MeshMaterialList {");
        // The material count comes before the face count. The indices that follow select from the
        // references written after them, in materialRefs order.
        t.Line(d + 1, U(static_cast<uint32_t>(mesh.materialRefs.size())) + ";");
        t.Line(d + 1, U(static_cast<uint32_t>(mesh.faceMaterials.size())) + ";");
        for (size_t i = 0; i < mesh.faceMaterials.size(); ++i)
            t.Line(d + 1, U(mesh.faceMaterials[i]) + Sep(i, mesh.faceMaterials.size(), ";"));
        for (const std::string& ref : mesh.materialRefs)
            t.Line(d + 1, "{ " + ref + " }");
        t.Line(d, "}");
    }
    if (!mesh.declElements.empty()) {
        t.Line(d, "DeclData {");
        t.Line(d + 1, U(static_cast<uint32_t>(mesh.declElements.size())) + ";");
        for (size_t i = 0; i < mesh.declElements.size(); ++i) {
            const DeclElement& e = mesh.declElements[i];
            t.Line(d + 1, std::to_string(e.type) + ";" + std::to_string(e.method) + ";" + std::to_string(e.usage) +
                              ";" + std::to_string(e.usageIndex) + ";" + Sep(i, mesh.declElements.size(), ";"));
        }
        // The words go out as plain unsigned decimals, so the caller must already have packed the
        // data to fit the elements declared above.
        t.Line(d + 1, U(static_cast<uint32_t>(mesh.declWords.size())) + ";");
        for (size_t i = 0; i < mesh.declWords.size(); ++i)
            t.Line(d + 1, U(mesh.declWords[i]) + Sep(i, mesh.declWords.size(), ";"));
        t.Line(d, "}");
    }
    if (!mesh.skin.empty()) {
        t.Line(d, "XSkinMeshHeader {");
        // The header gives the most weights per vertex, the most per face, and the bone count. 12
        // is three corners with four weights each, so the skin data should keep to four bones a
        // vertex.
        t.Line(d + 1, "4;");
        t.Line(d + 1, "12;");
        t.Line(d + 1, U(static_cast<uint32_t>(mesh.skin.size())) + ";");
        t.Line(d, "}");
        for (const SkinWeights& s : mesh.skin) {
            t.Line(d, "SkinWeights {");
            t.Line(d + 1, "\"" + s.bone + "\";");
            // This one count serves both lists below it, so vertices and weights must be equally
            // long, with weight i belonging to vertex i.
            t.Line(d + 1, U(static_cast<uint32_t>(s.vertices.size())) + ";");
            for (size_t i = 0; i < s.vertices.size(); ++i)
                t.Line(d + 1, U(s.vertices[i]) + Sep(i, s.vertices.size(), ";"));
            for (size_t i = 0; i < s.weights.size(); ++i)
                t.Line(d + 1, F(s.weights[i]) + Sep(i, s.weights.size(), ";"));
            t.Line(d + 1, MatrixLine(s.offset));
            t.Line(d, "}");
        }
    }
    t.Line(depth, "}");
}

void WriteFrame(CText& t, int depth, const Frame& frame)
{
    t.Line(depth, "Frame " + frame.name + " {");
    t.Line(depth + 1, "FrameTransformMatrix {");
    t.Line(depth + 2, MatrixLine(frame.matrix));
    t.Line(depth + 1, "}");
    for (const Mesh& mesh : frame.meshes)
        WriteMesh(t, depth + 1, mesh);
    // Each child's matrix is written as stored and nested in its parent's block, which makes it
    // relative to the parent.
    for (const Frame& child : frame.children)
        WriteFrame(t, depth + 1, child);
    t.Line(depth, "}");
}

void WriteAnimationSet(CText& t, const AnimationSet& set)
{
    t.Line(0, "AnimationSet " + set.name + " {");
    for (const BoneTrack& track : set.tracks) {
        t.Line(1, "Animation {");
        t.Line(2, "{ " + track.bone + " }");
        if (!track.rotations.empty()) {
            t.Line(2, "AnimationKey {");
            // Key type 0 is rotation: each key holds a tick, the value count 4, then the
            // quaternion with w first.
            t.Line(3, "0;");
            t.Line(3, U(static_cast<uint32_t>(track.rotations.size())) + ";");
            for (size_t i = 0; i < track.rotations.size(); ++i) {
                const RotationKey& k = track.rotations[i];
                t.Line(3, U(k.time) + ";4;" + F(k.q.w) + "," + F(k.q.x) + "," + F(k.q.y) + "," + F(k.q.z) + ";;" +
                              Sep(i, track.rotations.size(), ";"));
            }
            t.Line(2, "}");
        }
        if (!track.positions.empty()) {
            t.Line(2, "AnimationKey {");
            // Key type 2 is position, with three values a key.
            t.Line(3, "2;");
            t.Line(3, U(static_cast<uint32_t>(track.positions.size())) + ";");
            for (size_t i = 0; i < track.positions.size(); ++i) {
                const PositionKey& k = track.positions[i];
                t.Line(3, U(k.time) + ";3;" + F(k.p.x) + "," + F(k.p.y) + "," + F(k.p.z) + ";;" +
                              Sep(i, track.positions.size(), ";"));
            }
            t.Line(2, "}");
        }
        t.Line(1, "}");
    }
    t.Line(0, "}");
}

} // namespace

Matrix16 Identity() { return Matrix16{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

Matrix16 Translation(float x, float y, float z)
{
    Matrix16 m = Identity();
    // Elements 12 to 14 are the start of the fourth row, where the row-vector convention keeps the
    // translation.
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

Quat AxisAngle(Vec3 axis, float degrees)
{
    // A quaternion stores half the turn, hence 360 rather than 180: 90 degrees gives about 0.785
    // radians, so w and the axis factor are both about 0.707.
    const float half = degrees * 3.14159265f / 360.0f;
    const float s = std::sin(half);
    return Quat{std::cos(half), axis.x * s, axis.y * s, axis.z * s};
}

BoneTrack SwingTrack(const char* bone, Vec3 axis, std::initializer_list<float> degrees, uint32_t step, Vec3 rest)
{
    BoneTrack track;
    track.bone = bone;
    uint32_t time = 0;
    for (float d : degrees) {
        track.rotations.push_back(RotationKey{time, AxisAngle(axis, d)});
        time += step;
    }
    track.positions.push_back(PositionKey{0, rest});
    // The loop leaves time one step past the last rotation key. Three angles with step 10 have
    // keys at 0, 10 and 20 and end with time at 30, so subtracting a step puts the closing
    // position key at 20, level with the last rotation.
    track.positions.push_back(PositionKey{time - step, rest});
    return track;
}

std::string WriteXText(const XFile& file)
{
    CText t;
    t.Line(0, "xof 0303txt 0032");
    t.Line(0, "");
    if (!file.animations.empty() && file.ticksPerSecond > 0) {
        t.Line(0, "AnimTicksPerSecond {");
        t.Line(1, U(file.ticksPerSecond) + ";");
        t.Line(0, "}");
        t.Line(0, "");
    }
    // Materials come first because the meshes inside the frames refer to them by name.
    for (const Material& m : file.materials)
        WriteMaterial(t, m);
    for (const Frame& frame : file.frames)
        WriteFrame(t, 0, frame);
    for (const AnimationSet& set : file.animations)
        WriteAnimationSet(t, set);
    return std::move(t.Out());
}

bool SaveFile(const std::string& path, const std::string& text)
{
    std::error_code ec;
    const std::filesystem::path target(path);
    // A bare file name has no parent folder to create. Errors from creating folders land in ec
    // instead of throwing, and a folder that is still absent shows up as a failed open below.
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), ec);
    // Binary mode keeps the CR LF pairs as they are; text mode on Windows would expand each LF
    // again.
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the buffered data, so testing the stream afterwards also catches a write
    // that fails only at that point, such as on a full disk.
    out.close();
    return static_cast<bool>(out);
}

} // namespace xgen
