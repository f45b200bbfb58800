// Reading a 20-ha field's cell file (344 x 344 cells, 2.4 MB) with
// EPlantMgr::CzytajDaneZPliku against a plain read of the same file into one
// buffer (the least any reader of those bytes does). BM_GrsRead reports the
// ratio of the two, measured in the same run, as "vs_plain_read": /0 for a
// field worked in strips, /1 for one where no two neighbouring cells are
// alike (the statistics' worst case).
#include "core/app/Globals.h"
#include "core/base/LittleEndian.h"
#include "core/engine/Engine.h"
#include "farm/PlantMgr.h"
#include "multiplayer/Multi.h"
#include "platform/os/Os.h"
#include "world/SaveMgr.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr uint32_t FIELD_CELLS_SIDE = 344;      // 344 x 1.3 m = 447 m: 20 ha
constexpr const char* WORLD = "worlds\\bench_field.w";
constexpr const char* WORLD_GRS = "worlds\\bench_field.w.grs";
constexpr size_t IMAGE_BYTES = 11192;
constexpr double MIN_TIME_SECONDS = 0.5;

std::string g_Folder;   // the start folder made here, when the program set none

// The cell file: version 27, one field, its image and 344 x 344 cells, half
// of them ploughed, a quarter sown: in strips of whole rows as machines leave
// a field, or (mixed) no two neighbouring cells alike, the worst case.
std::string FieldFileBytes(bool mixed)
{
    const uint32_t cells = FIELD_CELLS_SIDE * FIELD_CELLS_SIDE;
    std::string bytes(8 + IMAGE_BYTES + 4 + static_cast<size_t>(cells) * 20, '\0');
    uint8_t* p = reinterpret_cast<uint8_t*>(bytes.data());
    PutI32(p, 27);
    PutU32(p + 4, 1);
    uint8_t* image = p + 8;
    PutI32(image, -4);
    PutFloat(image + 8, 200.0f);
    PutFloat(image + 12, 20.0f);
    PutU32(image + 44, FIELD_CELLS_SIDE);
    PutU32(image + 48, FIELD_CELLS_SIDE);
    std::memcpy(image + 56, "field20ha", 10);
    PutU32(image + 10296, 1);
    PutFloat(image + 10312, 1.0f);
    image[10316] = 1;
    PutI32(image + 10320, 1);
    PutU32(image + 10352, cells);
    PutU32(p + 8 + IMAGE_BYTES, cells);
    uint8_t* cell = p + 8 + IMAGE_BYTES + 4;
    for (uint32_t k = 0; k < cells; ++k, cell += 20) {
        const uint32_t gx = k % FIELD_CELLS_SIDE, gz = k / FIELD_CELLS_SIDE;
        PutFloat(cell, 1.3f * static_cast<float>(gx));
        PutFloat(cell + 4, 20.0f);
        PutFloat(cell + 8, 1.3f * static_cast<float>(gz));
        const uint32_t strip = mixed ? k : gz;
        const uint32_t flags =
            PF_EXISTS | (strip % 2 ? PF_PLOUGHED : 0) | (strip % 4 == 0 ? StampSowing(0, 3, 20, 0) : 0);
        PutU32(cell + 12, flags);
        PutI32(cell + 16, 0);
    }
    return bytes;
}

// The globals and a start folder (when the program made none) and the file
// of that kind.
void SetUpFieldFile(bool mixed)
{
    static int s_Written = -1;
    if (s_Written == static_cast<int>(mixed))
        return;
    if (s_Written < 0 && !GlobalsConstructed()) {
        std::string folder = "/tmp/tillvane_fields_bench_XXXXXX";
        if (mkdtemp(folder.data())) {
            g_Folder = folder;
            plat::SetStartFolder(folder.c_str());
            std::atexit([] { std::filesystem::remove_all(g_Folder); });
        }
        ConstructGlobals();
    }
    s_Written = static_cast<int>(mixed);
    plat::CreateFolder("worlds");
    const std::string bytes = FieldFileBytes(mixed);
    FILE* file = plat::OpenFile(WORLD_GRS, "wb");
    if (file) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

void UseBenchWorld()
{
    std::snprintf(Engine.m_CurrentWorld, sizeof(Engine.m_CurrentWorld), "%s", WORLD);
    SaveMgr.m_bLoading = SaveMgr.m_bWorldFromSave = 0;
    Multi.m_bMultiOn = 0;
}

void ClearFields()
{
    PlantMgr.FreeFieldData();
    std::memset(&PlantMgr.m_Grass[0], 0, sizeof(PlantMgr.m_Grass[0]));
    PlantMgr.m_dwGrass = 0;
    PlantMgr.m_bCellsLoaded = 0;
}

// The reference: the whole file into one buffer.
size_t PlainRead()
{
    FILE* file = plat::OpenFile(WORLD_GRS, "rb");
    if (!file)
        return 0;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    std::vector<uint8_t> buffer(static_cast<size_t>(size));
    const size_t got = std::fread(buffer.data(), 1, buffer.size(), file);
    std::fclose(file);
    benchmark::DoNotOptimize(buffer.data());
    return got;
}

void BM_GrsRead(benchmark::State& state)
{
    SetUpFieldFile(state.range(0) != 0);
    UseBenchWorld();
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        if (!PlantMgr.CzytajDaneZPliku())
            state.SkipWithError("the cell file was not read");
        benchmark::DoNotOptimize(PlantMgr.m_Grass[0].pPlants);
    }
    const double readNs = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    const int64_t n = state.iterations();
    ClearFields();
    // The same number of plain reads, right after, for the ratio.
    const Clock::time_point plainStart = Clock::now();
    for (int64_t i = 0; i < n; ++i)
        PlainRead();
    const double plainNs = std::chrono::duration<double, std::nano>(Clock::now() - plainStart).count();
    state.counters["vs_plain_read"] = plainNs > 0.0 ? readNs / plainNs : 0.0;
    state.SetBytesProcessed(n * static_cast<int64_t>(8 + IMAGE_BYTES + 4 + FIELD_CELLS_SIDE * FIELD_CELLS_SIDE * 20));
}

void BM_GrsPlainRead(benchmark::State& state)
{
    SetUpFieldFile(false);
    size_t bytes = 0;
    for (auto _ : state)
        bytes = PlainRead();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

} // namespace

BENCHMARK(BM_GrsRead)->Arg(0)->Arg(1)->MinTime(MIN_TIME_SECONDS)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GrsPlainRead)->MinTime(MIN_TIME_SECONDS)->Unit(benchmark::kMicrosecond);
