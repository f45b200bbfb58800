// The buildings' saved state: the save stream's last section and the side
// file ".fbm" of the slot.
//
// The stream's last section: the levels of kinds 0..7, 8 x int32 (32 bytes).
// The side file, 88 bytes, little-endian, no header:
//   offset  0: 13 x int32   levels of kinds 0..12 (kind 8 included)
//   offset 52:  4 x uint32  product stocks: frozen fruit, canned fruit, syrup, jam
//   offset 68:  5 x uint32  fruit inputs, fruit kinds 0..4
// The three blocks are read one after the other, each whole or not at all;
// a side file that is missing or short changes nothing further. Each block
// adds its bytes to the save manager's byte counters.
#include "farm/FBMgr.h"

#include "core/base/SaveStream.h"
#include "world/SaveMgr.h"

#include <cstdio>

namespace {

constexpr char SIDE_FILE_SUFFIX[] = ".fbm";

bool WriteUnsigned(FILE* file, const uint32_t* values, size_t n)
{
    int32_t raw[MAX_FRUIT_KINDS];
    for (size_t i = 0; i < n; ++i)
        raw[i] = static_cast<int32_t>(values[i]);
    return WriteInt32s(file, raw, n);
}

void ReadUnsigned(FILE* file, uint32_t* values, size_t n)
{
    int32_t raw[MAX_FRUIT_KINDS];
    if (!ReadInt32s(raw, file, n))
        return;
    for (size_t i = 0; i < n; ++i)
        values[i] = static_cast<uint32_t>(raw[i]);
}

static_assert(FB_PRODUCTS <= MAX_FRUIT_KINDS, "the product block fits the conversion buffer");
static_assert(4 * (FB_KINDS + FB_PRODUCTS + MAX_FRUIT_KINDS) == FB_SIDE_FILE_BYTES, "the side file's size");

} // namespace

bool FBMgr::SaveUpgradeLevels(FILE* file) { return WriteInt32s(file, m_UpgradeLevels, FB_SAVED_KINDS); }
bool FBMgr::LoadUpgradeLevels(FILE* file) { return ReadInt32s(m_UpgradeLevels, file, FB_SAVED_KINDS); }

bool FBMgr::WriteSideFile(FILE* file) const
{
    const bool levels = WriteInt32s(file, m_UpgradeLevels, FB_KINDS);
    const bool stocks = WriteUnsigned(file, m_ProductStock, FB_PRODUCTS);
    const bool inputs = WriteUnsigned(file, m_FruitInput, MAX_FRUIT_KINDS);
    return levels && stocks && inputs;
}

void FBMgr::ReadSideFile(FILE* file)
{
    ReadInt32s(m_UpgradeLevels, file, FB_KINDS);
    ReadUnsigned(file, m_ProductStock, FB_PRODUCTS);
    ReadUnsigned(file, m_FruitInput, MAX_FRUIT_KINDS);
}

bool FBMgr::Save()
{
    char path[SAVE_PATH_CHARS];
    if (!SaveMgr.GetUserSlotPath(SIDE_FILE_SUFFIX, path, sizeof(path)))
        return true;
    // Written beside the stream and renamed with it; a file that cannot be
    // created is the save manager's to report.
    FILE* file = SaveMgr.OpenSideFile(path);
    if (!file)
        return true;
    return WriteSideFile(file);
}

bool FBMgr::Load()
{
    // The per-user file when there is one, else the game folder's.
    char path[SAVE_PATH_CHARS];
    FILE* file = SaveMgr.OpenSlotFileForReading(SIDE_FILE_SUFFIX, path, sizeof(path));
    if (!file)
        return true;
    ReadSideFile(file);
    std::fclose(file);
    return true;
}
