/*
 * Keeps the player profiles in memory and carries each slot to and from one little-endian record
 * on disk, stored after an int32 version. Load takes its path from GetPath, reads version and
 * record, and falls back to Reset when either is not as expected; Save goes the other way, and
 * removes the per-user file of an empty slot. Select makes a used slot current, after which
 * SelectCurrentEntry and Refresh work through the current-profile pointer. That pointer and the
 * entry pointer point into the manager's own array, so a Load or Reset of the current slot changes
 * what they show.
 */
#include "world/ProfileMgr.h"

#include "core/app/App.h"
#include "core/base/LittleEndian.h"
#include "core/base/SaveFile.h"
#include "core/base/SaveStream.h"
#include "core/base/TextCopy.h"
#include "core/console/Console.h"
#include "physics/vehicles/VehicleDsc.h"
#include "platform/os/Os.h"

#include <cstdio>
#include <cstring>
#include <vector>

CProfileMgr ProfileMgr;

namespace {

constexpr int PROFILE_PATH = 512;
constexpr int32_t VALUE36_RESET = 21000;
// Indexed by the vehicle's category after Reset has clamped it to 0..4, so the table must keep
// five elements.
constexpr int32_t PRICE_BY_CATEGORY[] = {20000, 30000, 40000, 50000, 50000};
constexpr float ENTRY_FACTORS[4] = {37500.0f, 0.9f, 0.9f, 1.2f};
constexpr char DEFAULT_HORN[] = "sounds\\horn1.wav";
constexpr char DEFAULT_ENGINE_START[] = "sounds\\engine_start01.wav";
constexpr char DEFAULT_ENGINE_IDLE[] = "sounds\\engine_idle02.wav";

// Offsets of the stored record.
constexpr size_t OFF_NAME = 1;
constexpr size_t OFF_VALUE36 = 36;
constexpr size_t OFF_VALUE40 = 40;
constexpr size_t OFF_COUNT = 44;
constexpr size_t OFF_ENTRIES = 48;
constexpr size_t OFF_OWNED = OFF_ENTRIES + PROFILE_VEHICLES * PROFILE_ENTRY_BYTES;
constexpr size_t OFF_CURRENT = OFF_OWNED + PROFILE_VEHICLES;
constexpr size_t OFF_PRICES = OFF_CURRENT + 4;
constexpr size_t OFF_COLOUR = OFF_PRICES + PROFILE_PRICE_TABLES * PROFILE_VEHICLES * 4;
constexpr size_t OFF_ZERO = OFF_COLOUR + 4;
// These offsets are the file format: moving one makes existing files decode wrongly. The numbers
// follow from the sizes, for example 48 + 64 * 864 = 55344 for the owned flags, and 56696 + 36 =
// 56732 for the end of the record.
static_assert(OFF_OWNED == 55344 && OFF_CURRENT == 55408 && OFF_PRICES == 55412 && OFF_COLOUR == 56692 &&
                  OFF_ZERO == 56696 && OFF_ZERO + 36 == PROFILE_RECORD_BYTES,
              "profile record layout");
// Offsets inside one stored vehicle entry.
constexpr size_t ENTRY_HORN = 8;
constexpr size_t ENTRY_START = ENTRY_HORN + PROFILE_SOUND_FILE;
constexpr size_t ENTRY_IDLE = ENTRY_START + PROFILE_SOUND_FILE;
constexpr size_t ENTRY_PRICE = ENTRY_IDLE + PROFILE_SOUND_FILE;
constexpr size_t ENTRY_FACTORS_AT = ENTRY_PRICE + 4;
constexpr size_t ENTRY_RESERVED = ENTRY_FACTORS_AT + 16;
// Two int32 and three 256-byte texts put the price at 8 + 768 = 776; the price and four floats
// bring the reserved bytes to 796, and 68 more end the entry at 864.
static_assert(ENTRY_PRICE == 776 && ENTRY_RESERVED == 796 && ENTRY_RESERVED + 68 == PROFILE_ENTRY_BYTES,
              "profile vehicle entry layout");

bool ValidSlot(int slot) { return slot >= 0 && slot < MAX_PROFILES; }

// "%s\save\%i.prf" of the per-user folder; false without one (the path
// is formed anyway, for the log).
bool UserProfilePath(int slot, char* path, size_t size)
{
    std::snprintf(path, size, "%s\\save\\%i.prf", g_UserFolder, slot);
    return g_UserFolder[0] != 0;
}

void DeleteIfExists(const char* path)
{
    if (plat::FileExists(path))
        plat::RemoveFile(path);
}

// A text read raw into a field ends within the field.
template <size_t N> void Terminate(char (&field)[N]) { field[N - 1] = 0; }

} // namespace

void EncodeProfile(const strProfile& p, uint8_t out[PROFILE_RECORD_BYTES])
{
    // Clearing first means that a byte no field covers would be stored as zero and not as whatever
    // the buffer held.
    std::memset(out, 0, PROFILE_RECORD_BYTES);
    out[0] = p.bUsed;
    std::memcpy(out + OFF_NAME, p.szName, PROFILE_NAME);
    PutI32(out + OFF_VALUE36, p.iValue36);
    PutI32(out + OFF_VALUE40, p.iValue40);
    PutI32(out + OFF_COUNT, p.iOwnedCount);
    for (int n = 0; n < PROFILE_VEHICLES; ++n) {
        const strProfileVehicle& e = p.Entries[n];
        // Entry 2, for example, starts at 48 + 2 * 864 = 1776.
        uint8_t* at = out + OFF_ENTRIES + n * PROFILE_ENTRY_BYTES;
        PutI32(at, e.iDsc);
        PutI32(at + 4, e.iDsc2);
        std::memcpy(at + ENTRY_HORN, e.szHorn, PROFILE_SOUND_FILE);
        std::memcpy(at + ENTRY_START, e.szEngineStart, PROFILE_SOUND_FILE);
        std::memcpy(at + ENTRY_IDLE, e.szEngineIdle, PROFILE_SOUND_FILE);
        PutI32(at + ENTRY_PRICE, e.iPrice);
        for (int f = 0; f < 4; ++f)
            PutFloat(at + ENTRY_FACTORS_AT + f * 4, e.fFactors[f]);
        std::memcpy(at + ENTRY_RESERVED, e.Reserved, sizeof(e.Reserved));
    }
    std::memcpy(out + OFF_OWNED, p.bOwned, PROFILE_VEHICLES);
    PutI32(out + OFF_CURRENT, p.iCurrentEntry);
    // The tables are stored one after the other, 64 prices each: table 1, vehicle 3 lies at 55412
    // + (64 + 3) * 4 = 55680.
    for (int t = 0; t < PROFILE_PRICE_TABLES; ++t)
        for (int n = 0; n < PROFILE_VEHICLES; ++n)
            PutI32(out + OFF_PRICES + (t * PROFILE_VEHICLES + n) * 4, p.Prices[t][n]);
    PutI32(out + OFF_COLOUR, p.iColourVariant);
    std::memcpy(out + OFF_ZERO, p.Zero, sizeof(p.Zero));
}

// Must mirror EncodeProfile offset for offset. Numbers are taken over as stored, without a range
// test, so an index such as iCurrentEntry has to be tested where it is used, as SelectCurrentEntry
// does.
void DecodeProfile(const uint8_t in[PROFILE_RECORD_BYTES], strProfile* p)
{
    p->bUsed = in[0];
    std::memcpy(p->szName, in + OFF_NAME, PROFILE_NAME);
    Terminate(p->szName);
    p->iValue36 = GetI32(in + OFF_VALUE36);
    p->iValue40 = GetI32(in + OFF_VALUE40);
    p->iOwnedCount = GetI32(in + OFF_COUNT);
    for (int n = 0; n < PROFILE_VEHICLES; ++n) {
        strProfileVehicle& e = p->Entries[n];
        const uint8_t* at = in + OFF_ENTRIES + n * PROFILE_ENTRY_BYTES;
        e.iDsc = GetI32(at);
        e.iDsc2 = GetI32(at + 4);
        std::memcpy(e.szHorn, at + ENTRY_HORN, PROFILE_SOUND_FILE);
        std::memcpy(e.szEngineStart, at + ENTRY_START, PROFILE_SOUND_FILE);
        std::memcpy(e.szEngineIdle, at + ENTRY_IDLE, PROFILE_SOUND_FILE);
        Terminate(e.szHorn);
        Terminate(e.szEngineStart);
        Terminate(e.szEngineIdle);
        e.iPrice = GetI32(at + ENTRY_PRICE);
        for (int f = 0; f < 4; ++f)
            e.fFactors[f] = GetFloat(at + ENTRY_FACTORS_AT + f * 4);
        std::memcpy(e.Reserved, at + ENTRY_RESERVED, sizeof(e.Reserved));
    }
    std::memcpy(p->bOwned, in + OFF_OWNED, PROFILE_VEHICLES);
    p->iCurrentEntry = GetI32(in + OFF_CURRENT);
    for (int t = 0; t < PROFILE_PRICE_TABLES; ++t)
        for (int n = 0; n < PROFILE_VEHICLES; ++n)
            p->Prices[t][n] = GetI32(in + OFF_PRICES + (t * PROFILE_VEHICLES + n) * 4);
    p->iColourVariant = GetI32(in + OFF_COLOUR);
    std::memcpy(p->Zero, in + OFF_ZERO, sizeof(p->Zero));
}

// The result points into one static buffer, so the next call overwrites it; copy the path if it
// has to outlive that.
const char* CProfileMgr::GetPath(int slot)
{
    static char path[PROFILE_PATH];
    path[0] = 0;
    if (!ValidSlot(slot))
        return path;
    if (UserProfilePath(slot, path, sizeof(path)) && plat::FileExists(path))
        return path;
    // This path is returned without a test that the file exists. For a slot with no file in either
    // folder, the open in Load fails and the slot is reset.
    std::snprintf(path, sizeof(path), "save\\%i.prf", slot);
    return path;
}

void CProfileMgr::LoadAll()
{
    // Load settles the slot before Save looks at bUsed. A used profile found only in the game
    // folder thereby gets its per-user copy, while a slot that Load had to reset loses its
    // per-user file.
    for (int slot = 0; slot < MAX_PROFILES; ++slot) {
        Load(slot);
        Save(slot);
    }
    SelectCurrentEntry();
}

void CProfileMgr::Load(int slot)
{
    if (!ValidSlot(slot))
        return;
    FILE* file = plat::OpenFile(GetPath(slot), "rb");
    if (!file) {
        Reset(slot);
        return;
    }
    int32_t version = 0;
    std::vector<uint8_t> record(PROFILE_RECORD_BYTES);
    // A file of the right version that ends before its record does is taken
    // as a wrong version: the slot starts empty instead of half read.
    const bool whole = ReadInt32(&version, file) && version == PROFILE_VERSION &&
                       std::fread(record.data(), 1, record.size(), file) == record.size();
    std::fclose(file);
    if (!whole) {
        Reset(slot);
        return;
    }
    // Decoding waits until the whole record has been read, so a short file never leaves a mix of
    // old and new fields in the slot.
    DecodeProfile(record.data(), &m_Profiles[slot]);
    // Counts for the current profile, which need not be the slot just loaded; another slot keeps
    // the count stored in its record.
    Refresh();
}

void CProfileMgr::Save(int slot)
{
    if (!ValidSlot(slot))
        return;
    char path[PROFILE_PATH];
    const bool userFolder = UserProfilePath(slot, path, sizeof(path));
    if (!m_Profiles[slot].bUsed) {
        if (userFolder)
            DeleteIfExists(path);
        return;
    }
    std::vector<uint8_t> record(PROFILE_RECORD_BYTES);
    EncodeProfile(m_Profiles[slot], record.data());
    CSaveFileWriter writer;
    // Each step runs only if the ones before it succeeded. Without a per-user folder nothing is
    // opened; the writer is told of the failure before Commit, and the path is still there for the
    // log line.
    bool ok = userFolder && writer.Open(path);
    ok = ok && WriteInt32(writer.File(), PROFILE_VERSION) &&
         std::fwrite(record.data(), 1, record.size(), writer.File()) == record.size();
    if (!ok)
        writer.Fail();
    if (!writer.Commit())
        LogStr2("Can't write file ", path);
}

void CProfileMgr::Reset(int slot)
{
    if (!ValidSlot(slot))
        return;
    strProfile& p = m_Profiles[slot];
    p.bUsed = 0;
    p.iValue40 = -1;
    p.iColourVariant = 0;
    std::memset(p.Zero, 0, sizeof(p.Zero));
    p.szName[0] = 0;
    p.iValue36 = VALUE36_RESET;
    // Stays -1 only if the loop below makes no entry.
    p.iCurrentEntry = -1;
    std::memset(p.bOwned, 0, sizeof(p.bOwned));
    std::memset(p.Entries, 0, sizeof(p.Entries));
    Refresh();

    const strVehicleDsc* dscs = VehicleDscTable();
    const uint32_t count = VehicleDscCount();
    for (uint32_t n = 0; n < count && n < static_cast<uint32_t>(PROFILE_VEHICLES); ++n) {
        if (!dscs[n].player_can_drive)
            continue;
        // Out-of-range categories are pulled to the nearest end. A klasa of 7 becomes 4, which
        // gives a price of 50000 and table prices of 11000, 17000, 8000, 13000 and 6000.
        int32_t category = dscs[n].klasa;
        category = category < 0 ? 0 : category > 4 ? 4 : category;
        p.bOwned[n] = 0;
        strProfileVehicle& e = p.Entries[n];
        e.iDsc = static_cast<int32_t>(n);
        e.iDsc2 = static_cast<int32_t>(n);
        e.iPrice = PRICE_BY_CATEGORY[category];
        for (int f = 0; f < 4; ++f)
            e.fFactors[f] = ENTRY_FACTORS[f];
        CopyCut(e.szHorn, DEFAULT_HORN);
        CopyCut(e.szEngineStart, DEFAULT_ENGINE_START);
        CopyCut(e.szEngineIdle, DEFAULT_ENGINE_IDLE);
        p.Prices[0][n] = 3000 + 2000 * category;
        p.Prices[1][n] = 5000 + 3000 * category;
        p.Prices[2][n] = 2000 + 1500 * category;
        p.Prices[3][n] = 3000 + 2500 * category;
        p.Prices[4][n] = 2000 + 1000 * category;
        // Kept: the entry loop leaves its end, 64, as the current entry once
        // it made an entry; an index outside 0..63 selects no entry.
        p.iCurrentEntry = PROFILE_VEHICLES;
    }
}

void CProfileMgr::Delete(int slot)
{
    if (!ValidSlot(slot))
        return;
    // Reset has to come first: it clears bUsed, and that makes Save remove the per-user file
    // instead of writing the profile again.
    Reset(slot);
    Save(slot);
    char path[PROFILE_PATH];
    std::snprintf(path, sizeof(path), "save\\%i.prf", slot);
    // The game folder's copy must go too, or GetPath would fall back to it and the deleted profile
    // would be loaded at the next start.
    DeleteIfExists(path);
    if (UserProfilePath(slot, path, sizeof(path)))
        DeleteIfExists(path);
    for (int mode = 0; mode < 2; ++mode) {
        // Slot 3 with mode 1 names "save\save31.sav".
        std::snprintf(path, sizeof(path), "save\\save%i%i.sav", slot, mode);
        DeleteIfExists(path);
        if (g_UserFolder[0]) {
            std::snprintf(path, sizeof(path), "%s\\save\\save%i%i.sav", g_UserFolder, slot, mode);
            DeleteIfExists(path);
        }
    }
}

void CProfileMgr::Select(int slot)
{
    m_bSelected = false;
    m_CurrentIndex = -1;
    if (!ValidSlot(slot) || !m_Profiles[slot].bUsed)
        return;
    m_CurrentIndex = slot;
    // Set before the two calls below, since both work through this pointer. When a selection fails
    // it is left as it was, so m_bSelected or m_CurrentIndex must be asked whether a profile is
    // chosen.
    m_pCurrentProfile = &m_Profiles[slot];
    m_bSelected = true;
    SelectCurrentEntry();
    Refresh();
}

void CProfileMgr::Refresh()
{
    strProfile* p = m_pCurrentProfile;
    if (!p)
        return;
    int32_t owned = 0;
    for (uint8_t flag : p->bOwned)
        owned += flag ? 1 : 0;
    p->iOwnedCount = owned;
}

void CProfileMgr::SelectCurrentEntry()
{
    const int32_t index = m_pCurrentProfile ? m_pCurrentProfile->iCurrentEntry : -1;
    // The index may come straight from a file, or be -1 or 64 after Reset; such values give a null
    // entry, so users of m_pCurrentEntry must expect null.
    m_pCurrentEntry = index >= 0 && index < PROFILE_VEHICLES ? &m_pCurrentProfile->Entries[index] : nullptr;
}
