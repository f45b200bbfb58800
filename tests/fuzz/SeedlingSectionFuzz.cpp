// The seedling stock's section of a saved game (section 17: the 16 counts of
// the tree kinds as int32, 64 bytes), read from the input as the stream
// holds it: a section of 64 bytes or more loads exactly its first 64, counts
// them and sets every count to its little-endian value; a shorter one is
// refused and leaves the stock as it was. A loaded stock saves again as the
// same 64 bytes.
#include "tests/fuzz/FuzzTarget.h"
#include "tests/fuzz/SectionSavedAgain.h"

#include "core/base/SaveStream.h"
#include "farm/TreeDefs.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t SECTION_BYTES = 4 * MAX_TREE_DEFS;

int32_t LittleEndian(const uint8_t* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

} // namespace

FUZZ_TARGET(seedling_section)(const uint8_t* data, size_t size)
{
    // The running game's stock, which a refused section keeps.
    for (int i = 0; i < MAX_TREE_DEFS; ++i)
        TreeDefs::SeedlingStock[i] = 1000 + i;

    SaveBytesRead = 0;
    FILE* file = fuzz::OpenInput(data, size);
    const bool loaded = TreeDefs::Load(file);
    const long at = std::ftell(file);
    std::fclose(file);
    FUZZ_CHECK(loaded == (size >= SECTION_BYTES));
    if (!loaded) {
        for (int i = 0; i < MAX_TREE_DEFS; ++i)
            FUZZ_CHECK(TreeDefs::SeedlingStock[i] == 1000 + i);
    } else {
        // Exactly the section: the next section's bytes stay unread.
        FUZZ_CHECK(at == static_cast<long>(SECTION_BYTES));
        FUZZ_CHECK(SaveBytesRead == SECTION_BYTES);
        for (int i = 0; i < MAX_TREE_DEFS; ++i)
            FUZZ_CHECK(TreeDefs::SeedlingStock[i] == LittleEndian(data + 4 * i));

        fuzz::CheckSectionSavedAgain(&TreeDefs::Save, data, SECTION_BYTES);
    }
    for (int32_t& count : TreeDefs::SeedlingStock)
        count = 0;
    SaveBytesRead = 0;
    SaveBytesWritten = 0;
}
