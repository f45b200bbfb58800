// The field-cell file and the fields section of a saved game.
#include "tests/fuzz/FuzzTarget.h"

FUZZ_TARGET(grs_file)(const uint8_t* data, size_t size)
{
    (void)data;
    (void)size;
}

FUZZ_TARGET(fields_section)(const uint8_t* data, size_t size)
{
    (void)data;
    (void)size;
}
