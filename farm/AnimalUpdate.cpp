// The animals' world: the places and heaps found at world start, the
// per-frame update (slurry tanker, forage wagon, heaps, hay bales, the
// animals' figures, clips and calls) and the species descriptions.
#include "farm/AnimalMgr.h"

#include "audio/SoundMgr.h"
#include "core/base/Log.h"
#include "core/base/Orientation.h"
#include "core/base/TextCase.h"
#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "core/objects/ObjectOps.h"
#include "environment/FX.h"
#include "physics/Physics.h"
#include "physics/cargo/CapacityShare.h"
#include "physics/machines/MachineParts.h"
#include "physics/vehicles/Truck.h"
#include "player/Player.h"
#include "ui/Menu.h"

#include <cmath>
#include <cstring>

namespace {

constexpr char GRASS_HEAP_FILE[] = "prefabs\\world\\buildings\\ensilage_grass.x";
constexpr char DUNG_HEAP_FILE[] = "prefabs\\world\\buildings\\ensilage_dung.x";
constexpr char SILAGE_HEAP_FILE[] = "prefabs\\world\\buildings\\ensilage_corn.x";
constexpr uint32_t ANIMAL_OBJECT_FLAGS = 129;
constexpr int32_t ANIMAL_OBJECT_RANGE = 200;
// A heap is hidden while its stock is below this amount, whatever the capacity is.
constexpr float HEAP_SHOWN_FROM = 100.0f;
constexpr float SLURRY_FILL_REACH = 2.0f;
constexpr float SLURRY_FILL_RATE = 1000.0f;
constexpr float WAGON_UNLOAD_REACH = 5.0f;
constexpr float WAGON_UNLOAD_RATE = 1000.0f;
constexpr double WAGON_MIN_LOAD = 0.0005;
constexpr float HAY_REACH = 80.0f;
constexpr int HAY_EFFECTS = 10;
constexpr float COW_PEN_HEIGHT = 1.14f;

// Spacing between two animals of a species in a pen.
constexpr float SPACING[ANIMAL_SPECIES] = {2.6f, 1.0f, 1.0f, 2.6f, 1.4f, 1.4f};
// PEN_2_FROM and PEN_3_FROM are compared with an animal's index in its table, not with the herd's
// size. For cows, entries 0 to 4 use pen "cow1", 5 to 19 one of the "2" pens, and 20 to 49 one of
// the "3" pens.
constexpr int PEN_2_FROM[ANIMAL_SPECIES] = {5, 10, 10, 5, 10, 10};
constexpr int PEN_3_FROM[ANIMAL_SPECIES] = {20, 50, 50, 10, 20, 20};
constexpr const char* MODELS[ANIMAL_SPECIES] = {
    "models\\animals\\cow\\cow.x",     "models\\animals\\hen\\hen.x",     "models\\animals\\duck\\duck.x",
    "models\\animals\\horse\\horse.x", "models\\animals\\goat\\goat.x", "models\\animals\\sheep\\sheep.x"};
constexpr const char* LOG_NAMES[ANIMAL_SPECIES] = {"krowa", "kura", "kaczka", "kon", "koza", "ofca"};
constexpr const char* PEN_SUFFIX[ANIMAL_PENS] = {"1", "2", "2a", "3", "3a", "3b"};

// The clip names of one species. The three lists end at their first null pointer; a null lieDown
// or bend means the species lacks that whole branch of the animation cycle.
struct strClipTable {
    const char* idle[ANIMAL_CLIPS];
    const char* lieDown;
    const char* lying[ANIMAL_CLIPS];
    const char* standUp;
    const char* bend;
    const char* eating[ANIMAL_CLIPS];
    const char* raiseHead;
};
// Rows follow the species indices, so their order must match ANIMAL_COW to ANIMAL_SHEEP. Cows can
// both lie down and eat, hens and ducks just lie down, and horses, goats and sheep just eat.
const strClipTable CLIPS[ANIMAL_SPECIES] = {
    {{"cowidle1", "cowidle2", "cowidle3"}, "cowkladzie", {"cowlezy1", "cowlezy2"}, "cowstaje", "cowpochyla",
     {"cowje1", "cowje2"}, "cowpodnosi"},
    {{"hendziobie"}, "hensiada", {"hensiedzi"}, "henwstaje", nullptr, {}, nullptr},
    {{"duckstoi1", "duckstoi2"}, "ducksiada", {"ducksiedzi1", "ducksiedzi"}, "duckwstaje", nullptr, {}, nullptr},
    {{"konidle1", "konidle2", "konidle3"}, nullptr, {}, nullptr, "konpochyla", {"konje"}, "konpodnosi"},
    {{"goatidle1", "goatidle2", "goatidle3"}, nullptr, {}, nullptr, "goatpochyla", {"goatje"}, "goatpodnosi"},
    {{"sheepidle1", "sheepidle2", "sheepidle3"}, nullptr, {}, nullptr, "sheeppochyla", {"sheepje"},
     "sheeppodnosi"},
};

// Draws in this file go through the replaceable m_pRand, so adding, dropping or reordering a draw
// shifts the results a scripted sequence gives to the later ones.
int Rand() { return CAnimalMgr::m_pRand(); }
// 0..1 from the low 15 bits of a draw.
float RandUnit() { return static_cast<float>(Rand() & 0x7FFF) / 32768.0f; }
// A playback speed from 0.8 to about 1.2, drawn anew for each clip so that animals of one species
// drift out of step.
float ClipSpeed() { return 0.8f + 0.4f * RandUnit(); }

// Distance in the x-z plane. Height is ignored, so a point well above or below the other still
// counts as near.
float FlatDistance(const vm::Float3& a, const vm::Float3& b)
{
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Both buffers must hold ANIMAL_CLIP_NAME bytes. A null source becomes an empty string, and a name
// longer than 63 characters is cut.
void CopyName(char* to, const char* from)
{
    std::snprintf(to, ANIMAL_CLIP_NAME, "%s", from ? from : "");
}

// Copies up to the first null entry or ANIMAL_CLIPS names and returns how many were copied. The
// callers use that count as the modulus of a random pick, so zero has to be tested before picking.
int CopyClips(char (*to)[ANIMAL_CLIP_NAME], const char* const* from)
{
    int count = 0;
    for (int i = 0; i < ANIMAL_CLIPS && from[i]; ++i)
        CopyName(to[count++], from[i]);
    return count;
}

// Starts the clip and records the phase together. NextAnimation reads that phase when the clip is
// done, so the two must stay in step.
void Play(strAnimal* a, const char* clip, int32_t phase)
{
    PlayObjectAnimation(a->hObject, clip, 0, ClipSpeed());
    a->AnimalPhase = phase;
}

// Picks a random idle clip. With no idle clips it logs the line with the model's name and sets the
// standing phase, which also avoids a modulus by zero.
void PlayIdle(const strAnimalSpecies& sp, strAnimal* a, const char* missingLine)
{
    if (sp.iIdleCount <= 0) {
        LogStr2(missingLine, sp.szModel);
        a->AnimalPhase = PHASE_STANDING;
        return;
    }
    Play(a, sp.szIdle[Rand() % sp.iIdleCount], PHASE_STANDING);
}

// Scales a heap's height by its stock's share of the capacity, held within 0 to 1, so a stock
// above its capacity doesn't grow the heap further. Grass at 20,000 of 80,000 gives r = 0.25, a
// height scale of 3.5 * 0.25 = 0.875 and, with raise set, a position 0.125 above the place. A null
// heap is accepted, since a world may lack the place.
void PlaceHeap(HOBJECT heap, const CAnimalMgr::strServicePlace& place, float value, float capacity,
               float width, float height, bool raise)
{
    if (!heap)
        return;
    if (value < HEAP_SHOWN_FROM) {
        heap->dwFlags &= ~OBJFLAG_DRAWABLE;
        return;
    }
    heap->dwFlags |= OBJFLAG_DRAWABLE;
    float r = capacity > 0.0f ? value / capacity : 0.0f;
    r = r < 0.0f ? 0.0f : (r > 1.0f ? 1.0f : r);
    const vm::Float3 scale{width, height * r, width};
    SetObjectScale(&scale, heap);
    if (raise) {
        const vm::Float3 at{place.vPosition.x, place.vPosition.y + 0.5f * r, place.vPosition.z};
        SetObjectPosition(&at, heap, false);
    }
}

// Clears the place first, so a world without the named object leaves no handle or position from an
// earlier one. The position is copied once and does not follow the object afterwards.
void FindPlace(const char* name, CAnimalMgr::strServicePlace* place)
{
    *place = CAnimalMgr::strServicePlace{};
    const HOBJECT object = Engine.FindObjectByName(name, false, false);
    if (!object)
        return;
    place->hObject = object;
    place->vPosition = object->vPosition;
    place->bExists = 1;
}

// Returns null when the place was not found, so FindPlace must have run for it. The heap takes the
// position and orientation of the place's object and starts out drawable; the next PlaceHeap call
// decides whether it stays visible.
HOBJECT MakeHeap(const char* file, const CAnimalMgr::strServicePlace& place)
{
    if (!place.bExists || !place.hObject)
        return nullptr;
    const HOBJECT heap = Engine.AddObjectFromFile(OBJECT_MESH, file, OBJFLAG_DRAWABLE, 0, &place.vPosition, nullptr,
                                                  &place.hObject->Orientation);
    if (heap)
        heap->bKeep = 1;   // never streamed out by distance
    return heap;
}

// The vehicle hitched behind the player's current vehicle, when it has one.
HOBJECT VehicleBehindPlayer()
{
    if (!Player.m_bJazda || !Player.m_hObject || !Player.m_hObject->hTruck)
        return nullptr;
    const HOBJECT behind = Player.m_hObject->hTruck->hRearPartner;
    // Callers use hTruck and its description without testing them again, so both are checked here.
    return behind && behind->bActive && behind->hTruck && behind->hTruck->pDsc ? behind : nullptr;
}

// Whether a bale may be eaten: loose goods (bale and small-bale bytes only,
// never a vehicle or its part), with a body, not on a trailer or loader,
// not carried by the player and not held by a front loader.
bool IsLooseBale(HOBJECT o)
{
    if (!IsGoodsObject(o) || !(o->bBale || o->bSmallBale))
        return false;
    // A bale already eaten stays in the object table with bDeleteMe set; rejecting it here keeps
    // it from being counted as feed twice.
    if (!o->pBody || o->bDeleteMe || o->bOnTrailer || o->bOnLoader)
        return false;
    return o != Player.m_hCarriedObject && !Physics.IsBaleHeld(o);
}

// Feed gained from one bale. The small-bale flag is tested first, so it decides the amount even if
// bBale is set too.
float BaleFeed(HOBJECT o)
{
    if (o->bSmallBale)
        return o->bGrass ? 600.0f : 400.0f;
    return o->bGrass ? 750.0f : 500.0f;
}

} // namespace

// Rebuilds the descriptions from the constant tables. It must run before the first SpawnAnimal or
// NextAnimation, which take the model, thresholds and clip counts from m_Species.
void CAnimalMgr::SetupSpecies()
{
    for (int s = 0; s < ANIMAL_SPECIES; ++s) {
        strAnimalSpecies& sp = m_Species[s];
        // Blanking the entry first empties the unused clip slots and makes a repeated setup start
        // from the same state.
        sp = strAnimalSpecies{};
        std::snprintf(sp.szModel, sizeof(sp.szModel), "%s", MODELS[s]);
        const strClipTable& c = CLIPS[s];
        sp.iIdleCount = CopyClips(sp.szIdle, c.idle);
        sp.bHasLieDown = c.lieDown ? 1 : 0;
        sp.iLyingCount = CopyClips(sp.szLying, c.lying);
        CopyName(sp.szLieDown, c.lieDown);
        CopyName(sp.szStandUp, c.standUp);
        sp.bHasBend = c.bend ? 1 : 0;
        sp.iEatingCount = CopyClips(sp.szEating, c.eating);
        CopyName(sp.szBend, c.bend);
        CopyName(sp.szRaiseHead, c.raiseHead);
        sp.iPenThreshold[0] = PEN_2_FROM[s];
        sp.iPenThreshold[1] = PEN_3_FROM[s];
        for (int p = 0; p < ANIMAL_PENS; ++p)
            std::snprintf(sp.szPens[p], ANIMAL_CLIP_NAME, "%s%s", AnimalSpeciesWord(s), PEN_SUFFIX[p]);
    }
}

// The places are looked up before the heaps are made, because MakeHeap copies their position and
// orientation. The heap handles are overwritten without being deleted, so an earlier world's heaps
// must already have gone through OnLeaveWorld.
void CAnimalMgr::OnEnterWorld()
{
    m_szMorningText[0] = 0;
    SetupSpecies();
    m_fHayTimer = 0.0f;
    FindPlace("tankowanie_nawozu", &m_ManurePlace);
    FindPlace("wysyp_trawy", &m_GrassPlace);
    FindPlace("dung_pile", &m_DungPlace);
    FindPlace("wysyp_silage", &m_SilagePlace);
    m_hDungHeap = MakeHeap(DUNG_HEAP_FILE, m_DungPlace);
    m_hGrassHeap = MakeHeap(GRASS_HEAP_FILE, m_GrassPlace);
    m_hSilageHeap = MakeHeap(SILAGE_HEAP_FILE, m_SilagePlace);
}

// Each heap handle is set to null after deletion, so a second call does not delete it again. The
// tables are emptied too, so a herd to be kept must be saved before this call.
void CAnimalMgr::OnLeaveWorld()
{
    for (HOBJECT* heap : {&m_hGrassHeap, &m_hDungHeap, &m_hSilageHeap}) {
        if (*heap)
            Engine.DeleteObject(*heap);
        *heap = nullptr;
    }
    m_ManurePlace = m_GrassPlace = m_DungPlace = m_SilagePlace = strServicePlace{};
    for (int s = 0; s < ANIMAL_SPECIES; ++s)
        for (int i = 0; i < TableSize(s); ++i)
            RemoveAnimal(&Table(s)[i]);
    CountAnimals();
}

// The tanker and wagon change the stocks before the heaps are resized, so their effect shows in
// the same frame. Hay bales are handled after the heaps, since their test needs the grass heap's
// box, and their feed shows in the next frame.
void CAnimalMgr::Update()
{
    FillSlurryTanker();
    UnloadForageWagon();
    UpdateGrassHeap();
    UpdateSilageHeap();
    UpdateDungHeap();
    FeedHayBales();
    CountAnimals();
    UpdateAnimals();
    // The morning text waits until the hint on screen has run out, then is shown once and cleared.
    if (m_szMorningText[0] && Panel.m_fHintTime <= 0.0f) {
        HintBox(m_szMorningText, true);
        m_szMorningText[0] = 0;
    }
}

// Moves liquid manure from the stock into a tanker hitched behind the player's vehicle while it
// stands at the filling point. It works per frame and needs no key press.
void CAnimalMgr::FillSlurryTanker()
{
    if (!m_ManurePlace.bExists || m_fManure <= 0.0f)
        return;
    const HOBJECT tanker = VehicleBehindPlayer();
    if (!tanker)
        return;
    strTruck* t = tanker->hTruck;
    const strVehicleDsc& d = DescriptionOf(t);
    if (!d.nawoz || !d.plynny || t->dTankContent >= d.grain_capacity)
        return;
    // The reach is measured from the "pipe" socket of the first attachment that has one; a tanker
    // without such a socket is measured from its own position.
    vm::Float3 at = tanker->vPosition;
    for (uint32_t i = 0; i < t->dwAttachments && i < static_cast<uint32_t>(TRUCK_ATTACHMENTS); ++i) {
        vm::Float3 pipe;
        if (t->hAttachments[i] && GetObjectSocket(t->hAttachments[i], "pipe", &pipe, nullptr)) {
            at = pipe;
            break;
        }
    }
    if (FlatDistance(at, m_ManurePlace.vPosition) > SLURRY_FILL_REACH)
        return;
    // The amount scales with the frame time, so the filling speed doesn't depend on the frame
    // rate: a frame time of 0.02 moves 20 units.
    const float flow = SLURRY_FILL_RATE * Engine.m_FrameTime;
    t->dTankContent += flow;
    if (t->dTankContent > d.grain_capacity)
        t->dTankContent = d.grain_capacity;
    // The fill factor is derived from the tank content, so it has to be refreshed after each
    // change of it.
    t->dFillFactor = CapacityShare(t->dTankContent, d.grain_capacity);
    m_fManure -= flow;
    if (m_fManure < 0.0f)
        m_fManure = 0.0f;
}

// Empties a forage wagon hitched behind the player's vehicle into the grass stock. Each frame adds
// 1000 * frame time of grass and takes 0.1 * frame time off BalerFill, so a drop of 0.5 in the
// fill yields 5,000 grass.
void CAnimalMgr::UnloadForageWagon()
{
    if (!m_GrassPlace.bExists || m_fGrass > m_fGrassCapacity)
        return;
    const HOBJECT wagon = VehicleBehindPlayer();
    if (!wagon)
        return;
    strTruck* t = wagon->hTruck;
    const strVehicleDsc& d = DescriptionOf(t);
    if (!d.prasa || !d.samozbierajaca || t->BalerFill < WAGON_MIN_LOAD)
        return;
    t->fBalerFlapAngle = 0.0f;
    HOBJECT point = wagon;
    // Index i must be valid in the description, in the truck's own attachment count and in the
    // fixed array, hence the three limits. There is no break, so with several flaps the last one
    // becomes the unloading point.
    for (uint32_t i = 0; i < d.dwAttachments && i < t->dwAttachments && i < static_cast<uint32_t>(TRUCK_ATTACHMENTS);
         ++i)
        if (d.attachment[i].baler_flap && t->hAttachments[i])
            point = t->hAttachments[i];
    if (FlatDistance(point->vPosition, m_GrassPlace.vPosition) > WAGON_UNLOAD_REACH)
        return;
    // A random point up to 2 units to each side of the unloading point in x and z, and 1.8 to 3.8
    // below it. It is drawn again for each effect so that they spread out.
    auto around = [&point]() {
        return vm::Float3{point->vPosition.x + (RandUnit() * 4.0f - 2.0f),
                          point->vPosition.y - 2.8f + (RandUnit() * 2.0f - 1.0f),
                          point->vPosition.z + (RandUnit() * 4.0f - 2.0f)};
    };
    vm::Float3 at = around();
    FX.CreateEffect("afx_koszenie", &at);
    for (int i = 0; i < 3; ++i) {
        at = around();
        FX.CreateEffect("afx_mower", &at);
    }
    m_fGrass += WAGON_UNLOAD_RATE * Engine.m_FrameTime;
    t->fBalerFlapAngle = 0.1f;
    t->BalerFill -= 0.1 * Engine.m_FrameTime;
    Physics.KeepMachineAwake(wagon);
}

void CAnimalMgr::UpdateGrassHeap() { PlaceHeap(m_hGrassHeap, m_GrassPlace, m_fGrass, m_fGrassCapacity, 1.0f, 3.5f, true); }

void CAnimalMgr::UpdateSilageHeap()
{
    PlaceHeap(m_hSilageHeap, m_SilagePlace, m_fSilage, m_fSilageCapacity, 0.8f, 2.5f, true);
}

void CAnimalMgr::UpdateDungHeap() { PlaceHeap(m_hDungHeap, m_DungPlace, m_fDung, m_fDungCapacity, 1.0f, 0.5f, false); }

// Turns loose bales lying inside the grass heap's box into grass. The scan over the mesh objects
// runs once every 0.8 to 1.6 units of frame time rather than each frame, and the timer stands
// still while the stock is above its capacity.
void CAnimalMgr::FeedHayBales()
{
    if (!m_GrassPlace.bExists || m_fGrass > m_fGrassCapacity)
        return;
    m_fHayTimer -= Engine.m_FrameTime;
    if (m_fHayTimer > 0.0f)
        return;
    m_fHayTimer = 0.8f + 0.8f * RandUnit();
    for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i) {
        const HOBJECT o = &Engine.m_hObjects[i];
        // The cheap tests on flags and distance come first, so the box test runs just for bales
        // near the grass place.
        if (!IsLooseBale(o) || FlatDistance(o->vPosition, m_GrassPlace.vPosition) > HAY_REACH)
            continue;
        // The heap object itself supplies the box, so without a heap no bale is eaten.
        if (!m_hGrassHeap || !Physics.IsPointInVehicleBox(&o->vPosition, m_hGrassHeap, true, true))
            continue;
        m_fGrass += BaleFeed(o);
        for (int e = 0; e < HAY_EFFECTS; ++e)
            FX.CreateEffect("e_siano", &o->vPosition);
        // The bale is just marked here, which leaves the object table unchanged while the loop
        // walks it.
        o->bDeleteMe = 1;
    }
}

void CAnimalMgr::UpdateAnimals()
{
    for (int s = 0; s < ANIMAL_SPECIES; ++s)
        UpdateSpecies(s);
}

// Brings the figures in line with the table: an entry in use without an object gets one, and a
// free entry that still has one is removed. A new game, a purchase or a load therefore needs to
// set just the entries; the figures follow from here.
void CAnimalMgr::UpdateSpecies(int species)
{
    strAnimal* table = Table(species);
    for (int i = 0; i < TableSize(species); ++i) {
        strAnimal& a = table[i];
        if (a.bInUse && !a.hObject) {
            SpawnAnimal(species, i);
            continue;
        }
        if (!a.bInUse) {
            if (a.hObject)
                RemoveAnimal(&a);
            continue;
        }
        // A clip runs to its end before the next phase is chosen, so the phase changes between
        // clips and not in the middle of one.
        if (!IsObjectAnimationDone(a.hObject))
            continue;
        NextAnimation(species, &a);
        // NextAnimation has just set or cleared the drawable flag by camera distance, so a hidden
        // animal makes no call.
        if (a.hObject && (a.hObject->dwFlags & OBJFLAG_DRAWABLE))
            PlayAnimalSound(species, &a);
    }
}

// Picks a pen by the entry's index, then a free spot in it, and creates the figure in the standing
// phase. If the pen or the model is missing, hObject stays null and UpdateSpecies tries again on
// its next pass. The entry's stored position and phase are not used but overwritten, so loaded
// animals get new spots.
void CAnimalMgr::SpawnAnimal(int species, int entry)
{
    const strAnimalSpecies& sp = m_Species[species];
    const char* word = AnimalSpeciesWord(species);
    char pen[ANIMAL_CLIP_NAME];
    if (entry >= sp.iPenThreshold[1]) {
        const int pick = Rand() % 3;
        std::snprintf(pen, sizeof(pen), "%s%s", word, pick == 1 ? "3a" : (pick == 2 ? "3b" : "3"));
    } else if (entry >= sp.iPenThreshold[0]) {
        std::snprintf(pen, sizeof(pen), "%s%s", word, (Rand() & 1) ? "2a" : "2");
    } else {
        std::snprintf(pen, sizeof(pen), "%s1", word);
    }
    const HOBJECT penObject = Engine.FindObjectByName(pen, false, false);
    if (!penObject)
        return;

    strAnimal* table = Table(species);
    const vm::Float3& lo = penObject->vWorldMin;
    const vm::Float3& hi = penObject->vWorldMax;
    const float height = penObject->vPosition.y + (species == ANIMAL_COW ? COW_PEN_HEIGHT : 0.0f);
    vm::Float3 at{0.0f, height, 0.0f};
    for (int tries = 0;; ++tries) {
        // After 80 crowded points the last one drawn is used anyway, so a full pen ends in
        // overlapping animals rather than an endless loop.
        if (tries == ANIMAL_SPAWN_TRIES) {
            LogStr2("Przerywam sprawdzanie zwierzakow bo ile hit dla ", LOG_NAMES[species]);
            break;
        }
        at.x = lo.x + (hi.x - lo.x) * RandUnit();
        at.z = lo.z + (hi.z - lo.z) * RandUnit();
        bool crowded = false;
        // Compares with the table positions of the species' other entries that have a figure.
        // Entries not yet spawned are skipped, since their positions may be old ones from a saved
        // game.
        for (int j = 0; j < TableSize(species) && !crowded; ++j)
            crowded = j != entry && table[j].hObject && FlatDistance(table[j].vPosition, at) < SPACING[species];
        if (!crowded)
            break;
    }

    const HOBJECT object =
        Engine.AddObjectFromFile(OBJECT_SKINMESH, sp.szModel, ANIMAL_OBJECT_FLAGS, 0, &at, nullptr, nullptr);
    if (!object)
        return;
    strAnimal& a = table[entry];
    a.hObject = object;
    object->iLightRange = ANIMAL_OBJECT_RANGE;
    const float heading = RandUnit() * 6.2831853f;
    strOrientation turn;
    SetOrientationEuler(&turn, heading, 0.0f, 0.0f);
    SetObjectOrientation(object, &turn);
    // A cow is moved along its heading after the spacing test, so the gap to its neighbours can
    // differ from the tested one.
    if (species == ANIMAL_COW) {
        at.x += turn.vForward.x;
        at.z += turn.vForward.z;
        SetObjectPosition(&at, object, false);
    }
    // Stored after the shift, so spacing tests for later animals use the point where this one
    // really stands.
    a.vPosition = at;
    const vm::Float3 one{1.0f, 1.0f, 1.0f};
    SetObjectScale(&one, object);
    PlayIdle(sp, &a, "Brak animacji Idle dla ");
}

// Chooses the clip that follows the finished one; a->hObject must not be null. Lying and eating
// each start with one clip and then end with a chance of 1 in 4 after each clip, so they last four
// clips on average.
void CAnimalMgr::NextAnimation(int species, strAnimal* a)
{
    const strAnimalSpecies& sp = m_Species[species];
    // Beyond the show range the animal is hidden and its phase kept, so the cycle goes on from the
    // same point once the camera is near again.
    if (FlatDistance(a->hObject->vPosition, Engine.m_vFrameCamera) > ANIMAL_SHOW_RANGE) {
        a->hObject->dwFlags &= ~OBJFLAG_DRAWABLE;
        return;
    }
    a->hObject->dwFlags |= OBJFLAG_DRAWABLE;
    switch (a->AnimalPhase) {
    case PHASE_STANDING:
        // The bend draw happens just when lying down was not chosen. A cow therefore lies down in
        // 1/4 of cases, bends in 3/4 * 1/2 = 3/8 and idles in the remaining 3/8; a horse, with no
        // lie-down clip, bends in half of them.
        if (sp.bHasLieDown && Rand() % 4 == 0)
            Play(a, sp.szLieDown, PHASE_LYING_DOWN);
        else if (sp.bHasBend && Rand() % 2 == 0)
            Play(a, sp.szBend, PHASE_BENDING);
        else
            PlayIdle(sp, a, "Brak animacji idle dla ");
        break;
    case PHASE_LYING_DOWN:
        if (sp.iLyingCount > 0)
            Play(a, sp.szLying[Rand() % sp.iLyingCount], PHASE_LYING);
        else
            Play(a, sp.szStandUp, PHASE_STANDING_UP);
        break;
    case PHASE_LYING:
        if (sp.iLyingCount <= 0 || Rand() % 4 == 0)
            Play(a, sp.szStandUp, PHASE_STANDING_UP);
        else
            Play(a, sp.szLying[Rand() % sp.iLyingCount], PHASE_LYING);
        break;
    case PHASE_BENDING:
        if (sp.iEatingCount > 0)
            Play(a, sp.szEating[Rand() % sp.iEatingCount], PHASE_EATING);
        else
            Play(a, sp.szRaiseHead, PHASE_RAISING_HEAD);
        break;
    case PHASE_EATING:
        if (sp.iEatingCount <= 0 || Rand() % 4 == 0)
            Play(a, sp.szRaiseHead, PHASE_RAISING_HEAD);
        else
            Play(a, sp.szEating[Rand() % sp.iEatingCount], PHASE_EATING);
        break;
    case PHASE_STANDING_UP:
    case PHASE_RAISING_HEAD:
        PlayIdle(sp, a, "Brak animacji idle dla ");
        break;
    default: {
        char line[320];
        std::snprintf(line, sizeof(line), "%s%s%i", sp.szModel, " - nieznana faza ", a->AnimalPhase);
        LogLine(line);
        break;
    }
    }
}

// Called once per finished clip. Within range a call is made one time in five, with one of five
// numbered files, such as "sounds\\animals\\cow3.wav" for a draw that leaves 2.
void CAnimalMgr::PlayAnimalSound(int species, const strAnimal* a)
{
    if (FlatDistance(a->hObject->vPosition, Engine.m_vFrameCamera) > ANIMAL_SOUND_RANGE || Rand() % 5 != 0)
        return;
    char file[128];
    std::snprintf(file, sizeof(file), "sounds\\animals\\%s%u.wav", AnimalSpeciesWord(species),
                  static_cast<unsigned>(Rand() % 5 + 1));
    SoundMgr.PlaySound3DOnce(file, &a->hObject->vPosition, ANIMAL_SOUND_RANGE);
}
