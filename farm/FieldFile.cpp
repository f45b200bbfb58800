// The field-cell file (".grs"), the read of the cells at world start, the
// stale per-field cache files and the soil class.
//
// The cell file: int32 version 27, uint32 field count, then per field the
// 11,192-byte field image, a uint32 cell count and that many 20-byte cells,
// all little-endian. The image keeps every member at its stored offset; the
// ranges nothing reads go back out as they came in, pointer slots are written
// 0. A file is checked whole before any record changes: a short one, one of
// another version, or one whose counts do not fit their tables (more than 160
// fields or mesh names, a cell count neither 0 nor width x depth) is refused
// like a missing one and the table stays as it was.
//
// The save-specific copy lies in the per-user folder beside the world's path
// ("<user>\worlds\land.w01.grs": profile, then game mode) and is written as a
// side file of the save, renamed only with the whole save.
#include "farm/FieldFileFormat.h"
#include "farm/PlantMgr.h"

#include "core/app/App.h"
#include "core/base/LittleEndian.h"
#include "core/base/Log.h"
#include "core/base/SaveStream.h"
#include "core/base/TextCase.h"
#include "core/base/TextMgr.h"
#include "core/engine/Engine.h"
#include "core/engine/WorkerThreads.h"
#include "environment/Terrain.h"
#include "multiplayer/Multi.h"
#include "platform/os/Os.h"
#include "world/GameState.h"
#include "world/ProfileMgr.h"
#include "world/SaveMgr.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <numbers>
#include <string>
#include <vector>

using namespace fieldfile;

namespace {

constexpr size_t GRS_PATH_CHARS = 600;   // per-user folder, world name, digits
constexpr size_t SOIL_TEXT_CHARS = 128;
constexpr int SOIL_CLASSES = 5;                 // A..E
constexpr uint8_t SOIL_CLASS_LAST = SOIL_CLASSES - 1;
constexpr float SOIL_YIELD[SOIL_CLASSES] = {1.0f, 0.92f, 0.86f, 0.8f, 0.7f};
constexpr const char* SOIL_LETTERS[SOIL_CLASSES] = {"A", "B", "C", "D", "E"};
constexpr double SOIL_Z_WEIGHT = 0.6;
constexpr double SOIL_PERIOD = 900.0;            // metres of a half wave
constexpr double SOIL_POOR = -0.57;              // below: class 3
constexpr double SOIL_MEDIUM = 0.2;              // up to: class 2
constexpr double SOIL_GOOD = 0.85;               // up to: class 1; above: 0 below SOIL_HIGH_Y
constexpr float SOIL_HIGH_Y = 30.0f;

// Frees what a field record owns and clears its pointers and counts (dwPlants
// stays, as FreeFieldData leaves it).
void FreeRecordArrays(strField* field)
{
    delete[] field->pVertices;
    delete[] field->pIndices;
    field->pVertices = nullptr;
    field->pIndices = nullptr;
    field->dwVertices = field->dwIndices = 0;
    delete[] field->pPlants;
    field->pPlants = nullptr;
    for (int k = 0; k < MAX_TNACYCH_KOMBAJNOW; ++k) {
        delete[] field->pCutLists[k];
        field->pCutLists[k] = nullptr;
        field->pCombines[k] = nullptr;
    }
}

// One field entry of a cell file, checked and decoded, not yet taken over.
struct strGrsEntry {
    strField record{};
    std::unique_ptr<strPlant[]> cells;
};

void LogRefused(const char* what, const char* path)
{
    char line[GRS_PATH_CHARS + 64];
    std::snprintf(line, sizeof(line), "Field cells file refused (%s): %s", what, path);
    LogLine(line);
}

// Reads and checks a whole cell file into `entries`; false (after its log
// lines) when the file is to be refused.
bool ParseGrsFile(FILE* file, const char* path, std::vector<strGrsEntry>* entries)
{
    const uint64_t end = StreamEnd(file);
    uint8_t header[8];
    if (!ReadExactly(file, header, sizeof(header))) {
        LogRefused("short file", path);
        return false;
    }
    const int32_t version = GetI32(header);
    if (version != GRS_VERSION) {
        LogUnsigned("Inna wersja pliku trawy - ", static_cast<uint32_t>(version));
        LogUnsigned("Aktualna wersja w exe to ", static_cast<uint32_t>(GRS_VERSION));
        LogRefused("other version", path);
        return false;
    }
    const uint32_t count = GetU32(header + 4);
    if (count > static_cast<uint32_t>(MAX_GRASS)) {
        LogRefused("more than 160 fields", path);
        return false;
    }
    entries->resize(count);
    std::vector<uint8_t> image(FIELD_IMAGE_BYTES);
    for (uint32_t i = 0; i < count; ++i) {
        strGrsEntry& entry = (*entries)[i];
        uint8_t cellCount[4];
        if (!ReadExactly(file, image.data(), image.size()) || !ReadExactly(file, cellCount, sizeof(cellCount))) {
            LogRefused("short file", path);
            return false;
        }
        DecodeFieldImage(image.data(), &entry.record);
        strField& f = entry.record;
        if (f.dwMeshes > static_cast<uint32_t>(MAX_FIELD_MESHES)) {
            LogRefused("more than 160 meshes", path);
            return false;
        }
        const uint32_t cells = GetU32(cellCount);
        if (cells == 0)
            continue;
        if (static_cast<uint64_t>(f.dwSzer) * f.dwWys != cells) {
            LogRefused("cell count is not width x depth", path);
            return false;
        }
        if (static_cast<uint64_t>(cells) * PLANT_BYTES > BytesLeft(file, end)) {
            LogRefused("short file", path);
            return false;
        }
        entry.cells.reset(new (std::nothrow) strPlant[cells]);
        if (!entry.cells) {
            LogUnsigned("FATAL! !m_Grass[dw].pPlants dla pola ", i);
            LogUnsigned("m_Grass[dw].dwPlants do allokacji: ", cells);
            LogRefused("no memory for the cells", path);
            return false;
        }
        if (!ReadPlants(file, entry.cells.get(), cells)) {
            LogRefused("short file", path);
            return false;
        }
        f.dwPlants = cells;
    }
    return true;
}

// The per-user copy's folders, made when missing.
void MakeUserFolders(const char* path)
{
    const size_t start = std::strlen(g_UserFolder);
    plat::CreateFolder(g_UserFolder);
    std::string prefix(path);
    for (size_t at = prefix.find('\\', start + 1); at != std::string::npos; at = prefix.find('\\', at + 1))
        plat::CreateFolder(prefix.substr(0, at).c_str());
}

bool WriteGrsBody(FILE* file, const EPlantMgr& mgr)
{
    const uint32_t count = std::min<uint32_t>(mgr.m_dwGrass.load(), MAX_GRASS);
    uint8_t header[8];
    PutI32(header, GRS_VERSION);
    PutU32(header + 4, count);
    bool ok = std::fwrite(header, sizeof(header), 1, file) == 1;
    std::vector<uint8_t> image(FIELD_IMAGE_BYTES);
    for (uint32_t i = 0; i < count && ok; ++i) {
        const strField& f = mgr.m_Grass[i];
        EncodeFieldImage(f, image.data());
        const uint32_t cells = f.pPlants ? f.dwPlants : 0;
        uint8_t cellCount[4];
        PutU32(cellCount, cells);
        ok = std::fwrite(image.data(), image.size(), 1, file) == 1 && std::fwrite(cellCount, 4, 1, file) == 1;
        ok = ok && WritePlants(file, f.pPlants, cells);
    }
    return ok;
}

} // namespace

// ---- Paths ---------------------------------------------------------------------

const char* EPlantMgr::GetGrsPath(bool reading)
{
    static char s_szPath[GRS_PATH_CHARS];
    // The save-specific copy: "%s\%s%i%i.grs" (per-user folder, world, profile, game mode).
    std::snprintf(s_szPath, sizeof(s_szPath), "%s\\%s%i%i.grs", g_UserFolder, Engine.m_CurrentWorld,
                  ProfileMgr.m_CurrentIndex, g_GameState.FreePlayFlag);
    if (!reading)
        return s_szPath;
    // A guest reads the world's cells (the host streams his fields), never
    // the copy of his own single-player save.
    const bool guest = Multi.m_bMultiOn && !Multi.m_bHost;
    const bool fromSave = SaveMgr.m_bLoading || SaveMgr.m_bWorldFromSave;
    // A new game reads the world's own cells; the save-specific copy is left
    // for the save it belongs to (deleting it would make that save load the
    // world's cells).
    if (!guest && fromSave && g_UserFolder[0] && plat::FileExists(s_szPath))
        return s_szPath;
    std::snprintf(s_szPath, sizeof(s_szPath), "%s.grs", Engine.m_CurrentWorld);
    return s_szPath;
}

const char* EPlantMgr::GetFieldBinMarkerPath(uint32_t field)
{
    static char s_szMarker[GRS_PATH_CHARS];
    char world[sizeof(Engine.m_CurrentWorld)];
    std::snprintf(world, sizeof(world), "%s", Engine.m_CurrentWorld);
    std::replace(world, world + std::strlen(world), '\\', '_');
    std::snprintf(s_szMarker, sizeof(s_szMarker), "data\\fields\\%s%u.bin.bak", world, field);
    return s_szMarker;
}

void EPlantMgr::DeleteStaleFieldBins()
{
    char world[sizeof(Engine.m_CurrentWorld)];
    std::snprintf(world, sizeof(world), "%s", Engine.m_CurrentWorld);
    std::replace(world, world + std::strlen(world), '\\', '_');
    // One listing tells whether any marker exists before 160 look-ups do.
    const std::string pattern = std::string(world) + "*.bin.bak";
    if (plat::ListFolder("data\\fields", pattern.c_str()).empty())
        return;
    const int profile = ProfileMgr.m_CurrentIndex;
    const int mode = g_GameState.FreePlayFlag;
    // The cache file and its ".sav" companion, each deleted when it exists.
    const auto removePair = [](const char* path) {
        char sav[GRS_PATH_CHARS + 8];
        std::snprintf(sav, sizeof(sav), "%s.sav", path);
        for (const char* p : {path, static_cast<const char*>(sav)})
            if (plat::FileExists(p))
                plat::RemoveFile(p);
    };
    char path[GRS_PATH_CHARS];
    for (uint32_t i = 0; i < static_cast<uint32_t>(MAX_GRASS); ++i) {
        if (!plat::FileExists(GetFieldBinMarkerPath(i)))
            continue;
        if (g_UserFolder[0]) {
            std::snprintf(path, sizeof(path), "%s\\data\\fields\\%s%u.bin%i%i", g_UserFolder, world, i, profile, mode);
            removePair(path);
        }
        std::snprintf(path, sizeof(path), "data\\fields\\%s%u.bin%i%i", world, i, profile, mode);
        removePair(path);
    }
}

// ---- The cell file ---------------------------------------------------------------

bool EPlantMgr::WriteGrs()
{
    WorkerLock plants(EWorker::Plants);
    return WriteGrsHeld();
}

bool EPlantMgr::WriteGrsHeld()
{
    const char* path = GetGrsPath(false);
    if (!g_UserFolder[0] || !Engine.m_CurrentWorld[0]) {
        LogStr2("Can't write field cells file ", path);
        return false;
    }
    MakeUserFolders(path);
    if (!WriteSaveFile(path, [this](FILE* file) { return WriteGrsBody(file, *this); })) {
        LogStr2("Can't write field cells file ", path);
        return false;
    }
    return true;
}

bool EPlantMgr::CzytajDaneZPliku()
{
    m_bCellsLoaded.store(0);
    char path[GRS_PATH_CHARS];
    std::snprintf(path, sizeof(path), "%s", GetGrsPath(true));
    LogStr2("EPlantMgr::CzytajDaneZPliku ", path);
    FILE* file = plat::OpenFile(path, "rb");
    if (!file) {
        LogLine("Brak pliku!");
        return false;
    }
    std::vector<strGrsEntry> entries;
    const bool whole = ParseGrsFile(file, path, &entries);
    std::fclose(file);
    if (!whole)
        return false;

    const uint32_t count = static_cast<uint32_t>(entries.size());
    {
        // The worker passes and the grass worker read the cell arrays replaced here.
        WorkerLock plants(EWorker::Plants);
        WorkerLock grass(EWorker::Grass);
        const uint32_t before = std::min<uint32_t>(m_dwGrass.load(), MAX_GRASS);
        // Records past the new count are no fields any more: their arrays go too.
        for (uint32_t i = 0; i < std::max(before, count); ++i) {
            if (i < count && m_Grass[i].pPlants)
                LogLine("UWAGA - Usuwam pPlants");
            FreeRecordArrays(&m_Grass[i]);
            m_Grass[i].dwPlants = 0;
        }
        for (uint32_t i = 0; i < count; ++i) {
            m_Grass[i] = entries[i].record;
            m_Grass[i].pPlants = entries[i].cells.release();
            m_Grass[i].bySoilClass = SoilClassAt(m_Grass[i].vPosition);
        }
        m_dwGrass.store(count);
        for (uint32_t i = 0; i < count; ++i)
            if (m_Grass[i].pPlants)
                UpdateFieldStats(i);
    }
    DeleteStaleFieldBins();
    LogLine("Trawa odczytana");
    // The world start marks the cells loaded itself, once the fields are
    // bound and have their vertex arrays.
    if (!m_bCellsLoadedByCaller)
        MarkCellsLoaded();
    return true;
}

void EPlantMgr::MarkCellsLoaded()
{
    // The worker's first pass over these cells reads this game's calendar,
    // not one copied before the cells were read.
    CaptureWorkerInputs();
    m_bCellsLoaded.store(1);
}

void EPlantMgr::FreeFieldData()
{
    const uint32_t count = std::min<uint32_t>(m_dwGrass.load(), MAX_GRASS);
    for (uint32_t i = 0; i < count; ++i) {
        strField& field = m_Grass[i];
        ReleaseCoveringTarget(i);
        // pPlants is cleared with its array, so that no later read frees it again.
        FreeRecordArrays(&field);
        field.bEnabled = 0;
        field.iEnabled = 0;
        field.dwSciete = 0;
    }
}

// ---- World start -------------------------------------------------------------------

void EPlantMgr::CreateAll()
{
    if (m_dwGrass.load() == 0) {
        LogLine("!m_dwGrass");
        return;
    }
    m_bFieldDataReady.store(false);
    LogStr2("PlantMgr.CreateAll ", "false");
    {
        WorkerLock plants(EWorker::Plants);
        WorkerLock grass(EWorker::Grass);
        FreeFieldData();
    }
    // BindFieldMeshes and ZamienPoleNaSad take the plant mutex themselves
    // (it is not recursive): none is held around them. The worker leaves
    // the cells alone until all of this is done.
    m_bCellsLoadedByCaller = 1;
    const bool read = CzytajDaneZPliku();
    m_bCellsLoadedByCaller = 0;
    if (read) {
        BindFieldMeshes();
        // The terrain lowers itself under the fields it finds: its worker
        // builds again at its next pass, wherever the camera is.
        WorkerLock terrain(EWorker::Terrain);
        Terrain.m_vLastBuildPos = vm::Float3{TERRAIN_NO_BUILD_POS, TERRAIN_NO_BUILD_POS, TERRAIN_NO_BUILD_POS};
    }
    if (!SaveMgr.m_bWorldFromSave) {
        const uint32_t count = std::min<uint32_t>(m_dwGrass.load(), MAX_GRASS);
        const uint32_t bought = std::min<uint32_t>(m_dwBoughtAtStart, MAX_GRASS);
        const uint32_t noOwner = std::min<uint32_t>(m_dwNoOwnerNeeded, MAX_GRASS);
        for (uint32_t i = 0; i < count; ++i)
            for (uint32_t k = 0; k < bought; ++k)
                if (StrCmpNoCase(m_Grass[i].szMeshes[0], m_szBoughtAtStart[k]) == 0)
                    m_Grass[i].bBought = 1;
        for (uint32_t i = 0; i < count; ++i)
            if (m_Grass[i].iGrows == -5)
                ZamienPoleNaSad(i);
        for (uint32_t i = 0; i < count; ++i)
            for (uint32_t k = 0; k < noOwner; ++k)
                if (StrCmpNoCase(m_Grass[i].szMeshes[0], m_szNoOwnerNeeded[k]) == 0)
                    m_Grass[i].bNoOwnerNeeded = 1;
    }
    {
        // The vertex arrays are made anew under the worker's feet otherwise.
        WorkerLock plants(EWorker::Plants);
        CreateFieldVB();
    }
    if (read)
        MarkCellsLoaded();
    LogLine("exit PlantMgr.CreateAll");
}

// ---- Soil class --------------------------------------------------------------------

uint8_t EPlantMgr::SoilClassOf(double s, float y)
{
    if (s < SOIL_POOR)
        return 3;
    if (s <= SOIL_MEDIUM)
        return 2;
    if (s <= SOIL_GOOD)
        return 1;
    return y < SOIL_HIGH_Y ? 0 : 1;
}

uint8_t EPlantMgr::SoilClassAt(const vm::Float3& position)
{
    const double s = std::sin((static_cast<double>(position.z) * SOIL_Z_WEIGHT + static_cast<double>(position.x)) *
                              std::numbers::pi / SOIL_PERIOD);
    return SoilClassOf(s, position.y);
}

float EPlantMgr::GetSoilYieldFactor(uint32_t field)
{
    if (field >= std::min<uint32_t>(m_dwGrass.load(), MAX_GRASS))
        return 1.0f;
    uint8_t& soil = m_Grass[field].bySoilClass;
    soil = std::min(soil, SOIL_CLASS_LAST);
    return SOIL_YIELD[soil];
}

const char* EPlantMgr::GetSoilClassText(uint32_t field)
{
    static char s_szSoil[SOIL_TEXT_CHARS];
    if (field >= std::min<uint32_t>(m_dwGrass.load(), MAX_GRASS)) {
        std::snprintf(s_szSoil, sizeof(s_szSoil), " ");
        return s_szSoil;
    }
    uint8_t& soil = m_Grass[field].bySoilClass;
    soil = std::min(soil, SOIL_CLASS_LAST);
    std::snprintf(s_szSoil, sizeof(s_szSoil), "%s: %s", TextMgr.GetText(">MS98"), SOIL_LETTERS[soil]);
    return s_szSoil;
}

// ---- The fields section of a saved game --------------------------------------------
//
// Reserved float, uint32 field count, 84 bytes per field (four flags, the
// statistics), the 72-byte progress block, then per field the 20-byte orchard
// record, a trees-follow byte and, when it is set, the orchard's 44-byte
// trees. The cell file is written between the count and the per-field block.
// A section is read whole into a copy and taken over only then: a short one,
// or one whose counts do not fit (more than 160 fields, a tree count other
// than the orchard's width x depth), is refused and stops the load.

namespace {

// More trees than any field's grid could hold.
constexpr uint32_t MAX_ORCHARD_TREES = 1u << 24;

struct strSectionCopy {
    float fReserved = 0.0f;
    uint32_t dwCount = 0;
    strStoredField Fields[MAX_GRASS] = {};
    strFieldStatesBlock Block = {};
    strOrchard Orchards[MAX_GRASS] = {};
    std::unique_ptr<strDrzewko[]> Trees[MAX_GRASS];
};

bool SectionRefused(const char* what)
{
    char line[128];
    std::snprintf(line, sizeof(line), "Fields section refused: %s", what);
    LogLine(line);
    return false;
}

bool ReadTrees(FILE* file, strDrzewko* trees, uint32_t count)
{
    uint8_t buffer[RECORD_CHUNK * TREE_BYTES];
    for (uint32_t done = 0; done < count;) {
        const uint32_t n = std::min(count - done, RECORD_CHUNK);
        if (!ReadBytes(buffer, file, n * TREE_BYTES))
            return false;
        for (uint32_t k = 0; k < n; ++k)
            DecodeTree(buffer + k * TREE_BYTES, &trees[done + k]);
        done += n;
    }
    return true;
}

bool WriteTrees(FILE* file, const strDrzewko* trees, uint32_t count)
{
    uint8_t buffer[RECORD_CHUNK * TREE_BYTES];
    bool ok = true;
    for (uint32_t done = 0; done < count;) {
        const uint32_t n = std::min(count - done, RECORD_CHUNK);
        for (uint32_t k = 0; k < n; ++k)
            EncodeTree(trees[done + k], buffer + k * TREE_BYTES);
        ok = WriteBytes(file, buffer, n * TREE_BYTES) && ok;
        done += n;
    }
    return ok;
}

bool ReadSection(FILE* file, strSectionCopy* copy)
{
    const uint64_t end = StreamEnd(file);
    uint8_t head[8];
    if (!ReadBytes(head, file, sizeof(head)))
        return SectionRefused("short stream");
    copy->fReserved = GetFloat(head);
    copy->dwCount = GetU32(head + 4);
    if (copy->dwCount > static_cast<uint32_t>(MAX_GRASS))
        return SectionRefused("more than 160 fields");
    const uint32_t count = copy->dwCount;

    LogLine("Czytam fields");
    uint8_t record[STATE_BYTES];
    for (uint32_t i = 0; i < count; ++i) {
        if (!ReadBytes(record, file, sizeof(record)))
            return SectionRefused("short stream");
        DecodeStoredField(record, &copy->Fields[i]);
    }
    LogLine("Czytam states");
    uint8_t block[BLOCK_BYTES];
    if (!ReadBytes(block, file, sizeof(block)))
        return SectionRefused("short stream");
    DecodeBlock(block, &copy->Block);

    LogLine("Czytam sady");
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t orchard[ORCHARD_BYTES + 1];   // the record and the trees-follow byte
        if (!ReadBytes(orchard, file, sizeof(orchard)))
            return SectionRefused("short stream");
        strOrchard& o = copy->Orchards[i];
        DecodeOrchard(orchard, &o);
        if (!orchard[ORCHARD_BYTES])
            continue;
        const uint32_t trees = o.dwTrees;
        if (static_cast<uint64_t>(o.dwSzer) * o.dwWys != trees || trees > MAX_ORCHARD_TREES)
            return SectionRefused("trees beyond their grid");
        if (static_cast<uint64_t>(trees) * TREE_BYTES > BytesLeft(file, end))
            return SectionRefused("short stream");
        copy->Trees[i].reset(new (std::nothrow) strDrzewko[trees]);
        if (!copy->Trees[i])
            return SectionRefused("no memory for the trees");
        LogUnsigned("Odczytuje drzewka: ", trees);
        if (!ReadTrees(file, copy->Trees[i].get(), trees))
            return SectionRefused("short stream");
        o.pTrees = 1;
    }
    return true;
}

} // namespace

bool EPlantMgr::Save(FILE* file)
{
    if (!file)
        return false;
    // The cells and statistics go out as one pass left them.
    WorkerLock plants(EWorker::Plants);
    const uint32_t count = std::min<uint32_t>(m_dwGrass.load(), MAX_GRASS);
    uint8_t head[8];
    PutFloat(head, m_fReserved);
    PutU32(head + 4, count);
    bool ok = WriteBytes(file, head, sizeof(head));
    // A cell file that cannot be written logs its line; the section goes on.
    WriteGrsHeld();

    uint8_t record[STATE_BYTES];
    for (uint32_t i = 0; i < count; ++i) {
        const FieldState& st = m_FieldState[i];
        strStoredField stored{st.bMarked, st.bWorkAllowed, m_Grass[i].bBought, m_Grass[i].bNoOwnerNeeded,
                              st.fRipe, st.fRand1, st.fTreated, st.fAreaHa, st.fRand2, {},
                              st.fCut, st.fCultivated, st.fPloughed, st.fSown, st.iGrowsCopy};
        std::copy(std::begin(st.fCrop), std::end(st.fCrop), stored.fCrop);
        EncodeStoredField(stored, record);
        ok = WriteBytes(file, record, sizeof(record)) && ok;
    }
    uint8_t block[BLOCK_BYTES];
    EncodeBlock(FieldStatesBlock, block);
    ok = WriteBytes(file, block, sizeof(block)) && ok;

    for (uint32_t i = 0; i < count; ++i) {
        uint8_t orchard[ORCHARD_BYTES + 1];
        EncodeOrchard(m_Orchards[i], orchard);
        const strDrzewko* trees = m_pOrchardTrees[i];
        orchard[ORCHARD_BYTES] = trees ? 1 : 0;
        ok = WriteBytes(file, orchard, sizeof(orchard)) && ok;
        if (trees) {
            LogUnsigned("Zapisuje drzewka: ", m_Orchards[i].dwTrees);
            ok = WriteTrees(file, trees, m_Orchards[i].dwTrees) && ok;
        }
    }
    return ok;
}

bool EPlantMgr::Load(FILE* file)
{
    if (!file)
        return false;
    auto copy = std::make_unique<strSectionCopy>();
    if (!ReadSection(file, copy.get()))
        return false;

    // A saved game of the current world is read with the workers running:
    // the grass worker reads the orchards' flag while it builds the crops.
    WorkerLock plants(EWorker::Plants);
    WorkerLock grass(EWorker::Grass);
    const uint32_t count = copy->dwCount;
    m_fReserved = copy->fReserved;
    m_dwGrass.store(count);
    for (uint32_t i = 0; i < count; ++i) {
        const strStoredField& s = copy->Fields[i];
        FieldState& st = m_FieldState[i];
        st.bMarked = s.bMarked;
        st.bWorkAllowed = s.bWorkAllowed;
        m_Grass[i].bBought = s.bBought;
        m_Grass[i].bNoOwnerNeeded = s.bNoOwnerNeeded;
        st.fRipe = s.fRipe;
        st.fRand1 = s.fRand1;
        st.fTreated = s.fTreated;
        st.fAreaHa = s.fAreaHa;
        st.fRand2 = s.fRand2;
        std::copy(std::begin(s.fCrop), std::end(s.fCrop), st.fCrop);
        st.fCut = s.fCut;
        st.fCultivated = s.fCultivated;
        st.fPloughed = s.fPloughed;
        st.fSown = s.fSown;
        st.iGrowsCopy = s.iGrowsCopy;
    }
    FieldStatesBlock = copy->Block;
    for (uint32_t i = 0; i < count; ++i) {
        // The objects the running world shows for the old trees go with them.
        DeleteOrchardObjects(i);
        delete[] m_pOrchardTrees[i];
        m_Orchards[i] = copy->Orchards[i];
        m_pOrchardTrees[i] = copy->Trees[i].release();
    }
    // The loaded trees are shown at the next orchard update, wherever the
    // camera stands.
    m_bRefreshOrchards = true;
    m_bFieldDataReady.store(false);
    return true;
}
