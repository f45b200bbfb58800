// Runs a fuzz target over saved inputs without the fuzzer: every file of the
// given folders (sorted by name; a missing folder holds none), then an empty
// input. A broken promise or a crash fails the run.
//   fuzz_replay <target> <folder or file> ...
#include "tests/fuzz/FuzzTarget.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> ReadInput(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: fuzz_replay <target> <folder or file> ...\n");
        return 2;
    }
    const fuzz::TargetFunction target = fuzz::FindTarget(argv[1]);
    if (!target) {
        std::fprintf(stderr, "fuzz_replay: no target named %s\n", argv[1]);
        return 2;
    }

    std::vector<fs::path> inputs;
    for (int i = 2; i < argc; ++i) {
        const fs::path path(argv[i]);
        std::error_code ec;
        if (fs::is_directory(path, ec)) {
            for (const fs::directory_entry& entry : fs::directory_iterator(path))
                if (entry.is_regular_file())
                    inputs.push_back(entry.path());
        } else if (fs::is_regular_file(path, ec)) {
            inputs.push_back(path);
        }
    }
    std::sort(inputs.begin(), inputs.end());

    fuzz::EnterFixture();
    for (const fs::path& path : inputs) {
        std::printf("%s\n", path.filename().c_str());
        std::fflush(stdout);
        const std::vector<uint8_t> data = ReadInput(path);
        target(data.data(), data.size());
        fuzz::AfterInput();
    }
    static const uint8_t empty = 0;
    target(&empty, 0);
    std::printf("%zu inputs replayed through %s\n", inputs.size() + 1, argv[1]);
    return 0;
}
