// The animals' state, the shop's adding and selling, and the day and month
// changes. The per-frame update is in AnimalUpdate.cpp, the saved section in
// AnimalSave.cpp.
#include "farm/AnimalMgr.h"

#include "core/base/Log.h"
#include "core/base/NumberText.h"
#include "core/base/Random.h"
#include "core/base/TextMgr.h"
#include "core/engine/Engine.h"
#include "farm/FBMgr.h"
#include "farm/Stations.h"
#include "ui/Menu.h"
#include "world/GameState.h"

#include <cstring>
#include <string>

namespace {

// In months, indexed by species in the order of AnimalSpeciesWord: cows 40, hens 30, ducks 24,
// horses 60, goats 50, sheep 60.
constexpr int AGE_LIMIT[ANIMAL_SPECIES] = {40, 30, 24, 60, 50, 60};
constexpr int BIOREFINERY_KIND = 7;
constexpr float BIOREFINERY_FUEL_LIMIT = 20000.0f;
constexpr float BIOREFINERY_FUEL_PER_DAY = 20.0f;
constexpr int STARVING_DAYS = 3;   // an animal hungry longer dies
constexpr int MORNING_TEXT_MIN = 7;   // a joined text this long or shorter is no news

// The income line: "%s %s %s." of the key's text, the amount and the money's name.
std::string IncomeLine(const char* key, int amount)
{
    char line[256];
    std::snprintf(line, sizeof(line), "%s %s %s.", TextMgr.GetText(key), FormatThousands(amount),
                  TextMgr.GetText(">M09"));
    return line;
}

// Takes the first n free entries of the table. When the table fills up, the animals left over are
// dropped without a message; the counts are renewed either way.
void AddAnimals(int species, int32_t n)
{
    strAnimal* table = CAnimalMgr::Table(species);
    const int size = CAnimalMgr::TableSize(species);
    for (int i = 0; i < size && n > 0; ++i) {
        if (table[i].bInUse)
            continue;
        table[i].bInUse = 1;
        --n;
    }
    CAnimalMgr::CountAnimals();
}

void SellAnimal(int species)
{
    strAnimal* table = CAnimalMgr::Table(species);
    const int size = CAnimalMgr::TableSize(species);
    strAnimal* oldest = nullptr;
    // The oldest is sold, and of equal ages the one with the lowest index, because a later entry
    // must be strictly older. Animals of age 0 are passed over, so a species with none older sells
    // nothing.
    for (int i = 0; i < size; ++i)
        if (table[i].bInUse && table[i].iAge > 0 && (!oldest || table[i].iAge > oldest->iAge))
            oldest = &table[i];
    if (oldest)
        oldest->bInUse = 0;
    CAnimalMgr::CountAnimals();
}

// Every animal of the species adds the days to its hunger and dies past
// three; true when one died.
bool Starve(int species, int days)
{
    bool died = false;
    strAnimal* table = CAnimalMgr::Table(species);
    // With one day passed, hunger 2 rises to 3, and the next day kills, since 3 is above 3 - 1. A
    // jump of five days makes the bound -2, so even an animal with hunger 0 dies at once.
    for (int i = 0; i < CAnimalMgr::TableSize(species); ++i) {
        strAnimal& a = table[i];
        if (!a.bInUse)
            continue;
        // Hunger past three days kills (compared before adding, so that a
        // hunger value from a damaged save cannot overflow).
        if (a.iHunger > STARVING_DAYS - days) {
            CAnimalMgr::RemoveAnimal(&a);
            died = true;
        } else {
            a.iHunger += days;
        }
    }
    return died;
}

void Feed(int species)
{
    strAnimal* table = CAnimalMgr::Table(species);
    for (int i = 0; i < CAnimalMgr::TableSize(species); ++i)
        if (table[i].bInUse)
            table[i].iHunger = 0;
}

void StarvingHint(const char* first, const char* second, const char* death, bool died)
{
    std::string text = std::string(TextMgr.GetText(first)) + " " + TextMgr.GetText(second);
    if (died)
        text += std::string(" ") + TextMgr.GetText(death);
    HintBox(text.c_str(), true);
}

// A value that already stands above the capacity is pulled down to it as well.
void Grow(float* value, float capacity, float amount)
{
    *value += amount;
    if (*value > capacity)
        *value = capacity;
}

} // namespace

int (*CAnimalMgr::m_pRand)() = GameRand;

CAnimalMgr::strServicePlace CAnimalMgr::m_ManurePlace;
CAnimalMgr::strServicePlace CAnimalMgr::m_GrassPlace;
CAnimalMgr::strServicePlace CAnimalMgr::m_DungPlace;
CAnimalMgr::strServicePlace CAnimalMgr::m_SilagePlace;
HOBJECT CAnimalMgr::m_hGrassHeap = nullptr;
HOBJECT CAnimalMgr::m_hDungHeap = nullptr;
HOBJECT CAnimalMgr::m_hSilageHeap = nullptr;
float CAnimalMgr::m_fGrass = 1000.0f;
float CAnimalMgr::m_fGrassCapacity = ANIMAL_START_FEED_CAPACITY;
float CAnimalMgr::m_fSilage = 1000.0f;
float CAnimalMgr::m_fSilageCapacity = ANIMAL_START_FEED_CAPACITY;
float CAnimalMgr::m_fManure = 1000.0f;
float CAnimalMgr::m_fManureCapacity = 50000.0f;
float CAnimalMgr::m_fPoultryFeed = 100.0f;
float CAnimalMgr::m_fPoultryFeedCapacity = 5000.0f;
float CAnimalMgr::m_fDung = 1000.0f;
float CAnimalMgr::m_fDungCapacity = 30000.0f;
int32_t CAnimalMgr::m_iCount[ANIMAL_SPECIES] = {};
float CAnimalMgr::m_fHayTimer = 0.0f;
char CAnimalMgr::m_szMorningText[ANIMAL_MORNING_TEXT] = {};
strAnimalSpecies CAnimalMgr::m_Species[ANIMAL_SPECIES] = {};
strAnimal CAnimalMgr::m_Cows[MAX_COWS];
strAnimal CAnimalMgr::m_Hens[MAX_HENS];
strAnimal CAnimalMgr::m_Ducks[MAX_DUCKS];
strAnimal CAnimalMgr::m_Horses[MAX_HORSES];
strAnimal CAnimalMgr::m_Goats[MAX_GOATS];
strAnimal CAnimalMgr::m_Sheep[MAX_SHEEP];

const char* AnimalSpeciesWord(int species)
{
    static const char* const WORDS[ANIMAL_SPECIES] = {"cow", "hen", "duck", "horse", "goat", "sheep"};
    return species >= 0 && species < ANIMAL_SPECIES ? WORDS[species] : "";
}

strAnimal* CAnimalMgr::Table(int species)
{
    switch (species) {
    case ANIMAL_COW: return m_Cows;
    case ANIMAL_HEN: return m_Hens;
    case ANIMAL_DUCK: return m_Ducks;
    case ANIMAL_HORSE: return m_Horses;
    case ANIMAL_GOAT: return m_Goats;
    case ANIMAL_SHEEP: return m_Sheep;
    default: return nullptr;
    }
}

// An unknown species has size 0 where Table gives null, so a loop bounded by this size does not
// touch the null table.
int CAnimalMgr::TableSize(int species)
{
    static constexpr int SIZES[ANIMAL_SPECIES] = {MAX_COWS, MAX_HENS, MAX_DUCKS, MAX_HORSES, MAX_GOATS, MAX_SHEEP};
    return species >= 0 && species < ANIMAL_SPECIES ? SIZES[species] : 0;
}

void CAnimalMgr::Reset()
{
    // Entries are overwritten whole, object handles included, without a call to the engine;
    // deleting an animal's object is the work of RemoveAnimal.
    for (int s = 0; s < ANIMAL_SPECIES; ++s)
        for (int i = 0; i < TableSize(s); ++i)
            Table(s)[i] = strAnimal{};
    // Has to follow the clearing, because AddAnimals takes free entries alone.
    AddCows(1);
    AddDucks(5);
    AddHens(5);
    m_fGrass = 1000.0f;
    m_fGrassCapacity = ANIMAL_START_FEED_CAPACITY;
    m_fSilage = 1000.0f;
    m_fSilageCapacity = ANIMAL_START_FEED_CAPACITY;
    m_fManure = 1000.0f;
    m_fManureCapacity = 50000.0f;
    m_fPoultryFeed = 100.0f;
    m_fPoultryFeedCapacity = 5000.0f;
    m_fDung = 1000.0f;
    m_fDungCapacity = 30000.0f;
    m_ManurePlace = strServicePlace{};
    m_GrassPlace = strServicePlace{};
    m_DungPlace = strServicePlace{};
    m_SilagePlace = strServicePlace{};
    m_hGrassHeap = m_hDungHeap = m_hSilageHeap = nullptr;
    m_fHayTimer = 0.0f;
    m_szMorningText[0] = 0;
}

HOBJECT CAnimalMgr::DungHeap() { return m_DungPlace.hObject; }

void CAnimalMgr::AddCows(int32_t n) { AddAnimals(ANIMAL_COW, n); }
void CAnimalMgr::AddHens(int32_t n) { AddAnimals(ANIMAL_HEN, n); }
void CAnimalMgr::AddDucks(int32_t n) { AddAnimals(ANIMAL_DUCK, n); }
void CAnimalMgr::AddHorses(int32_t n) { AddAnimals(ANIMAL_HORSE, n); }
void CAnimalMgr::AddGoats(int32_t n) { AddAnimals(ANIMAL_GOAT, n); }
void CAnimalMgr::AddSheep(int32_t n) { AddAnimals(ANIMAL_SHEEP, n); }
void CAnimalMgr::SellCow() { SellAnimal(ANIMAL_COW); }
void CAnimalMgr::SellHen() { SellAnimal(ANIMAL_HEN); }
void CAnimalMgr::SellDuck() { SellAnimal(ANIMAL_DUCK); }
void CAnimalMgr::SellHorse() { SellAnimal(ANIMAL_HORSE); }
void CAnimalMgr::SellGoat() { SellAnimal(ANIMAL_GOAT); }
void CAnimalMgr::SellSheep() { SellAnimal(ANIMAL_SHEEP); }

// Counts the tables from scratch, so m_iCount is right only if this runs after bInUse has changed.
void CAnimalMgr::CountAnimals()
{
    for (int s = 0; s < ANIMAL_SPECIES; ++s) {
        m_iCount[s] = 0;
        for (int i = 0; i < TableSize(s); ++i)
            m_iCount[s] += Table(s)[i].bInUse ? 1 : 0;
    }
}

// Frees the entry and deletes its object. Age and hunger go back to 0 so that the next animal in
// this entry does not inherit them. The counts are left alone; the day and month changes call
// CountAnimals after their loops.
void CAnimalMgr::RemoveAnimal(strAnimal* entry)
{
    if (!entry)
        return;
    if (entry->hObject)
        Engine.DeleteObject(entry->hObject);
    entry->hObject = nullptr;
    entry->bInUse = 0;
    entry->AnimalPhase = 0;
    entry->iAge = 0;
    entry->iSpare = 0;
    entry->iHunger = 0;
}

// The steps depend on their order: the counts come first, production and feeding use them, and the
// pay depends on the feed left afterwards. Several days are handled in one pass by multiplying the
// amounts; a number below 1 counts as one day.
void CAnimalMgr::HandleNowyDzien(int days)
{
    LogInt("HandleNowyDzien ", days);
    const int d = days < 1 ? 1 : days;
    const float df = static_cast<float>(d);

    // 1. The biorefinery makes fuel for the home tank.
    if (g_FBMgr.m_UpgradeLevels[BIOREFINERY_KIND] != 0 && CStations::m_fHomeFuel < BIOREFINERY_FUEL_LIMIT)
        CStations::m_fHomeFuel += BIOREFINERY_FUEL_PER_DAY * df;

    CountAnimals();
    // Fixed here for the whole change: animals that starve further down have still produced and
    // eaten, and are paid for.
    const int C = m_iCount[ANIMAL_COW], H = m_iCount[ANIMAL_HEN], K = m_iCount[ANIMAL_DUCK];
    const int R = m_iCount[ANIMAL_HORSE], G = m_iCount[ANIMAL_GOAT], S = m_iCount[ANIMAL_SHEEP];

    // 2. Manure and dung.
    const float produced = static_cast<float>((C + R) * 20 * d + (G + S) * 8 * d);
    LogFloat("m_fManure przed zmianami: ", m_fManure);
    LogFloat("m_fDung przed zmianami: ", m_fDung);
    // Both stores grow by the same amount: two cows and a goat over one day add 2 * 20 + 8 = 48 to
    // each.
    Grow(&m_fManure, m_fManureCapacity, produced);
    Grow(&m_fDung, m_fDungCapacity, produced);
    LogFloat("m_fManure po zmianach: ", m_fManure);
    LogFloat("m_fDung po zmianach: ", m_fDung);

    // 3. Grass and silage for the cows, horses, goats and sheep.
    if (C > 0 || G > 0 || R > 0 || S > 0) {
        // Two cows and a horse eat 3 * 2 + 2 = 8 grass and 6 silage a day; horses and sheep take
        // no silage.
        m_fGrass -= static_cast<float>((3 * C + 2 * G + 2 * R + 2 * S) * d);
        m_fSilage -= static_cast<float>((3 * C + 2 * G) * d);
        // Hunger rises only when both stores are used up. If either has something left, the other
        // may fall short and the hunger of all four species still goes back to 0.
        if (m_fGrass <= 0.0f && m_fSilage <= 0.0f) {
            bool died = false;
            // Starve stands before died in the condition because || stops at the first true value;
            // the other way round, a death in one species would spare the next ones their hunger.
            for (int species : {ANIMAL_COW, ANIMAL_HORSE, ANIMAL_GOAT, ANIMAL_SHEEP})
                died = Starve(species, d) || died;
            StarvingHint(">MP72", ">MP73", ">MP74", died);
        } else {
            for (int species : {ANIMAL_COW, ANIMAL_HORSE, ANIMAL_GOAT, ANIMAL_SHEEP})
                Feed(species);
        }
        // A shortfall is dropped here, not carried into the next day as a debt.
        if (m_fGrass < 0.0f)
            m_fGrass = 0.0f;
        if (m_fSilage < 0.0f)
            m_fSilage = 0.0f;
    }

    // 4. Poultry feed for the hens and ducks.
    if (H > 0 || K > 0) {
        // A tenth of a unit per bird and day: 30 birds over 2 days eat 6.
        m_fPoultryFeed -= static_cast<float>(H + K) * 0.1f * df;
        // A store that comes out at exactly 0 has still fed the birds, unlike the grass and silage
        // test, where 0 counts as used up.
        if (m_fPoultryFeed < 0.0f) {
            m_fPoultryFeed = 0.0f;
            bool died = false;
            for (int species : {ANIMAL_HEN, ANIMAL_DUCK})
                died = Starve(species, d) || died;
            StarvingHint(">MP77", ">MP78", ">MP79", died);
        } else {
            for (int species : {ANIMAL_HEN, ANIMAL_DUCK})
                Feed(species);
        }
    }

    // 5. Income, for the animals counted at the start of the day. Hens pay
    // 10 a day each, in the money and in the line alike.
    CountAnimals();
    const int cows = C, hens = H, goats = G;
    // Judged on what is left after the feeding above. If either store stands at 0 the pay is
    // halved: three cows bring 60 a day with both feeds and 30 otherwise, a goat 40 or 20.
    const bool bothFeeds = m_fGrass > 0.0f && m_fSilage > 0.0f;
    const int cowPay = (bothFeeds ? 20 : 10) * cows * d;
    const int goatPay = (bothFeeds ? 40 : 20) * goats * d;
    const int henPay = 10 * hens * d;
    g_GameState.Money += cowPay + henPay + goatPay;
    const std::string cowLine = cows > 0 ? IncomeLine(">MP63", cowPay) : std::string();
    const std::string henLine = hens > 0 ? IncomeLine(">MP64", henPay) : std::string();
    const std::string goatLine = goats > 0 ? IncomeLine(">MP63a", goatPay) : std::string();
    char joined[ANIMAL_MORNING_TEXT];
    std::snprintf(joined, sizeof(joined), "%s %s %s", cowLine.c_str(), henLine.c_str(), goatLine.c_str());
    // Without income the joined text is just the two spaces of the format, so m_szMorningText
    // keeps what it held before.
    if (std::strlen(joined) > MORNING_TEXT_MIN) {
        std::snprintf(m_szMorningText, sizeof(m_szMorningText), "%s", joined);
        LogStr2("Tekst nowego poranka == ", m_szMorningText);
    }
}

// An animal lives through the month that brings it to its limit and dies at the next change: a hen
// of 29 becomes 30, and a month later 30 >= 30 removes it.
void CAnimalMgr::HandleNewMonth()
{
    bool died = false;
    for (int s = 0; s < ANIMAL_SPECIES; ++s) {
        strAnimal* table = Table(s);
        for (int i = 0; i < TableSize(s); ++i) {
            strAnimal& a = table[i];
            if (!a.bInUse)
                continue;
            // Older than the limit after this month: dies (compared before
            // adding, so that an age from a damaged save cannot overflow).
            if (a.iAge >= AGE_LIMIT[s]) {
                RemoveAnimal(&a);
                died = true;
            } else {
                ++a.iAge;
            }
        }
    }
    CountAnimals();
    if (died)
        HintBox("MP81", false);
}

namespace {

// The process start (after every table above is initialised).
struct CInitAnimals {
    // Objects of one source file are initialised in the order of their definitions. Placed above
    // the tables, this could run before their own initialisers, which might then wipe the animals
    // that Reset adds.
    CInitAnimals() { CAnimalMgr::Reset(); }
} s_InitAnimals;

} // namespace
