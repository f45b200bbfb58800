// The rendering device: the display-mode list and the choice of mode, the
// device coming up headless over the window, and the refusal without GL 4.5.
#include "core/app/App.h"
#include "core/app/WinMain.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "environment/Env.h"
#include "platform/gpu/BackBuffer.h"
#include "platform/Log.h"
#include "platform/window/Window.h"
#include "render/device/D3DMain.h"
#include "render/device/DisplayModes.h"

#include <gtest/gtest.h>

#include <cfloat>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// ---- Display modes ---------------------------------------------------------

// The four shared samplers' settings: filters, mip bias, anisotropy and
// comparison by sampler; wrap addressing, levels 0 to FLT_MAX and a black
// border for all.
TEST(SharedSamplers, EachHasItsFilterBiasAndComparison)
{
    using plat::gpu::CompareFunc;
    using plat::gpu::Filter;
    // The filter columns count only for rows that are not anisotropic, and the maxAnisotropy
    // column only for the one that is; the loop skips the other combinations, so the values
    // standing there are placeholders.
    const struct {
        D3DMain::ESharedSampler which;
        Filter min, mag, mip;
        bool anisotropic;
        uint32_t maxAnisotropy;
        float bias;
        bool comparison;
        CompareFunc func;
    } cases[] = {
        {D3DMain::ESharedSampler::Point, Filter::Point, Filter::Point, Filter::Point, false, 1, 0.0f, false,
         CompareFunc::Never},
        {D3DMain::ESharedSampler::Linear, Filter::Linear, Filter::Linear, Filter::Linear, false, 1, -0.7f, false,
         CompareFunc::Never},
        {D3DMain::ESharedSampler::Anisotropic, Filter::Linear, Filter::Linear, Filter::Linear, true, 8, -0.7f, false,
         CompareFunc::Never},
        {D3DMain::ESharedSampler::Comparison, Filter::Linear, Filter::Linear, Filter::Point, false, 1, 0.0f, true,
         CompareFunc::LessEqual},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.which));
        const plat::gpu::SamplerDesc d = D3DMain::SharedSamplerDesc(c.which);
        // An anisotropic sampler is described by its flag and its maximum of 8, so its three
        // filters are left unchecked.
        if (!c.anisotropic) {
            EXPECT_EQ(d.minFilter, c.min);
            EXPECT_EQ(d.magFilter, c.mag);
            EXPECT_EQ(d.mipFilter, c.mip);
        }
        EXPECT_EQ(d.anisotropic, c.anisotropic);
        if (c.anisotropic) {
            EXPECT_EQ(d.maxAnisotropy, c.maxAnisotropy);
        }
        EXPECT_FLOAT_EQ(d.mipLodBias, c.bias);
        EXPECT_EQ(d.comparison, c.comparison);
        EXPECT_EQ(d.compareFunc, c.func);
        EXPECT_EQ(d.addressU, plat::gpu::AddressMode::Wrap);
        EXPECT_EQ(d.addressV, plat::gpu::AddressMode::Wrap);
        EXPECT_EQ(d.addressW, plat::gpu::AddressMode::Wrap);
        EXPECT_EQ(d.minLod, 0.0f);
        EXPECT_EQ(d.maxLod, FLT_MAX);
        for (float channel : d.borderColour)
            EXPECT_EQ(channel, 0.0f);
    }
}

// The order is by width, then height, then refresh rate. 1920x1080 at 60 comes before the same
// size at 144, and both come before 1920x1200, although that one also runs at 60.
TEST(DisplayModeList, IsSortedAscendingSoTheLargestIsLast)
{
    // The order SDL lists them in: largest first, refresh rates descending.
    std::vector<plat::DisplayMode> modes = {{1920, 1080, 144}, {1920, 1080, 60}, {1920, 1200, 60},
                                            {1280, 1024, 75},  {1280, 720, 60},  {800, 600, 60}};
    plat::SortDisplayModes(&modes);
    const std::vector<plat::DisplayMode> want = {{800, 600, 60},   {1280, 720, 60},  {1280, 1024, 75},
                                                 {1920, 1080, 60}, {1920, 1080, 144}, {1920, 1200, 60}};
    // An assertion, not an expectation, because the loop below indexes both lists by the size of
    // the wanted one.
    ASSERT_EQ(modes.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(modes[i].width, want[i].width) << i;
        EXPECT_EQ(modes[i].height, want[i].height) << i;
        EXPECT_EQ(modes[i].refreshRate, want[i].refreshRate) << i;
    }
}

// These tests write the stored resolution into the global g_Settings, which FillDisplayModes
// reads, so the whole struct is copied before each test and put back after it.
class DisplayModeChoice : public ::testing::Test {
protected:
    void SetUp() override { m_Saved = g_Settings; }
    void TearDown() override { g_Settings = m_Saved; }
    strEngineSettings m_Saved;
};

TEST_F(DisplayModeChoice, TakesTheStoredModeElseTheLargest)
{
    // Eight modes shrink to four entries: 800x600 and 1024x600 are below the minimum, and 1024x768
    // and 1920x1080 each appear at two refresh rates but make one entry.
    const std::vector<plat::DisplayMode> modes = {
        {800, 600, 60},   {1024, 600, 60},  {1024, 768, 60},   {1024, 768, 75},
        {1280, 720, 60},  {1280, 1024, 60}, {1920, 1080, 60},  {1920, 1080, 144}};
    struct Case {
        uint32_t storedWidth, storedHeight;
        uint32_t width, height;
        int32_t current;
    };
    // The last column is the index in the filtered list, not in the modes passed in: 1280x1024
    // stands at 5 in the input and at 2 in the list. A stored size that finds no entry gives the
    // last one, index 3, which is the largest only because the input is sorted ascending.
    const Case cases[] = {
        {1280, 1024, 1280, 1024, 2},
        {1024, 768, 1024, 768, 0},
        {1366, 768, 1920, 1080, 3},   // not listed: the largest
        {0, 0, 1920, 1080, 3},        // the defaults' 0 x 0
        {800, 600, 1920, 1080, 3},    // too small to be listed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedWidth);
        g_Settings.ScreenWidth = c.storedWidth;
        g_Settings.ScreenHeight = c.storedHeight;
        // Zeroed in every round, so a size left over from the previous case cannot pass for a
        // result.
        uint32_t w = 0, h = 0;
        FillDisplayModes(modes, &w, &h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        EXPECT_EQ(CurrentDisplayMode, c.current);
        // One entry per size of at least 1024 x 720, in the given order.
        ASSERT_EQ(NumDisplayModes, 4);
        // A name holds the size alone. The refresh rate is left out, in keeping with the merging
        // of modes that differ only in it.
        EXPECT_STREQ(DisplayModes[0].name, "1024x768");
        EXPECT_STREQ(DisplayModes[1].name, "1280x720");
        EXPECT_STREQ(DisplayModes[2].name, "1280x1024");
        EXPECT_STREQ(DisplayModes[3].name, "1920x1080");
    }
}

TEST_F(DisplayModeChoice, NoUsableModeGives1024x768AndTheListIsBounded)
{
    g_Settings.ScreenWidth = 1280;
    g_Settings.ScreenHeight = 720;
    uint32_t w = 0, h = 0;
    // 1280x700 is wide enough but 20 lines short of 720, so width alone does not qualify a mode.
    // With the list empty, the stored 1280x720 is not used either and the fixed 1024x768 comes
    // back.
    FillDisplayModes({{640, 480, 60}, {1280, 700, 60}}, &w, &h);
    EXPECT_EQ(NumDisplayModes, 0);
    EXPECT_EQ(CurrentDisplayMode, 0);
    EXPECT_EQ(w, 1024u);
    EXPECT_EQ(h, 768u);

    std::vector<plat::DisplayMode> many;
    // Each width differs, so no two modes merge and the list really receives 20 entries more than
    // it can hold.
    for (int i = 0; i < MAX_RESOLUTIONS + 20; ++i)
        many.push_back({1024 + i, 768, 60});
    FillDisplayModes(many, &w, &h);
    EXPECT_EQ(NumDisplayModes, MAX_RESOLUTIONS);
    // The modes past the limit are dropped, so the largest entry kept has index MAX_RESOLUTIONS -
    // 1 and the width 1024 plus that index. The stored 1280x720 matches none of them, since every
    // height is 768, which is why the last entry is chosen.
    EXPECT_EQ(w, 1024u + MAX_RESOLUTIONS - 1);
    bool logged = false;
    // The message can stand in any slot of the ring, so all of them are searched for the exact
    // line.
    for (int i = 0; i < CONSOLE_RING_LINES; ++i)
        logged = logged || std::strcmp(Console.RingLine(i), "MAX_RESOLUTIONS exceeded!") == 0;
    EXPECT_TRUE(logged);
}

// ---- The device over a headless window ---------------------------------------

std::vector<std::string>& LogLines()
{
    // The log callback is a plain function without a context argument, so the captured lines live
    // in one static list that the fixture and the tests reach through this function.
    static std::vector<std::string> lines;
    return lines;
}

void CaptureLog(const char* line)
{
    // The text is copied into a string here, so the caller's buffer need not outlive the call.
    LogLines().push_back(line);
}

// Brings up a real device over an offscreen window. The settings, the user folder, the log sink,
// the GL version query and the engine's quit flags are globals, so whatever a test changes in them
// is undone in TearDown.
class Device : public ::testing::Test {
protected:
    static constexpr int WIDTH = 320;
    static constexpr int HEIGHT = 200;

    void SetUp() override
    {
        // The last argument 0 keeps a driver that the environment already names; offscreen is only
        // the fallback.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        m_SavedSettings = g_Settings;
        std::memcpy(m_SavedUserFolder, g_UserFolder, sizeof(g_UserFolder));
        g_UserFolder[0] = 0;   // nothing of this test reaches a per-user file
        // Emptied before the callback is installed, so each test judges only the lines logged
        // during its own run.
        LogLines().clear();
        plat::SetPlatformLog(&CaptureLog);
    }

    void TearDown() override
    {
        // The device goes before the window it was created over. This also runs after tests that
        // have released the device themselves, which relies on a repeated Release doing nothing.
        D3DMain::Release();
        // Drops the query a test may have set, so that no later test is answered with a made-up GL
        // version.
        D3DMain::SetGlVersionQuery(nullptr);
        plat::DestroyMainWindow();
        plat::SetPlatformLog(nullptr);
        g_Settings = m_SavedSettings;
        std::memcpy(g_UserFolder, m_SavedUserFolder, sizeof(g_UserFolder));
        // A refused start sets both flags and the exit text. Left as they are, they would make a
        // later test that expects m_bQuit to be 0 fail.
        Engine.m_bQuit = 0;
        Engine.m_bExitText = 0;
        Engine.m_ExitText[0] = 0;
    }

    // The window is opened at 320 x 200 in either mode. The fullscreen argument has to agree with
    // g_Settings.Windowed, which each test sets itself before it creates the device.
    void OpenWindow(bool fullscreen)
    {
        ASSERT_TRUE(plat::CreateMainWindow({"Tillvane device test", WIDTH, HEIGHT, fullscreen}));
        // On the headless driver the window's one line about the heap
        // thresholds; the device itself is to log nothing.
        std::erase_if(LogLines(), [](const std::string& line) {
            // Only the beginning of the line is compared, so whatever follows the prefix does not
            // matter.
            return line.starts_with("Software rasteriser: heap trim threshold");
        });
    }

    // Shared by the two ways of ending without a device, a release and a refused start. Both must
    // leave every one of these globals null, so that code testing a pointer never finds a stale
    // one.
    static void ExpectNothingCreated()
    {
        EXPECT_EQ(g_pDevice, nullptr);
        EXPECT_EQ(pImmediateContext, nullptr);
        EXPECT_EQ(g_pSwapChain, nullptr);
        EXPECT_EQ(g_pRenderTargetView, nullptr);
        EXPECT_EQ(g_pDepthStencil, nullptr);
        EXPECT_EQ(g_pDepthStencilView, nullptr);
        EXPECT_EQ(g_pSRView, nullptr);
        EXPECT_EQ(g_pPointSampler, nullptr);
        EXPECT_EQ(g_pLinearSampler, nullptr);
        EXPECT_EQ(g_pAnisotropicSampler, nullptr);
        EXPECT_EQ(g_pComparisonSampler, nullptr);
    }

    strEngineSettings m_SavedSettings;
    // Sized from the global array and copied with memcpy, so the full buffer is restored and not
    // just the text up to its terminator.
    char m_SavedUserFolder[sizeof(g_UserFolder)];
};

TEST_F(Device, InAWindowTheBackBufferIsTheClientArea)
{
    OpenWindow(false);
    g_Settings.Windowed = 1;
    g_Settings.ScreenWidth = 1600;   // as read from "video.cfg"
    g_Settings.ScreenHeight = 900;
    ASSERT_EQ(D3DMain::CreateDevice(), G_OK);

    EXPECT_EQ(g_Settings.ScreenWidth, static_cast<uint32_t>(WIDTH));
    EXPECT_EQ(g_Settings.ScreenHeight, static_cast<uint32_t>(HEIGHT));
    // The interface is laid out for 1024 x 768, and the scales are the real size over that: 320 /
    // 1024 = 0.3125 across and 200 / 768, about 0.26, down.
    EXPECT_FLOAT_EQ(g_Settings.UIScaleX, WIDTH / 1024.0f);
    EXPECT_FLOAT_EQ(g_Settings.UIScaleY, HEIGHT / 768.0f);
    // The stored resolution is kept for the next save.
    EXPECT_EQ(VideoModeWidth, 1600u);
    // ScreenWidth and ScreenHeight are overwritten with the client area above, so the size read
    // from the settings survives only in the VideoMode pair.
    EXPECT_EQ(VideoModeHeight, 900u);

    ASSERT_NE(g_pDevice, nullptr);
    // The immediate context belongs to the device; the global is a second pointer to the same
    // object.
    EXPECT_EQ(pImmediateContext, g_pDevice->ImmediateContext());
    ASSERT_NE(g_pSwapChain, nullptr);
    EXPECT_EQ(g_pSwapChain->Width(), static_cast<uint32_t>(WIDTH));
    EXPECT_TRUE(g_pSwapChain->Windowed());
    EXPECT_EQ(plat::gpu::BackBufferWidth(), WIDTH);
    EXPECT_EQ(plat::gpu::BackBufferHeight(), HEIGHT);
    ASSERT_NE(g_pRenderTargetView, nullptr);
    ASSERT_NE(g_pDepthStencil, nullptr);
    EXPECT_EQ(plat::gpu::GetDesc(plat::gpu::ViewTexture(g_pRenderTargetView)).width, static_cast<uint32_t>(WIDTH));
    EXPECT_EQ(plat::gpu::GetDesc(g_pDepthStencil).format, plat::gpu::Format::D24S8);
    EXPECT_EQ(plat::gpu::GetDesc(g_pDepthStencil).height, static_cast<uint32_t>(HEIGHT));
    ASSERT_NE(g_pDepthStencilView, nullptr);
    ASSERT_NE(g_pSRView, nullptr);
    // The shader view is laid over the depth texture itself, not over a copy, so shaders read the
    // depth that was drawn.
    EXPECT_EQ(plat::gpu::ViewTexture(g_pSRView), g_pDepthStencil);
    EXPECT_NE(g_pPointSampler, nullptr);
    EXPECT_NE(g_pLinearSampler, nullptr);
    EXPECT_NE(g_pAnisotropicSampler, nullptr);
    EXPECT_NE(g_pComparisonSampler, nullptr);

    // The buffer helpers over the new device.
    plat::gpu::Buffer* buffer = nullptr;
    // Dynamic usage, because the buffer is mapped for writing right afterwards.
    ASSERT_EQ(D3DMain::CreateVertexBuffer(256, plat::gpu::Usage::Dynamic, &buffer), G_OK);
    void* data = nullptr;
    ASSERT_EQ(D3DMain::MapDiscard(pImmediateContext, buffer, &data), G_OK);
    EXPECT_NE(data, nullptr);
    pImmediateContext->Unmap(buffer);
    // A null buffer and a null result pointer are both answered with -1 instead of being
    // dereferenced.
    EXPECT_EQ(D3DMain::MapDiscard(pImmediateContext, nullptr, &data), -1);
    EXPECT_EQ(D3DMain::MapDiscard(pImmediateContext, buffer, nullptr), -1);
    // The caller owns a buffer made by the helper, so the test gives it back while the device
    // still exists.
    plat::gpu::Release(buffer);

    D3DMain::Release();
    ExpectNothingCreated();
    D3DMain::Release();   // a second release finds nothing to do
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(LogLines().empty()) << LogLines().front();
    EXPECT_EQ(Engine.m_bQuit, 0);
}

// The sky's two constant buffers: 80 bytes of pixel constants the sky
// rewrites by mapping, 64 bytes of vertex constants updated whole. A next
// world's buffers replace them, and the device's release takes them along.
TEST_F(Device, TheSkysConstantBuffersGoWithTheDevice)
{
    OpenWindow(false);
    g_Settings.Windowed = 1;
    ASSERT_EQ(D3DMain::CreateDevice(), G_OK);
    // Taken after the device exists, so any buffers the device makes for itself are already in the
    // count.
    const uint32_t before = plat::gpu::LiveBufferCount();
    Env.CreateSkyBuffers();
    ASSERT_NE(Env.m_pRenderParamsPS, nullptr);
    ASSERT_NE(Env.m_pRenderParamsVS, nullptr);
    // The two descriptions are references, and they are read before the second CreateSkyBuffers
    // replaces the buffers they describe.
    const plat::gpu::BufferDesc& ps = plat::gpu::GetDesc(Env.m_pRenderParamsPS);
    EXPECT_EQ(ps.byteWidth, 80u);
    EXPECT_EQ(ps.usage, plat::gpu::Usage::Dynamic);
    EXPECT_EQ(ps.bindFlags, plat::gpu::BIND_CONSTANT_BUFFER);
    const plat::gpu::BufferDesc& vs = plat::gpu::GetDesc(Env.m_pRenderParamsVS);
    EXPECT_EQ(vs.byteWidth, 64u);
    EXPECT_EQ(vs.usage, plat::gpu::Usage::Default);
    EXPECT_EQ(vs.bindFlags, plat::gpu::BIND_CONSTANT_BUFFER);
    EXPECT_EQ(plat::gpu::LiveBufferCount(), before + 2);
    // The second call has to release the first pair: the count stays at before + 2, where a leak
    // would give before + 4.
    Env.CreateSkyBuffers();
    EXPECT_EQ(plat::gpu::LiveBufferCount(), before + 2);

    D3DMain::Release();
    // The release also clears the sky's own pointers, so nothing in Env keeps pointing at a freed
    // buffer.
    EXPECT_EQ(Env.m_pRenderParamsPS, nullptr);
    EXPECT_EQ(Env.m_pRenderParamsVS, nullptr);
    EXPECT_EQ(plat::gpu::LiveBufferCount(), before);
}

TEST_F(Device, FullScreenWithoutAnyListedModeUses1024x768)
{
    // The offscreen display lists no mode of 1024 x 720 or more.
    OpenWindow(true);
    // With Windowed at 0 the size comes from the mode list, not from the window's client area.
    g_Settings.Windowed = 0;
    g_Settings.ScreenWidth = 0;
    g_Settings.ScreenHeight = 0;
    ASSERT_EQ(D3DMain::CreateDevice(), G_OK);
    EXPECT_EQ(NumDisplayModes, 0);
    EXPECT_EQ(g_Settings.ScreenWidth, 1024u);
    EXPECT_EQ(g_Settings.ScreenHeight, 768u);
    // With nothing stored, the fallback size also becomes the stored resolution. In a window the
    // stored size is kept apart from the size in use.
    EXPECT_EQ(VideoModeWidth, 1024u);
    EXPECT_EQ(VideoModeHeight, 768u);
    // The window was asked for at 320 x 200; the back buffer follows the chosen mode instead.
    EXPECT_EQ(plat::gpu::BackBufferWidth(), 1024);
    EXPECT_EQ(plat::gpu::BackBufferHeight(), 768);
    EXPECT_FALSE(g_pSwapChain->Windowed());
    EXPECT_TRUE(LogLines().empty()) << LogLines().front();
}

// The window's GL version decides: below 4.5 (or no context at all) the
// device is refused, the player sees the "Error!" box and nothing is left.
TEST_F(Device, WithoutGl45TheErrorBoxShowsAndStartUpFails)
{
    // The query is a plain function pointer, so the lambdas in the table must not capture
    // anything.
    struct Case {
        const char* what;
        bool (*query)(int*, int*);
        bool starts;
    };
    // 4.4 stands just below the limit. 5.0 has a minor number of 0, so it passes only if the major
    // number is compared first; a test for a minor of at least 5 would turn it away.
    const Case cases[] = {
        {"GL 3.3", [](int* ma, int* mi) { *ma = 3; *mi = 3; return true; }, false},
        {"GL 4.4", [](int* ma, int* mi) { *ma = 4; *mi = 4; return true; }, false},
        {"no context", [](int* ma, int* mi) { *ma = 0; *mi = 0; return false; }, false},
        {"GL 4.6", [](int* ma, int* mi) { *ma = 4; *mi = 6; return true; }, true},
        {"GL 5.0", [](int* ma, int* mi) { *ma = 5; *mi = 0; return true; }, true},
    };
    // All cases share one window, so this also shows that a refused start does not prevent a later
    // one from succeeding.
    OpenWindow(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_Settings.Windowed = 1;
        // A refused case leaves both flags at 1, so without the reset the next one would pass its
        // checks on old values.
        Engine.m_bQuit = 0;
        Engine.m_bExitText = 0;
        D3DMain::SetGlVersionQuery(c.query);
        ::testing::internal::CaptureStderr();
        // InitDevice is called here and not CreateDevice, because it is the step that shows the
        // box and sets the quit flags.
        const GResult result = InitDevice();
        const std::string err = ::testing::internal::GetCapturedStderr();
        // On the headless driver the box ends up on standard error as the title, a colon and the
        // text, so it is searched for as one string.
        const bool box = err.find("Error!: Failed to init device.\nMake sure your hardware and Windows supports "
                                  "DirectX11.\n") != std::string::npos;
        if (c.starts) {
            EXPECT_EQ(result, G_OK);
            EXPECT_FALSE(box) << err;
            EXPECT_NE(g_pDevice, nullptr);
            // Released within the round, so the next case starts without a device.
            D3DMain::Release();
            continue;
        }
        EXPECT_TRUE(Failed(result));
        EXPECT_TRUE(box) << err;
        EXPECT_EQ(Engine.m_bQuit, 1);
        EXPECT_EQ(Engine.m_bExitText, 1);
        // The exit text is a different message from the one in the box, and both have to be set by
        // the same failure.
        EXPECT_STREQ(Engine.m_ExitText, "Failed to create DirectX11 device!\n Make sure you have proper video "
                                        "hardware, Windows 7/8 or better\n and latest drivers and DirectX installed!");
        ExpectNothingCreated();
    }
}

} // namespace
