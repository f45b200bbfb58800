// Per-world set-up of the fields: the field script, the field mesh and its
// buffers, the binding of fields to their mesh objects, the per-frame step
// and the field commands.
//
// Threads: the vertex arrays and the cells are the plant worker's. The
// main-thread writers here (BindFieldMeshes, ConsoleSowField, Update's
// rebuild after a load) hold the plant mutex without time-out while they
// write; TworzPokryciePola locks nothing, its callers hold the mutex
// (CheckIfRebuild runs with it, taken by the renderer; CreateFieldVB runs
// inside CreateAll's hold).
#include "farm/PlantMgr.h"

#include "core/base/CNumber.h"
#include "core/base/FileDamage.h"
#include "core/base/FileUtil.h"
#include "core/base/Log.h"
#include "core/base/ScriptLine.h"
#include "core/base/TextCase.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/engine/WorkerThreads.h"
#include "core/objects/Object.h"
#include "environment/Env.h"
#include "farm/TreeDefs.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/os/Os.h"
#include "render/Renderer.h"
#include "render/device/DeviceGlobals.h"
#include "render/frame/Camera.h"
#include "world/MainGame.h"
#include "world/SaveMgr.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace gpu = plat::gpu;

namespace {

constexpr const char* FIELD_SCRIPT_FOLDER = "scripts\\grass";
constexpr int FIELD_SCRIPT_PATH_CHARS = 512;

// The covering paint's brushes; entry 0, fallow, is also the default.
constexpr const char* BRUSH_TEXTURE_NAMES[FIELD_BRUSH_TEXTURES] = {
    "ter_paint_ugor.tga",          "ter_paint_orka_pole.tga", "ter_paint_orka_plugiem.tga",
    "ter_paint_kultywacja.tga",    "ter_paint_sianie.tga",    "special_tire_paint.tga",
    "special_tire_tractor_paint.tga", "ter_paint_sad.tga"};

// Six vertices of 56 bytes make two separate triangles with no index buffer. The buffer in
// CreateResources is created from the product, so a change to either factor resizes it.
constexpr uint32_t BRUSH_QUAD_VERTICES = 6;
constexpr uint32_t BRUSH_QUAD_VERTEX_BYTES = 56;
constexpr uint32_t BRUSH_QUAD_BYTES = BRUSH_QUAD_VERTICES * BRUSH_QUAD_VERTEX_BYTES;   // 336
constexpr uint32_t FOUR_FLOATS_BYTES = 4 * sizeof(float);

constexpr float SAVE_RESERVED_VALUE = 80.0f;
constexpr float FIELD_RAISE = 0.04f;                  // inner vertices lie this much above their cells
// The bounds start inside out, so the first cell of a field replaces both. This holds while cell
// coordinates stay within -9999 to 9999: a field lying wholly beyond x = 9999 would keep 9999 as
// its minimum.
constexpr float COVERING_START_MIN = 9999.0f;
constexpr float COVERING_START_MAX = -9999.0f;
constexpr uint32_t INDICES_PER_SQUARE = 6;
constexpr float SQUARE_METRES_PER_HECTARE = 10000.0f;

// The renderer's frames since the world start: no upload before the first,
// the full rebuild of a loaded game at the second.
constexpr uint32_t FIRST_UPLOAD_FRAME = 24;
constexpr uint32_t LOADED_REBUILD_FRAME = 30;
// The world-start frame of Update's rebuild after a load.
constexpr uint32_t LOADED_MESH_FRAME = 20;
constexpr double SLOW_UPLOAD_SECONDS = 0.01;

// Negative iGrows values are soil states and values from 0 up are crops. TworzPokryciePola treats
// -3 and any crop alike, as sown ground; a value below -3 sets no ground weight and leaves the
// cell flags as they are.
constexpr int32_t GROWS_PLOUGHED = -1;
constexpr int32_t GROWS_CULTIVATED = -2;
constexpr int32_t GROWS_SOWN = -3;

constexpr int32_t MAX_SOW_CROP = 9;                   // "seed" sows crop indexes 0..9
constexpr int32_t MAX_ORCHARD_KIND = 5;               // and tree kinds 0..5

// Copies a name into a 64-byte slot, cut to 63 characters.
void CopyFieldName(char (&slot)[FIELD_NAME_CHARS], const char* name)
{
    // A null name counts as empty. Reading stops at 63 characters, so a 70-character name keeps
    // its first 63 and the last byte of the slot is left for the end mark.
    const size_t length = name ? strnlen(name, FIELD_NAME_CHARS - 1) : 0;
    if (length)
        std::memmove(slot, name, length);
    // Clearing the whole tail, not just one byte, ends the name and also removes what a longer
    // earlier name left in the slot.
    std::memset(slot + length, 0, FIELD_NAME_CHARS - length);
}

// Appends a name to one of the script's lists; a full list takes no more.
void AppendToList(char (*list)[FIELD_NAME_CHARS], uint32_t* count, const char* name)
{
    if (*count >= static_cast<uint32_t>(MAX_GRASS))
        return;
    CopyFieldName(list[*count], name);
    ++*count;
}

// Reads a whole number and holds it to the 32-bit range. The clamp matters where long has 64 bits:
// 3000000000 becomes 2147483647 instead of wrapping to a negative value, which the "grows" and
// "mesh" lines would take for another state.
int32_t ScriptInt(const char* text)
{
    const long v = CStrToLong(text);
    return static_cast<int32_t>(std::clamp<long>(v, INT32_MIN, INT32_MAX));
}

// A file of the script folder whose "world" line names the current world.
bool NamesCurrentWorld(const char* path)
{
    CScriptFile file;
    if (!file.Open(path))
        return false;
    char line[SCRIPT_LINE_CHARS + 1];
    // A file may hold several "world" lines; one match is enough, and reading stops there.
    while (file.ReadNextLine(line, SCRIPT_LINE_CHARS))
        if (IsKeyword(line, "world") && StrCmpNoCase(GetLineRest(line), Engine.m_CurrentWorld) == 0)
            return true;
    return false;
}

void LogFieldNumber(const char* text, uint32_t field)
{
    LogUnsigned(text, field);
}

} // namespace

// ---- Set-up and tear-down -----------------------------------------------------

void EPlantMgr::ClearFieldDefs()
{
    // Resets the tables that ReadFieldDefs appends to, so it has to run before each reading of a
    // script. The records are overwritten without freeing anything: arrays that pPlants, pVertices
    // or pIndices still point to must be released beforehand, as ReleaseAll does through
    // FreeFieldData, or their addresses are lost.
    m_dwCutQueue = 0;
    m_dwCutInbox = 0;
    std::memset(m_szBoughtAtStart, 0, sizeof(m_szBoughtAtStart));
    m_dwBoughtAtStart = 0;
    std::memset(m_szNoOwnerNeeded, 0, sizeof(m_szNoOwnerNeeded));
    m_dwNoOwnerNeeded = 0;
    // The count drops to 0 before the records are wiped, so a loop that takes its bound from it
    // afterwards visits no half-cleared record.
    m_dwGrass = 0;
    for (auto& pending : m_FieldJobs.bPending)
        pending.store(0, std::memory_order_release);
    std::memset(m_Grass, 0, sizeof(m_Grass));
    // A script entry without a "random" line keeps this 1.0; the memset alone would leave 0.
    for (strField& field : m_Grass)
        field.fRandom = 1.0f;
    m_fReserved = SAVE_RESERVED_VALUE;
    m_fBalerTimer = 0.0f;
    m_fFurrowTimer = 0.0f;
}

void EPlantMgr::CreateResources()
{
    // Builds the manager's textures, buffers and field table for a world. Old GPU objects are
    // released before new ones are made, so a repeated call leaks none. Without a device the
    // pointers stay null and the function still goes on to read the field script.
    m_bCellsLoaded = 0;

    for (int i = 0; i < FIELD_BRUSH_TEXTURES; ++i)
        m_BrushTextures[i] = Renderer.GetTexture(BRUSH_TEXTURE_NAMES[i], false);

    // A failed brush quad stays null without a message.
    gpu::SafeRelease(m_pBrushQuad);
    if (g_pDevice)
        m_pBrushQuad =
            g_pDevice->CreateBuffer({BRUSH_QUAD_BYTES, gpu::Usage::Dynamic, gpu::BIND_VERTEX_BUFFER}, nullptr);

    // Must come before ReadFieldDefs, which adds its entries behind m_dwGrass and would otherwise
    // continue after the previous world's fields.
    ClearFieldDefs();

    if (const char* path = FindValidFile())
        ReadFieldDefs(path);
    else
        LogLine("PlantMgr FindValidFile() ==0!");

    gpu::SafeRelease(m_pFourFloats);
    if (g_pDevice)
        m_pFourFloats =
            g_pDevice->CreateBuffer({FOUR_FLOATS_BYTES, gpu::Usage::Default, gpu::BIND_CONSTANT_BUFFER}, nullptr);
    if (!m_pFourFloats)
        LogLine("FAILED to create m_pFourFloats");

    // The probe is read back one texel at a time: no binding at all.
    gpu::SafeRelease(m_pProbeTexture);
    if (g_pDevice) {
        // One RGBA8 texel, four bytes, with a single mip level.
        gpu::TextureDesc desc;
        desc.format = gpu::Format::Rgba8;
        desc.width = 1;
        desc.height = 1;
        desc.mipLevels = 1;
        desc.bindFlags = 0;
        m_pProbeTexture = g_pDevice->CreateTexture(desc, nullptr);
    }
    if (!m_pProbeTexture)
        LogLine("FAILED to create m_pProbeTexture!");
}

// Returns the first script, in the order ListFolder gives, that names the current world. The
// result lies in a static buffer: it is overwritten by the next call and must not be freed. Null
// means the folder listed no *.txt entry; when entries exist but none matches, the result is an
// empty string.
const char* EPlantMgr::FindValidFile()
{
    static char s_Path[FIELD_SCRIPT_PATH_CHARS];
    s_Path[0] = 0;
    const std::vector<plat::FolderEntry> entries = plat::ListFolder(FIELD_SCRIPT_FOLDER, "*.txt");
    if (entries.empty())
        return nullptr;
    for (const plat::FolderEntry& entry : entries) {
        if (entry.isFolder || entry.name.empty() || entry.name[0] == '.')
            continue;
        char path[FIELD_SCRIPT_PATH_CHARS];
        // The path is cut to 511 characters if the name is longer, and the cut path is the one
        // that is then opened.
        std::snprintf(path, sizeof(path), "%s\\%s", FIELD_SCRIPT_FOLDER, entry.name.c_str());
        if (NamesCurrentWorld(path)) {
            std::snprintf(s_Path, sizeof(s_Path), "%s", path);
            return s_Path;
        }
    }
    return s_Path;
}

void EPlantMgr::ReadFieldDefs(const char* path)
{
    CScriptFile file;
    if (!path || !file.Open(path))
        return;
    // The entry that the following lines belong to. It is null before the first "grows" line and
    // after the table is full, and lines read in that state are ignored.
    strField* current = nullptr;
    bool exceeded = false;
    char line[SCRIPT_LINE_CHARS + 1];
    while (file.ReadNextLine(line, SCRIPT_LINE_CHARS)) {
        if (IsKeyword(line, "grows")) {
            // A full table takes no more entries: the entry and its lines
            // are skipped, the limit logged once.
            if (m_dwGrass >= static_cast<uint32_t>(MAX_GRASS)) {
                if (!exceeded)
                    LogLine("MAX_GRASS EXCEEDED!");
                exceeded = true;
                current = nullptr;
                continue;
            }
            // A "grows" line opens a new record at the end of the table and counts it at once; the
            // lines after it fill it in. An entry with no "mesh" line therefore still takes up a
            // place.
            current = &m_Grass[m_dwGrass];
            m_dwGrass = m_dwGrass + 1;
            current->iGrows = ScriptInt(GetLineRest(line));
            continue;
        }
        if (!current)
            continue;
        if (IsKeyword(line, "width"))
            current->fWidth = static_cast<float>(CStrToDouble(GetToken(line, 1)));
        else if (IsKeyword(line, "height"))
            current->fHeight = static_cast<float>(CStrToDouble(GetToken(line, 1)));
        else if (IsKeyword(line, "random"))
            current->fRandom = static_cast<float>(CStrToDouble(GetToken(line, 1)));
        else if (IsKeyword(line, "mesh") && current->dwMeshes < static_cast<uint32_t>(MAX_FIELD_SCRIPT_MESHES)) {
            // The name is copied out before the second GetToken call, so it stays intact whatever
            // that call does with its result. Lines past MAX_FIELD_SCRIPT_MESHES never get here
            // and so enter neither name list.
            char name[FIELD_NAME_CHARS];
            CopyFieldName(name, GetToken(line, 1));
            const int32_t v = ScriptInt(GetToken(line, 2));
            CopyFieldName(current->szMeshes[current->dwMeshes], name);
            // The entry's last "mesh" line decides both flags.
            current->bBought = v > 0 ? 1 : 0;
            // The number after the name has three meanings by sign: above 0 bought at the start,
            // below 0 no owner needed, 0 neither. The two lists take every mesh by its own number,
            // while the record's flags are overwritten. After "mesh A 1" and "mesh B 0", A is in
            // the bought list but bBought is 0.
            current->bNoOwnerNeeded = v < 0 ? 1 : 0;
            if (v > 0)
                AppendToList(m_szBoughtAtStart, &m_dwBoughtAtStart, name);
            if (v < 0)
                AppendToList(m_szNoOwnerNeeded, &m_dwNoOwnerNeeded, name);
            ++current->dwMeshes;
        }
    }
    if (exceeded)
        LogFileFault(path, "fields past the 160th left out");

    // Unpacking: a record of several names gives its last name to a new
    // record at the end until one is left; the new records are split in turn.
    for (uint32_t i = 0; i < m_dwGrass; ++i) {
        // Names are taken from the end of the source. With one record holding A, B and C, record 1
        // receives C, record 2 receives B and record 0 keeps A. The loop bound grows along the
        // way, but an added record has a single name and passes through unchanged.
        strField& source = m_Grass[i];
        while (source.dwMeshes >= 2) {
            // When the table is full, unpacking stops altogether: the names not yet moved remain
            // in their source records.
            if (m_dwGrass >= static_cast<uint32_t>(MAX_GRASS)) {
                LogLine("FATAL: Przy rozpakowywaniu meshy trawy przekroczono MAX_GRASS!");
                return;
            }
            strField& added = m_Grass[m_dwGrass];
            const uint32_t last = source.dwMeshes - 1;
            CopyFieldName(added.szMeshes[0], source.szMeshes[last]);
            std::memset(source.szMeshes[last], 0, FIELD_NAME_CHARS);
            added.dwMeshes = 1;
            // Only the growth state, the size and the random factor are passed on. The ownership
            // flags of the added record stay 0; its name is still in the bought or no-owner list
            // if its "mesh" line put it there.
            added.iGrows = source.iGrows;
            added.fWidth = source.fWidth;
            added.fHeight = source.fHeight;
            added.fRandom = source.fRandom;
            source.dwMeshes = last;
            // Counted last, once the record is complete.
            m_dwGrass = m_dwGrass + 1;
        }
    }
}

void EPlantMgr::ReleaseAll()
{
    // Tears the world's fields down: cell data, GPU buffers and covering targets, orchard trees,
    // then the mesh links. After it the table is empty, and CreateResources can fill it again.
    FreeFieldData();
    DeleteFieldVB();
    ReleaseOrchardTrees();
    gpu::SafeRelease(m_pBrushQuad);
    gpu::SafeRelease(m_pFourFloats);
    gpu::SafeRelease(m_pProbeTexture);
    m_BrushTextures[0] = 0;
    // The mesh objects go with the world: no look-up of the next world's
    // fields may find them before its own are bound.
    for (uint32_t i = 0; i < static_cast<uint32_t>(MAX_GRASS); ++i) {
        // The mesh link goes before its box, the reverse of the order in BindFieldMeshes, so a
        // look-up that still finds a mesh is not left with a forgotten box. The loop covers the
        // whole table, not just m_dwGrass entries.
        m_FieldState[i].pFieldMesh.store(nullptr);
        ForgetFieldBox(i);
    }
    m_dwGrass = 0;
}

// ---- The field mesh -------------------------------------------------------------


void EPlantMgr::TworzPokryciePola(uint32_t field)
{
    // Rebuilds one field's vertex and index arrays from its cells, along with its bounds, and
    // brings the cells' soil flags in line with iGrows. Only CPU memory is written; CheckIfRebuild
    // later copies it to the GPU. A field without cells returns before anything is touched, so its
    // old arrays remain.
    if (field >= static_cast<uint32_t>(MAX_GRASS))
        return;
    strField& rec = m_Grass[field];
    if (!rec.pPlants || !rec.dwPlants)
        return;
    strFieldCovering& cover = m_Coverings[field];

    // The old arrays are freed here and the new ones may have another size, so pointers into
    // pVertices or pIndices do not survive a rebuild.
    delete[] rec.pVertices;
    delete[] rec.pIndices;
    rec.pVertices = nullptr;
    rec.pIndices = nullptr;
    cover.vMin = vm::Float3{COVERING_START_MIN, 0.0f, COVERING_START_MIN};
    cover.vMax = vm::Float3{COVERING_START_MAX, 0.0f, COVERING_START_MAX};

    const uint32_t szer = rec.dwSzer;
    const uint32_t wys = rec.dwWys;
    // Vertices only for the cells there are; a grid without a square (one
    // cell wide or deep) has no indices.
    const size_t vertexCount = std::min<size_t>(static_cast<size_t>(szer) * wys, rec.dwPlants);
    const size_t squares = szer > 1 && wys > 1 ? static_cast<size_t>(szer - 1) * (wys - 1) : 0;
    // A grid of 4 by 3 cells has 12 vertices and 3 * 2 = 6 squares, hence 36 indices. Bounding the
    // squares by dwPlants keeps a grid size that is far larger than the cell count from claiming
    // memory it cannot use.
    const size_t indexCount = std::min<size_t>(squares, rec.dwPlants) * INDICES_PER_SQUARE;
    rec.pVertices = new strFieldVertex[vertexCount]();
    rec.pIndices = indexCount ? new uint32_t[indexCount]() : nullptr;
    // Both counts restart at 0 and grow with what is really written; the index pass and the buffer
    // uploads rely on them rather than on the allocated sizes.
    rec.dwVertices = 0;
    rec.dwIndices = 0;

    const bool orchard = m_Orchards[field].bIsOrchard != 0;
    for (uint32_t r = 0; r < wys; ++r) {
        for (uint32_t c = 0; c < szer; ++c) {
            // Cells are stored row by row. If they run out inside a row, the later rows start
            // beyond the end too, so the written vertices always form an unbroken run from 0.
            const size_t k = c + static_cast<size_t>(r) * szer;
            if (k >= rec.dwPlants)
                break;
            strPlant& cell = rec.pPlants[k];
            strFieldVertex& v = rec.pVertices[k];
            // The outer ring keeps the cells' own height, so the raised inside slopes down to it
            // at the field's edge.
            const bool border = r == 0 || c == 0 || r == wys - 1 || c == szer - 1;
            v.vPos[0] = cell.fX;
            v.vPos[1] = cell.fY + (border ? 0.0f : FIELD_RAISE);
            v.vPos[2] = cell.fZ;
            cover.vMin.x = std::min(cover.vMin.x, cell.fX);
            cover.vMin.z = std::min(cover.vMin.z, cell.fZ);
            cover.vMax.x = std::max(cover.vMax.x, cell.fX);
            cover.vMax.z = std::max(cover.vMax.z, cell.fZ);
            // One cell wide or deep: 0 rather than a division by zero.
            v.fU = szer > 1 ? static_cast<float>(c) / static_cast<float>(szer - 1) : 0.0f;
            // V runs against the rows: 1 at row 0 and 0 at the last row. With 3 rows the values
            // are 1, 0.5 and 0.
            v.fV = wys > 1 ? 1.0f - static_cast<float>(r) / static_cast<float>(wys - 1) : 0.0f;
            std::fill(std::begin(v.fGround), std::end(v.fGround), 0.0f);
            std::fill(std::begin(v.fTreatment), std::end(v.fTreatment), 0.0f);

            // fGround is a set of weights with a single 1: index 0 ploughed, 1 cultivated, 2 sown,
            // 3 orchard. The flags are cumulative, so sown also means cultivated and ploughed, and
            // ploughing clears the later two. The result is written back into the cell, which is
            // why the plant mutex must be held. Orchard cells keep their flags.
            uint32_t flags = PlantFlagsOf(cell);
            if (orchard) {
                v.fGround[3] = 1.0f;
            } else if (rec.iGrows == GROWS_PLOUGHED) {
                v.fGround[0] = 1.0f;
                flags = (flags & ~(PF_SOWN | PF_CULTIVATED)) | PF_PLOUGHED;
                SetPlantFlags(cell, flags);
            } else if (rec.iGrows == GROWS_CULTIVATED) {
                v.fGround[1] = 1.0f;
                flags = (flags & ~PF_SOWN) | PF_CULTIVATED | PF_PLOUGHED;
                SetPlantFlags(cell, flags);
            } else if (rec.iGrows == GROWS_SOWN || rec.iGrows >= 0) {
                v.fGround[2] = 1.0f;
                flags |= PF_SOWN | PF_CULTIVATED | PF_PLOUGHED;
                SetPlantFlags(cell, flags);
            }
            v.fTreatment[0] = (flags & PF_FERTILISED) ? 1.0f : 0.0f;
            v.fTreatment[1] = (flags & PF_SPRAYED) ? 1.0f : 0.0f;
            ++rec.dwVertices;
        }
    }

    // The minimum and maximum heights were set to 0 and never widened, so the centre's height is 0
    // whatever the terrain; only x and z are meaningful.
    cover.vCentre = vm::Float3{cover.vMin.x + (cover.vMax.x - cover.vMin.x) * 0.5f,
                               cover.vMin.y + (cover.vMax.y - cover.vMin.y) * 0.5f,
                               cover.vMin.z + (cover.vMax.z - cover.vMin.z) * 0.5f};
    cover.m_fPoleSzer = cover.vMax.x - cover.vMin.x;
    cover.m_fPoleWys = cover.vMax.z - cover.vMin.z;
    // Written as a negated test so that NaN is reported as well as 0. A field one cell wide has
    // the extent 0 and ends up here; the rebuild goes on regardless.
    if (!(cover.m_fPoleSzer > 0.0f))
        LogFieldNumber("m_fPoleSzer NIE dodatnie! ", field);
    if (!(cover.m_fPoleWys > 0.0f))
        LogFieldNumber("m_fPoleWys NIE dodatnie! ", field);

    for (uint32_t r = 0; r + 1 < wys && rec.pIndices; ++r) {
        for (uint32_t c = 0; c + 1 < szer; ++c) {
            // The square's first corner; its neighbours are b + 1 in the row and b + szer in the
            // next row. In a grid 4 cells wide, square 0 gives the triangles 0, 4, 5 and 0, 5, 1.
            // With only 9 of 12 cells present, square 4 would need vertex 9 and is left out.
            const uint32_t b = r * szer + c;
            // Only squares whose four vertices were written.
            if (static_cast<size_t>(b) + szer + 1 >= rec.dwVertices)
                continue;
            uint32_t* out = rec.pIndices + rec.dwIndices;
            out[0] = b;
            out[1] = b + szer;
            out[2] = b + szer + 1;
            out[3] = b;
            out[4] = b + szer + 1;
            out[5] = b + 1;
            rec.dwIndices += INDICES_PER_SQUARE;
        }
    }

    // Tells CheckIfRebuild that this field's GPU buffers are behind its arrays; the flag falls
    // once a copy has been made.
    cover.bUploadPending = 1;
    m_bFieldDataReady = true;
}

void EPlantMgr::BindFieldMeshes()
{
    // Held until the function returns, across all fields, because the plant worker uses the same
    // data.
    WorkerLock plants(EWorker::Plants);
    // Bought or not, work on a field is forbidden again only when a new game
    // starts: a loaded game keeps the value its save section restored.
    const bool newGame = !SaveMgr.m_bWorldFromSave;
    const uint32_t count = std::min<uint32_t>(m_dwGrass.load(), MAX_GRASS);
    for (uint32_t i = 0; i < count; ++i) {
        strField& rec = m_Grass[i];
        if (!rec.bEnabled)
            continue;
        char name[FIELD_NAME_CHARS];
        CopyFieldName(name, rec.szMeshes[0]);
        const HOBJECT mesh = Engine.FindObjectByName(name, false, false);
        // A field whose object is missing or is not a mesh is passed over with its state
        // unchanged, so it gains no mesh link.
        if (!mesh || mesh->ObjectType != OBJECT_MESH)
            continue;
        // Corners of the unit square in the mesh's own space, the same -0.5 to 0.5 range that
        // FieldCellAt accepts as inside.
        const vm::Float3 local[4] = {
            {-0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, -0.5f}, {-0.5f, 0.0f, -0.5f}};
        vm::Float3 corner[4];
        for (int k = 0; k < 4; ++k) {
            corner[k] = local[k];
            ObjectLocalToWorld(&local[k], &corner[k], mesh);
            ProjectToGround(&corner[k]);
        }
        const vm::Float3& a = corner[0];
        const vm::Float3& b = corner[1];
        const vm::Float3& c = corner[2];
        // Extent in z between corners b and c times extent in x between a and b, which is the area
        // while the mesh's sides run along the world axes. A field of 100 m by 50 m gives 5000 /
        // 10000 = 0.5 ha. The corner heights play no part.
        m_FieldState[i].fAreaHa = std::fabs((b.z - c.z) * (a.x - b.x)) / SQUARE_METRES_PER_HECTARE;
        // The box first: a look-up that finds the new mesh finds its box.
        TakeFieldBox(i, mesh);
        m_FieldState[i].pFieldMesh.store(mesh);
        if (newGame)
            m_FieldState[i].bWorkAllowed = 0;
        UpdateFieldStats(i);
    }
}

// Goes through the fields in table order and returns the first cell that contains the point, so
// the lower index wins where fields overlap. fieldIndex is written only on a hit. The result
// points into the field's cell array and is good only as long as that array is; no lock is taken
// here.
strPlant* EPlantMgr::FindPlantAt(const vm::Float3& point, int32_t* fieldIndex)
{
    const uint32_t count = std::min<uint32_t>(m_dwGrass.load(), MAX_GRASS);
    for (uint32_t i = 0; i < count; ++i) {
        // Loaded once, so that the box test and the cell look-up work with the same mesh even if
        // the link changes meanwhile.
        const HOBJECT mesh = m_FieldState[i].pFieldMesh.load();
        if (!m_Grass[i].pPlants || !mesh || OutsideFieldBox(i, mesh, point))
            continue;
        if (strPlant* cell = FieldCellAt(i, mesh, point)) {
            if (fieldIndex)
                *fieldIndex = static_cast<int32_t>(i);
            return cell;
        }
    }
    return nullptr;
}

strPlant* EPlantMgr::FieldCellAt(uint32_t field, HOBJECT mesh, const vm::Float3& point)
{
    strField& rec = m_Grass[field];
    if (!rec.pPlants || !rec.dwPlants || !mesh || !mesh->bActive || mesh->ObjectType != OBJECT_MESH)
        return nullptr;
    vm::Float3 local{};
    ObjectWorldToLocal(&point, &local, mesh);
    if (local.x < -0.5f || local.x > 0.5f || local.z < -0.5f || local.z > 0.5f)
        return nullptr;
    // The grid is anchored at the mesh's lowest world x and z, with columns along x and rows along
    // z, while the inside test above works in the mesh's own space.
    const float dx = point.x - mesh->vWorldMin.x;
    const float dz = point.z - mesh->vWorldMin.z;
    if (!(dx >= 0.0f && dz >= 0.0f))
        return nullptr;
    const float column = dx / PLANT_CELL_SIZE;
    const float row = dz / PLANT_CELL_SIZE;
    // The range is checked on the floats, before the conversion: turning a negative, NaN or too
    // large float into uint32_t is undefined. The negated comparisons also turn NaN away.
    if (!(column < static_cast<float>(rec.dwSzer)) || !(row < static_cast<float>(rec.dwWys)))
        return nullptr;
    // Fractions are dropped. In a grid 10 cells wide, column 3.7 and row 2.2 give 3 + 2 * 10 =
    // cell 23.
    const size_t cell = static_cast<uint32_t>(column) + static_cast<size_t>(static_cast<uint32_t>(row)) * rec.dwSzer;
    // The grid size alone is no guarantee: a field may hold fewer cells than dwSzer * dwWys.
    if (cell >= rec.dwPlants)
        return nullptr;
    return &rec.pPlants[cell];
}

// ---- The per-frame step ------------------------------------------------------------

void EPlantMgr::Update()
{
    // With no fields or with UpdateGrass off the whole step is skipped, including the rebuild
    // after a load, and m_fRunningTime stands still. The rebuild in CheckIfRebuild does not look
    // at this setting.
    if (m_dwGrass.load() == 0 || !g_Settings.UpdateGrass)
        return;
    if (SaveMgr.m_bWorldFromSave && MainGame.m_StartupFrames == LOADED_MESH_FRAME) {
        // The lock covers just this block and is released before the passes below begin.
        WorkerLock plants(EWorker::Plants);
        const uint32_t count = std::min<uint32_t>(m_dwGrass.load(), MAX_GRASS);
        for (uint32_t i = 0; i < count; ++i)
            TworzPokryciePola(i);
    }
    RefreshFieldBoxes();
    m_fFrameTime = Engine.m_FrameTime;
    m_fRunningTime += m_fFrameTime;

    UpdateCurrentField();
    UpdateCombines();
    if (m_hFallingTree)
        UpdateFallingTree();
    SowPass();
    CultivatePass();
    PloughPass();
    BalerPickUp();
    LoaderWagonPickUp();
    HandOverToWorker();
    UpdateOrchards();
    UpdateCoveringTargets();
}

// ---- Field commands --------------------------------------------------------------

void EPlantMgr::AllowFieldWork(const char* fieldName) { SetFieldWork(fieldName, true); }
void EPlantMgr::ForbidFieldWork(const char* fieldName) { SetFieldWork(fieldName, false); }

// The named field's work-allowed flag; a name no field has is written to
// "!QSErrors.txt" and logged.
void EPlantMgr::SetFieldWork(const char* fieldName, bool allowed)
{
    // An empty or null name is ignored silently; only a real name that matches nothing is
    // reported.
    if (!fieldName || !fieldName[0])
        return;
    const int field = FindField(fieldName);
    if (field < 0) {
        // A message longer than 319 characters is cut, not overrun.
        char line[320];
        std::snprintf(line, sizeof(line), "%s cannot find field %s", allowed ? "AllowFieldWork" : "ForbidFieldWork",
                      fieldName);
        AppendLineToFile("!QSErrors.txt", line);
        LogLine(line);
        return;
    }
    m_FieldState[field].bWorkAllowed = allowed ? 1 : 0;
}

void EPlantMgr::ConsoleSowField(int32_t crop)
{
    crop = std::clamp(crop, 0, MAX_SOW_CROP);
    int32_t field = -1;
    if (!FindFieldAt(g_Camera.vPosition, &field) || field < 0 || field >= MAX_GRASS)
        return;
    // Orchards branch off before the lock. The crop is passed on as a tree kind and clamped again
    // there, so crop 9 becomes kind 5.
    if (m_Orchards[field].bIsOrchard) {
        ConsoleSetOrchardTrees(crop);
        return;
    }
    WorkerLock plants(EWorker::Plants);
    strField& rec = m_Grass[field];
    if (!rec.pPlants)
        return;
    // Kind, day 0, sown, cultivated and ploughed; the stage and the other
    // bits stay. The vertex data show it with the field's next rebuild.
    const uint32_t stamp = (static_cast<uint32_t>(crop + 1) << PF_CROP_SHIFT) | PF_SOWN | PF_CULTIVATED |
                           PF_PLOUGHED | ((Env.m_dwYear & 1u) ? PF_YEAR : 0u);
    for (uint32_t k = 0; k < rec.dwPlants; ++k) {
        strPlant& cell = rec.pPlants[k];
        const uint32_t flags = PlantFlagsOf(cell);
        if (!(flags & PF_EXISTS))
            continue;
        // Crop, day and year bits have to be cleared first, since OR alone would mix the old crop
        // number with the new one. The day is absent from the stamp and so becomes 0.
        SetPlantFlags(cell, (flags & ~(PF_CROP_MASK | PF_DAY_MASK | PF_YEAR)) | stamp);
    }
}

void EPlantMgr::ConsoleSetOrchardTrees(int32_t kind)
{
    kind = std::clamp(kind, 0, MAX_ORCHARD_KIND);
    int32_t field = -1;
    if (!FindFieldAt(g_Camera.vPosition, &field) || field < 0 || field >= MAX_GRASS)
        return;
    const strOrchard& orchard = m_Orchards[field];
    strDrzewko* trees = m_pOrchardTrees[field];
    if (!orchard.bIsOrchard || !trees || orchard.dwTrees == 0)
        return;
    // A bush may stand at any place in the orchard, other kinds only where bTreeSlot is set.
    // Places that do not qualify keep what they have.
    const bool bush = TreeDefs::IsBush(kind);
    for (uint32_t t = 0; t < orchard.dwTrees; ++t) {
        strDrzewko& tree = trees[t];
        if (!tree.bTreeSlot && !bush)
            continue;
        tree.byKind = static_cast<uint8_t>(kind);
        tree.byPlantDay = 0;
        tree.byPlantYear = 0;
    }
}

// ---- The field buffers -------------------------------------------------------------

void EPlantMgr::CreateFieldVB()
{
    // Makes the GPU buffers for each field, sized from a fresh rebuild of its arrays. They are
    // created empty; the pending flag lets CheckIfRebuild fill them.
    LogLine("EPlantMgr::CreateFieldVB");
    const uint32_t count = std::min<uint32_t>(m_dwGrass.load(), MAX_GRASS);
    for (uint32_t i = 0; i < count; ++i) {
        // Has to precede the size calculation, which uses the vertex and index counts it leaves
        // behind.
        TworzPokryciePola(i);
        // TworzPokryciePola has just raised the flag for one field; it is lowered again until the
        // buffers of the whole table exist.
        m_bFieldDataReady = false;
        strFieldCovering& cover = m_Coverings[i];
        const strField& rec = m_Grass[i];
        if (cover.pFieldVB) {
            LogLine("WARNING - m_pFieldVB exists!");
            // The buffers made again replace the old ones, which go.
            gpu::SafeRelease(cover.pFieldVB);
        }
        gpu::SafeRelease(cover.pFieldIB);
        // A count of 0 gives 0 bytes, and no buffer is requested for it. The field then has a null
        // buffer and is logged like a failed creation. For scale, 36 indices take 144 bytes.
        const uint32_t vertexBytes = rec.dwVertices * static_cast<uint32_t>(sizeof(strFieldVertex));
        const uint32_t indexBytes = rec.dwIndices * static_cast<uint32_t>(sizeof(uint32_t));
        if (g_pDevice && vertexBytes)
            cover.pFieldVB =
                g_pDevice->CreateBuffer({vertexBytes, gpu::Usage::Default, gpu::BIND_VERTEX_BUFFER}, nullptr);
        if (!cover.pFieldVB)
            LogFieldNumber("Failed to create EPlantMgr m_pFieldVB ", i);
        if (g_pDevice && indexBytes)
            cover.pFieldIB =
                g_pDevice->CreateBuffer({indexBytes, gpu::Usage::Default, gpu::BIND_INDEX_BUFFER}, nullptr);
        if (!cover.pFieldIB)
            LogLine("Failed to create m_pFieldIB!");
        cover.bUploadPending = 1;
    }
    m_bFieldDataReady = true;
    LogLine("exit EPlantMgr::CreateFieldVB");
}

void EPlantMgr::DeleteFieldVB()
{
    LogLine("*** Delete Field VB");
    // Covers the whole table, so buffers are released even for entries beyond the present
    // m_dwGrass. The CPU arrays in the records are not touched.
    for (uint32_t i = 0; i < static_cast<uint32_t>(MAX_GRASS); ++i) {
        gpu::SafeRelease(m_Coverings[i].pFieldVB);
        gpu::SafeRelease(m_Coverings[i].pFieldIB);
        ReleaseCoveringTarget(i);
    }
    LogLine("exit Delete Field VB");
}

bool EPlantMgr::HasPloughedGround(const strField& rec)
{
    // Stops at the first vertex with a ploughed weight; a field without vertices answers false.
    for (uint32_t v = 0; v < rec.dwVertices && rec.pVertices; ++v)
        if (rec.pVertices[v].fGround[0] > 0.0f)
            return true;
    return false;
}

// Copies the arrays of fields marked as pending into their GPU buffers, after rebuilding all of
// them once for a loaded game. The caller must hold the plant mutex, because the arrays are read
// and, in the rebuild, replaced.
void EPlantMgr::CheckIfRebuild()
{
    const double start = plat::Seconds();
    const uint32_t frames = MainGame.m_StartupFrames;
    if (frames < FIRST_UPLOAD_FRAME)
        return;
    const uint32_t count = std::min<uint32_t>(m_dwGrass.load(), MAX_GRASS);
    // The exact comparison confines the full rebuild to this one frame count; later changes go
    // through the pending flags alone.
    if (SaveMgr.m_bWorldFromSave && frames == LOADED_REBUILD_FRAME) {
        for (uint32_t i = 0; i < count; ++i) {
            TworzPokryciePola(i);
            m_Coverings[i].bUploadPending = 1;
        }
        m_bFieldDataReady = true;
    }

    bool copiedAny = false;
    for (uint32_t i = 0; i < count && pImmediateContext; ++i) {
        strFieldCovering& cover = m_Coverings[i];
        if (!cover.bUploadPending)
            continue;
        if (g_Settings.Debug)
            LogFieldNumber("Przed UpdateSubresources ", i);
        const strField& rec = m_Grass[i];
        bool copied = false;
        // Each array goes whole into its buffer; a buffer made for fewer
        // bytes takes what fits.
        if (cover.pFieldIB && rec.pIndices && rec.dwIndices) {
            // The buffer keeps the size it was created with, while a later rebuild can lengthen
            // the array. Taking the smaller of the two keeps the copy inside the buffer.
            const uint32_t bytes =
                std::min<uint32_t>(gpu::GetDesc(cover.pFieldIB).byteWidth, rec.dwIndices * sizeof(uint32_t));
            const gpu::Box box{0, 0, 0, bytes, 1, 1};
            pImmediateContext->UpdateSubresource(cover.pFieldIB, &box, rec.pIndices);
            copied = true;
        }
        if (cover.pFieldVB && rec.pVertices && rec.dwVertices) {
            const uint32_t bytes =
                std::min<uint32_t>(gpu::GetDesc(cover.pFieldVB).byteWidth, rec.dwVertices * sizeof(strFieldVertex));
            // For a buffer the box is a byte range along x, from 0 up to bytes, with a height and
            // depth of 1.
            const gpu::Box box{0, 0, 0, bytes, 1, 1};
            pImmediateContext->UpdateSubresource(cover.pFieldVB, &box, rec.pVertices);
            // Worked out together with the vertex upload, so the flag matches the vertices the GPU
            // has just received.
            cover.bPloughedGround = HasPloughedGround(rec);
            copied = true;
        }
        // If neither buffer could be filled, the field stays pending and is tried again at the
        // next call.
        if (copied) {
            cover.bUploadPending = 0;
            copiedAny = true;
        }
    }
    if (copiedAny)
        m_bFieldDataReady = false;
    // Includes the full rebuild when it ran; durations from 10 ms up are logged.
    const double seconds = plat::Seconds() - start;
    if (seconds >= SLOW_UPLOAD_SECONDS)
        LogFloatB("Czas PlantMgr.CheckIfRebuild: ", seconds);
}
