// Stations, shops and info points: where the player can use a shop, a
// station or one of his own buildings, and what he has brought there for sale.
//
// Two tables are filled while a world's objects are set up: info points (a
// yard building or shop, with a blinking marker effect "afx_info" and three
// lines of text for the HUD) and stations (a StationKind with a radius). Each
// frame slice the station the player stands at is found; the HUD prompt, the
// player's use command and the station pages work on it. The component also
// keeps the stocks of the player's yard (fuel in the home tank, fertiliser,
// a second supply, seed per crop), saved as the stations section, values the
// goods lying at a sale point and removes them once the sale page has paid.
//
// StationKind (int32): 0 home storage, 1 fuel station, 2 home fuel tank,
// 3 bank, 4 machine store, 5 agricultural shop, 6 grain sale point, 7 bale
// and crate buyer, 8 home workshop, 9 fruit factory, 10 train station; -1 a
// free entry. Main thread only.
#pragma once

#include "core/objects/ObjectHandle.h"
#include "platform/math/VMath.h"

#include <cstdint>
#include <cstdio>

constexpr int MAX_INFO_POINTS = 128;
constexpr int MAX_STATIONS = 64;
constexpr int INFO_POINT_TEXT = 256;        // 255 characters and the terminator
constexpr int STATION_OUT_NAME = 64;        // the machine store's delivery points
constexpr int STATION_SEED_KINDS = 10;      // crop kinds 0-9
constexpr int STATION_CRATE_KINDS = 4;      // a lorry's crate kinds
constexpr int STATION_FRUIT_KINDS = 5;      // a crate's fruit amounts
constexpr int32_t STATIONS_SECTION_BYTES = 52;

constexpr int32_t STATION_NONE = -1;
constexpr int32_t STATION_STORAGE = 0;
constexpr int32_t STATION_FUEL = 1;
constexpr int32_t STATION_HOME_FUEL = 2;
constexpr int32_t STATION_BANK = 3;
constexpr int32_t STATION_MACHINE_STORE = 4;
constexpr int32_t STATION_AGRO_SHOP = 5;
constexpr int32_t STATION_GRAIN_SALE = 6;
constexpr int32_t STATION_BALE_BUYER = 7;
constexpr int32_t STATION_HOME_WORKSHOP = 8;
constexpr int32_t STATION_FRUIT_FACTORY = 9;
constexpr int32_t STATION_TRAIN = 10;
constexpr int32_t STATION_KINDS = 11;

// One info point; a cleared one has no object, timer 0 and empty texts.
struct strInfoPoint {
    HOBJECT hObject = nullptr;             // the building or marker that made it
    vm::Float3 vPosition{0.0f, 0.0f, 0.0f};   // where the marker effect is shown
    float fTimer = 0.0f;                   // seconds until the next marker effect
    char szText[3][INFO_POINT_TEXT] = {};  // the texts of its three keys
};

// One station; a free entry has no object and kind -1.
struct strStation {
    HOBJECT hObject = nullptr;
    vm::Float3 vPosition{0.0f, 0.0f, 0.0f};   // the object's position at registration
    int32_t kind = STATION_NONE;
    float fRadius = 0.0f;                  // the object's range value at registration
};

// All state is static; the tables start cleared at process start.
class CStations {
public:
    // One info point: object null, timer 0, texts empty (its position stays).
    static void ClearInfoPoint(strInfoPoint* point);
    // All 128 info points, the count and the at-info-point flag (world start
    // and world leave).
    static void ClearInfoPoints();
    // A finished world object is offered: an info point when it is a yard
    // building or a shop of the world file.
    static void RegisterInfoPoint(HOBJECT object);
    // Each frame: the marker effects of the points within 100 m, and which
    // point (within 9 m, the last in the table) the player stands at.
    static void UpdateInfoPoints();

    // World start: the station table cleared and the stocks set (home fuel
    // 1000, the others 0).
    static void ResetStations();
    // Appends a station of the kind at the object (its position, its range
    // value as radius); nothing for a null object or a full table.
    static void AddStation(HOBJECT object, int32_t kind);
    // A finished world object is offered: every station its names call for.
    static void RegisterStation(HOBJECT object);
    // Each frame: every 0.125-0.25 s the station the player stands at.
    static void Update();
    // The current station's kind into *kind when given; true while the player
    // stands at a station.
    static bool GetCurrentStation(int32_t* kind);
    // The HUD's prompt of the kind (empty for 6 and kinds outside 0-10), in
    // one static buffer.
    static const char* GetStationPrompt(int32_t kind);

    // Values the goods lying within the station's radius + 20: the delivered
    // value and the crates flag are set; the result is the count of goods
    // found scaled by the dealer bonus (0 when none, or when the entry has
    // no object).
    static int32_t ValueOfDeliveredGoods(int32_t station);
    // After the sale page paid: the goods at the current station are marked
    // for deletion and the bale trailers there unloaded.
    static void TakeDeliveredGoods();
    // After the fruit page paid: the crates CountFruitShopCrates counts are
    // marked for deletion (nothing else).
    static void TakeDeliveredGoodsAtCurrent();
    // The crate counts of the player's lorries at "shop_fruits" or
    // "train_station" into counts[4]; the lorry hitched to the player's
    // vehicle when counted, else the last one counted, null when none.
    static HOBJECT CountFruitShopTrailerCrates(int32_t* counts);
    static HOBJECT CountTrainStationTrailerCrates(int32_t* counts);
    // The fruit amounts of the crates lying at "shop_fruits" into
    // amounts[5]; false when none lies there, there is no factory or
    // amounts is null.
    static bool CountFruitShopCrates(int32_t* amounts);

    // The stations section of a saved game (52 bytes: the home fuel, the
    // fertiliser, the second supply and ten seed stocks, floats). Nothing is
    // done for a null file; Load changes nothing unless all 52 bytes were read.
    static bool Save(FILE* file);
    static bool Load(FILE* file);

    static inline strInfoPoint m_InfoPoints[MAX_INFO_POINTS] = {};
    static inline uint32_t m_dwInfoPoints = 0;
    static inline uint8_t m_bAtInfoPoint = 0;
    static inline int32_t m_iInfoPoint = 0;

    static inline strStation m_Stations[MAX_STATIONS] = {};
    static inline uint32_t m_dwStations = 0;
    static inline float m_fUpdateTimer = 0.0f;
    static inline uint8_t m_bAtStation = 0;
    static inline int32_t m_iCurrentStation = 0;

    // Fuel in the player's own tank (1000 at world start); the animals'
    // biorefinery adds to it.
    static float m_fHomeFuel;
    static inline float m_fFertiliser = 0.0f;
    static inline float m_fSecondSupply = 0.0f;
    static inline float m_fSeeds[STATION_SEED_KINDS] = {};

    static inline int32_t m_iFoundGoods = 0;        // the last valuation of a bale buyer
    static inline int32_t m_iDeliveredValue = 0;    // what the sale page pays
    static inline uint8_t m_bCratesDelivered = 0;
    static inline char m_szOutCar[STATION_OUT_NAME] = {};
    static inline char m_szOutHeder[STATION_OUT_NAME] = {};
    static inline char m_szOutTrailer[STATION_OUT_NAME] = {};
};
