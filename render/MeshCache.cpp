/*
 * Turns a mesh into a flat binary cache file and back, so that a load can skip the .x source.
 * LoadMeshData picks the source: it tries ReadMeshFromYFile where the settings and file age allow,
 * and otherwise falls back to ReadMeshFromXFile. Saving encodes the mesh in memory, writes it to a
 * temporary file and renames that. Reading takes in the whole file and lets DecodeMesh check it.
 * EncodeMesh and DecodeMesh must handle the same fields in the same order, so a change of layout
 * needs a new MESH_CACHE_VERSION.
 */
#include "render/MeshCache.h"

#include "core/Console.h"
#include "core/Engine.h"
#include "core/FileUtil.h"
#include "core/SaveStream.h"
#include "core/Settings.h"
#include "core/TextCase.h"
#include "platform/os/Os.h"
#include "render/XFileReader.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr char OPT_FOLDER[] = "!ard\\";
constexpr size_t OPT_FOLDER_CHARS = sizeof(OPT_FOLDER) - 1;
constexpr char OPT_SUFFIX[] = "vx.ard";
constexpr char OPT_TEMP_SUFFIX[] = ".tmp";
// One byte of the name buffer stays free for the terminating null, which the file does not store.
constexpr int32_t MAX_CACHED_NAME = MESH_TEXTURE_NAME - 1;
// Larger cache files are refused without being read (and rebuilt from the .x).
constexpr uint64_t MAX_CACHE_FILE_BYTES = uint64_t{1} << 30;

// Little-endian encoding of the file's fields, one by one.
class CCacheWriter {
public:
    void U8(uint8_t v) { m_Bytes.push_back(v); }
    void U32(uint32_t v)
    {
        // Lowest byte first, whatever the machine's own order: 0x11223344 becomes 44 33 22 11.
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

// Decoding with a bounds check at every field: reading past the end sets the
// failed flag and yields zeros.
class CCacheReader {
public:
    CCacheReader(const uint8_t* data, size_t size) : m_pData(data), m_Size(size) {}
    bool Failed() const { return m_bFailed; }
    size_t Remaining() const { return m_Size - m_Pos; }

    // Checks only; the caller advances m_Pos. The failed flag is never reset, so a run of reads
    // can be tested once at its end. Since m_Pos never passes m_Size, Remaining() cannot wrap.
    bool Take(size_t n)
    {
        if (m_bFailed || n > Remaining()) {
            m_bFailed = true;
            return false;
        }
        return true;
    }
    uint8_t U8()
    {
        if (!Take(1))
            return 0;
        return m_pData[m_Pos++];
    }
    uint32_t U32()
    {
        if (!Take(4))
            return 0;
        const uint8_t* p = m_pData + m_Pos;
        m_Pos += 4;
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
               static_cast<uint32_t>(p[3]) << 24;
    }
    float F32() { return std::bit_cast<float>(U32()); }
    vm::Float3 Vec3()
    {
        // Separate locals keep the reads in file order: x, y, z.
        const float x = F32();
        const float y = F32();
        const float z = F32();
        return vm::Float3{x, y, z};
    }
    // On failure `out` is left untouched, so the caller has to terminate it itself.
    void Chars(char* out, size_t n)
    {
        if (!Take(n))
            return;
        std::memcpy(out, m_pData + m_Pos, n);
        m_Pos += n;
    }

private:
    const uint8_t* m_pData;
    size_t m_Size;
    size_t m_Pos = 0;
    bool m_bFailed = false;
};

// `format` needs exactly one %s, for the name. The name is recorded before Quit is called, and a
// long message is cut to the buffer.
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
    // Whole triangles only: 7 indices give 2 faces, and the loop below then writes 6 indices.
    const uint32_t faces = static_cast<uint32_t>(mesh.pIndices.size() / 3);
    out.Reserve(MESH_CACHE_FIXED_BYTES + mesh.dwNumSubsets * (4 + MESH_TEXTURE_NAME) +
                vertices * MESH_CACHE_VERTEX_BYTES + faces * MESH_CACHE_FACE_BYTES);
    out.U32(MESH_CACHE_VERSION);
    out.U32(mesh.dwNumSubsets);
    for (uint32_t s = 0; s < mesh.dwNumSubsets && s < MAX_MESH_SUBSETS; ++s) {
        // A longer name is cut here, because DecodeMesh refuses lengths above MAX_CACHED_NAME.
        const size_t length = strnlen(mesh.SubsetTextures[s], MAX_CACHED_NAME);
        out.U32(static_cast<uint32_t>(length));
        out.Chars(mesh.SubsetTextures[s], length);
    }
    out.U8(mesh.bCentred ? 1 : 0);
    // All MAX_MESH_SUBSETS entries are written, used or not, so the tables take the same space in
    // each file.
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
        // An empty reason tells the caller that this refusal is already logged, so an outdated
        // file is not reported as damaged.
        why[0] = 0;
        return false;
    }
    // A failed read yields 0 and passes this check; the sticky flag then stops decoding at the
    // vertex count.
    const uint32_t subsets = in.U32();
    if (subsets > MAX_MESH_MATERIALS) {
        std::snprintf(why, whyChars, "subset count %u", subsets);
        return false;
    }
    mesh->dwNumSubsets = subsets;
    for (uint32_t s = 0; s < subsets; ++s) {
        // Values from 2^31 up turn negative in the cast and are refused by the same range check.
        const int32_t length = static_cast<int32_t>(in.U32());
        if (length < 0 || length > MAX_CACHED_NAME) {
            std::snprintf(why, whyChars, "texture name of %d characters", length);
            return false;
        }
        in.Chars(mesh->SubsetTextures[s], static_cast<size_t>(length));
        // After a failed read the buffer holds no new characters, so the name is ended at its
        // start. Otherwise length is at most MAX_CACHED_NAME and the null still fits.
        mesh->SubsetTextures[s][in.Failed() ? 0 : length] = 0;
    }
    mesh->bCentred = in.U8() ? 1 : 0;
    for (uint32_t* table :
         {mesh->SubsetVertexStart, mesh->SubsetVertexCount, mesh->SubsetFaceStart, mesh->SubsetFaceCount})
        for (uint32_t s = 0; s < MAX_MESH_SUBSETS; ++s)
            table[s] = in.U32();

    const uint32_t vertices = in.U32();
    // Dividing the remaining bytes, rather than multiplying the count, cannot overflow. It also
    // keeps a damaged count from causing an allocation far beyond the file's size, so it must come
    // before the resize.
    if (in.Failed() || vertices > in.Remaining() / MESH_CACHE_VERTEX_BYTES) {
        std::snprintf(why, whyChars, "vertex count %u beyond the file", vertices);
        return false;
    }
    mesh->pArVertex.resize(vertices);
    for (AR_VERTEX& v : mesh->pArVertex) {
        for (float* f : {&v.x, &v.y, &v.z, &v.nx, &v.ny, &v.nz, &v.tx, &v.ty, &v.tz, &v.bx, &v.by, &v.bz, &v.u, &v.v})
            *f = in.F32();
    }
    const uint32_t faces = in.U32();
    if (in.Failed() || faces > in.Remaining() / MESH_CACHE_FACE_BYTES) {
        std::snprintf(why, whyChars, "face count %u beyond the file", faces);
        return false;
    }
    mesh->pIndices.resize(static_cast<size_t>(faces) * 3);
    for (uint32_t& index : mesh->pIndices)
        index = in.U32();
    mesh->vBoxMin = in.Vec3();
    mesh->vBoxMax = in.Vec3();
    mesh->vSphereCentre = in.Vec3();
    mesh->fRadius = in.F32();
    // One test covers all the reads since the face count, as the flag stays set after the first
    // short read.
    if (in.Failed()) {
        std::snprintf(why, whyChars, "cut short");
        return false;
    }
    // Empty arrays only give a warning here, although SaveMeshToOpt refuses to write such a mesh.
    if (vertices == 0)
        LogStr2("Warning: no vertices for opt ", GetOptFileName(meshName));
    if (faces == 0)
        LogStr2("Warning: no indices for opt ", GetOptFileName(meshName));

    // Every subset lies inside the arrays and its faces index its own
    // vertices; a face of no subset still indexes the vertex array.
    std::vector<uint8_t> covered(faces, 0);
    for (uint32_t s = 0; s < subsets; ++s) {
        // Summed in 64 bits: a start of 4294967295 with a count of 2 would wrap to 1 in 32 bits
        // and pass the range test.
        const uint64_t vertexEnd = static_cast<uint64_t>(mesh->SubsetVertexStart[s]) + mesh->SubsetVertexCount[s];
        const uint64_t faceEnd = static_cast<uint64_t>(mesh->SubsetFaceStart[s]) + mesh->SubsetFaceCount[s];
        if (vertexEnd > vertices || faceEnd > faces) {
            std::snprintf(why, whyChars, "subset %u outside the %u vertices and %u faces", s, vertices, faces);
            return false;
        }
        for (uint64_t f = mesh->SubsetFaceStart[s]; f < faceEnd; ++f) {
            covered[f] = 1;
            // Indices are relative to the subset's first vertex, so they are compared with its
            // count: with start 100 and count 50, index 49 passes and 50 is refused. A face shared
            // by several subsets must satisfy each of them.
            for (int k = 0; k < 3; ++k)
                if (mesh->pIndices[f * 3 + k] >= mesh->SubsetVertexCount[s]) {
                    std::snprintf(why, whyChars, "index %u of subset %u with %u vertices", mesh->pIndices[f * 3 + k],
                                  s, mesh->SubsetVertexCount[s]);
                    return false;
                }
        }
    }
    for (uint32_t f = 0; f < faces; ++f)
        for (int k = 0; k < 3; ++k)
            if (!covered[f] && mesh->pIndices[static_cast<size_t>(f) * 3 + k] >= vertices) {
                std::snprintf(why, whyChars, "index %u of %u vertices", mesh->pIndices[static_cast<size_t>(f) * 3 + k],
                              vertices);
                return false;
            }
    mesh->dwVertices = vertices;
    // dwIndices receives the number of faces, not of indices: 12 faces give 12 here while pIndices
    // holds 36 entries.
    mesh->dwIndices = faces;
    return true;
}

} // namespace

// Builds the cache name from the whole mesh name, extension included: "data\a.x" becomes
// "!ard\data_a.xvx.ard". The result is never null; it is empty for a null name, one under two
// characters or one too long for the buffer. Each call on the same thread overwrites the previous
// result, so callers that keep it copy it.
const char* GetOptFileName(const char* meshName)
{
    thread_local char name[OPT_FILE_NAME];
    name[0] = 0;
    if (!meshName)
        return name;
    const size_t length = std::strlen(meshName);
    // sizeof(OPT_SUFFIX) counts the terminating null, so the sum is the full space needed.
    if (length < 2 || OPT_FOLDER_CHARS + length + sizeof(OPT_SUFFIX) > sizeof(name))
        return name;
    std::memcpy(name, OPT_FOLDER, OPT_FOLDER_CHARS);
    for (size_t i = 0; i < length; ++i)
        name[OPT_FOLDER_CHARS + i] = meshName[i] == '\\' ? '_' : meshName[i];
    std::memcpy(name + OPT_FOLDER_CHARS + length, OPT_SUFFIX, sizeof(OPT_SUFFIX));
    return name;
}

// Returns true without writing when UseOPT is off, so true does not prove that a file exists.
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
    // The data goes to a temporary name first, so a write cut short never leaves a partial file
    // under the cache name.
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
    // Buffered bytes may reach the disk only at fclose, so its result counts as part of the write.
    // The file must also be closed before it is renamed.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || !plat::RenameFile(tempName, optName)) {
        plat::RemoveFile(tempName);
        LogStr2("Failed to write file ", optName);
        return false;
    }
    return true;
}

// Returns false with `mesh` cleared when the file cannot be read or decoded. Null, empty and
// improper names are refused before the mesh is touched, and an improper one also asks the engine
// to quit.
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
    // Copied because DecodeMesh may call GetOptFileName again for its warnings.
    std::snprintf(optName, sizeof(optName), "%s", GetOptFileName(meshName));
    std::vector<uint8_t> bytes;
    if (!optName[0] || ReadWholeFile(optName, MAX_CACHE_FILE_BYTES, &bytes) != EFileRead::Ok) {
        LogStr2("*** Failed to open mesh file ", optName);
        mesh->Clear();
        return false;
    }
    SaveBytesRead += static_cast<uint32_t>(bytes.size());

    CCacheReader in(bytes.data(), bytes.size());
    char why[160] = {};
    if (!DecodeMesh(in, mesh, meshName, why, sizeof(why))) {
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
    // Used only for the .x reader; a cached mesh brings its own stored bCentred.
    const bool centred = !ContainsNoCase(meshName, "_nocenter");
    // ForceArd takes the cache file whatever its age and whatever UseOPT says. The .x file is
    // still the fallback when that read fails.
    if (g_Settings.ForceArd) {
        if (ReadMeshFromYFile(meshName, mesh))
            return true;
    } else {
        char optName[OPT_FILE_NAME];
        std::snprintf(optName, sizeof(optName), "%s", GetOptFileName(meshName));
        const bool older = IsFileOlder(optName, meshName);
        if (older)
            LogStr2("Mam starszego OPTa dla: ", meshName);
        // The cache counts only if it is not older than the source, so an edited .x file is read
        // afresh.
        if (!older && g_Settings.UseOPT && FileExists(optName) && ReadMeshFromYFile(meshName, mesh))
            return true;
    }
    return ReadMeshFromXFile(meshName, centred, mesh);
}
