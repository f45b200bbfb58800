// What the HUD's GPS panel costs while driving: the drawn frame of the sample
// yard at 1280 x 720 on the headless device with the player in the cab of
// "tractor01", the GPS panel on its map page against the HUD panels hidden
// (the status, prompt and GPS panels and the dashboard). The settings are a
// new game folder's on this renderer, the full HUD, the frame time fixed at
// 0.02 s and the random numbers at seed 23 (bench/DrivingFrame.h).
//
// While the GPS map has no picture of its own, the program gives it a
// 1024 x 1024 one, so that the map page draws its picture as it will.
//
// Blocks of frames with the panel shown and the panels hidden alternate; the
// median frame of each and their ratio are printed at the end.
//   ./bench/tillvane_gps_panel_bench
// Runs on a private copy of the assembled game folder ("<build>/game" beside
// the bench folder, or $TILLVANE_GAME_DIR).
#include "bench/DrivingFrame.h"
#include "platform/gpu/Device.h"
#include "render/device/DeviceGlobals.h"
#include "ui/AutoMap.h"
#include "ui/Panel.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

namespace gpu = plat::gpu;

void ShowGpsMap(bool on)
{
    Panel.m_dwGpsPage = 0;
    Panel.m_bPanelsHidden = on ? 0 : 1;
}

// A picture of the map's size for the map page while the map has none.
struct strOwnMapPicture {
    gpu::Texture* texture = nullptr;
    gpu::ShaderResourceView* view = nullptr;
    strOwnMapPicture()
    {
        if (CPAutoMap::m_pMapSRV || !g_pDevice)
            return;
        std::vector<uint8_t> texels(static_cast<size_t>(AUTOMAP_SIZE) * AUTOMAP_SIZE * 4, 0x80);
        gpu::TextureDesc desc;
        desc.width = desc.height = AUTOMAP_SIZE;
        const gpu::SubresourceData data = {texels.data(), AUTOMAP_SIZE * 4, 0};
        texture = g_pDevice->CreateTexture(desc, &data);
        view = texture ? g_pDevice->CreateShaderResourceView(texture, nullptr) : nullptr;
        CPAutoMap::m_pMapSRV = view;
    }
    ~strOwnMapPicture()
    {
        if (!view)
            return;
        CPAutoMap::m_pMapSRV = nullptr;
        gpu::Release(view);
        gpu::Release(texture);
    }
};

} // namespace

int main(int argc, char** argv)
{
    CBenchProgram program(&argc, argv, CBenchProgram::Folder::Game, "tillvane_gps_panel_bench");
    if (!program.Started() || !drivingbench::StartInTheCab("Tillvane GPS panel bench"))
        return 1;

    drivingbench::strSwitchedFrames frames;
    {
        strOwnMapPicture picture;
        drivingbench::RunSwitchedBlocks(
            "gps_map", ShowGpsMap,
            [](benchmark::State& state) {
                state.counters["gps_shown"] = static_cast<double>(!Panel.m_bPanelsHidden);
                state.counters["map_picture"] = CPAutoMap::m_pMapSRV ? 1.0 : 0.0;
            },
            &frames);
    }
    drivingbench::PrintMedians("GPS map page", frames);

    Panel.m_bPanelsHidden = 0;
    drivingbench::Finish();
    return 0;
}
