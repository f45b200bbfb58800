// The stations and info points: registering them from the world's objects,
// the marker effects, finding the station the player stands at, the prompts
// and the stations section of a saved game.
//
// Stations section (52 bytes, little-endian):
//   float home fuel, float fertiliser, float second supply,
//   10 x float seed of crop kinds 0-9.
// Every float adds 4 to the stream's byte counter of its direction.
#include "farm/Stations.h"

#include "core/base/Log.h"
#include "core/base/Random.h"
#include "core/base/SaveStream.h"
#include "core/base/TextCase.h"
#include "core/base/TextMgr.h"
#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "core/objects/ObjectOps.h"
#include "environment/FX.h"
#include "farm/FBMgr.h"
#include "multiplayer/Multi.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "player/Player.h"

#include <cmath>
#include <cstring>

// Matches world objects by name or file name into two tables, then checks the player's position
// against them while the game runs. RegisterInfoPoint and RegisterStation fill the tables, which
// ClearInfoPoints and ResetStations have to empty first. UpdateInfoPoints shows the markers and
// refreshes the info point flag on every call, whereas Update searches the stations on a random
// timer and leaves its answer in m_bAtStation and m_iCurrentStation for GetCurrentStation. Save
// and Load carry the yard's stocks. Load must come after ResetStations, which sets those stocks
// back to their starting values.
float CStations::m_fHomeFuel = 1000.0f;

namespace {

constexpr float START_HOME_FUEL = 1000.0f;
constexpr float HOME_RANGE = 250.0f;            // yard buildings, horizontal from "home"
constexpr float GROUND_RAISE = 4.0f;            // shop markers: above the ground under them
constexpr float MARKER_RANGE = 100.0f;          // marker effects, horizontal, inclusive
constexpr float AT_POINT_RANGE = 9.0f;          // standing at a point, horizontal, strictly less
constexpr float MARKER_EVERY = 2.13f;           // seconds between two marker effects
constexpr float SEARCH_EVERY = 0.125f;          // the station search: 0.125-0.25 s
constexpr const char* MARKER_EFFECT = "afx_info";

// ---- Info points ----------------------------------------------------------------

enum class EInfoPlace { Object, Socket, OptionalSocket, Ground };

// One test for an info point, with the place of the point and the keys of its three texts. The row
// order matters when an object fits several rows: a file name with "buildings\car_service_home"
// already fits the "buildings\car_service" row, because that text need only be contained.
struct strInfoRow {
    const char* text;       // compared with the name or the file name
    bool bFileName;         // the file name, else the name
    bool bEquals;           // the name equals it (ignoring case), else contains it
    bool bYard;             // a yard building: only within 250 of "home"
    EInfoPlace place;
    const char* keys[3];
};

// The tests of the info points, in the order they are tried.
constexpr strInfoRow INFO_ROWS[] = {
    {"shop_fruits", false, true, false, EInfoPlace::Object, {">FC005", ">FC006", ">FC007"}},
    {"train_station", false, true, false, EInfoPlace::Object, {">FC008", ">FC009", ">FC010"}},
    {"buildings\\stable", true, false, true, EInfoPlace::Socket, {">SI01", ">SI02", ">SI03"}},
    {"buildings\\sheep_barn", true, false, true, EInfoPlace::Socket, {">SI04", ">SI05", ">SI06"}},
    {"buildings\\cowshed", true, false, true, EInfoPlace::Socket, {">SI07", ">SI08", ">SI09"}},
    {"buildings\\henhouse", true, false, true, EInfoPlace::Socket, {">SI10", ">SI11", ">SI12"}},
    {"buildings\\biorafinery", true, false, true, EInfoPlace::OptionalSocket, {">SI13", ">SI14", ">SI15"}},
    {"buildings\\beets_storage", true, false, true, EInfoPlace::OptionalSocket, {">SI16", ">SI17", ">SI18"}},
    {"buildings\\silo_base", true, false, true, EInfoPlace::OptionalSocket, {">SI19", ">SI20", ">SI21"}},
    {"buildings\\barn", true, false, true, EInfoPlace::OptionalSocket, {">SI22", ">SI23", ">SI24"}},
    {"buildings\\car_service", true, false, true, EInfoPlace::OptionalSocket, {">SI25", ">SI26", ">SI27"}},
    {"buildings\\gas_station", true, false, true, EInfoPlace::OptionalSocket, {">SI28", ">SI29", ">SI30"}},
    {"buildings\\shed_upg", true, false, true, EInfoPlace::OptionalSocket, {">SI31", ">SI32", ">SI33"}},
    {"buildings\\cow_silo", true, false, true, EInfoPlace::OptionalSocket, {">SI34", ">SI35", ">SI36"}},
    {"buildings\\ensilage_corn_base", true, false, true, EInfoPlace::OptionalSocket, {">SI37", ">SI38", ">SI39"}},
    {"buildings\\ensilage_grass_base", true, false, true, EInfoPlace::OptionalSocket, {">SI40", ">SI41", ">SI42"}},
    {"buildings\\ensilage002", true, false, true, EInfoPlace::OptionalSocket, {">SI43", ">SI44", ">SI45"}},
    {"shop_car", false, false, false, EInfoPlace::Ground, {">SI46", ">SI47", ">SI48"}},
    {"bale", false, false, false, EInfoPlace::Ground, {">SI49", ">SI50", ">SI51"}},
    {"wysyp_skup", false, false, false, EInfoPlace::Ground, {">SI52", ">SI53", ">SI54"}},
    {"shop_agro", false, false, false, EInfoPlace::Ground, {">SI58", ">SI59", ">SI60"}},
    {"shop_fuel", false, false, false, EInfoPlace::Ground, {">SI61", ">SI62", ">SI63"}},
    {"shop_bank", false, false, false, EInfoPlace::Ground, {">SI64", ">SI65", ">SI66"}},
};

// A row without bEquals accepts its text anywhere, so "map_shop_fuel_2" fits "shop_fuel", while
// "shop_fruits_2" fails the "shop_fruits" row, which wants the whole name.
bool RowMatches(const strInfoRow& row, HOBJECT object)
{
    const char* text = row.bFileName ? object->szFileName : object->szName;
    return row.bEquals ? StrCmpNoCase(text, row.text) == 0 : ContainsNoCase(text, row.text);
}

// The machine store's delivery points: no info point and no later test.
bool IsStoreDeliveryPoint(HOBJECT object)
{
    // The shortened endings cover longer names: "shop_car2_out_heder" holds both "shop_car" and
    // "out_he", so it counts as a delivery point.
    return ContainsNoCase(object->szName, "shop_car") &&
           (ContainsNoCase(object->szName, "out_ca") || ContainsNoCase(object->szName, "out_tr") ||
            ContainsNoCase(object->szName, "out_he"));
}

// The target must have room for INFO_POINT_TEXT characters, the size given to snprintf. A null
// text becomes an empty string and a longer one is cut at 255 characters. Passing it through "%s"
// keeps percent signs in a game text from being read as format codes.
void CopyText(char* out, const char* text)
{
    std::snprintf(out, INFO_POINT_TEXT, "%s", text ? text : "");
}

// Where the row puts the point; false when a required socket is missing.
bool InfoPlace(const strInfoRow& row, HOBJECT object, vm::Float3* at)
{
    *at = object->vPosition;
    switch (row.place) {
    case EInfoPlace::Object:
        return true;
    case EInfoPlace::Socket:
        // The lookup's result decides here: on false RegisterInfoPoint drops the object, so
        // whatever is left in *at is not used.
        return GetObjectSocket(object, "info", at, nullptr);
    case EInfoPlace::OptionalSocket:
        // Without the socket the point stands at the object's position.
        if (!GetObjectSocket(object, "info", at, nullptr)) {
            *at = object->vPosition;
            LogStr2(object->szFileName, " failed to read info socket!");
        }
        return true;
    case EInfoPlace::Ground: {
        // Starts as the object's position, and *at takes it over only when the probe finds ground.
        // The raise is added either way: ground at height 12 puts the point at 16, while an object
        // at height 20 with no ground found gets its point at 24.
        vm::Float3 ground = object->vPosition;
        if (Physics.ProbeGround(&object->vPosition, &ground))
            *at = ground;
        at->y += GROUND_RAISE;
        return true;
    }
    }
    return true;
}

// ---- Stations -------------------------------------------------------------------

// The station tests, tried in the order 0, 1, 2, 8, 3, 4, 5, 6, 7, 9, 10.
constexpr int32_t STATION_ORDER[] = {STATION_STORAGE,       STATION_FUEL,      STATION_HOME_FUEL,
                                     STATION_HOME_WORKSHOP, STATION_BANK,      STATION_MACHINE_STORE,
                                     STATION_AGRO_SHOP,     STATION_GRAIN_SALE, STATION_BALE_BUYER,
                                     STATION_FRUIT_FACTORY, STATION_TRAIN};

// An object can pass this test for several kinds, since a contained text is enough. The home
// workshop is the one kind recognised by file name instead of name.
bool StationTest(int32_t kind, HOBJECT object)
{
    const char* name = object->szName;
    switch (kind) {
    case STATION_STORAGE: return ContainsNoCase(name, "shop_magazine");
    case STATION_FUEL: return ContainsNoCase(name, "shop_fuel");
    case STATION_HOME_FUEL: return ContainsNoCase(name, "shop_home_fuel");
    case STATION_BANK: return ContainsNoCase(name, "shop_bank");
    case STATION_MACHINE_STORE: return ContainsNoCase(name, "shop_car");
    case STATION_AGRO_SHOP: return ContainsNoCase(name, "shop_agro");
    case STATION_GRAIN_SALE: return ContainsNoCase(name, "wysyp_skup");
    case STATION_BALE_BUYER: return ContainsNoCase(name, "bale");
    case STATION_HOME_WORKSHOP: return ContainsNoCase(object->szFileName, "buildings\\car_service_home");
    case STATION_FRUIT_FACTORY: return ContainsNoCase(name, "shop_fruits");
    case STATION_TRAIN: return ContainsNoCase(name, "train_station");
    default: return false;
    }
}

// Indexed by station kind, so the entries must keep the order of the STATION_ constants. The null
// at index 6 belongs to the grain sale point and leads to an empty prompt.
constexpr const char* PROMPT_KEYS[STATION_KINDS] = {">MS18", ">MS19", ">MS20", ">MS21", ">MS22", ">MS23",
                                                    nullptr, ">NT33", ">MP121e", ">FC005", ">FC008"};

// Gives null for a missing or inactive object, so RearTruck and Update can go from object to
// vehicle to hitched vehicle without testing each step themselves.
const strTruck* TruckOf(HOBJECT object) { return object && object->bActive ? object->hTruck : nullptr; }

// The vehicle hitched behind the object's vehicle, when it has one.
const strTruck* RearTruck(const strTruck* truck) { return truck ? TruckOf(truck->hRearPartner) : nullptr; }

// Whether the kind's own conditions let the station become current.
bool KindAllows(int32_t kind, const strTruck* vehicle, const strTruck* rear, bool sprayer)
{
    switch (kind) {
    case STATION_STORAGE: {
        if (!vehicle)
            return false;
        if (sprayer)
            return true;
        if (!rear)
            return false;
        // Without a sprayer the storage needs a hitched vehicle with siewnik set, or with nawoz
        // set and no dung in its description. With nawoz and dung both set, siewnik is what still
        // lets it in.
        const bool dung = rear->pDsc && rear->pDsc->dung;
        return rear->siewnik || (rear->nawoz && !dung);
    }
    case STATION_FUEL: return vehicle != nullptr;
    // An upgrade level of 0 keeps the home tank from becoming current even though its object is in
    // the table; the workshop below follows the same rule.
    case STATION_HOME_FUEL: return vehicle && g_FBMgr.m_UpgradeLevels[FB_KIND_GAS_STATION] != 0;
    case STATION_HOME_WORKSHOP: return vehicle && g_FBMgr.m_UpgradeLevels[FB_KIND_CAR_SERVICE] != 0;
    // Grain sale points are registered like the others, but this refusal means Update cannot make
    // one current.
    case STATION_GRAIN_SALE: return false;
    // The remaining kinds, such as the bank and the shops, also work for a player on foot, when
    // vehicle is null.
    default: return true;
    }
}

// Kinds a guest of a multiplayer game cannot use.
bool GuestRefused(int32_t kind)
{
    return kind == STATION_FUEL || kind == STATION_BANK || kind == STATION_MACHINE_STORE ||
           kind == STATION_AGRO_SHOP || kind == STATION_FRUIT_FACTORY;
}

} // namespace

// ---- Info points --------------------------------------------------------------

void CStations::ClearInfoPoint(strInfoPoint* point)
{
    if (!point)
        return;
    point->hObject = nullptr;
    point->fTimer = 0.0f;
    for (char* text : point->szText)
        text[0] = 0;
}

void CStations::ClearInfoPoints()
{
    for (strInfoPoint& point : m_InfoPoints)
        ClearInfoPoint(&point);
    m_dwInfoPoints = 0;
    // m_iInfoPoint keeps its old index here and in UpdateInfoPoints, so it has a meaning only
    // while this flag is 1.
    m_bAtInfoPoint = 0;
}

// Gives the object at most one point, from the first row that accepts it. Objects that are not
// meshes of the world file are passed over, and so is everything offered once the table is full,
// without a log line.
void CStations::RegisterInfoPoint(HOBJECT object)
{
    if (!object || object->ObjectType != OBJECT_MESH || !object->bWorldFile)
        return;
    if (m_dwInfoPoints >= static_cast<uint32_t>(MAX_INFO_POINTS))
        return;
    const HOBJECT home = Player.m_hHome;
    // With no home object the distance counts as 0, so the yard rows then accept a building
    // wherever it stands. Otherwise a building at exactly 250 is already too far.
    const float d = home ? HorizontalDistance(home->vPosition, object->vPosition) : 0.0f;
    for (const strInfoRow& row : INFO_ROWS) {
        if (!RowMatches(row, object))
            continue;
        if (row.bYard && !(d < HOME_RANGE))
            continue;   // a building too far from the yard: the later tests go on
        if (row.place == EInfoPlace::Ground && std::strcmp(row.text, "shop_car") == 0 &&
            IsStoreDeliveryPoint(object))
            return;
        vm::Float3 at;
        if (!InfoPlace(row, object, &at))
            return;   // a required "info" socket is missing
        strInfoPoint& point = m_InfoPoints[m_dwInfoPoints];
        point.hObject = object;
        point.vPosition = at;
        // A timer of 0 makes the marker appear on the first update that finds the player in range.
        point.fTimer = 0.0f;
        for (int k = 0; k < 3; ++k)
            CopyText(point.szText[k], TextMgr.GetText(row.keys[k]));
        ++m_dwInfoPoints;
        return;
    }
}

void CStations::UpdateInfoPoints()
{
    m_bAtInfoPoint = 0;
    const vm::Float3& player = Player.m_vPosition;
    for (uint32_t i = 0; i < m_dwInfoPoints && i < static_cast<uint32_t>(MAX_INFO_POINTS); ++i) {
        strInfoPoint& point = m_InfoPoints[i];
        const float e = HorizontalDistance(player, point.vPosition);
        if (e > MARKER_RANGE)
            continue;
        // Timers run only for points in range, so a point left behind keeps its remaining time and
        // continues from there when the player returns.
        point.fTimer -= Engine.m_FrameTime;
        if (point.fTimer <= 0.0f) {
            FX.CreateEffect(MARKER_EFFECT, &point.vPosition);
            // The timer is set anew, not added to, so a frame's overshoot is dropped: at 0.05 s a
            // frame the next effect comes after 43 frames, 2.15 s instead of 2.13.
            point.fTimer = MARKER_EVERY;
        }
        if (e < AT_POINT_RANGE) {
            m_bAtInfoPoint = 1;
            // The loop goes on after a hit because later points still need their timers and
            // markers handled; that is also why the last match is the one kept.
            m_iInfoPoint = static_cast<int32_t>(i);
        }
    }
}

// ---- Stations -----------------------------------------------------------------

void CStations::ResetStations()
{
    for (strStation& station : m_Stations) {
        station.hObject = nullptr;
        station.kind = STATION_NONE;
        station.fRadius = 0.0f;
    }
    m_dwStations = 0;
    // The stocks are overwritten from here on, so values read by Load before this call would be
    // lost.
    m_fHomeFuel = START_HOME_FUEL;
    m_fFertiliser = 0.0f;
    m_fSecondSupply = 0.0f;
    for (float& seed : m_fSeeds)
        seed = 0.0f;
    // Lets the next Update that has a player object search at once. Until then m_bAtStation and
    // m_iCurrentStation keep their earlier values.
    m_fUpdateTimer = 0.0f;
}

void CStations::AddStation(HOBJECT object, int32_t kind)
{
    if (!object || m_dwStations >= static_cast<uint32_t>(MAX_STATIONS))
        return;
    strStation& station = m_Stations[m_dwStations];
    station.hObject = object;
    station.kind = kind;
    // Position and radius are copied once, so an object that moves later leaves its station
    // behind. A light range of 0 makes a station nobody can stand at, because Update wants a
    // distance strictly below the radius.
    station.vPosition = object->vPosition;
    station.fRadius = static_cast<float>(object->iLightRange);
    ++m_dwStations;
}

void CStations::RegisterStation(HOBJECT object)
{
    if (!object || !object->bActive || object->ObjectType != OBJECT_MESH ||
        m_dwStations >= static_cast<uint32_t>(MAX_STATIONS))
        return;
    for (int32_t kind : STATION_ORDER) {
        // The machine store's delivery points end the tests.
        if (kind == STATION_MACHINE_STORE && ContainsNoCase(object->szName, "shop_car") &&
            (ContainsNoCase(object->szName, "_out_car") || ContainsNoCase(object->szName, "_out_heder")))
            return;
        // The loop continues after a match, so a name holding both "shop_fuel" and "shop_bank"
        // gives two stations at one place. STATION_ORDER then decides which gets the lower index,
        // and Update tries that one first.
        if (StationTest(kind, object))
            AddStation(object, kind);
    }
}

// Clears the old answer, then takes the first table entry that passes KindAllows, the radius and,
// for a bale buyer, the goods check. Between searches the previous answer stands, so the current
// station can lag a little behind the player's movement.
void CStations::Update()
{
    m_fUpdateTimer -= Engine.m_FrameTime;
    if (m_fUpdateTimer > 0.0f)
        return;
    // Returning before the timer is set means each following call tries again until the player has
    // an object; the last answer stays in place meanwhile.
    const HOBJECT current = Player.m_hObject;
    if (!current)
        return;
    // The mask keeps 15 bits, so r runs from 0 to just under 1. A draw of 16384 gives r = 0.5 and
    // a wait of 0.1875 s.
    const float r = static_cast<float>(GameRand() & 0x7FFF) / 32768.0f;
    m_fUpdateTimer = SEARCH_EVERY + SEARCH_EVERY * r;
    m_iFoundGoods = 0;
    m_bAtStation = 0;
    m_iCurrentStation = 0;

    const strTruck* vehicle = TruckOf(current);
    const strTruck* rear = RearTruck(vehicle);
    const bool sprayer =
        (vehicle && vehicle->pDsc && vehicle->pDsc->sprayer) || (rear && rear->pDsc && rear->pDsc->sprayer);

    for (uint32_t i = 0; i < m_dwStations && i < static_cast<uint32_t>(MAX_STATIONS); ++i) {
        const strStation& station = m_Stations[i];
        if (!KindAllows(station.kind, vehicle, rear, sprayer))
            continue;
        if (!(Distance(Player.m_vPosition, station.vPosition) < station.fRadius))
            continue;
        if (station.kind == STATION_BALE_BUYER) {
            // A bale buyer with no goods lying there is skipped, so another station that overlaps
            // it can still be found further down the table.
            m_iFoundGoods = ValueOfDeliveredGoods(static_cast<int32_t>(i));
            if (m_iFoundGoods == 0)
                continue;
        }
        m_bAtStation = 1;
        m_iCurrentStation = static_cast<int32_t>(i);
        if (station.kind == STATION_MACHINE_STORE && station.hObject) {
            // The delivery points are named after the store's object: "shop_car1" gives
            // "shop_car1_out_car" and so on. Each buffer holds 63 characters and the end mark; a
            // longer name is cut.
            const char* name = station.hObject->szName;
            std::snprintf(m_szOutCar, sizeof(m_szOutCar), "%s_out_car", name);
            std::snprintf(m_szOutHeder, sizeof(m_szOutHeder), "%s_out_heder", name);
            std::snprintf(m_szOutTrailer, sizeof(m_szOutTrailer), "%s_out_trailer", name);
        }
        break;
    }
    // Guests cannot use the fuel station, bank, machine store, agricultural
    // shop or fruit factory.
    if (m_bAtStation && Multi.m_bMultiOn && !Multi.m_bHost && GuestRefused(m_Stations[m_iCurrentStation].kind)) {
        // This comes after the search has stopped at its first match, so a guest inside two
        // overlapping stations gets none if the first is a refused kind.
        m_bAtStation = 0;
        m_iCurrentStation = 0;
    }
}

bool CStations::GetCurrentStation(int32_t* kind)
{
    // The index is 0 while no station is current, so *kind then receives the kind of entry 0.
    // Callers must go by the return value before using it.
    if (kind && m_iCurrentStation >= 0 && m_iCurrentStation < MAX_STATIONS)
        *kind = m_Stations[m_iCurrentStation].kind;
    return m_bAtStation != 0;
}

const char* CStations::GetStationPrompt(int32_t kind)
{
    // Shared by all calls, so a prompt must be used or copied before the next one is asked for.
    static char prompt[INFO_POINT_TEXT];
    prompt[0] = 0;
    if (kind < 0 || kind >= STATION_KINDS || !PROMPT_KEYS[kind])
        return prompt;
    CopyText(prompt, TextMgr.GetText(PROMPT_KEYS[kind]));
    if (kind == STATION_BALE_BUYER)
        prompt[0] = ToUpperChar(prompt[0]);
    return prompt;
}

// ---- Stations section -----------------------------------------------------------

bool CStations::Save(FILE* file)
{
    if (!file)
        return false;
    // Each write stands to the left of "&& ok", so all 13 floats are attempted even after one
    // fails; swapping the operands would skip the rest.
    bool ok = WriteFloat(file, m_fHomeFuel);
    ok = WriteFloat(file, m_fFertiliser) && ok;
    ok = WriteFloat(file, m_fSecondSupply) && ok;
    for (float seed : m_fSeeds)
        ok = WriteFloat(file, seed) && ok;
    return ok;
}

bool CStations::Load(FILE* file)
{
    if (!file)
        return false;
    // Collects the whole section first, so a short file leaves the stocks untouched. The order
    // must match Save: the seed of crop kind 4 is values[7].
    float values[3 + STATION_SEED_KINDS] = {};
    for (float& value : values)
        if (!ReadFloat(&value, file))
            return false;
    m_fHomeFuel = values[0];
    m_fFertiliser = values[1];
    m_fSecondSupply = values[2];
    for (int k = 0; k < STATION_SEED_KINDS; ++k)
        m_fSeeds[k] = values[3 + k];
    return true;
}
