// The grass manager's world set-up: the grass definitions, the grass prefabs,
// the grass placement file and the grid look-ups.
#include "farm/PlantGrassMgr.h"

#include "core/base/FileDamage.h"
#include "core/base/FileUtil.h"
#include "core/base/LittleEndian.h"
#include "core/base/Log.h"
#include "core/base/ScriptLine.h"
#include "core/base/TextCase.h"
#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "farm/PlantMgr.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr float GRASS_PREFAB_Y = -999.0f;
constexpr uint64_t PGR_HEAD_BYTES = 4 + PGR_HEADER_BYTES;   // version and header

// Equal bounds pass, so a grid one point wide is accepted; a NaN or an infinity in either bound
// fails.
bool Ordered(float low, float high) { return std::isfinite(low) && std::isfinite(high) && low <= high; }

// The cell index along one axis: 0 below the minimum, `count` at or above
// the maximum, else truncate((v - minimum) / 1.7) but at most `count` (a NaN
// gives `count`).
uint32_t GridIndex(float v, float minimum, float maximum, uint32_t count)
{
    if (v < minimum)
        return 0;
    if (v >= maximum)
        return count;
    const float t = (v - minimum) / GRASS_GRID_STEP;
    // Negated so that a NaN, or a quotient at or past the count, returns before the cast, which is
    // undefined for a value that does not fit. With minimum 0 and v 5.0, t is 2.94 and the cell is
    // 2.
    if (!(t < static_cast<float>(count)))
        return count;
    return static_cast<uint32_t>(t);
}

} // namespace

// The tables sit on the heap because their matrices alone take 256 x 1024 x 64 bytes, 16 MB. The
// allocation does not zero them; ClearTables sets the handle and count, which decide whether a
// matrix is read.
EPlantGrassMgr::EPlantGrassMgr() : m_pTables(new strGrassInstanceTable[MAX_GRASS_INSTANCE_TABLES])
{
    for (strCrop& crop : CropTable)
        ClearCrop(&crop);
    ClearTables();
}

EPlantGrassMgr::~EPlantGrassMgr() { FreePoints(); }

void EPlantGrassMgr::FreePoints()
{
    // Cleared before the array goes, so that GetGridCell and the next worker pass find no grass.
    // MTUpdateAt tests the flag only on entry, so callers must keep a running pass out.
    m_bGrassLoaded.store(false);
    delete[] m_pPoints;
    m_pPoints = nullptr;
    m_Header = {};
}

void EPlantGrassMgr::CreateAll()
{
    // The definitions must be read before CreateHPrefabs, which resolves their names.
    // ReadGrassDefs appends to the tables, so ReleaseAll has to run between two calls.
    FreePoints();
    FindGrassFile();
    LoadPlants();
    CreateHPrefabs();
    CreateCropPrefabs();
}

void EPlantGrassMgr::ReleaseAll()
{
    ReleaseCropPrefabs();
    ReleaseHPrefabs();
    ReleaseInstanceBuffers();
    // Tables built but not yet uploaded name the prefabs just deleted: the
    // next world must not upload and draw them.
    ClearTables();
    m_bTablesBuilt.store(false);
    m_vLastBuild = {0.0f, 0.0f, -9999.0f};
    FreePoints();
    // Comes after ReleaseHPrefabs, since the entries cleared here hold the only handles through
    // which it deletes the objects.
    ClearGrassDefs();
}

// ---- Grass definitions and prefabs ----------------------------------------------

void EPlantGrassMgr::ClearGrassDefs()
{
    for (strGrassDef& def : m_Defs)
        def = {};
    for (strGrassPrefab& prefab : m_Prefabs)
        prefab = {};
    m_dwDefs = 0;
    m_dwPrefabs = 0;
}

void EPlantGrassMgr::FindGrassFile()
{
    // Emptied first, so a world without a valid file does not read the previous world's
    // definitions again.
    m_szGrassFile[0] = 0;
    if (const char* path = PlantMgr.FindValidFile())
        std::snprintf(m_szGrassFile, sizeof(m_szGrassFile), "%s", path);
    if (m_szGrassFile[0])
        ReadGrassDefs(m_szGrassFile);
}

void EPlantGrassMgr::ReadGrassDefs(const char* path)
{
    CScriptFile file;
    if (!path || !file.Open(path))
        return;
    LogStr2("PlantGrassMgr reads grass data from ", path);
    // The file also holds the field definitions, read by the plant manager:
    // only the grass lines are checked here.
    CFileDamage damage(path);
    char line[SCRIPT_LINE_CHARS + 1];
    while (file.ReadNextLine(line, SCRIPT_LINE_CHARS)) {
        if (IsKeyword(line, "texture")) {
            if (m_dwDefs >= static_cast<uint32_t>(MAX_GRASS_DEFS)) {
                LogLine("MAX_GRASS_DEFS EXCEEDED!");
                damage.Note("grass textures past the table's end left out");
                // Reading ends here because the prefab lines that follow would otherwise be
                // counted to the eighth texture. A full prefab table only skips lines.
                return;
            }
            strGrassDef& def = m_Defs[m_dwDefs];
            std::snprintf(def.szName, sizeof(def.szName), "%s", GetToken(line, 1));
            // A running sum: if the first texture has 3 prefabs, the second starts at index 3,
            // which the placement file calls prefab number 4.
            def.dwFirstPrefab = m_dwDefs ? m_Defs[m_dwDefs - 1].dwFirstPrefab + m_Defs[m_dwDefs - 1].dwPrefabs : 0;
            def.dwPrefabs = 0;
            ++m_dwDefs;
        } else if (IsKeyword(line, "prefab") && !m_dwDefs) {
            damage.Note("prefab lines before the first texture skipped");
        } else if (IsKeyword(line, "prefab")) {
            if (m_dwPrefabs >= static_cast<uint32_t>(MAX_GRASS_DEFS_PREFABS)) {
                LogLine("MAX_GRASS_DEFS_PREFABS EXCEEDED!");
                damage.Note("grass prefabs past the table's end left out");
                continue;
            }
            std::snprintf(m_Prefabs[m_dwPrefabs].szName, GRASS_NAME_CHARS, "%s", GetToken(line, 1));
            ++m_dwPrefabs;
            ++m_Defs[m_dwDefs - 1].dwPrefabs;
        }
    }
    damage.CheckEnd(file);
}

void EPlantGrassMgr::CreateHPrefabs()
{
    const vm::Float3 position{0.0f, GRASS_PREFAB_Y, 0.0f};
    for (uint32_t i = 0; i < m_dwPrefabs; ++i) {
        strGrassPrefab& entry = m_Prefabs[i];
        entry.hPrefab = nullptr;
        // A '*' entry keeps its place so that later prefab numbers do not shift; AddGrassInstance
        // drops points that use it.
        if (entry.szName[0] == '*') {
            entry.dwIndex = GRASS_NO_PREFAB;
            entry.pDsc = nullptr;
            continue;
        }
        entry.pDsc = FindPlantDsc(entry.szName);
        entry.dwIndex = i;
        // Equal names share one object. The names a, b, a give the indices 0, 1, 0, and only
        // entries 0 and 1 hold a handle, so ReleaseHPrefabs deletes each object once.
        for (uint32_t k = 0; k < i; ++k) {
            if (StrCmpNoCase(m_Prefabs[k].szName, entry.szName) == 0) {
                entry.dwIndex = m_Prefabs[k].dwIndex;
                break;
            }
        }
        if (entry.dwIndex != i)
            continue;
        entry.hPrefab = Engine.AddObjectFromFile(OBJECT_MESH, entry.szName, 128, 0, &position, nullptr, nullptr);
        if (!entry.hPrefab)
            LogStr2("EPlantGrassMgr::CreateHPrefabs FAILED to create grass prefab ", entry.szName);
    }
}

void EPlantGrassMgr::ReleaseHPrefabs()
{
    for (strGrassPrefab& entry : m_Prefabs) {
        if (entry.hPrefab)
            Engine.DeleteObject(entry.hPrefab);
        entry.hPrefab = nullptr;
    }
}

const char* EPlantGrassMgr::PrefabName(uint8_t prefab) const
{
    // Numbers 229..254 lie past the 228-entry table: no grass, like 0 and 255.
    if (prefab == 0 || prefab > MAX_GRASS_DEFS_PREFABS || prefab > m_dwPrefabs)
        return nullptr;
    return m_Prefabs[prefab - 1].szName;
}

// ---- The placement file ------------------------------------------------------------

bool EPlantGrassMgr::LoadPlants()
{
    // Earlier grass is dropped first, so every failure below leaves the manager without grass.
    FreePoints();
    char path[300];
    std::snprintf(path, sizeof(path), "%s.pgr", Engine.m_CurrentWorld);
    FILE* file = nullptr;
    uint64_t size = 0;
    if (OpenBoundedFile(path, UINT64_MAX, &file, &size) != EFileRead::Ok) {
        LogStr2("PlantGrassMgr FAILED to read from ", path);
        return false;
    }
    uint8_t head[PGR_HEAD_BYTES];
    const size_t got = std::fread(head, 1, 4, file);
    // Tested as soon as four bytes are there, so a file of another version is reported as such
    // even when it is too short for this header.
    if (got == 4 && GetI32(head) != PGR_VERSION) {
        LogLine("INVALID PlantGrassMgr file version");
        char what[64];
        std::snprintf(what, sizeof(what), "refused, version %d (this game reads %d)", GetI32(head), PGR_VERSION);
        LogFileFault(path, what);
        std::fclose(file);
        return false;
    }
    // The whole header, every entry after it and the grid within the entries,
    // checked before anything is allocated: otherwise refused like a missing file.
    strGrassHeader header = {};
    bool whole = got == 4 && std::fread(head + 4, 1, PGR_HEADER_BYTES, file) == PGR_HEADER_BYTES;
    if (whole) {
        // Offsets count from the end of the version: the point at 0, the bounds at 12 to 24, the
        // counts at 28 to 36.
        const uint8_t* h = head + 4;
        for (int i = 0; i < 3; ++i)
            header.vPoint[i] = GetFloat(h + 4 * i);
        header.fMinX = GetFloat(h + 12);
        header.fMaxX = GetFloat(h + 16);
        header.fMinZ = GetFloat(h + 20);
        header.fMaxZ = GetFloat(h + 24);
        header.dwColumns = GetU32(h + 28);
        header.dwRows = GetU32(h + 32);
        header.dwEntries = GetU32(h + 36);
        header.dwReserved = 0;
        // Both products are taken in 64 bits, as 32 could wrap and let a short file pass. The size
        // is compared with the head first, so the subtraction cannot wrap. A 100 x 50 grid needs
        // 5000 entries, 60000 bytes after the 48 of the head.
        const uint64_t entryBytes = static_cast<uint64_t>(header.dwEntries) * PGR_POINT_BYTES;
        const uint64_t grid = static_cast<uint64_t>(header.dwColumns) * header.dwRows;
        whole = size >= PGR_HEAD_BYTES && entryBytes <= size - PGR_HEAD_BYTES && grid <= header.dwEntries &&
                Ordered(header.fMinX, header.fMaxX) && Ordered(header.fMinZ, header.fMaxZ);
    }
    strGrassPoint* points = nullptr;
    // A file with no entries is still accepted: the array stays null and the loaded flag is set.
    // Grass is then skipped, while crops are still built, because MTUpdateAt asks only for the
    // flag.
    if (whole && header.dwEntries) {
        points = new (std::nothrow) strGrassPoint[header.dwEntries];
        whole = points && std::fread(points, PGR_POINT_BYTES, header.dwEntries, file) == header.dwEntries;
    }
    std::fclose(file);
    if (!whole) {
        delete[] points;
        LogStr2("PlantGrassMgr FAILED to read from ", path);
        return false;
    }
    for (uint32_t i = 0; i < header.dwEntries; ++i) {   // little-endian heights on any host
        // Only the height needs this; the other fields are single bytes.
        uint8_t bytes[4];
        std::memcpy(bytes, &points[i].fHeight, 4);
        points[i].fHeight = GetFloat(bytes);
    }
    m_Header = header;
    m_pPoints = points;
    // Set last, so a thread that sees the flag also finds the header and the array in place.
    m_bGrassLoaded.store(true);
    LogLine("EPlantGrassMgr::LoadPlants OK");
    return true;
}

// ---- Grid look-ups ---------------------------------------------------------------------

void EPlantGrassMgr::GetGridCell(uint32_t* column, uint32_t* row, const vm::Float3& point) const
{
    *column = GridIndex(point.x, m_Header.fMinX, m_Header.fMaxX, m_Header.dwColumns);
    *row = GridIndex(point.z, m_Header.fMinZ, m_Header.fMaxZ, m_Header.dwRows);
}

// The reverse of the cell look-up, giving the low corner of the cell: with minimum x -850, column
// 10 lies at -833. The indices are not checked.
void EPlantGrassMgr::GetGridPoint(vm::Float3* point, uint32_t column, uint32_t row) const
{
    *point = {m_Header.fMinX + static_cast<float>(column) * GRASS_GRID_STEP, m_Header.vPoint[1],
              m_Header.fMinZ + static_cast<float>(row) * GRASS_GRID_STEP};
}

// The result lives in the mutable m_GridCell, so the next call overwrites it; its name points into
// m_Prefabs and is void after ClearGrassDefs.
const strGrassGridCell* EPlantGrassMgr::GetGridCell(const vm::Float3& point) const
{
    if (!m_pPoints || !m_bGrassLoaded.load())
        return nullptr;
    // Outside the grid (below its minimum, or at the column or row count the
    // cell look-up gives at its upper edge) there is no grass point.
    if (!(point.x >= m_Header.fMinX) || !(point.z >= m_Header.fMinZ))
        return nullptr;
    uint32_t column = 0, row = 0;
    GetGridCell(&column, &row, point);
    if (column >= m_Header.dwColumns || row >= m_Header.dwRows)
        return nullptr;
    // In bounds because LoadPlants refused any file whose columns x rows exceed its entries.
    const strGrassPoint& p = m_pPoints[column + static_cast<uint64_t>(row) * m_Header.dwColumns];
    m_GridCell.szMesh = PrefabName(p.byPrefab);
    for (int i = 0; i < 3; ++i)
        m_GridCell.Rotation[i] = p.Direction[i];
    m_GridCell.Scale = p.Scale;
    return &m_GridCell;
}
