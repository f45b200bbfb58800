#include "render/meshes/MeshWeld.h"

#include "core/console/Console.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr float WELD_POSITION = 0.001f;
constexpr float WELD_NORMAL = 0.001f;
constexpr float WELD_NORMAL_GRASS = 2.001f;
constexpr float WELD_UV = 0.0001f;
constexpr float WELD_UV_GRASS = 0.1f;
constexpr uint32_t NONE = UINT32_MAX;
// The search tables are kept for the thread's next mesh while they hold at
// most this much (fresh memory costs its first touch).
constexpr size_t KEPT_TABLE_BYTES = size_t{32} << 20;

// The search for an equal vertex looks only at vertices in nearby cells of a
// grid whose cells are twice the position tolerance, so it finds the same
// vertex (the lowest-numbered match) as a scan of the whole subset would.
constexpr double CELLS_PER_UNIT = 1.0 / (2.0 * WELD_POSITION);
constexpr double CELL_LIMIT = 1e15;   // far cells share a coordinate: slower, still exact

struct strCell {
    int64_t c;
    double frac;   // position inside the cell, 0..1
};

strCell CellOf(float x)
{
    const double scaled = static_cast<double>(x) * CELLS_PER_UNIT;
    double c = std::floor(scaled);
    const double frac = scaled - c;
    if (c > CELL_LIMIT)
        c = CELL_LIMIT;
    if (c < -CELL_LIMIT)
        c = -CELL_LIMIT;
    return strCell{static_cast<int64_t>(c), frac};
}

uint64_t CellKey(int64_t x, int64_t y, int64_t z)
{
    uint64_t h = static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= static_cast<uint64_t>(z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return h;
}

bool Finite(const AR_VERTEX& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Vertices of one subset by grid cell: an open-addressing table of cell keys,
// each with a chain of the subset's vertex numbers.
class CWeldGrid {
public:
    // `maxPositions`: at most this many different positions are added, so
    // the table stays at most half full.
    void Reset(size_t maxPositions)
    {
        size_t capacity = 16;
        while (capacity < maxPositions * 2)
            capacity *= 2;
        m_Mask = capacity - 1;
        m_Keys.assign(capacity, 0);
        m_Heads.assign(capacity, NONE);
        m_Next.clear();
        m_Next.reserve(maxPositions);
    }

    // The lowest number of a subset vertex equal to v, or NONE.
    uint32_t Find(const AR_VERTEX& v, const std::vector<AR_VERTEX>& all, size_t subsetStart, bool grass) const
    {
        if (!Finite(v))
            return NONE;   // nothing compares equal to an infinite or undefined position
        int64_t cells[3][3];
        int counts[3];
        const float coords[3] = {v.x, v.y, v.z};
        for (int axis = 0; axis < 3; ++axis) {
            const strCell cell = CellOf(coords[axis]);
            int n = 0;
            cells[axis][n++] = cell.c;
            if (cell.frac < 0.51)
                cells[axis][n++] = cell.c - 1;
            if (cell.frac > 0.49)
                cells[axis][n++] = cell.c + 1;
            counts[axis] = n;
        }
        uint32_t best = NONE;
        for (int i = 0; i < counts[0]; ++i)
            for (int j = 0; j < counts[1]; ++j)
                for (int k = 0; k < counts[2]; ++k) {
                    const size_t slot = Slot(CellKey(cells[0][i], cells[1][j], cells[2][k]));
                    for (uint32_t n = m_Heads[slot]; n != NONE; n = m_Next[n])
                        if (n < best && WeldEqual(all[subsetStart + n], v, grass))
                            best = n;
                }
        return best;
    }

    // Adds the subset's next vertex (its number is the count added so far).
    void Add(const AR_VERTEX& v)
    {
        const uint32_t index = static_cast<uint32_t>(m_Next.size());
        m_Next.push_back(NONE);
        if (!Finite(v))
            return;
        const uint64_t key = CellKey(CellOf(v.x).c, CellOf(v.y).c, CellOf(v.z).c);
        const size_t slot = Slot(key);
        m_Keys[slot] = key;
        m_Next[index] = m_Heads[slot];
        m_Heads[slot] = index;
    }

private:
    // The slot holding the key, or the empty slot where it would go.
    size_t Slot(uint64_t key) const
    {
        size_t slot = static_cast<size_t>(key) & m_Mask;
        while (m_Heads[slot] != NONE && m_Keys[slot] != key)
            slot = (slot + 1) & m_Mask;
        return slot;
    }

public:
    size_t Bytes() const
    {
        return m_Keys.capacity() * sizeof(uint64_t) + (m_Heads.capacity() + m_Next.capacity()) * sizeof(uint32_t);
    }

private:
    size_t m_Mask = 0;
    std::vector<uint64_t> m_Keys;
    std::vector<uint32_t> m_Heads;
    std::vector<uint32_t> m_Next;
};

void CopyTexture(char* out, const char* text)
{
    size_t n = 0;
    while (text && text[n] && n < static_cast<size_t>(MESH_TEXTURE_NAME - 1)) {
        out[n] = text[n];
        ++n;
    }
    out[n] = 0;
}

} // namespace

bool WeldEqual(const AR_VERTEX& a, const AR_VERTEX& b, bool grass)
{
    const float normalTolerance = grass ? WELD_NORMAL_GRASS : WELD_NORMAL;
    const float uvTolerance = grass ? WELD_UV_GRASS : WELD_UV;
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    if (!(dx * dx + dy * dy + dz * dz < WELD_POSITION * WELD_POSITION))
        return false;
    const float nx = a.nx - b.nx, ny = a.ny - b.ny, nz = a.nz - b.nz;
    if (!(nx * nx + ny * ny + nz * nz < normalTolerance * normalTolerance))
        return false;
    return std::fabs(a.u - b.u) <= uvTolerance && std::fabs(a.v - b.v) <= uvTolerance;
}

void WeldSubsets(const strWeldInput& input, strMeshData* mesh)
{
    const uint32_t materials = input.dwMaterials < MAX_MESH_MATERIALS ? input.dwMaterials : MAX_MESH_MATERIALS;

    // The faces of each material in file order (faces of no registered
    // material are left out).
    std::vector<uint32_t> first(materials + 1, 0);
    for (uint32_t f = 0; f < input.dwFaces; ++f)
        if (input.pFaceMaterials[f] < materials)
            ++first[input.pFaceMaterials[f] + 1];
    for (uint32_t m = 0; m < materials; ++m)
        first[m + 1] += first[m];
    std::vector<uint32_t> order(first[materials]);
    std::vector<uint32_t> fill(first.begin(), first.end() - 1);
    for (uint32_t f = 0; f < input.dwFaces; ++f)
        if (input.pFaceMaterials[f] < materials)
            order[fill[input.pFaceMaterials[f]]++] = f;

    mesh->pArVertex.clear();
    mesh->pIndices.clear();
    mesh->pIndices.reserve(order.size() * 3);
    mesh->dwNumSubsets = 0;
    // At most one vertex per file vertex and subset, at most three per face.
    mesh->pArVertex.reserve(std::min<size_t>(order.size() * 3, input.dwVertices));
    thread_local CWeldGrid t_Grid;
    thread_local std::vector<uint64_t> t_Taken;
    CWeldGrid& grid = t_Grid;
    // The subset vertex each file vertex became, tagged with its subset: a
    // corner of a file vertex already met in this subset takes the same one.
    // That is the vertex the search would find: it was the lowest match then,
    // and later vertices have higher numbers (or it was appended, and no
    // earlier vertex matched it). Kept only for vertices that weld with
    // themselves (no undefined coordinates), which the search can find.
    std::vector<uint64_t>& taken = t_Taken;
    taken.assign(input.dwVertices, UINT64_MAX);
    for (uint32_t m = 0; m < materials; ++m) {
        if (input.bGrass)
            LogStr2("Postprocess mesha ", input.pName);
        const uint32_t faceCount = first[m + 1] - first[m];
        if (faceCount == 0)
            continue;
        const uint32_t s = mesh->dwNumSubsets++;
        const size_t vertexStart = mesh->pArVertex.size();
        mesh->SubsetVertexStart[s] = static_cast<uint32_t>(vertexStart);
        mesh->SubsetFaceStart[s] = static_cast<uint32_t>(mesh->pIndices.size() / 3);
        mesh->SubsetFaceCount[s] = faceCount;
        CopyTexture(mesh->SubsetTextures[s], input.pMaterialTextures ? input.pMaterialTextures[m] : "");
        // Different positions in the subset: at most one per file vertex.
        grid.Reset(std::min<size_t>(static_cast<size_t>(faceCount) * 3, input.dwVertices));
        const uint64_t tag = static_cast<uint64_t>(s) << 32;
        for (uint32_t k = first[m]; k < first[m + 1]; ++k) {
            const uint32_t f = order[k];
            for (int corner = 0; corner < 3; ++corner) {
                const uint32_t source = input.pIndices[f * 3 + corner];
                if ((taken[source] & ~uint64_t{UINT32_MAX}) == tag) {
                    mesh->pIndices.push_back(static_cast<uint32_t>(taken[source]));
                    continue;
                }
                const AR_VERTEX& v = input.pVertices[source];
                uint32_t index = grid.Find(v, mesh->pArVertex, vertexStart, input.bGrass);
                if (index == NONE) {
                    index = static_cast<uint32_t>(mesh->pArVertex.size() - vertexStart);
                    mesh->pArVertex.push_back(v);
                    grid.Add(v);
                }
                if (Finite(v) && WeldEqual(v, v, input.bGrass))
                    taken[source] = tag | index;
                mesh->pIndices.push_back(index);
            }
        }
        mesh->SubsetVertexCount[s] = static_cast<uint32_t>(mesh->pArVertex.size() - vertexStart);
    }

    if (grid.Bytes() + taken.capacity() * sizeof(uint64_t) > KEPT_TABLE_BYTES) {
        grid = CWeldGrid();
        std::vector<uint64_t>().swap(taken);
    }

    if (input.bGrass) {
        LogUnsigned("Total verteksow przed obrobka: ", input.dwVertices);
        LogUnsigned("Total indeksow przed obrobka: ", input.dwFaces);
        LogUnsigned("Total verteksow po obrobce: ", static_cast<uint32_t>(mesh->pArVertex.size()));
        LogUnsigned("Total indeksow po obrobce: ", static_cast<uint32_t>(mesh->pIndices.size() / 3));
        Console.Print("Status subsetow:");
    }
}
