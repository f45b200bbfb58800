// What the section targets check after a good read: the section's writer
// puts back exactly `expected`, `size` bytes, counted as written.
#pragma once

#include "tests/fuzz/FuzzTarget.h"

#include "core/base/SaveStream.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace fuzz {

inline void CheckSectionSavedAgain(bool (*save)(FILE*), const uint8_t* expected, size_t size)
{
    FILE* again = std::tmpfile();
    FUZZ_CHECK(again != nullptr);
    SaveBytesWritten = 0;
    FUZZ_CHECK(save(again));
    FUZZ_CHECK(SaveBytesWritten == size);
    FUZZ_CHECK(std::ftell(again) == static_cast<long>(size));
    std::vector<uint8_t> written(size);
    std::rewind(again);
    FUZZ_CHECK(std::fread(written.data(), 1, size, again) == size);
    std::fclose(again);
    FUZZ_CHECK(std::memcmp(written.data(), expected, size) == 0);
}

} // namespace fuzz
