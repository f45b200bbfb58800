#include "render/meshes/MeshCache.h"

#include "core/base/FileUtil.h"
#include "core/base/SaveStream.h"
#include "core/base/TextCase.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "platform/os/Os.h"
#include "render/meshes/XFileReader.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr char OPT_FOLDER[] = "!ard\\";
constexpr size_t OPT_FOLDER_CHARS = sizeof(OPT_FOLDER) - 1;
constexpr char OPT_SUFFIX[] = "vx.ard";
constexpr char OPT_TEMP_SUFFIX[] = ".tmp";
constexpr int32_t MAX_CACHED_NAME = MESH_TEXTURE_NAME - 1;
// Larger cache files are refused without being read (and rebuilt from the .x).
constexpr uint64_t MAX_CACHE_FILE_BYTES = uint64_t{1} << 30;
// The head of a cache file read in one go (all of a small file): the fixed
// fields, the texture names and the subset tables always fit.
constexpr size_t CACHE_HEAD_BYTES = 96 * 1024;

// Little-endian encoding of the file's fields, one by one.
class CCacheWriter {
public:
    void U8(uint8_t v) { m_Bytes.push_back(v); }
    void U32(uint32_t v)
    {
        for (int k = 0; k < 4; ++k)
            m_Bytes.push_back(static_cast<uint8_t>(v >> (8 * k)));
    }
    void F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
    void Vec3(const vm::Float3& v)
    {
        F32(v.x);
        F32(v.y);
        F32(v.z);
    }
    void Chars(const char* text, size_t n) { m_Bytes.insert(m_Bytes.end(), text, text + n); }
    void Reserve(size_t n) { m_Bytes.reserve(n); }
    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
};

// Decoding with a bounds check at every field: reading past the end of the
// file sets the failed flag and yields zeros. The first bytes of the file are
// in memory; the rest, if any, is read from the open file as it is needed,
// the vertex and index blocks straight into their place.
class CCacheReader {
public:
    CCacheReader(const uint8_t* data, size_t size, FILE* rest = nullptr, uint64_t restBytes = 0)
        : m_pData(data), m_Held(size), m_Total(size + restBytes), m_pRest(rest)
    {
    }
    bool Failed() const { return m_bFailed; }
    uint64_t Remaining() const { return m_Total - m_Pos; }

    // The next n bytes into `out`; false (and failed) beyond the end of the
    // file or when it cannot be read.
    bool Read(void* out, size_t n)
    {
        if (m_bFailed || n > Remaining()) {
            m_bFailed = true;
            return false;
        }
        if (n == 0)
            return true;   // `out` may be the null data of an empty array
        uint8_t* to = static_cast<uint8_t*>(out);
        if (m_Pos < m_Held) {
            const size_t held = static_cast<size_t>(std::min<uint64_t>(n, m_Held - m_Pos));
            std::memcpy(to, m_pData + m_Pos, held);
            to += held;
            n -= held;
            m_Pos += held;
        }
        if (n > 0) {
            if (!m_pRest || std::fread(to, 1, n, m_pRest) != n) {
                m_bFailed = true;
                return false;
            }
            m_Pos += n;
        }
        return true;
    }
    uint8_t U8()
    {
        uint8_t b = 0;
        return Read(&b, 1) ? b : 0;
    }
    uint32_t U32()
    {
        uint8_t p[4];
        if (!Read(p, 4))
            return 0;
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
               static_cast<uint32_t>(p[3]) << 24;
    }
    float F32() { return std::bit_cast<float>(U32()); }
    vm::Float3 Vec3()
    {
        const float x = F32();
        const float y = F32();
        const float z = F32();
        return vm::Float3{x, y, z};
    }
    void Chars(char* out, size_t n) { Read(out, n); }
    // n vertices of 14 floats, or n words, read as they lie in memory on a
    // little-endian machine like the file.
    void Vertices(AR_VERTEX* out, size_t n)
    {
        static_assert(sizeof(AR_VERTEX) == MESH_CACHE_VERTEX_BYTES, "vertices are stored as they lie in memory");
        static_assert(sizeof(AR_VERTEX) % 4 == 0, "vertices are whole words");
        if (Read(out, n * sizeof(AR_VERTEX)))
            FromLittleEndian(out, n * sizeof(AR_VERTEX) / 4);
    }
    void Words(uint32_t* out, size_t n)
    {
        if (Read(out, n * 4))
            FromLittleEndian(out, n);
    }

private:
    static void FromLittleEndian(void* words, size_t n)
    {
        if constexpr (std::endian::native != std::endian::little) {
            uint8_t* p = static_cast<uint8_t*>(words);
            for (size_t i = 0; i < n; ++i, p += 4) {
                std::swap(p[0], p[3]);
                std::swap(p[1], p[2]);
            }
        }
    }

    const uint8_t* m_pData;
    size_t m_Held;
    uint64_t m_Total;
    FILE* m_pRest;
    uint64_t m_Pos = 0;
    bool m_bFailed = false;
};

void FatalImproperName(const char* format, const char* name)
{
    AppendLineToFile(nullptr, name);
    char text[ENGINE_EXIT_TEXT];
    std::snprintf(text, sizeof(text), format, name);
    Engine.Quit(text);
}

void EncodeMesh(const strMeshData& mesh, CCacheWriter& out)
{
    const uint32_t vertices = static_cast<uint32_t>(mesh.pArVertex.size());
    const uint32_t faces = static_cast<uint32_t>(mesh.pIndices.size() / 3);
    out.Reserve(MESH_CACHE_FIXED_BYTES + mesh.dwNumSubsets * (4 + MESH_TEXTURE_NAME) +
                vertices * MESH_CACHE_VERTEX_BYTES + faces * MESH_CACHE_FACE_BYTES);
    out.U32(MESH_CACHE_VERSION);
    out.U32(mesh.dwNumSubsets);
    for (uint32_t s = 0; s < mesh.dwNumSubsets && s < MAX_MESH_SUBSETS; ++s) {
        const size_t length = strnlen(mesh.SubsetTextures[s], MAX_CACHED_NAME);
        out.U32(static_cast<uint32_t>(length));
        out.Chars(mesh.SubsetTextures[s], length);
    }
    out.U8(mesh.bCentred ? 1 : 0);
    for (const uint32_t* table :
         {mesh.SubsetVertexStart, mesh.SubsetVertexCount, mesh.SubsetFaceStart, mesh.SubsetFaceCount})
        for (uint32_t s = 0; s < MAX_MESH_SUBSETS; ++s)
            out.U32(table[s]);
    out.U32(vertices);
    for (const AR_VERTEX& v : mesh.pArVertex)
        for (float f : {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.tx, v.ty, v.tz, v.bx, v.by, v.bz, v.u, v.v})
            out.F32(f);
    out.U32(faces);
    for (size_t i = 0; i < static_cast<size_t>(faces) * 3; ++i)
        out.U32(mesh.pIndices[i]);
    out.Vec3(mesh.vBoxMin);
    out.Vec3(mesh.vBoxMax);
    out.Vec3(mesh.vSphereCentre);
    out.F32(mesh.fRadius);
}

// The largest of the indices from `first` up to `end` (a loop the compiler
// turns into vector instructions: it runs over every index of a mesh).
__attribute__((noinline, optimize("tree-vectorize"))) uint32_t LargestIndex(const uint32_t* indices, size_t first,
                                                                           size_t end)
{
    uint32_t largest = 0;
    for (size_t i = first; i < end; ++i)
        largest = std::max(largest, indices[i]);
    return largest;
}

// Every subset lies inside the arrays and its faces index its own vertices;
// a face of no subset still indexes the vertex array. As the subsets lie
// inside the vertex array, that is: each subset's largest index is below its
// vertex count and every index is below the vertex count. The first fault,
// in subset order, goes to `why`.
bool IndicesFit(const strMeshData& mesh, uint32_t subsets, uint32_t vertices, uint32_t faces, char* why,
                size_t whyChars)
{
    const uint32_t* indices = mesh.pIndices.data();
    // Subsets that follow each other over all the faces (as the cache writes
    // them) leave no face of no subset.
    uint64_t next = 0;
    for (uint32_t s = 0; s < subsets && next != UINT64_MAX; ++s)
        next = mesh.SubsetFaceStart[s] == next ? next + mesh.SubsetFaceCount[s] : UINT64_MAX;
    const bool tiled = next == faces;
    bool fit = tiled || faces == 0 || LargestIndex(indices, 0, static_cast<size_t>(faces) * 3) < vertices;
    for (uint32_t s = 0; s < subsets; ++s) {
        const uint64_t vertexEnd = static_cast<uint64_t>(mesh.SubsetVertexStart[s]) + mesh.SubsetVertexCount[s];
        const uint64_t faceEnd = static_cast<uint64_t>(mesh.SubsetFaceStart[s]) + mesh.SubsetFaceCount[s];
        if (vertexEnd > vertices || faceEnd > faces) {
            std::snprintf(why, whyChars, "subset %u outside the %u vertices and %u faces", s, vertices, faces);
            return false;
        }
        const size_t first = static_cast<size_t>(mesh.SubsetFaceStart[s]) * 3;
        const size_t end = static_cast<size_t>(faceEnd) * 3;
        if (end > first && LargestIndex(indices, first, end) >= mesh.SubsetVertexCount[s]) {
            for (size_t i = first; i < end; ++i)
                if (indices[i] >= mesh.SubsetVertexCount[s]) {
                    std::snprintf(why, whyChars, "index %u of subset %u with %u vertices", indices[i], s,
                                  mesh.SubsetVertexCount[s]);
                    return false;
                }
        }
    }
    if (fit)
        return true;
    // An index beyond the vertices, in a face of no subset.
    for (size_t i = 0; i < static_cast<size_t>(faces) * 3; ++i)
        if (indices[i] >= vertices) {
            std::snprintf(why, whyChars, "index %u of %u vertices", indices[i], vertices);
            return false;
        }
    return true;
}

// Fills `mesh` from the file's bytes; the reason of a refusal goes to `why`.
bool DecodeMesh(CCacheReader& in, strMeshData* mesh, const char* meshName, char* why, size_t whyChars)
{
    const uint32_t version = in.U32();
    if (in.Failed()) {
        std::snprintf(why, whyChars, "no version");
        return false;
    }
    if (version != MESH_CACHE_VERSION) {
        LogStr2("Improper version of opt ", meshName);
        why[0] = 0;
        return false;
    }
    const uint32_t subsets = in.U32();
    if (subsets > MAX_MESH_MATERIALS) {
        std::snprintf(why, whyChars, "subset count %u", subsets);
        return false;
    }
    mesh->dwNumSubsets = subsets;
    for (uint32_t s = 0; s < subsets; ++s) {
        const int32_t length = static_cast<int32_t>(in.U32());
        if (length < 0 || length > MAX_CACHED_NAME) {
            std::snprintf(why, whyChars, "texture name of %d characters", length);
            return false;
        }
        in.Chars(mesh->SubsetTextures[s], static_cast<size_t>(length));
        mesh->SubsetTextures[s][in.Failed() ? 0 : length] = 0;
    }
    mesh->bCentred = in.U8() ? 1 : 0;
    for (uint32_t* table :
         {mesh->SubsetVertexStart, mesh->SubsetVertexCount, mesh->SubsetFaceStart, mesh->SubsetFaceCount})
        in.Words(table, MAX_MESH_SUBSETS);

    const uint32_t vertices = in.U32();
    if (in.Failed() || vertices > in.Remaining() / MESH_CACHE_VERTEX_BYTES) {
        std::snprintf(why, whyChars, "vertex count %u beyond the file", vertices);
        return false;
    }
    mesh->pArVertex.resize(vertices);
    in.Vertices(mesh->pArVertex.data(), vertices);
    const uint32_t faces = in.U32();
    if (in.Failed() || faces > in.Remaining() / MESH_CACHE_FACE_BYTES) {
        std::snprintf(why, whyChars, "face count %u beyond the file", faces);
        return false;
    }
    mesh->pIndices.resize(static_cast<size_t>(faces) * 3);
    in.Words(mesh->pIndices.data(), mesh->pIndices.size());
    mesh->vBoxMin = in.Vec3();
    mesh->vBoxMax = in.Vec3();
    mesh->vSphereCentre = in.Vec3();
    mesh->fRadius = in.F32();
    if (in.Failed()) {
        std::snprintf(why, whyChars, "cut short");
        return false;
    }
    if (vertices == 0)
        LogStr2("Warning: no vertices for opt ", GetOptFileName(meshName));
    if (faces == 0)
        LogStr2("Warning: no indices for opt ", GetOptFileName(meshName));

    if (!IndicesFit(*mesh, subsets, vertices, faces, why, whyChars))
        return false;
    mesh->dwVertices = vertices;
    mesh->dwIndices = faces;
    return true;
}

} // namespace

const char* GetOptFileName(const char* meshName)
{
    thread_local char name[OPT_FILE_NAME];
    name[0] = 0;
    if (!meshName)
        return name;
    const size_t length = std::strlen(meshName);
    if (length < 2 || OPT_FOLDER_CHARS + length + sizeof(OPT_SUFFIX) > sizeof(name))
        return name;
    std::memcpy(name, OPT_FOLDER, OPT_FOLDER_CHARS);
    for (size_t i = 0; i < length; ++i)
        name[OPT_FOLDER_CHARS + i] = meshName[i] == '\\' ? '_' : meshName[i];
    std::memcpy(name + OPT_FOLDER_CHARS + length, OPT_SUFFIX, sizeof(OPT_SUFFIX));
    return name;
}

bool SaveMeshToOpt(const strMeshData& mesh, const char* meshName)
{
    if (!g_Settings.UseOPT)
        return true;
    if (!meshName)
        return false;
    if (mesh.pIndices.size() < 3) {
        LogStr2("SaveMeshToOpt = !pIndices for ", meshName);
        return false;
    }
    if (mesh.pArVertex.empty()) {
        LogStr2("SaveMeshToOpt = !pArVertex for ", meshName);
        return false;
    }
    char optName[OPT_FILE_NAME];
    std::snprintf(optName, sizeof(optName), "%s", GetOptFileName(meshName));
    char tempName[OPT_FILE_NAME + sizeof(OPT_TEMP_SUFFIX)];
    std::snprintf(tempName, sizeof(tempName), "%s%s", optName, OPT_TEMP_SUFFIX);

    CCacheWriter out;
    EncodeMesh(mesh, out);
    const std::vector<uint8_t>& bytes = out.Bytes();

    FILE* file = optName[0] ? plat::OpenFile(tempName, "wb") : nullptr;
    if (!file) {
        LogStr2("Failed to write file ", optName);
        return false;
    }
    SaveBytesWritten += static_cast<uint32_t>(bytes.size());
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || !plat::RenameFile(tempName, optName)) {
        plat::RemoveFile(tempName);
        LogStr2("Failed to write file ", optName);
        return false;
    }
    return true;
}

bool ReadMeshFromYFile(const char* meshName, strMeshData* mesh)
{
    if (!meshName || !meshName[0] || !mesh)
        return false;
    if (!IsValidFileName(meshName)) {
        FatalImproperName("ReadMeshFromYFile - improper name %s", meshName);
        return false;
    }
    mesh->Clear();
    mesh->bFromCache = 1;

    char optName[OPT_FILE_NAME];
    std::snprintf(optName, sizeof(optName), "%s", GetOptFileName(meshName));
    FILE* file = nullptr;
    uint64_t size = 0;
    thread_local std::vector<uint8_t> t_Head;
    std::vector<uint8_t>& head = t_Head;
    bool opened = optName[0] && OpenBoundedFile(optName, MAX_CACHE_FILE_BYTES, &file, &size) == EFileRead::Ok;
    if (opened) {
        // The head in one read; the rest is read by the decoding, the large
        // blocks straight into the mesh's arrays.
        head.resize(static_cast<size_t>(std::min<uint64_t>(size, CACHE_HEAD_BYTES)));
        opened = std::fread(head.data(), 1, head.size(), file) == head.size();
        if (!opened)
            std::fclose(file);
    }
    if (!opened) {
        LogStr2("*** Failed to open mesh file ", optName);
        mesh->Clear();
        return false;
    }
    SaveBytesRead += static_cast<uint32_t>(size);

    CCacheReader in(head.data(), head.size(), file, size - head.size());
    char why[160] = {};
    const bool decoded = DecodeMesh(in, mesh, meshName, why, sizeof(why));
    std::fclose(file);
    if (!decoded) {
        if (why[0]) {
            char line[OPT_FILE_NAME + 200];
            std::snprintf(line, sizeof(line), "ReadMeshFromYFile: damaged cache file %s: %s", optName, why);
            Console.Print(line);
        }
        mesh->Clear();
        return false;
    }
    mesh->bFromCache = 1;
    return true;
}

bool LoadMeshData(const char* meshName, strMeshData* mesh)
{
    if (!meshName || !mesh)
        return false;
    const bool centred = !ContainsNoCase(meshName, "_nocenter");
    if (g_Settings.ForceArd) {
        if (ReadMeshFromYFile(meshName, mesh))
            return true;
    } else {
        char optName[OPT_FILE_NAME];
        std::snprintf(optName, sizeof(optName), "%s", GetOptFileName(meshName));
        const bool older = IsFileOlder(optName, meshName);
        if (older)
            LogStr2("Mam starszego OPTa dla: ", meshName);
        if (!older && g_Settings.UseOPT && FileExists(optName) && ReadMeshFromYFile(meshName, mesh))
            return true;
    }
    return ReadMeshFromXFile(meshName, centred, mesh);
}
