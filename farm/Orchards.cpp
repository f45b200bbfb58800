// Orchards: a field turned into a grid of tree slots over grass, its trees
// grown by age and carrying fruit by the calendar, shown as engine objects
// only for the nearest trees round the camera, and picked by the fruit
// machines.
//
// The tree and fruit objects are held as their slot + 1 (strDrzewko keeps
// 32-bit handles, stored raw); TreeObject turns one back into the object.
#include "farm/PlantMgr.h"

#include "core/base/Log.h"
#include "core/base/MathUtil.h"
#include "core/base/Orientation.h"
#include "core/base/Random.h"
#include "core/engine/Engine.h"
#include "core/engine/WorkerThreads.h"
#include "core/objects/Object.h"
#include "environment/Env.h"
#include "farm/TreeDefs.h"
#include "player/Player.h"
#include "render/frame/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr float PI = 3.14159265f;
constexpr uint32_t STAGE_SEEDLING = 0;
constexpr uint32_t STAGE_SMALL = 1;
constexpr uint32_t STAGE_GROWN = 2;
// byModel packs two values: the growth stage in the low four bits and the chosen model variant in
// the high four. Variant 2 of a grown tree reads 0x22.
constexpr uint8_t MODEL_STAGE_BITS = 0x0F;
constexpr int MODEL_VARIANT_SHIFT = 4;
constexpr uint32_t TREE_FLAGS = 1;             // visible
constexpr uint32_t GROWN_TREE_FLAGS = 5;       // visible and collidable: a grown tree that is no bush
constexpr uint32_t FRUIT_FLAGS = 129;          // visible, skipped by the ray tests
constexpr float ORCHARD_REACH = 300.0f;        // trees shown within this distance of the camera
constexpr float FIELD_REACH_SHARE = 0.85f;     // of the field's two extents
constexpr float CAMERA_MOVE = 4.0f;
constexpr float UPDATE_EVERY = 1.0f;
constexpr float UPDATE_RANDOM = 0.5f;
// Stored as the last camera place, this lies far enough out that the next distance test passes
// wherever the camera stands.
constexpr float NO_CAMERA = 99999.0f;
constexpr uint32_t BUSH_SMALL_DAYS = 40;       // a bush planted this year is small from this day on
constexpr uint32_t SKILL_PICKING = 8;
constexpr float PICK_SKILL = 0.00002f;         // per fruit
constexpr uint8_t FULL_FRUIT = 100;
constexpr size_t LOG_LINE_CHARS = 640;            // a line naming a tree kind and a model path

// Height is ignored, so a camera high above an orchard counts as near.
float Flat(const vm::Float3& a, const vm::Float3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The float of the field record's six further values at that byte.
float FieldExtent(const strField& rec, size_t offset)
{
    // Copying the bytes avoids reading a float through a pointer of another type or a misaligned
    // address.
    float value = 0.0f;
    std::memcpy(&value, rec.Unread20 + offset, sizeof(value));
    return value;
}

// The fruit a grown tree not yet picked this year carries on day `day`.
uint8_t FruitOnDay(uint32_t day)
{
    // Tested from the latest day down, so each line only needs its lower bound. Day 110 gives 0,
    // day 111 gives 40, day 150 still 80, day 151 gives 100, and from day 180 it falls back to 40.
    if (day >= 180)
        return 40;
    if (day > 150)
        return 100;
    if (day > 130)
        return 80;
    if (day > 110)
        return 40;
    return 0;
}

const strTreeDef* DefOf(const strDrzewko& tree)
{
    // The kind is held to both the loaded count and the array size. Callers take null as a slot
    // without a usable tree kind and leave it alone.
    return tree.byKind < TreeDefs::dwDefs && tree.byKind < MAX_TREE_DEFS ? &TreeDefs::Defs[tree.byKind] : nullptr;
}

void DeleteTreeObject(uint32_t* handle)
{
    // The handle is zeroed even when the object is already gone, so that it cannot name whatever
    // takes that slot later.
    if (HOBJECT object = TreeObject(*handle))
        Engine.DeleteObject(object);
    *handle = 0;
}

void DeleteTreeAndFruit(strDrzewko& tree)
{
    DeleteTreeObject(&tree.hDrzewko);
    DeleteTreeObject(&tree.hFruit);
}

// An engine mesh of the model at the tree's place and yaw, scale 1.
HOBJECT AddTreeMesh(const char* model, uint32_t flags, const strDrzewko& tree)
{
    strOrientation orientation;
    InitOrientation(&orientation);
    // The yaw comes from the tree record, so the fruit mesh added later with the same record turns
    // exactly as its tree does.
    SetOrientationEuler(&orientation, tree.fAngle, 0.0f, 0.0f);
    const vm::Float3 scale{1.0f, 1.0f, 1.0f};
    HOBJECT object = Engine.AddObjectFromFile(OBJECT_MESH, model, flags, 0, &tree.vPosition, &scale, &orientation);
    if (object)
        Engine.SetObjectTransform(object, &tree.vPosition, &orientation, false, false);
    return object;
}

} // namespace

// The refresh item that makes the worker rewrite the field's cells and weights.
void EPlantMgr::QueueFieldRefresh(uint32_t field, bool send)
{
    if (field >= static_cast<uint32_t>(MAX_GRASS))
        return;
    const vm::Float3 nowhere{9999.0f, 0.0f, 99999.0f};
    if (send)
        QueueToolWork(WK_NONE, static_cast<uint8_t>(field), &nowhere, &nowhere, &nowhere, 0, 1);
    else
        QueueToolWorkUnsent(WK_NONE, static_cast<uint8_t>(field), &nowhere, &nowhere, &nowhere, 0, 1);
    // These marks are set whichever way the item was queued; the send argument only chooses
    // between the two queue calls.
    m_Coverings[field].bUploadPending = 1;
    m_bFieldDataReady = true;
    m_Coverings[field].bPainted = 0;
    m_fPaintProgress[field] = 0.0f;
}

HOBJECT TreeObject(uint32_t handle)
{
    // Valid handles run from 1 to MAX_OBJECTS inclusive: 1 is slot 0 and MAX_OBJECTS is index
    // MAX_OBJECTS - 1. That leaves 0 free to mean no object.
    if (handle == 0 || handle > static_cast<uint32_t>(MAX_OBJECTS))
        return nullptr;
    HOBJECT object = &Engine.m_hObjects[handle - 1];
    // An inactive slot counts as no object, which is how the update notices that a mesh has gone
    // and builds it again.
    return object->bActive ? object : nullptr;
}

// A failed creation passes null here and is stored as 0, so callers need no separate check.
uint32_t TreeHandle(HOBJECT object) { return object ? static_cast<uint32_t>(object->iSlot + 1) : 0; }

// ---- Turning a field into an orchard and back ---------------------------------------

void EPlantMgr::ZamienPoleNaSad(uint32_t field)
{
    if (field >= std::min<uint32_t>(m_dwGrass.load(), MAX_GRASS))
        return;
    strField& g = m_Grass[field];
    if (m_Orchards[field].bIsOrchard || !g.pPlants || g.dwPlants == 0)
        return;
    char line[64];
    std::snprintf(line, sizeof(line), "%s%u", "ZamienPoleNaSad ", field);
    LogLine(line);
    {
        // The worker's pass and the grass worker read the orchard byte; the
        // cells are the worker's.
        WorkerLock plants(EWorker::Plants);
        // Both conversions take the Plants lock before the Grass lock. Keep that order, since
        // taking them the other way round elsewhere could deadlock.
        WorkerLock grassLock(EWorker::Grass);
        strOrchard& orchard = m_Orchards[field];
        orchard.bIsOrchard = 1;
        // This has to run before the array is freed and the count zeroed, because the object
        // handles live in the tree records and the loop runs to dwTrees.
        DeleteOrchardObjects(field);
        delete[] m_pOrchardTrees[field];
        m_pOrchardTrees[field] = nullptr;
        orchard.pTrees = 0;
        orchard.dwTrees = 0;

        // Unsigned as the grid is: a grid of one or two columns comes out
        // beyond its width and becomes 1, likewise the depth.
        uint32_t width = g.dwSzer - 2;
        // Tree rows lie three cells apart. A grid 20 cells wide and 20 deep gives 18 columns and
        // (20 - 2) / 3 = 6 rows, 108 slots in all.
        uint32_t depth = (g.dwWys - 2) / 3;
        if (width == 0 || width >= g.dwSzer)
            width = 1;
        if (depth == 0 || depth >= g.dwWys)
            depth = 1;
        const uint32_t count = width * depth;
        strDrzewko* trees = new (std::nothrow) strDrzewko[count]();
        LogUnsigned("Allokacja drzewek: ", count);
        LogUnsigned("Pamieci: ", count * static_cast<uint32_t>(sizeof(strDrzewko)));
        // The cells have not been touched yet, so on failure it is enough to take back the orchard
        // byte; the count and pTrees are already 0. Returning also releases both locks.
        if (!trees) {
            LogLine("Allokacja drzewek FAILED!");
            orchard.bIsOrchard = 0;
            return;
        }
        // Kind 0 is an ordinary index into the tree definitions, so an empty slot needs a value of
        // its own.
        for (uint32_t t = 0; t < count; ++t)
            trees[t].byKind = NO_TREE;
        orchard.dwSzer = width;
        orchard.dwWys = depth;
        orchard.dwTrees = count;
        // pTrees only records that trees exist; the array itself is reached through
        // m_pOrchardTrees.
        orchard.pTrees = 1;
        m_pOrchardTrees[field] = trees;

        // The date is stored in short form: the low eight bits of the day, so that day 300 is kept
        // as 44, and the year only as odd or even.
        const uint32_t grass = PF_SOWN | PF_CULTIVATED | PF_PLOUGHED | (PF_GRASS_KIND << PF_CROP_SHIFT) |
                               ((Env.m_dwDayOfYear & 0xFFu) << PF_DAY_SHIFT) | ((Env.m_dwYear & 1u) ? PF_YEAR : 0u);
        for (uint32_t k = 0; k < g.dwPlants; ++k) {
            strPlant& cell = g.pPlants[k];
            const uint32_t flags = PlantFlagsOf(cell);
            // The old crop, day and year bits are cleared first, because OR alone would mix them
            // with the new ones. The cell's other flags stay, and cells without PF_EXISTS are
            // skipped.
            if (flags & PF_EXISTS)
                SetPlantFlags(cell, (flags & ~(PF_CROP_MASK | PF_DAY_MASK | PF_YEAR)) | grass);
        }

        for (uint32_t tz = 0; tz < depth; ++tz)
            for (uint32_t tx = 0; tx < width; ++tx) {
                // Slots start one cell in from the edge. On a 20 by 20 grid, slot tx 2, tz 1 has
                // index 2 + 1 * 18 = 20 and stands on gx 3, gz 4, which is cell 3 + 4 * 20 = 83.
                uint32_t gx = tx + 1;
                uint32_t gz = 1 + 3 * tz;
                // Reached only on a grid one cell wide, where the width was forced to 1 and gx
                // comes out as 1; it is then pulled back to 0. The depth test below works
                // likewise.
                if (gx >= g.dwSzer) {
                    LogLine("Generacja sadu: gx>=g->dwSzer!");
                    gx = g.dwSzer - 1;
                }
                if (gz >= g.dwWys) {
                    LogLine("Generacja sadu: gz>=g->dwWys!");
                    gz = g.dwWys - 1;
                }
                strDrzewko& tree = trees[tx + tz * width];
                // Widened to 64 bits so that the product cannot wrap round and slip past the bound
                // below.
                const uint64_t cell = gx + static_cast<uint64_t>(gz) * g.dwSzer;
                if (cell < g.dwPlants) {
                    const strPlant& plant = g.pPlants[cell];
                    tree.iCell = static_cast<int32_t>(cell);
                    tree.vPosition = vm::Float3{plant.fX, plant.fY, plant.fZ};
                }
                // Marks every fourth column of every second row, starting at slot 0, 0. With 18
                // columns and 6 rows that is 5 * 3 = 15 of the 108 slots.
                tree.bTreeSlot = (tx % 4 == 0 && tz % 2 == 0) ? 1 : 0;
            }
    }
    std::snprintf(line, sizeof(line), "%s%u", "exit ZamienPoleNaSad ", field);
    LogLine(line);
    // Queued once the block has ended and both locks are released.
    QueueFieldRefresh(field, true);
}

void EPlantMgr::ConvertOrchardToField(uint32_t field)
{
    if (field >= std::min<uint32_t>(m_dwGrass.load(), MAX_GRASS) || !m_Orchards[field].bIsOrchard)
        return;
    {
        WorkerLock plants(EWorker::Plants);
        WorkerLock grassLock(EWorker::Grass);
        // The byte changes and the trees go under the same two locks, so a worker holding either
        // never sees an orchard whose array is half removed. The cells' flags are not changed
        // here.
        m_Orchards[field].bIsOrchard = 0;
        FreeOrchardTrees(field);
    }
    QueueFieldRefresh(field, true);
}

void EPlantMgr::DeleteOrchardObjects(uint32_t field)
{
    if (field >= static_cast<uint32_t>(MAX_GRASS) || !m_pOrchardTrees[field])
        return;
    // Only the engine objects go. The records keep their kind and planting date, so an orchard
    // that comes back into reach can be shown again.
    strDrzewko* trees = m_pOrchardTrees[field];
    for (uint32_t t = 0; t < m_Orchards[field].dwTrees; ++t)
        if (trees[t].hDrzewko || trees[t].hFruit)
            DeleteTreeAndFruit(trees[t]);
}

void EPlantMgr::FreeOrchardTrees(uint32_t field)
{
    if (field >= static_cast<uint32_t>(MAX_GRASS))
        return;
    // The objects must go first: once the array is deleted, nothing else holds their handles.
    DeleteOrchardObjects(field);
    delete[] m_pOrchardTrees[field];
    m_pOrchardTrees[field] = nullptr;
    strOrchard& orchard = m_Orchards[field];
    orchard.dwTrees = 0;
    orchard.pTrees = 0;
    orchard.bIsOrchard = 0;
}

void EPlantMgr::ReleaseOrchardTrees()
{
    // Runs over every possible field, not just the m_dwGrass in use.
    for (uint32_t i = 0; i < static_cast<uint32_t>(MAX_GRASS); ++i)
        FreeOrchardTrees(i);
    // The near list holds pointers into the arrays just freed, so it is emptied with them.
    m_dwNearTrees = 0;
}

// ---- The orchard update ----------------------------------------------------------------

void EPlantMgr::UpdateOrchards()
{
    m_fOrchardTimer -= m_fFrameTime;
    // A requested refresh satisfies both conditions of the test below at once, so the update runs
    // in this same frame.
    if (m_bRefreshOrchards) {
        m_fOrchardTimer = 0.0f;
        m_vOrchardCamera = vm::Float3{NO_CAMERA, 0.0f, NO_CAMERA};
        m_bRefreshOrchards = 0;
    }
    const vm::Float3 camera = g_Camera.vPosition;
    // Both conditions must hold: the camera has moved at least 4 units and the timer has run out.
    // With a still camera nothing is updated, however long it stands, until a refresh is
    // requested.
    if (Flat(camera, m_vOrchardCamera) < CAMERA_MOVE || m_fOrchardTimer > 0.0f)
        return;
    m_fOrchardTimer = UPDATE_EVERY + RandomFloat(UPDATE_RANDOM);
    m_vOrchardCamera = camera;

    // Collect the valid slots within reach of the camera. An orchard out of
    // reach as a whole loses every object it still shows (it would keep
    // them for ever otherwise).
    m_dwNearTrees = 0;
    // Stops the collecting of slots but not the walk over the fields, so later orchards out of
    // reach still lose their objects.
    bool full = false;
    const uint32_t fields = std::min<uint32_t>(m_dwGrass.load(), MAX_GRASS);
    for (uint32_t f = 0; f < fields; ++f) {
        const strOrchard& orchard = m_Orchards[f];
        strDrzewko* trees = m_pOrchardTrees[f];
        if (!orchard.bIsOrchard || !trees)
            continue;
        const strField& g = m_Grass[f];
        // Approximates the distance to the field's edge rather than its centre. With extents of 50
        // and 100 and a camera 400 away, reach is 400 - 0.85 * 150 = 272.5, so the orchard is
        // searched.
        const float reach = Flat(camera, g.vPosition) - FIELD_REACH_SHARE * (FieldExtent(g, 0) + FieldExtent(g, 8));
        // Written as a negated test so that a distance that is not a number also counts as out of
        // reach.
        if (!(reach <= ORCHARD_REACH)) {
            DeleteOrchardObjects(f);
            continue;
        }
        for (uint32_t t = 0; t < orchard.dwTrees && !full; ++t) {
            strDrzewko& tree = trees[t];
            if (tree.byKind >= TreeDefs::dwDefs)
                continue;
            const float d = Flat(camera, tree.vPosition);
            if (d > ORCHARD_REACH) {
                DeleteTreeAndFruit(tree);
                continue;
            }
            tree.fDistance = d;
            m_pNearTrees[m_dwNearTrees++] = &tree;
            // Checked straight after each addition, so the count never passes MAX_NEAR_TREES.
            if (m_dwNearTrees >= MAX_NEAR_TREES) {
                LogLine("dwMaxDrzewka EXCEEDED!");
                full = true;
            }
        }
    }

    uint32_t kept = m_dwNearTrees;
    // Sorting is needed only when there may be too many trees to show. The farthest ones lose
    // their objects, but m_dwNearTrees still counts them, so being on the list does not mean being
    // shown.
    if (kept >= MAX_SHOWN_TREES) {
        std::stable_sort(m_pNearTrees, m_pNearTrees + kept,
                         [](const strDrzewko* a, const strDrzewko* b) { return a->fDistance < b->fDistance; });
        for (uint32_t i = MAX_SHOWN_TREES; i < kept; ++i)
            DeleteTreeAndFruit(*m_pNearTrees[i]);
        kept = MAX_SHOWN_TREES;
    }

    const int32_t year = static_cast<int32_t>(Env.m_dwYear);
    const int32_t today = static_cast<int32_t>(Env.m_dwDayOfYear);
    const uint8_t yearByte = static_cast<uint8_t>(Env.m_dwYear & 0xFFu);
    for (uint32_t i = 0; i < kept; ++i) {
        strDrzewko& tree = *m_pNearTrees[i];
        // A planting date later than today counts as age 0 rather than going negative. The days
        // matter only for a bush in its planting year.
        const int32_t age = std::max(year - static_cast<int32_t>(tree.byPlantYear), 0);
        const int32_t days = std::max(today - static_cast<int32_t>(tree.byPlantDay), 0);
        uint32_t stage;
        // A bush planted on day 100 is a seedling to day 139, small from day 140 and grown the
        // next year. Other trees are seedlings in their planting year, small for the next two
        // years and grown from the third.
        if (TreeDefs::IsBush(tree.byKind))
            stage = age != 0 ? STAGE_GROWN : days >= static_cast<int32_t>(BUSH_SMALL_DAYS) ? STAGE_SMALL : STAGE_SEEDLING;
        else
            stage = age == 0 ? STAGE_SEEDLING : age <= 2 ? STAGE_SMALL : STAGE_GROWN;
        // Rebuilds the mesh when it is missing or shows another stage. A creation that failed
        // leaves no handle, so it is tried again at the next update.
        if (!TreeObject(tree.hDrzewko) || (tree.byModel & MODEL_STAGE_BITS) != stage)
            CreateTreeObject(&tree, stage);

        // ZbierzOwoce stores the year of picking, which keeps this at 0 until a later year.
        tree.byFruit = (stage == STAGE_GROWN && tree.byPickYear < yearByte) ? FruitOnDay(Env.m_dwDayOfYear) : 0;
        if (tree.byFruit == 0)
            DeleteTreeObject(&tree.hFruit);
        else
            ShowTreeFruit(&tree);
    }
}

// ---- Tree and fruit objects --------------------------------------------------------------

void EPlantMgr::CreateTreeObject(strDrzewko* tree, uint32_t stage)
{
    if (!tree)
        return;
    // The fruit goes too, because it was chosen and turned to suit the old model, and both the
    // variant and the yaw are drawn anew below.
    DeleteTreeAndFruit(*tree);
    const strTreeDef* def = DefOf(*tree);
    if (!def)
        return;
    stage = std::min(stage, STAGE_GROWN);
    // Clears the old variant but keeps the old stage, which is replaced only once the new mesh
    // exists.
    tree->byModel &= MODEL_STAGE_BITS;
    const char(*list)[TREE_DEF_PATH_CHARS] = stage == STAGE_SEEDLING ? def->szSeedlings
                                             : stage == STAGE_SMALL  ? def->szSmallTrees
                                                                     : def->szGrownTrees;
    const uint32_t models = std::min<uint32_t>(stage == STAGE_SEEDLING ? def->dwSeedlings
                                               : stage == STAGE_SMALL  ? def->dwSmallTrees
                                                                       : def->dwGrownTrees,
                                               TREE_DEF_MODELS);
    const uint32_t variant = models > 1 ? static_cast<uint32_t>(GameRand()) % models : 0;
    tree->byModel = static_cast<uint8_t>((tree->byModel & MODEL_STAGE_BITS) | (variant << MODEL_VARIANT_SHIFT));
    tree->fAngle = RandomFloat(1.0f) * PI;

    // The variant is 0 when the stage has one model or none listed, so the list's first path is
    // used then.
    const char* model = list[variant];
    const uint32_t flags = (stage == STAGE_GROWN && !def->bBush) ? GROWN_TREE_FLAGS : TREE_FLAGS;
    HOBJECT object = AddTreeMesh(model, flags, *tree);
    if (!object) {
        LogStr2("FAILED to create hDrzewko ", model);
        return;
    }
    object->bHedge = 1;
    tree->hDrzewko = TreeHandle(object);
    tree->byModel = static_cast<uint8_t>((tree->byModel & ~MODEL_STAGE_BITS) | stage);
}

void EPlantMgr::ShowTreeFruit(strDrzewko* tree)
{
    const strTreeDef* def = tree ? DefOf(*tree) : nullptr;
    if (!def)
        return;
    if (tree->byFruit == 0) {
        DeleteTreeObject(&tree->hFruit);
        return;
    }
    // The fruit models are grouped by the tree's variant, so the fruit fits the crown it hangs on.
    // Four bits can hold up to 15, hence the limit.
    const uint32_t variant = std::min<uint32_t>(tree->byModel >> MODEL_VARIANT_SHIFT, TREE_DEF_MODELS - 1);
    const uint32_t models = std::min<uint32_t>(def->dwFruits[variant], TREE_DEF_MODELS);
    // Leaving here also protects the divisions below from a zero.
    if (models == 0) {
        char line[LOG_LINE_CHARS];
        std::snprintf(line, sizeof(line), "drzewko %s - brak owocow dla %s", def->szName, def->szGrownTrees[variant]);
        LogLine(line);
        return;
    }
    // Splits 0 to 100 fruit evenly among the models. With three, the limits are 33 and 66, so 40
    // fruit shows stage 1 and 80 stage 2. With two, they are 50 and 100, and a full 100 comes out
    // as 2 and is held to 1.
    uint32_t stage = tree->byFruit < 100 / models ? 0 : tree->byFruit < 200 / models ? 1 : 2;
    stage = std::min(stage, models - 1);
    // The same stage means the same model, so the mesh is left in place.
    if (TreeObject(tree->hFruit) && tree->byFruitStage == stage)
        return;
    DeleteTreeObject(&tree->hFruit);
    const char* model = def->szFruits[variant][stage];
    char line[LOG_LINE_CHARS];
    std::snprintf(line, sizeof(line), "Dla drzewka %s tworze owoce %s", def->szName, model);
    LogLine(line);
    tree->hFruit = TreeHandle(AddTreeMesh(model, FRUIT_FLAGS, *tree));
    tree->byFruitStage = static_cast<uint8_t>(stage);
}

void EPlantMgr::ZbierzOwoce(strDrzewko* tree, int32_t amount)
{
    if (!tree || amount == 0 || tree->byFruit == 0)
        return;
    // No more is picked than the tree carries: asking for 100 from a tree with 80 takes 80, and
    // the log and the skill count those 80.
    amount = std::min<int32_t>(amount, tree->byFruit);
    const int32_t left = tree->byFruit - amount;
    tree->byFruit = static_cast<uint8_t>(left > FULL_FRUIT ? 0 : left);
    tree->byPickYear = static_cast<uint8_t>(Env.m_dwYear & 0xFFu);
    char line[64];
    std::snprintf(line, sizeof(line), "%s%i", "PlantMgr::ZbierzOwoce ", amount);
    LogLine(line);
    Player.GrowSkill(SKILL_PICKING, static_cast<float>(amount) * PICK_SKILL);
    // What is left may fall into a lower fruit stage, so ShowTreeFruit swaps the mesh if needed.
    if (tree->byFruit)
        ShowTreeFruit(tree);
    else
        DeleteTreeObject(&tree->hFruit);
}
