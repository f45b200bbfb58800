// The terrain's grid: the header defaults, the name the world file gives, the
// reader of "scripts\terrain\<name>.bin" and the release at world leave.
#include "environment/Terrain.h"

#include "core/base/FileUtil.h"
#include "core/base/SaveStream.h"
#include "core/console/Console.h"
#include "physics/Physics.h"
#include "platform/os/Os.h"
#include "render/Renderer.h"

#include <bit>
#include <cstdio>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the terrain file is read as stored: little-endian");
static_assert(sizeof(vm::Float3) == 12, "a stored position is three floats");

namespace {

// Bytes of the per-vertex blocks (positions, colours 0, skipped words,
// colours 1, normals) and the fixed words around them.
constexpr uint64_t VERTEX_BLOCK_BYTES = 12 + 4 + 4 + 4 + 12;
// Larger files are not read.
constexpr uint64_t MAX_TERRAIN_FILE_BYTES = 1ull << 30;
// The header name's number: any of 0-999 (nothing reads it; the clock, not
// the game's random generator, so that no game sequence moves).
constexpr int64_t HEADER_NAME_NUMBERS = 1000;

// The file as it is read: every block is checked against what is left
// before it is read or allocated for.
class CTerrainFile {
public:
    CTerrainFile(FILE* file, uint64_t size) : m_pFile(file), m_Left(size) {}

    bool Has(uint64_t bytes) const { return bytes <= m_Left; }
    bool Read(void* to, uint64_t bytes)
    {
        if (!Has(bytes) || std::fread(to, 1, bytes, m_pFile) != bytes)
            return false;
        Count(bytes);
        return true;
    }
    bool ReadU32(uint32_t* value) { return Read(value, sizeof(*value)); }
    // A block the game steps over.
    bool Skip(uint64_t bytes)
    {
        if (!Has(bytes) || std::fseek(m_pFile, static_cast<long>(bytes), SEEK_CUR) != 0)
            return false;
        Count(bytes);
        return true;
    }

private:
    void Count(uint64_t bytes)
    {
        m_Left -= bytes;
        SaveBytesRead += static_cast<uint32_t>(bytes);
    }
    FILE* m_pFile;
    uint64_t m_Left;
};

template <typename T>
bool ReadArray(CTerrainFile& file, std::vector<T>& to, uint64_t count)
{
    to.resize(static_cast<size_t>(count));
    return file.Read(to.data(), count * sizeof(T));
}

// The patch records of the older layout: a present flag each, and a record
// after every flag that is set.
bool SkipPatchRecords(CTerrainFile& file)
{
    uint32_t count = 0;
    if (!file.ReadU32(&count))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t present = 0;
        if (!file.ReadU32(&present))
            return false;
        if (present && !file.Skip(TERRAIN_PATCH_RECORD_BYTES))
            return false;
    }
    return true;
}

} // namespace

ETerrain::ETerrain()
{
    InitHeader();
}

ETerrain::~ETerrain() = default;

void ETerrain::InitHeader()
{
    strTerrainHeader& h = m_Header;
    h = strTerrainHeader{};
    h.f0 = 0.0f;
    h.f4 = 0.2f;
    h.f8 = 1000.0f;
    h.f12 = 1000.0f;
    h.f16 = 4.0f;
    h.b20 = 1;
    h.i24 = 0;
    h.f28 = 0.0f;
    std::snprintf(h.szTexture0, sizeof(h.szTexture0), "%s", "sand_grass01.tga");
    h.f288 = 10.0f;
    std::snprintf(h.szTexture1, sizeof(h.szTexture1), "%s", "soil01.tga");
    std::snprintf(h.szTexture2, sizeof(h.szTexture2), "%s", "stone_big01.tga");
    std::snprintf(h.szTexture3, sizeof(h.szTexture3), "%s", "terrain01_rock.tga");
    h.f1060[0] = h.f1060[1] = h.f1060[2] = h.f1060[3] = 10.0f;
    h.f1060[4] = h.f1060[5] = 0.5f;
    std::snprintf(h.szName, sizeof(h.szName), "ter%d",
                  static_cast<int>(plat::CounterNow() % HEADER_NAME_NUMBERS));
}

void ETerrain::SetName(const char* name)
{
    std::snprintf(m_szName, sizeof(m_szName), "%s", name ? name : "");
    m_bToLoad = m_szName[0] ? 1 : 0;
}

void ETerrain::ClearName()
{
    m_szName[0] = 0;
    m_bToLoad = 0;
}

void ETerrain::FreeGrid()
{
    // Swapped with empty vectors: the memory goes back, not only the sizes.
    std::vector<vm::Float3>().swap(m_Positions);
    std::vector<vm::Float3>().swap(m_Normals);
    std::vector<uint32_t>().swap(m_Colors0);
    std::vector<uint32_t>().swap(m_Colors1);
    m_pPositions = m_pNormals = nullptr;
    m_pColors0 = m_pColors1 = nullptr;
    m_dwWidth = m_dwHeight = 0;
}

void ETerrain::Release()
{
    ReleaseBuffers();
    FreeGrid();
    m_dwBuiltVertices = m_dwBuiltTriangles = 0;
    m_dwDrawVertices = m_dwDrawTriangles = 0;
    m_bRebuilt.store(false);
    // The next world's first pass builds wherever its camera starts, even
    // where this world's last build stood.
    m_vLastBuildPos = vm::Float3{TERRAIN_NO_BUILD_POS, TERRAIN_NO_BUILD_POS, TERRAIN_NO_BUILD_POS};
}

void ETerrain::Load()
{
    FreeGrid();
    if (!m_szName[0])
        return;
    char path[TERRAIN_NAME_LENGTH + 32];
    std::snprintf(path, sizeof(path), "scripts\\terrain\\%s.bin", m_szName);

    FILE* f = nullptr;
    uint64_t size = 0;
    if (OpenBoundedFile(path, MAX_TERRAIN_FILE_BYTES, &f, &size) != EFileRead::Ok) {
        LogStr2("Failed to load terrain ", m_szName);
        return;
    }
    CTerrainFile file(f, size);
    uint32_t width = 0;
    uint32_t height = 0;
    bool ok = file.Read(&m_Header, sizeof(m_Header)) && file.ReadU32(&width);
    if (ok && width == 0) {
        Console.Print("!m_dwWidth");
        ok = SkipPatchRecords(file);
    } else if (ok) {
        // Every block of the grid is known to be in the file before any of
        // it is allocated; grids too small for the rings are refused.
        ok = file.ReadU32(&height) && width >= TERRAIN_MIN_SIDE && height >= TERRAIN_MIN_SIDE;
        const uint64_t n = static_cast<uint64_t>(width) * height;
        ok = ok && n <= size / VERTEX_BLOCK_BYTES && file.Has(n * VERTEX_BLOCK_BYTES + 8);
        ok = ok && ReadArray(file, m_Positions, n) && ReadArray(file, m_Colors0, n) && file.Skip(n * 4) &&
             SkipPatchRecords(file) && file.Has(n * 16 + 4) && ReadArray(file, m_Colors1, n) && file.Skip(4) &&
             ReadArray(file, m_Normals, n);
        if (ok) {
            // A grid whose last vertex does not lie beyond its first on both
            // axes has no cells to place the camera in.
            const vm::Float3& first = m_Positions.front();
            const vm::Float3& last = m_Positions.back();
            ok = last.x > first.x && last.z > first.z && last.x - first.x < 1e30f && last.z - first.z < 1e30f;
        }
    }
    std::fclose(f);
    if (!ok) {
        FreeGrid();
        LogStr2("Failed to load terrain ", m_szName);
        return;
    }
    if (width) {
        m_dwWidth = width;
        m_dwHeight = height;
        m_pPositions = m_Positions.data();
        m_pNormals = m_Normals.data();
        m_pColors0 = m_Colors0.data();
        m_pColors1 = m_Colors1.data();
    }
    Renderer.SetTerrainName(m_szName);
    Physics.CreateTerrainPhysics();
    m_bRebuilt.store(true);
}
