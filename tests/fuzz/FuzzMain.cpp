// libFuzzer's entry points for the fuzzer program of one target (named by
// TILLVANE_FUZZ_TARGET_NAME; its source file may hold others).
#include "tests/fuzz/FuzzTarget.h"

#include <cstdio>
#include <cstdlib>

namespace {

fuzz::TargetFunction s_Target = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    s_Target = fuzz::FindTarget(TILLVANE_FUZZ_TARGET_NAME);
    if (!s_Target) {
        std::fprintf(stderr, "no fuzz target named %s\n", TILLVANE_FUZZ_TARGET_NAME);
        std::exit(1);
    }
    fuzz::EnterFixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    s_Target(data, size);
    fuzz::AfterInput();
    return 0;
}
