// The field scripts of "scripts\grass\".
#include "tests/fuzz/FuzzTarget.h"

FUZZ_TARGET(field_script)(const uint8_t* data, size_t size)
{
    (void)data;
    (void)size;
}
