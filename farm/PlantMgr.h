// The plant manager: fields as grids of 1.3 m plant cells, machine work
// queued on the main thread and worked off by the plant worker, the crop
// economy tables, the field-cell file and the fields' save section.
//
// Threads: the plant worker ("MTPlantMgrUpdate") owns every change to cells,
// field statistics and field vertex arrays and runs its pass holding the
// plant mutex. The main thread reads cells without the mutex (flag words are
// relaxed atomics, PlantFlagsOf / SetPlantFlags); main-thread writers of cells
// or vertex arrays hold the mutex without time-out, and the grass worker's
// mutex as well when they free or replace cell arrays or the orchards (a
// save loaded into the running world). FieldJobTable is
// shared without a lock: field and job are written before the pending byte
// (release), the worker clears the byte (acquire) before reading them.
//
// The units: PlantMgr.cpp (tables, look-ups, the current field),
// PlantWork.cpp (queues, hand-over, the worker's pass), FieldFile.cpp (cell
// file, save section, statistics, soil class), FieldSetup.cpp (per-world
// set-up, field script, field mesh and buffers, the per-frame step, commands),
// FieldCoverings.cpp (the painted coverings, their probe, the field passes).
#pragma once

#include "core/objects/ObjectHandle.h"
#include "farm/PlantDsc.h"   // ReadPlantDscs and the descriptor prefabs
#include "platform/math/VMath.h"

#include <atomic>
#include <cstdint>
#include <cstdio>

namespace plat::gpu {
class Context;
struct Buffer;
struct Texture;
struct ShaderResourceView;
struct RenderTargetView;
} // namespace plat::gpu

constexpr int MAX_GRASS = 160;                  // fields of a world
constexpr int MAX_FIELD_MESHES = 160;           // mesh names of one field
constexpr int MAX_FIELD_SCRIPT_MESHES = 159;    // names one "grows" entry takes
constexpr int FIELD_NAME_CHARS = 64;            // names hold 63 characters and the end mark
constexpr int MAX_CIETYCH_ROSLIN = 512;         // cells a combine may cut now
constexpr int MAX_TNACYCH_KOMBAJNOW = 8;        // combines cutting on one field
constexpr int MAX_SCIETYCH_ROSLIN = 192;        // cut cells not yet processed
constexpr int MAX_PLANT_QUEUE = 512;            // items of each work queue and inbox
constexpr int FIELD_JOB_SLOTS = 4;              // hired-worker slots
constexpr int MAX_CROP_INDEX = 10;              // crop indexes 0..10
constexpr int CROP_TABLE_SIZE = MAX_CROP_INDEX + 1;
constexpr int FIELD_STAT_CROPS = 10;            // fCrop covers crop indexes 0..9
constexpr int MAX_POKRYCIE_KOLEJKA = 32;        // repaint items of one covering
constexpr int FIELD_BRUSH_TEXTURES = 8;
constexpr uint32_t STAMP_BATCH_QUADS = 256;     // covering stamps drawn together at most
constexpr uint32_t STAMP_QUAD_FLOATS = 6 * 14;  // six 56-byte mesh vertices
constexpr int32_t GRS_VERSION = 27;
constexpr float PLANT_CELL_SIZE = 1.3f;
constexpr float PLANT_CELL_INVERSE = 0.7692308f;
constexpr int FIELD_STATE_COUNTERS = 10;        // int32 counters of FieldStatesBlock
constexpr int FIELD_STATE_VALUES = 8;           // float32 values of FieldStatesBlock
constexpr int FIELD_STATE_BALES = 1;            // the counter of bales ejected by balers
constexpr uint32_t MAX_NEAR_TREES = 2000;        // tree slots one orchard update looks at
constexpr uint32_t MAX_SHOWN_TREES = 512;        // of them, the nearest keep objects

// ---- Plant cells -------------------------------------------------------------

// PlantFlags: the state word of a cell.
constexpr uint32_t PF_EXISTS = 1u << 0;
constexpr uint32_t PF_SOWN = 1u << 1;
constexpr uint32_t PF_CULTIVATED = 1u << 2;
constexpr uint32_t PF_PLOUGHED = 1u << 3;
constexpr int PF_CROP_SHIFT = 8;                // crop index + 1, 0 none
constexpr uint32_t PF_CROP_MASK = 0xFu << PF_CROP_SHIFT;
constexpr int PF_DAY_SHIFT = 12;                // sowing day of the year
constexpr uint32_t PF_DAY_MASK = 0xFFu << PF_DAY_SHIFT;
constexpr uint32_t PF_YEAR = 1u << 20;          // bit 0 of the year counter at sowing
constexpr int PF_STAGE_SHIFT = 21;              // growth stage 0..7
constexpr uint32_t PF_STAGE_MASK = 0x7u << PF_STAGE_SHIFT;
constexpr uint32_t PF_CUT = 1u << 24;
constexpr uint32_t PF_FERTILISED = 1u << 29;
constexpr uint32_t PF_SPRAYED = 1u << 30;
constexpr uint32_t PF_GRASS_KIND = 8;           // crop kind value of grass (crop index 7)
constexpr int CROP_CORN = 1;
constexpr int CROP_GRASS = 7;

constexpr uint32_t CropKindOf(uint32_t flags) { return (flags & PF_CROP_MASK) >> PF_CROP_SHIFT; }
constexpr uint32_t StageOf(uint32_t flags) { return (flags & PF_STAGE_MASK) >> PF_STAGE_SHIFT; }
constexpr uint32_t SowingDayOf(uint32_t flags) { return (flags & PF_DAY_MASK) >> PF_DAY_SHIFT; }
constexpr bool IsWithered(uint32_t flags) { return StageOf(flags) >= 6; }
constexpr bool IsRipe(uint32_t flags) { return StageOf(flags) >= 3 && StageOf(flags) <= 5; }

// A cell stamped as sown with a crop index on a day of the year: crop kind,
// sown bit, sowing day and year parity set; stage and cut cleared.
constexpr uint32_t StampSowing(uint32_t flags, uint32_t cropIndex, uint32_t dayOfYear, uint32_t year)
{
    flags &= ~(PF_CROP_MASK | PF_DAY_MASK | PF_YEAR | PF_STAGE_MASK | PF_CUT);
    return flags | PF_SOWN | ((cropIndex + 1) << PF_CROP_SHIFT & PF_CROP_MASK) |
           ((dayOfYear & 0xFFu) << PF_DAY_SHIFT) | ((year & 1u) ? PF_YEAR : 0u);
}

// strPlant: one plant cell (20 bytes); cell (gx, gz) of a field lies at
// index gx + gz * dwSzer.
struct strPlant {
    float fX, fY, fZ;       // the cell centre, world metres
    uint32_t PlantFlags;    // read and written through PlantFlagsOf / SetPlantFlags
    int32_t iCellTag;       // -1 keeps the cell out of growth and the cut lists
};
static_assert(sizeof(strPlant) == 20, "strPlant is stored raw: 20 bytes");

// The flag word of a cell, read or written as one relaxed atomic word (the
// main thread reads cells while the worker writes them).
inline uint32_t PlantFlagsOf(const strPlant& plant)
{
    return std::atomic_ref<uint32_t>(const_cast<uint32_t&>(plant.PlantFlags)).load(std::memory_order_relaxed);
}
inline void SetPlantFlags(strPlant& plant, uint32_t flags)
{
    std::atomic_ref<uint32_t>(plant.PlantFlags).store(flags, std::memory_order_relaxed);
}

// One vertex of a field mesh, one per cell (52 bytes).
struct strFieldVertex {
    float vPos[3];          // the cell centre, y raised 0.04 inside the grid
    float fGround[4];       // ploughed, cultivated, sown, orchard ground
    float fTreatment[4];    // fertilised, sprayed, 0, 0
    float fU, fV;
};
static_assert(sizeof(strFieldVertex) == 52, "52-byte field vertices");

// ---- Fields ------------------------------------------------------------------

// strField: one field of m_Grass. The field-cell file stores it as an
// 11,192-byte image (FieldFile.cpp moves it member by member); the ranges
// nothing reads are kept as bytes so they go back out unchanged.
struct strField {
    int32_t iGrows;                 // the field script's value; -5: orchard at a new game
    uint8_t bBought;                // the player owns the field
    uint8_t bNoOwnerNeeded;         // workable without buying (the field script)
    vm::Float3 vPosition;           // reference position (soil class)
    uint8_t Unread20[24];           // floats at 0 and 8: the field's extents (orchards)
    uint32_t dwSzer, dwWys;         // cell grid width (local x) and depth (local z)
    uint8_t Unread52[4];
    char szMeshes[MAX_FIELD_MESHES][FIELD_NAME_CHARS];   // 0: the field-defining mesh
    uint32_t dwMeshes;
    float fWidth, fHeight;          // from the field script
    uint8_t bySoilClass;            // 0..4, A..E
    float fRandom;                  // from the field script
    uint8_t bEnabled;               // kept as stored
    int32_t iEnabled;               // kept as stored
    uint8_t Unread10324[8];
    strFieldVertex* pVertices;      // one vertex per cell
    uint32_t* pIndices;
    uint32_t dwVertices, dwIndices;
    strPlant* pPlants;              // dwPlants cells, null when none
    uint32_t dwPlants;
    int32_t* pCutLists[MAX_TNACYCH_KOMBAJNOW];   // MAX_CIETYCH_ROSLIN cell indexes each, -1 free
    HOBJECT pCombines[MAX_TNACYCH_KOMBAJNOW];    // slot k owns cut list k
    int32_t dwScieteList[MAX_SCIETYCH_ROSLIN];
    uint32_t dwSciete;
};

constexpr size_t FIELD_IMAGE_BYTES = 11192;   // strField as stored in the cell file

// strFieldBox: the world box a field's square covers (x and z, grown by
// FIELD_BOX_GROWTH), the look-ups' pre-test: a point outside it is in no
// part of the square. Taken from the mesh object's world matrix when the
// field is bound, and good only while the object's slot keeps the stamp it
// had then (ObjectWorldStamp): a moved mesh falls back to the plain test
// until its box is taken again. Only a level square gets one (its local x
// and z do not depend on the world height); others keep the plain test.
// Written by the main thread only; any thread reads it through
// EPlantMgr::ReadFieldBox, which sees a whole box or none (the generation
// is odd while the box is written).
struct strFieldBox {
    std::atomic<uint32_t> dwGeneration{0};
    std::atomic<HOBJECT> hMesh{nullptr};          // the object it was taken from; null: none
    std::atomic<int32_t> iSlot{-1};
    std::atomic<uint32_t> dwStamp{0};
    std::atomic<float> fMinX{0.0f}, fMaxX{0.0f}, fMinZ{0.0f}, fMaxZ{0.0f};
};

// Main thread: the box of the mesh object's square into the record (none
// for a null, tilted or far mesh).
void WriteFieldBox(strFieldBox* box, HOBJECT mesh);

// A field a look-up asks, with its box as read (bBoxed 0: no box, the
// plain test alone).
struct strFieldBoxView {
    uint32_t dwField;
    uint8_t bBoxed;
    float fMinX, fMaxX, fMinZ, fMaxZ;
    bool MayHold(float x, float z) const
    {
        return !bBoxed || (x >= fMinX && x <= fMaxX && z >= fMinZ && z <= fMaxZ);
    }
};

constexpr float FIELD_BOX_GROWTH = 0.01f;
// Within this distance of the origin the look-up's own rounding stays well
// inside the growth: fields reaching further keep the plain test.
constexpr float FIELD_BOX_REACH = 16384.0f;

// FieldState: what is worked out per field (saved in the fields section).
struct FieldState {
    std::atomic<HOBJECT> pFieldMesh{nullptr};   // the field-defining mesh object; null: no look-up finds the field
    uint8_t bMarked = 0;                        // "mark_field" / "unmark_field"
    int32_t iGrowsCopy = 0;
    float fRand1 = 0.0f, fRand2 = 0.0f;
    float fPloughed = 0.0f, fCultivated = 0.0f, fSown = 0.0f, fCut = 0.0f;
    float fTreated = 0.0f, fZero = 0.0f, fRipe = 0.0f;
    float fCrop[FIELD_STAT_CROPS] = {};
    float fAreaHa = 0.0f;
    uint8_t bWorkAllowed = 0;                   // work allowed although not bought
    strFieldBox Box;                            // the look-ups' pre-test (not saved)
};

// Clears every value of the record and binds it to the field's mesh object.
void ResetFieldState(FieldState* state, HOBJECT mesh);

// Game progress kept with the fields: ten counters, eight values (72 bytes).
struct strFieldStatesBlock {
    int32_t iCounters[FIELD_STATE_COUNTERS];
    float fValues[FIELD_STATE_VALUES];
};
static_assert(sizeof(strFieldStatesBlock) == 72, "72-byte progress block");

// strDrzewko: one tree slot of an orchard (44 bytes, stored raw).
struct strDrzewko {
    uint8_t byKind;         // tree definition index; 127 = empty slot
    uint8_t bTreeSlot;      // a slot that takes trees rather than bushes
    uint8_t byPlantDay;
    uint8_t byPlantYear;
    uint8_t byModel;        // low four bits: model stage, high four: variant
    uint8_t byPickYear;
    uint8_t Unused6[2];
    vm::Float3 vPosition;
    uint8_t byFruit;        // 0..100
    uint8_t byFruitStage;
    uint8_t Unused22[2];
    uint32_t hDrzewko;      // the tree object as its slot + 1, 0 none (not meaningful in a save)
    uint32_t hFruit;        // the fruit object likewise
    float fAngle;
    float fDistance;
    int32_t iCell;
};
static_assert(sizeof(strDrzewko) == 44, "strDrzewko is stored raw: 44 bytes");

constexpr uint8_t NO_TREE = 127;                // byKind of an empty slot

// A tree slot's object handle (the object's slot + 1, 0 none) as an object:
// null for none or a slot no longer in use (Orchards.cpp).
HOBJECT TreeObject(uint32_t handle);
// The handle of an object (0 for null).
uint32_t TreeHandle(HOBJECT object);

// strOrchard: the orchard of a field (20 bytes, stored raw). The tree array
// itself is EPlantMgr::m_pOrchardTrees[field]; the last word only says
// whether one exists.
struct strOrchard {
    uint8_t bIsOrchard;
    uint32_t dwSzer, dwWys;     // tree grid
    uint32_t dwTrees;           // dwSzer * dwWys
    uint32_t pTrees;            // non-zero while the tree array exists
};
static_assert(sizeof(strOrchard) == 20, "strOrchard is stored raw: 20 bytes");

// ---- Work items ----------------------------------------------------------------

// WorkKind: what a tool does to the cells it passes.
constexpr uint8_t WK_NONE = 0x00;          // only rebuild the vertex data
constexpr uint8_t WK_PLOUGH = 0x01;
constexpr uint8_t WK_CULTIVATE = 0x02;     // alone a cultivator, with 0x04 a cultivating drill
constexpr uint8_t WK_SOW = 0x04;
constexpr uint8_t WK_CLEAR = 0x08;
constexpr uint8_t WK_FERTILISE = 0x10;
constexpr uint8_t WK_SPRAY = 0x20;
constexpr uint8_t WK_WHOLE_FIELD = 0x80;

// FieldJob codes of whole-field jobs.
constexpr int32_t FJ_PLOUGH = 0;
constexpr int32_t FJ_CULTIVATE = 1;
constexpr int32_t FJ_SOW_FIRST = 2;        // 2..11: sow crop index code - 2
constexpr int32_t FJ_SOW_LAST = 11;
constexpr int32_t FJ_DUSTING = 12;
constexpr int32_t FJ_HARVEST = 13;

// HUD work warnings the worker raises.
constexpr uint32_t WW_CULTIVATE_UNPLOUGHED = 1;
constexpr uint32_t WW_SOW_UNPLOUGHED = 2;
constexpr uint32_t WW_SOW_UNCULTIVATED = 3;
constexpr uint32_t WW_DESTROY_CROP = 4;

struct CutPlantItem {
    int32_t iField;
    int32_t iCell;
    uint8_t bClearCrop;     // also remove the crop kind
};

struct ToolWorkItem {
    uint8_t WorkKind;
    uint8_t byCrop;
    uint8_t byField;
    vm::Float3 vA, vB;      // the ends of the working segment
    vm::Float3 vC;          // the machine's forward axis
    uint8_t bNotify;        // the local player's own work: may raise the work warning
};
static_assert(sizeof(ToolWorkItem) == 44, "44-byte tool items");

struct FieldJobTable {
    std::atomic<uint8_t> bPending[FIELD_JOB_SLOTS] = {};
    int32_t iField[FIELD_JOB_SLOTS] = {};
    int32_t iJob[FIELD_JOB_SLOTS] = {};
};

// What the worker's pass leaves for the main thread: HandOverToWorker applies
// it (to the HUD, the silos and the silage) while it holds the mutex.
struct strWorkerResults {
    uint32_t dwWarning = 0;                       // 0: none raised
    float fHarvest[CROP_TABLE_SIZE] = {};         // units per crop index for the silos
    float fSilage = 0.0f;                         // silage grown by ripe corn
};

// What the worker's pass reads of the game, copied by HandOverToWorker while
// it holds the mutex (the calendar, the save manager and the settings are
// the main thread's).
struct strWorkerInputs {
    uint32_t dwDayOfYear = 0;
    uint32_t dwDayInMonth = 0;
    uint32_t dwMonth = 0;
    uint32_t dwYear = 0;
    uint8_t bUpdateGrass = 1;
    uint8_t bWorldFromSave = 0;
    uint32_t dwFramesSinceLoad = 0;
    uint8_t bTaken = 0;   // copied at least once: the worker passes nothing before
};

// ---- Field coverings (the field drawing's) -------------------------------------

struct strCoveringRepaint {
    uint8_t byKind;
    vm::Float3 vPosition;
    vm::Float3 vDirection;
};

struct strFieldCovering {
    plat::gpu::Buffer* pFieldVB = nullptr;
    plat::gpu::Buffer* pFieldIB = nullptr;
    plat::gpu::Texture* pTexture = nullptr;
    plat::gpu::RenderTargetView* pTargetView = nullptr;
    plat::gpu::ShaderResourceView* pResourceView = nullptr;
    vm::Float3 vMin{-1.0f, 0.0f, -1.0f};
    vm::Float3 vMax{1.0f, 0.0f, 1.0f};
    vm::Float3 vCentre{};
    float m_fPoleSzer = 0.0f, m_fPoleWys = 0.0f;
    std::atomic<uint8_t> bUploadPending{0};
    uint32_t dwFramesSinceDrawn = 1000;
    uint8_t bPainted = 0;
    uint32_t dwTexelWidth = 0, dwTexelHeight = 0;
    plat::gpu::Buffer* CBMatricesSimple = nullptr;
    strCoveringRepaint Repaints[MAX_POKRYCIE_KOLEJKA] = {};
    uint32_t dwRepaints = 0;
    // Some vertex of the uploaded field buffer has ploughed ground: only
    // then can the field's patches be refined and displaced.
    uint8_t bPloughedGround = 0;
};

// ---- The manager -------------------------------------------------------------------

class EPlantMgr {
public:
    EPlantMgr();
    virtual ~EPlantMgr();
    EPlantMgr(const EPlantMgr&) = delete;
    EPlantMgr& operator=(const EPlantMgr&) = delete;

    // --- tables and look-ups (PlantMgr.cpp) ---
    // Engine start: "sizeof(strPlant) == 20", "sizeof(strDrzewko) == 44".
    void LogRecordSizes();
    // Some vertex of the field's buffer has ploughed ground (its covering's
    // bPloughedGround once uploaded).
    static bool HasPloughedGround(const strField& rec);
    // The price factors of crop indexes 0..9 step by +-0.1 at random, within 0.7..1.4.
    void RandomizeCropPrices();
    // The display name of crop kind 0..9 (">GR01" ... ">GR91"); empty otherwise.
    const char* GetCropName(int32_t cropKind);
    uint8_t IsFieldBought(uint32_t field) const;
    // The first field whose square holds the point (local x, z within -0.5..0.5).
    bool FindFieldAt(const vm::Float3& point, int32_t* index) const;
    bool IsPointOnField(uint32_t field, const vm::Float3& point) const;
    // The field's box, when it has one for `mesh` that is still current.
    bool ReadFieldBox(uint32_t field, HOBJECT mesh, strFieldBoxView* box) const;
    // The point lies outside the field's current box for `mesh` (false
    // when there is none): no part of the square holds it.
    bool OutsideFieldBox(uint32_t field, HOBJECT mesh, const vm::Float3& point) const;
    // Main thread: takes the field's box from the mesh object (none for a
    // null, tilted or far mesh); ForgetFieldBox drops it.
    void TakeFieldBox(uint32_t field, HOBJECT mesh);
    void ForgetFieldBox(uint32_t field);
    // Main thread, every frame: boxes of bound meshes that moved are taken again.
    void RefreshFieldBoxes();
    // The fields with cells whose box meets x0..x1, z0..z1 at height y, and
    // those without a box, in index order, into `fields` (MAX_GRASS room);
    // their count. Every field with cells is listed, unboxed, for a height
    // that is not finite.
    uint32_t ListFieldsMeeting(float x0, float x1, float z0, float z1, float y, strFieldBoxView* fields) const;
    // On the current field; the point is dropped onto the ground (2 m up, 4 m down).
    bool IsOnCurrentField(vm::Float3* point) const;
    // Drops the point onto the ground (20 m up, 80 m down); unchanged when nothing is hit.
    static void ProjectToGround(vm::Float3* point);
    // The field the player, his rear-hitched machine or the point 6 m ahead is on.
    void UpdateCurrentField();
    // The field whose mesh name (slot 0) is the name, A-Z folded; -1 when none.
    int FindField(const char* fieldName) const;

    // --- cutting and harvest on the main thread (Harvest.cpp) ---
    // Once a frame: every registered combine's cut list, harvest and straw,
    // then the cut cells marked and queued.
    void UpdateCombines();
    void UpdateFallingTree();
    // --- soil passes and pick-up (SoilWork.cpp), once a frame ---
    void SowPass();
    void CultivatePass();
    void PloughPass();
    void BalerPickUp();
    void LoaderWagonPickUp();
    // The mowing family and the tree cutter, once a frame from the driving
    // update (every 0.1 s on the shared mowing timer).
    void CutWithRearMachine();
    void CutWithFrontMachine();
    void CutOrchardTrees();
    void CutWithVehicle();
    // A combine or potato harvester enters the cutting lists of the fields
    // with cells that are enabled and bought or workable, or leaves them.
    void RegisterCombine(HOBJECT combine);
    void UnregisterCombine(HOBJECT combine);
    // The cells the slot's machine reaches into its cut list; then cutting
    // and harvest along its cutter bar; then its straw outlet.
    void WypelnijScinalne(uint32_t slot, uint32_t field);
    void HarvestCutList(uint32_t slot, uint32_t field);
    // The grid window (columns x0..x1, rows z0..z1, ends excluded) that holds
    // every cell within `reach` of a or b; false when the field's cells are
    // no grid to window (then the whole array is walked).
    bool CutWindow(uint32_t field, const vm::Float3& a, const vm::Float3& b, float reach, uint32_t* x0, uint32_t* x1,
                   uint32_t* z0, uint32_t* z1);
    void UpdateCombineStraw(uint32_t field, uint32_t slot);
    void StartFallingTree(HOBJECT tree);
    void DeleteFallingTree();
    // The machine's working effect n at its socket (sent when asked), and
    // its track painted into the field covering; 0 when nothing was done.
    int SpawnWorkingFX(uint32_t field, HOBJECT machine, uint32_t n, uint8_t paint, uint8_t reverse, uint8_t send);

    // --- orchards (Orchards.cpp) ---
    // A field with cells that is no orchard becomes one: its cells grass,
    // a grid of empty tree slots over them; ConvertOrchardToField turns it
    // back (the cells stay grass). Both repaint the field.
    void ZamienPoleNaSad(uint32_t field);
    void ConvertOrchardToField(uint32_t field);
    // The field's cells or trees changed outside the worker: its vertex data
    // rebuilt (an item queued, sent to the other players when asked) and its
    // covering painted again.
    void QueueFieldRefresh(uint32_t field, bool send);
    // Deletes the orchard's tree and fruit objects, frees its trees and
    // clears it; ReleaseOrchardTrees does so for every field (world exit).
    void FreeOrchardTrees(uint32_t field);
    void ReleaseOrchardTrees();
    // The tree and fruit objects of one orchard's trees go (the trees stay).
    void DeleteOrchardObjects(uint32_t field);
    // Per frame: the nearest trees within reach shown at their stage with
    // their fruit, every 1 to 1.5 s once the camera moved 4 m.
    void UpdateOrchards();
    void CreateTreeObject(strDrzewko* tree, uint32_t stage);
    void ShowTreeFruit(strDrzewko* tree);
    // Picks up to `amount` fruit off the tree (the fruit machines).
    void ZbierzOwoce(strDrzewko* tree, int32_t amount);

    // --- field coverings and field drawing (FieldCoverings.cpp) ---
    // Creates a covering for a field drawn lately (frames since drawn below
    // 5); releases one undrawn for more than 60 frames whose centre is more
    // than 500 m from the camera.
    void UpdateCoveringTargets();
    void CreateCoveringTarget(uint32_t field);
    void ReleaseCoveringTarget(uint32_t field);
    // Appends a stamp to the field's queue; a full queue drops it (logged).
    void QueueCoveringRepaint(uint32_t field, uint8_t kind, const vm::Float3& position,
                              const vm::Float3& direction);
    // Once a frame: a band of the first paint and the queued stamps.
    void RepaintCoverings();
    void PaintCovering(uint32_t field);
    void ApplyCoveringRepaints(uint32_t field);
    // One brush quad into the field's covering at (u, v); `axes` the stamp's
    // x and z axes on the ground (x.x, x.z, z.x, z.z), null for the world's.
    // Consecutive stamps of one brush into one covering are drawn together
    // by FlushCoveringStamps.
    void StampCoveringBrush(float u, float v, uint32_t field, float scale, uint32_t brush, const float* axes);
    void FlushCoveringStamps();
    // The ground state under a point: 1 - blue / 255 of its covering texel,
    // scaled to 0..1 (0 fallow or ploughed, 1 never painted).
    float ProbeFieldCovering(const vm::Float3& point);
    void RenderFields(plat::gpu::Context* context);
    void RenderFieldsBackCam(plat::gpu::Context* context);
    void RenderFieldsAutoMap(const vm::Float3* centre);
    void EndRenderFieldsAutoMap();

    // --- queues, hand-over and the worker's pass (PlantWork.cpp) ---
    void QueueCutPlant(int32_t field, int32_t cell, uint8_t clearCrop);
    // A tool-work item for the worker; while multiplayer is on it goes to the
    // other players too. QueueToolWorkUnsent queues without sending (an item
    // another player sent); false when the item was refused (no segment, a
    // full queue).
    void QueueToolWork(uint8_t workKind, uint8_t field, const vm::Float3* a, const vm::Float3* b,
                       const vm::Float3* c, uint8_t crop, uint8_t notify);
    bool QueueToolWorkUnsent(uint8_t workKind, uint8_t field, const vm::Float3* a, const vm::Float3* b,
                             const vm::Float3* c, uint8_t crop, uint8_t notify);
    // Main thread, once a frame: queued work to the worker's empty inboxes
    // (at most 10 ms for the mutex), the worker's results to the game.
    void HandOverToWorker();
    void MTUpdate();
    void MTZlecam(int32_t job, uint32_t field);
    void DrainToolWork();
    bool ApplyToolWork(uint8_t workKind, const vm::Float3* a, const vm::Float3* b, const vm::Float3* c,
                       uint32_t field, uint8_t crop, uint8_t notify);
    bool UpdateGrowth();
    bool ApplyCutItems();
    void RefreshCurrentFieldCut();
    void UpdateFieldStats(uint32_t field);
    // Queues a whole-field job in a hired-worker slot (field, then job, then
    // the pending byte).
    void SetFieldJob(int slot, int32_t field, int32_t job);
    // Tool items applied between these two keep per-field counts with every
    // cell change and rewrite a changed field's weights once, at the end
    // (orchards at once); outside them every item rebuilds and recounts.
    // Main thread, holding the plant mutex (or with no worker running): the
    // game values the worker's pass reads, into m_WorkerInputs.
    void CaptureWorkerInputs();
    void BeginToolWork();
    void EndToolWork();

    // What the statistics count over a field's existing cells, kept with
    // every cell change while tool work is open ("late": stage 6 or 7).
    struct strFieldCounts {
        uint32_t dwCells, dwPloughed, dwCultivated, dwSown, dwCut, dwTreated, dwRipe;
        uint32_t dwCrop[FIELD_STAT_CROPS];
        uint32_t dwLateTreated;   // late cells still holding bit 29 or 30
        uint32_t dwGeneration;    // valid while equal to m_dwCountsGeneration
    };
    strFieldCounts m_FieldCounts[MAX_GRASS] = {};
    uint32_t m_dwCountsGeneration = 1;
    uint8_t m_bToolWorkOpen = 0;
    uint8_t m_bWeightsPending[MAX_GRASS] = {};   // cells changed since the field's weights were written

    // --- the cell file and the save section (FieldFile.cpp) ---
    bool Save(FILE* file);
    bool Load(FILE* file);
    const char* GetGrsPath(bool reading);
    bool WriteGrs();
    bool CzytajDaneZPliku();
    void DeleteStaleFieldBins();
    const char* GetFieldBinMarkerPath(uint32_t field);
    void FreeFieldData();
    void CreateAll();
    float GetSoilYieldFactor(uint32_t field);
    const char* GetSoilClassText(uint32_t field);
    // The cells count as loaded, with the calendar the worker reads.
    void MarkCellsLoaded();
    // The soil class (0..3, A..D) of a field at `position`: from
    // s = sin((z * 0.6 + x) * pi / 900), and y where s > 0.85.
    static uint8_t SoilClassAt(const vm::Float3& position);
    static uint8_t SoilClassOf(double s, float y);
    // WriteGrs for a caller that already holds the plant mutex (Save).
    bool WriteGrsHeld();
    // The arrays a field record owns (pPlants, pVertices, pIndices,
    // pCutLists) are new[] arrays: FreeFieldData frees them with delete[].

    // --- set-up, field mesh, per-frame step, commands (FieldSetup.cpp) ---
    void CreateResources();
    const char* FindValidFile();
    void ReadFieldDefs(const char* path);
    void ReleaseAll();
    void TworzPokryciePola(uint32_t field);
    void RebuildFieldCells(uint32_t field);
    void BindFieldMeshes();
    strPlant* FindPlantAt(const vm::Float3& point, int32_t* fieldIndex);
    // FindPlantAt over the listed fields only (ListFieldsMeeting, with the
    // point within the listed window and at its height), in list order.
    strPlant* FindPlantAmong(const vm::Float3& point, const strFieldBoxView* fields, uint32_t count,
                             int32_t* fieldIndex);
    // The cell of one field under the point by the plain test (local square,
    // then the cell grid from the mesh's world minimum); null when none.
    strPlant* FieldCellAt(uint32_t field, HOBJECT mesh, const vm::Float3& point);
    void Update();
    void AllowFieldWork(const char* fieldName);
    void ForbidFieldWork(const char* fieldName);
    void SetFieldWork(const char* fieldName, bool allowed);
    void ConsoleSowField(int32_t crop);
    void ConsoleSetOrchardTrees(int32_t kind);
    void CreateFieldVB();
    void DeleteFieldVB();
    // Renderer, holding the plant mutex while m_bFieldDataReady is set.
    void CheckIfRebuild();
    // CreateResources' clearing of the field table, the script's name lists,
    // the cut-item counts and the pending jobs (fRandom 1.0, reserved 80.0).
    void ClearFieldDefs();

    // --- state ---
    int32_t m_iGrsVersion = GRS_VERSION;
    strFieldStatesBlock FieldStatesBlock = {};
    strField m_Grass[MAX_GRASS];
    std::atomic<uint32_t> m_dwGrass{0};
    // Field drawing's tables (cleared here): two int32 tables and the paint progress.
    int32_t m_FieldDrawInts[2][MAX_GRASS] = {};
    float m_fPaintProgress[MAX_GRASS] = {};

    CutPlantItem m_CutQueue[MAX_PLANT_QUEUE];
    uint32_t m_dwCutQueue = 0;
    CutPlantItem m_CutInbox[MAX_PLANT_QUEUE];
    uint32_t m_dwCutInbox = 0;
    ToolWorkItem m_ToolQueue[MAX_PLANT_QUEUE];
    uint32_t m_dwToolQueue = 0;
    ToolWorkItem m_ToolInbox[MAX_PLANT_QUEUE];
    uint32_t m_dwToolInbox = 0;
    strWorkerResults m_WorkerResults;
    strWorkerInputs m_WorkerInputs;

    // The field-buffers-changed byte: set when the worker rebuilt vertex
    // data, cleared once the renderer uploaded it.
    std::atomic<bool> m_bFieldDataReady{false};

    strFieldCovering m_Coverings[MAX_GRASS];
    strOrchard m_Orchards[MAX_GRASS] = {};
    strDrzewko* m_pOrchardTrees[MAX_GRASS] = {};
    FieldState m_FieldState[MAX_GRASS];

    // The field the player is on; MAX_GRASS when none.
    std::atomic<uint32_t> m_dwCurrentField{MAX_GRASS};
    // Set when a cell file was read; the worker does nothing until then.
    std::atomic<uint8_t> m_bCellsLoaded{0};
    // Set while CreateAll reads the cell file: it marks the cells loaded
    // itself, last.
    uint8_t m_bCellsLoadedByCaller = 0;
    FieldJobTable m_FieldJobs;

    // The falling tree of the tree cutter: its start orientation, time and
    // start position.
    HOBJECT m_hFallingTree = nullptr;
    vm::Float4 m_qFallingTree{0.0f, 0.0f, 0.0f, 1.0f};
    float m_fFallingTreeTime = 0.0f;
    vm::Float3 m_vFallingTreeStart{};
    // The mowing timer the mowing passes and the tree cutter share.
    float m_fMowTimer = 0.0f;
    // The entries a cut list was filled with this frame (the rest are -1).
    uint16_t m_CutListFill[MAX_GRASS][MAX_TNACYCH_KOMBAJNOW] = {};
    // Per field, the cell grid the combine pass reads its window from: cell
    // 0's centre and the largest distance (x or z) of a cell from its place
    // on the 1.3 m grid, for the cell array it was taken from.
    struct strCutGrid {
        const strPlant* pPlants = nullptr;
        uint32_t dwPlants = 0;
        float fX0 = 0.0f, fZ0 = 0.0f, fPad = 0.0f;
    };
    strCutGrid m_CutGrid[MAX_GRASS];

    // Per-crop tables, crop index 0..10.
    float m_fCropYield[CROP_TABLE_SIZE] = {};
    float m_fCropShopPrice[CROP_TABLE_SIZE] = {};
    float m_fCropBasePrice[CROP_TABLE_SIZE] = {};
    float m_fCropPriceFactor[CROP_TABLE_SIZE] = {};

    // Main-thread pass state.
    vm::Float3 m_vPassFarPoint{99999.0f, 0.0f, 999999.0f};
    float m_fPassDistance = 140.0f;
    float m_fPassLimits[2] = {10000.0f, 10000.0f};
    float m_fRunningTime = 0.0f;
    float m_fFrameTime = 0.0f;
    float m_fBalerTimer = 0.0f;
    float m_fFurrowTimer = 0.0f;
    // Set at 6:00 and by the orchard machines: the next orchard update runs
    // whatever the timer and the camera.
    uint8_t m_bRefreshOrchards = 0;
    // The orchard update's timer, the camera of its last pass and the slots
    // it collects (their fields alongside).
    float m_fOrchardTimer = 0.0f;
    vm::Float3 m_vOrchardCamera{99999.0f, 0.0f, 99999.0f};
    strDrzewko* m_pNearTrees[MAX_NEAR_TREES] = {};
    uint32_t m_dwNearTrees = 0;

    // The field script's name lists: bought at the start, no owner needed.
    char m_szBoughtAtStart[MAX_GRASS][FIELD_NAME_CHARS] = {};
    uint32_t m_dwBoughtAtStart = 0;
    char m_szNoOwnerNeeded[MAX_GRASS][FIELD_NAME_CHARS] = {};
    uint32_t m_dwNoOwnerNeeded = 0;

    // The save section's reserved value (80.0 after set-up).
    float m_fReserved = 0.0f;

    // Render resources of the fields.
    uint32_t m_BrushTextures[FIELD_BRUSH_TEXTURES] = {};   // texture-table slots, 0 none
    plat::gpu::Buffer* m_pBrushQuad = nullptr;
    plat::gpu::Buffer* m_pFourFloats = nullptr;
    plat::gpu::Texture* m_pProbeTexture = nullptr;
    // The covering stamps waiting for one draw: their quads, brush and
    // covering. Off, every stamp is drawn alone from the brush quad buffer.
    plat::gpu::Buffer* m_pStampBatch = nullptr;   // while a covering exists
    float m_StampQuads[STAMP_BATCH_QUADS * STAMP_QUAD_FLOATS] = {};
    uint32_t m_dwStampQuads = 0;
    uint32_t m_dwStampBrush = 0;
    uint32_t m_dwStampField = 0;
    uint8_t m_bBatchStamps = 1;
    uint32_t m_dwStampDraws = 0;                   // stamp draws made (for the paint's measures)

    // The manager's own random sequence (fRand1), 15-bit values.
    int NextRand();
    uint32_t m_dwRandState = 1;
};

extern EPlantMgr& PlantMgr;
