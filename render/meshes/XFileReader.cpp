/*
 * Turns a .x text file into a finished mesh. The entry function takes a per-thread workspace and
 * runs one builder on it: read the whole file, parse it, build one vertex per file position,
 * derive tangents when the file lacks them, weld by material, then compute bounds and flags. Each
 * stage reads what the one before left in the workspace, so their order is fixed. The workspace
 * outlives the builder and is emptied or freed after the attempt, whether a mesh came out or the
 * memory ran out.
 */
#include "render/meshes/XFileReader.h"

#include "core/base/FileUtil.h"
#include "core/base/TextCase.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "render/meshes/MeshCache.h"
#include "render/meshes/MeshWeld.h"
#include "render/meshes/XFileParse.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

namespace {

// Larger .x files are refused without being read.
constexpr uint64_t MAX_X_FILE_BYTES = uint64_t{1} << 30;
// The working memory of a parse is kept for the thread's next .x file while
// it holds at most this much: fresh memory costs its first touch, for a
// large file more than the parse itself.
constexpr size_t KEPT_WORKSPACE_BYTES = size_t{128} << 20;

// The working memory of one parse: the copy of the file, its data, the
// vertices before welding.
struct strXWorkspace {
    std::vector<uint8_t> text;
    strXFileData data;
    std::vector<AR_VERTEX> vertices;

    // Counts capacities, not sizes, because clear() keeps a vector's memory: a list emptied after
    // a huge file still weighs its full amount here.
    size_t Bytes() const { return text.capacity() + data.ListBytes() + vertices.capacity() * sizeof(AR_VERTEX); }
};

thread_local std::unique_ptr<strXWorkspace> t_Workspace;   // made at the thread's first .x file

// Empties the thread's workspace for the next parse, and frees it when it
// grew too large.
void ReleaseWorkspace()
{
    // Null when allocating the workspace itself failed, so there is nothing to empty.
    strXWorkspace* w = t_Workspace.get();
    if (!w)
        return;
    if (w->Bytes() > KEPT_WORKSPACE_BYTES) {
        t_Workspace.reset();
        return;
    }
    w->text.clear();
    w->data.Reset();
    w->vertices.clear();
}

// One parse: the file's working data, then the finished mesh built from it.
class CXMeshBuilder {
public:
    // Keeps the name pointer and references into the workspace, copying neither: both must outlive
    // the builder.
    CXMeshBuilder(const char* name, bool centred, strXWorkspace& workspace)
        : m_Name(name), m_bCentred(centred), m_Text(workspace.text), m_Data(workspace.data),
          m_Vertices(workspace.vertices)
    {
        m_bGrass = ContainsNoCase(name, "grass");
    }

    bool Run(strMeshData* mesh);

private:
    void BuildVertices(std::vector<AR_VERTEX>& vertices) const;
    void MakeTangents(std::vector<AR_VERTEX>& vertices) const;
    void Finish(strMeshData* mesh) const;

    const char* m_Name;
    bool m_bCentred;
    bool m_bGrass = false;
    std::vector<uint8_t>& m_Text;
    strXFileData& m_Data;
    std::vector<AR_VERTEX>& m_Vertices;
};

void CXMeshBuilder::BuildVertices(std::vector<AR_VERTEX>& vertices) const
{
    // The vector is reused between files, so assign overwrites every element; attributes the file
    // does not give then start at zero, which the summing in MakeTangents relies on.
    vertices.assign(m_Data.pVertices.size(), AR_VERTEX{});
    for (size_t i = 0; i < m_Data.pVertices.size(); ++i) {
        vertices[i].x = m_Data.pVertices[i].x;
        vertices[i].y = m_Data.pVertices[i].y;
        vertices[i].z = m_Data.pVertices[i].z;
    }
    if (m_Data.bDeclRead && m_Data.DeclSize > 0) {
        // Attributes come from the DeclData only; MeshNormals and
        // MeshTextureCoords are not used. A vertex whose DeclData the file
        // did not reach (cut short) keeps zero attributes.
        const size_t words = m_Data.DeclSize / 4;
        // The file writes the floats as integers, so the bits are reinterpreted, not converted:
        // 0x3F800000 becomes 1.0f. Offsets are in bytes, hence the division by 4.
        auto word = [](const uint32_t* base, uint32_t offset, int k) {
            return std::bit_cast<float>(base[offset / 4 + k]);
        };
        // Stops before a vertex whose words are incomplete: with 5 words a vertex and 12 read,
        // vertices 0 and 1 are filled and vertex 2, needing 15, is not.
        for (size_t i = 0; i < vertices.size() && (i + 1) * words <= m_Data.pDeclData.size(); ++i) {
            const uint32_t* base = &m_Data.pDeclData[i * words];
            AR_VERTEX& v = vertices[i];
            if (m_Data.TexCoordOffset != DECL_ABSENT) {
                v.u = word(base, m_Data.TexCoordOffset, 0);
                v.v = word(base, m_Data.TexCoordOffset, 1);
            }
            if (m_Data.NormalOffset != DECL_ABSENT) {
                // The parser stores DeclData untransformed, unlike pNormals, so the frame's
                // rotation and scale are applied here; normalising afterwards removes the scale.
                const vm::Vector n = NormaliseOrKeep(vm::Vector3TransformNormal(
                    vm::Vector{word(base, m_Data.NormalOffset, 0), word(base, m_Data.NormalOffset, 1),
                               word(base, m_Data.NormalOffset, 2), 0.0f},
                    m_Data.FrameNoTranslation));
                v.nx = n.x;
                v.ny = n.y;
                v.nz = n.z;
            }
            if (m_Data.TangentOffset != DECL_ABSENT) {
                v.tx = word(base, m_Data.TangentOffset, 0);
                v.ty = word(base, m_Data.TangentOffset, 1);
                v.tz = word(base, m_Data.TangentOffset, 2);
            }
            if (m_Data.BinormalOffset != DECL_ABSENT) {
                v.bx = word(base, m_Data.BinormalOffset, 0);
                v.by = word(base, m_Data.BinormalOffset, 1);
                v.bz = word(base, m_Data.BinormalOffset, 2);
            }
        }
    } else {
        // Normals and texture coordinates are matched to vertices by position in their lists. A
        // shorter list leaves the remaining vertices at zero, and surplus entries are ignored.
        for (size_t i = 0; i < vertices.size(); ++i) {
            if (i < m_Data.pNormals.size()) {
                vertices[i].nx = m_Data.pNormals[i].x;
                vertices[i].ny = m_Data.pNormals[i].y;
                vertices[i].nz = m_Data.pNormals[i].z;
            }
            if (i < m_Data.pUV.size()) {
                vertices[i].u = m_Data.pUV[i].x;
                vertices[i].v = m_Data.pUV[i].y;
            }
        }
    }
}

// Sums each triangle's tangent and binormal into its three corners, then makes each vertex's sums
// perpendicular to its normal. Indices need no check here: the parser refuses a face index outside
// its block and has already added the block's base.
void CXMeshBuilder::MakeTangents(std::vector<AR_VERTEX>& vertices) const
{
    LogStr2("Czytanie z X mesha ", m_Name);
    LogUnsigned("Dotwarzam T/B, werteksow ", static_cast<uint32_t>(vertices.size()));
    for (size_t f = 0; f + 2 < m_Data.pIndices.size(); f += 3) {
        AR_VERTEX& a = vertices[m_Data.pIndices[f]];
        AR_VERTEX& b = vertices[m_Data.pIndices[f + 1]];
        AR_VERTEX& c = vertices[m_Data.pIndices[f + 2]];
        const float e1x = b.x - a.x, e1y = b.y - a.y, e1z = b.z - a.z;
        const float e2x = c.x - a.x, e2y = c.y - a.y, e2z = c.z - a.z;
        const float du1 = b.u - a.u, dv1 = b.v - a.v;
        const float du2 = c.u - a.u, dv2 = c.v - a.v;
        // Twice the signed area of the triangle in texture space, negative where the texture is
        // mirrored. It is zero when the three coordinates lie on a line; 1 then stands in to avoid
        // dividing by zero.
        float det = du1 * dv2 - du2 * dv1;
        if (det == 0.0f)
            det = 1.0f;
        const float r = 1.0f / det;
        const float tx = (dv2 * e1x - dv1 * e2x) * r, ty = (dv2 * e1y - dv1 * e2y) * r, tz = (dv2 * e1z - dv1 * e2z) * r;
        const float bx = (du1 * e2x - du2 * e1x) * r, by = (du1 * e2y - du2 * e1y) * r, bz = (du1 * e2z - du2 * e1z) * r;
        for (AR_VERTEX* v : {&a, &b, &c}) {
            v->tx += tx;
            v->ty += ty;
            v->tz += tz;
            v->bx += bx;
            v->by += by;
            v->bz += bz;
        }
    }
    for (AR_VERTEX& v : vertices) {
        // Removes the part of the tangent along the normal. With normal (0,0,1) and sum (3,0,4),
        // nt is 4, leaving (3,0,0), which normalises to (1,0,0).
        const float nt = v.nx * v.tx + v.ny * v.ty + v.nz * v.tz;
        const vm::Vector t = NormaliseOrKeep(vm::Vector{v.tx - v.nx * nt, v.ty - v.ny * nt, v.tz - v.nz * nt, 0.0f});
        const float cx = v.ny * t.z - v.nz * t.y;
        const float cy = v.nz * t.x - v.nx * t.z;
        const float cz = v.nx * t.y - v.ny * t.x;
        // The binormal is rebuilt as normal x tangent, and the summed one only chooses its sign,
        // so mirrored texturing survives. Normal (0,0,1) and tangent (1,0,0) give (0,1,0); a sum
        // of (0,-2,0) makes the dot product negative, so the result is (0,-1,0).
        const float w = (cx * v.bx + cy * v.by + cz * v.bz) < 0.0f ? -1.0f : 1.0f;
        const vm::Vector b = NormaliseOrKeep(vm::Vector{w * cx, w * cy, w * cz, 0.0f});
        v.tx = t.x;
        v.ty = t.y;
        v.tz = t.z;
        v.bx = b.x;
        v.by = b.y;
        v.bz = b.z;
    }
}

void CXMeshBuilder::Finish(strMeshData* mesh) const
{
    mesh->dwVertices = static_cast<uint32_t>(mesh->pArVertex.size());
    // Holds triangles despite its name: 36 indices give 12.
    mesh->dwIndices = static_cast<uint32_t>(mesh->pIndices.size() / 3);
    ComputeVertexBounds(mesh->pArVertex.data(), mesh->dwVertices, &mesh->vBoxMin, &mesh->vBoxMax);
    if (m_bCentred) {
        // Moves the middle of the box to the origin: x from 2 to 6 gives cx = 4 and becomes -2 to
        // 2. The bounds must be computed again afterwards, as the old ones describe the unmoved
        // vertices.
        const float cx = (mesh->vBoxMin.x + mesh->vBoxMax.x) * 0.5f;
        const float cy = (mesh->vBoxMin.y + mesh->vBoxMax.y) * 0.5f;
        const float cz = (mesh->vBoxMin.z + mesh->vBoxMax.z) * 0.5f;
        for (AR_VERTEX& v : mesh->pArVertex) {
            v.x -= cx;
            v.y -= cy;
            v.z -= cz;
        }
        ComputeVertexBounds(mesh->pArVertex.data(), mesh->dwVertices, &mesh->vBoxMin, &mesh->vBoxMax);
    }
    // Measured from the origin, matching the sphere centre set below, not from the box centre. An
    // uncentred mesh lying far from the origin therefore gets a large radius.
    float radius = 0.0f;
    for (const AR_VERTEX& v : mesh->pArVertex)
        radius = std::fmax(radius, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
    mesh->fRadius = radius;
    mesh->vSphereCentre = vm::Float3{0.0f, 0.0f, 0.0f};
    mesh->bCentred = m_bCentred ? 1 : 0;
    mesh->bFromCache = 0;
    // These flags tell what the DeclData element table declared, so they stay 0 for tangents made
    // by MakeTangents and for normals read from MeshNormals.
    mesh->bHasTangent = m_Data.bHasTangent ? 1 : 0;
    mesh->bHasBinormal = m_Data.bHasBinormal ? 1 : 0;
    mesh->bHasNormal = m_Data.bHasNormal ? 1 : 0;
}

bool CXMeshBuilder::Run(strMeshData* mesh)
{
    const EFileRead result = ReadWholeFile(m_Name, MAX_X_FILE_BYTES, &m_Text);
    if (result == EFileRead::NotFound || result == EFileRead::AccessDenied || result == EFileRead::OpenFailed) {
        LogStr2("*** Failed to open mesh file ", m_Name);
        return false;
    }
    if (result != EFileRead::Ok) {
        LogStr4("ReadMeshFromXFile: cannot read ", m_Name, ": ", FileReadFailureText(result));
        return false;
    }
    if (!ReadXFileText(reinterpret_cast<const char*>(m_Text.data()), m_Text.size(), m_Name, &m_Data))
        return false;

    if (m_Data.pVertices.empty() || m_Data.pIndices.empty()) {
        Console.Print("FATAL! ReadMeshFromXFile = NO vertices!");
        return false;
    }
    std::vector<AR_VERTEX>& vertices = m_Vertices;
    BuildVertices(vertices);
    // One of the two missing is enough to run the computation, which rewrites both.
    if (!(m_Data.bHasTangent && m_Data.bHasBinormal))
        MakeTangents(vertices);

    // The input only points into the workspace, so those lists must not change until the weld
    // returns. FaceMaterials has an entry for every triangle because the parser pads it with
    // NO_MATERIAL.
    strWeldInput input;
    input.pVertices = vertices.data();
    input.dwVertices = static_cast<uint32_t>(vertices.size());
    input.pIndices = m_Data.pIndices.data();
    input.pFaceMaterials = m_Data.FaceMaterials.data();
    input.dwFaces = static_cast<uint32_t>(m_Data.pIndices.size() / 3);
    input.dwMaterials = m_Data.dwMaterials;
    input.pMaterialTextures = m_Data.MaterialTextures;
    input.bGrass = m_bGrass;
    input.pName = m_Name;
    WeldSubsets(input, mesh);
    Finish(mesh);
    return true;
}

} // namespace

void ComputeVertexBounds(const AR_VERTEX* vertices, uint32_t count, vm::Float3* minimum, vm::Float3* maximum)
{
    vm::Float3 lo{0.0f, 0.0f, 0.0f};
    vm::Float3 hi{0.0f, 0.0f, 0.0f};
    if (vertices && count > 0) {
        // Starting from the first vertex rather than zero keeps the origin out of the box: x from
        // 5 to 9 must not become 0 to 9. Without vertices both corners stay at the origin.
        lo = hi = vm::Float3{vertices[0].x, vertices[0].y, vertices[0].z};
        for (uint32_t i = 1; i < count; ++i) {
            const AR_VERTEX& v = vertices[i];
            lo = vm::Float3{std::fmin(lo.x, v.x), std::fmin(lo.y, v.y), std::fmin(lo.z, v.z)};
            hi = vm::Float3{std::fmax(hi.x, v.x), std::fmax(hi.y, v.y), std::fmax(hi.z, v.z)};
        }
    }
    if (minimum)
        *minimum = lo;
    if (maximum)
        *maximum = hi;
}

// On failure the mesh is left empty, except that a null argument returns before touching anything.
bool ReadMeshFromXFile(const char* name, bool centred, strMeshData* mesh)
{
    if (!mesh || !name)
        return false;
    mesh->Clear();
    if (!IsValidFileName(name)) {
        AppendLineToFile(nullptr, name);
        char text[ENGINE_EXIT_TEXT];
        std::snprintf(text, sizeof(text), "ReadMeshFromXFile - improper name %s", name);
        Engine.Quit(text);
        return false;
    }
    bool built = false;
    try {
        if (!t_Workspace)
            t_Workspace = std::make_unique<strXWorkspace>();
        CXMeshBuilder builder(name, centred, *t_Workspace);
        built = builder.Run(mesh);
    } catch (const std::bad_alloc&) {
        Console.Print("FATAL! ReadMeshFromXFile failed to allocate AR_VERTEX table!");
        built = false;
    }
    // Placed after the try block so that it also runs when an allocation failed, and when the
    // builder with its references is already gone.
    ReleaseWorkspace();
    if (!built) {
        // The weld may have filled part of the mesh before an allocation failed.
        mesh->Clear();
        return false;
    }
    if (g_Settings.UseOPT)
        SaveMeshToOpt(*mesh, name);
    return true;
}
