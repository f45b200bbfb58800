// Farm animals: the player's livestock in six fixed tables (cows, hens,
// ducks, horses, goats, sheep), living in named pens of the world; five feed
// and manure stocks with their capacities; the four service places of the
// yard with the heaps that grow with the stocks. Once a day (6:00) the
// animals eat, produce manure and dung, starve without feed and earn money;
// once a month they age and die of old age.
//
// The animals section of a saved game (section 9) and its side file
// ".sav.ans" hold the stocks and the tables (AnimalSave.cpp).
// Main thread only.
#pragma once

#include "core/objects/ObjectHandle.h"
#include "platform/math/VMath.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr int ANIMAL_SPECIES = 6;
// Species indices.
constexpr int ANIMAL_COW = 0;
constexpr int ANIMAL_HEN = 1;
constexpr int ANIMAL_DUCK = 2;
constexpr int ANIMAL_HORSE = 3;
constexpr int ANIMAL_GOAT = 4;
constexpr int ANIMAL_SHEEP = 5;
// Table sizes per species.
constexpr int MAX_COWS = 50;
constexpr int MAX_HENS = 100;
constexpr int MAX_DUCKS = 100;
constexpr int MAX_HORSES = 30;
constexpr int MAX_GOATS = 50;
constexpr int MAX_SHEEP = 50;
constexpr int MAX_ANIMALS_OF_SPECIES = 100;

constexpr int ANIMAL_CLIPS = 6;            // idle, lying or eating clips of a species at most
constexpr int ANIMAL_CLIP_NAME = 64;
constexpr int ANIMAL_PENS = 6;             // "1", "2", "2a", "3", "3a", "3b"
constexpr int ANIMAL_MODEL_NAME = 256;
constexpr int ANIMAL_MORNING_TEXT = 512;

constexpr int ANIMAL_RECORD_BYTES = 36;    // one animal in the saved tables
constexpr int ANIMAL_STOCK_BYTES = 24;     // the section's six floats
constexpr int ANIMAL_SIDE_BYTES = 16;      // ".sav.ans": four floats
constexpr float ANIMAL_START_FEED_CAPACITY = 80000.0f;   // grass and silage capacity of a new game
constexpr float ANIMAL_LOADED_CAPACITY = 30000.0f;      // the least grass and silage capacity after a load
constexpr int ANIMAL_SPAWN_TRIES = 80;
constexpr float ANIMAL_SHOW_RANGE = 240.0f;
constexpr float ANIMAL_SOUND_RANGE = 40.0f;

// AnimalPhase values.
constexpr int32_t PHASE_STANDING = 0;
constexpr int32_t PHASE_LYING_DOWN = 1;
constexpr int32_t PHASE_LYING = 2;
constexpr int32_t PHASE_BENDING = 3;
constexpr int32_t PHASE_EATING = 4;
constexpr int32_t PHASE_STANDING_UP = -1;
constexpr int32_t PHASE_RAISING_HEAD = -3;

// One animal. Saved as 36 bytes: in-use byte, 3 padding bytes, the object
// handle as uint32 0, phase, age in months, a spare int32, hunger days and
// the position (3 floats).
struct strAnimal {
    uint8_t bInUse = 0;
    HOBJECT hObject = nullptr;
    int32_t AnimalPhase = 0;
    int32_t iAge = 0;
    int32_t iSpare = 0;
    int32_t iHunger = 0;
    vm::Float3 vPosition{0.0f, 0.0f, 0.0f};
};

// One species' description, built at world start (2076 bytes).
struct strAnimalSpecies {
    char szModel[ANIMAL_MODEL_NAME];
    char szIdle[ANIMAL_CLIPS][ANIMAL_CLIP_NAME];
    int32_t iIdleCount;
    uint8_t bHasLieDown;
    char szLying[ANIMAL_CLIPS][ANIMAL_CLIP_NAME];
    int32_t iLyingCount;
    char szStandUp[ANIMAL_CLIP_NAME];
    char szLieDown[ANIMAL_CLIP_NAME];
    uint8_t bHasBend;
    char szEating[ANIMAL_CLIPS][ANIMAL_CLIP_NAME];
    int32_t iEatingCount;
    char szBend[ANIMAL_CLIP_NAME];
    char szRaiseHead[ANIMAL_CLIP_NAME];
    int32_t iPenThreshold[2];
    char szPens[ANIMAL_PENS][ANIMAL_CLIP_NAME];
};
static_assert(sizeof(strAnimalSpecies) == 2076, "species description layout");

class CAnimalMgr {
public:
    // The process-start state: empty tables, 1 cow, 5 ducks and 5 hens, the
    // stocks at their start values, no places.
    static void Reset();

    static void OnEnterWorld();
    // Deletes the heaps, clears the places and removes every animal.
    static void OnLeaveWorld();
    static void Update();
    // The animals section of a saved game and its side file ".sav.ans";
    // false when the section cannot be written or read whole.
    static bool Save(FILE* file);
    static bool Load(FILE* file);
    // The day change for a number of days (6:00) and the month change.
    static void HandleNowyDzien(int days);
    static void HandleNewMonth();
    // The dung heap ("dung_pile") the front loader scoops from: the dung
    // pile's place object (null until the animals find their places).
    static HOBJECT DungHeap();

    // The animal shop: the first n free entries taken (fewer when full).
    static void AddCows(int32_t n);
    static void AddHens(int32_t n);
    static void AddDucks(int32_t n);
    static void AddHorses(int32_t n);
    static void AddGoats(int32_t n);
    static void AddSheep(int32_t n);
    // The oldest animal of the species (never one of age 0) leaves.
    static void SellCow();
    static void SellHen();
    static void SellDuck();
    static void SellHorse();
    static void SellGoat();
    static void SellSheep();

    static void CountAnimals();
    static void RemoveAnimal(strAnimal* entry);

    // Steps of the update and of the world start.
    static void FillSlurryTanker();
    static void UnloadForageWagon();
    static void UpdateGrassHeap();
    static void UpdateSilageHeap();
    static void UpdateDungHeap();
    static void FeedHayBales();
    static void UpdateAnimals();
    static void UpdateSpecies(int species);
    static void SpawnAnimal(int species, int entry);
    static void NextAnimation(int species, strAnimal* entry);
    static void PlayAnimalSound(int species, const strAnimal* entry);
    static void SetupSpecies();

    // The species' table and its size.
    static strAnimal* Table(int species);
    static int TableSize(int species);

    // The random numbers the animals draw (0..0x7FFF); tests script them.
    static int (*m_pRand)();

    // A service place of the yard, found by object name at world start.
    struct strServicePlace {
        HOBJECT hObject = nullptr;
        vm::Float3 vPosition{};
        uint8_t bExists = 0;
    };
    // The manure filling point, the grass place, the dung pile, the silage place.
    static strServicePlace m_ManurePlace;
    static strServicePlace m_GrassPlace;
    static strServicePlace m_DungPlace;
    static strServicePlace m_SilagePlace;
    // The heaps at the grass place, the dung pile and the silage place.
    static HOBJECT m_hGrassHeap;
    static HOBJECT m_hDungHeap;
    static HOBJECT m_hSilageHeap;

    // Stocks with their capacities.
    static float m_fGrass;
    static float m_fGrassCapacity;
    static float m_fSilage;
    static float m_fSilageCapacity;
    static float m_fManure;
    static float m_fManureCapacity;
    static float m_fPoultryFeed;
    static float m_fPoultryFeedCapacity;
    static float m_fDung;
    static float m_fDungCapacity;

    static int32_t m_iCount[ANIMAL_SPECIES];
    static float m_fHayTimer;
    static char m_szMorningText[ANIMAL_MORNING_TEXT];
    static strAnimalSpecies m_Species[ANIMAL_SPECIES];

    static strAnimal m_Cows[MAX_COWS];
    static strAnimal m_Hens[MAX_HENS];
    static strAnimal m_Ducks[MAX_DUCKS];
    static strAnimal m_Horses[MAX_HORSES];
    static strAnimal m_Goats[MAX_GOATS];
    static strAnimal m_Sheep[MAX_SHEEP];
};

// Species word ("cow", "hen", "duck", "horse", "goat", "sheep").
const char* AnimalSpeciesWord(int species);
