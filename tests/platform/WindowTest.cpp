// The window, its GL 4.5 core context and the back buffer, headless: clears,
// read-back, Present, screenshots, window events.

#include "HeadlessGl.h"

#include "platform/gpu/Screenshot.h"
#include "platform/image/Png.h"
#include "platform/text/TextDraw.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

using tvtest::HeadlessGlTest;
using tvtest::PixelAt;

// The process id keeps test runs that go on at the same time from sharing a file; within one run
// the callers keep apart by passing different names. TempDir ends in a path separator, so none is
// added here.
std::string TempPath(const char* name)
{
    return ::testing::TempDir() + "tillvane-" + std::to_string(getpid()) + "-" + name;
}

// Reads the raw bytes through stream buffer iterators, which skip no whitespace. A file that can't
// be opened gives an empty vector, which ExpectRgbaPng then rejects by its size check.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// PNG stores its numbers with the highest byte first: 0, 0, 0, 13 gives 13. The caller must make
// sure that four bytes exist from `at` on. Each byte is widened to unsigned before the shift,
// since a byte of 128 or more shifted by 24 would not fit a signed int.
uint32_t BigEndian32(const std::vector<uint8_t>& bytes, size_t at)
{
    return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) |
           uint32_t(bytes[at + 3]);
}

// Checks a PNG file's signature, its header chunk (size, 8-bit RGBA) and its
// end chunk.
void ExpectRgbaPng(const std::string& path, int width, int height)
{
    const std::vector<uint8_t> png = ReadFile(path);
    // Signature 8, header chunk 25 (length 4, type 4, data 13, checksum 4) and end chunk 12;
    // strictly more, because image data must lie between them. The fixed offsets below rely on
    // this check. A failed ASSERT leaves only this helper, so the caller still goes on to remove
    // its file.
    ASSERT_GT(png.size(), 8u + 25u + 12u) << path;
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(std::equal(std::begin(signature), std::end(signature), png.begin()));
    EXPECT_EQ(BigEndian32(png, 8), 13u);   // IHDR length
    EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
    EXPECT_EQ(BigEndian32(png, 16), static_cast<uint32_t>(width));
    EXPECT_EQ(BigEndian32(png, 20), static_cast<uint32_t>(height));
    EXPECT_EQ(png[24], 8);   // bits per channel
    EXPECT_EQ(png[25], 6);   // colour type: RGBA
    // The end chunk carries no data, so the file closes with its type and a 4-byte checksum: the
    // type starts 8 bytes from the end.
    EXPECT_EQ(std::string(png.end() - 8, png.end() - 4), "IEND");
}

// ---- Without a window --------------------------------------------------------

TEST(NoWindowTest, GpuCallsRefuseOrDoNothing)
{
    // Everything below presumes that no window exists, so the test stops here if one does.
    ASSERT_FALSE(plat::HasMainWindow());
    plat::SetPlatformLog([](const char*) {});
    std::vector<uint8_t> rgba;
    // Neither size can be -1 by itself, so the zeros expected after GetWindowSize must have been
    // written by a call.
    int w = -1, h = -1;
    EXPECT_FALSE(plat::gpu::CreateBackBuffer(64, 64));
    EXPECT_FALSE(plat::gpu::ReadBackBuffer(&rgba, &w, &h));
    EXPECT_EQ(plat::gpu::BackBufferWidth(), 0);
    EXPECT_FALSE(plat::gpu::SaveScreenshot(TempPath("none.png").c_str()));
    EXPECT_FALSE(plat::gpu::InitTextDrawing(TILLVANE_TEST_FONT));
    // These calls return nothing to check; the test passes if they come back without a window or a
    // context.
    plat::gpu::ClearBackBuffer(1, 1, 1, 1);
    plat::gpu::Present();
    plat::gpu::DrawText(u"Ąb", 20.0f, 0, 0, 0xFFFFFFFF, 0);
    plat::GetWindowSize(&w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    plat::DestroyMainWindow();
    plat::SetPlatformLog(nullptr);
}

TEST(NoWindowTest, PostQuitWithoutAWindowIsStillSeen)
{
    ASSERT_FALSE(plat::HasMainWindow());
    plat::PostQuit();
    plat::WindowEvent event;
    ASSERT_TRUE(plat::PollWindowEvent(&event));
    EXPECT_EQ(event.kind, plat::WindowEventKind::Quit);
    // The second poll shows that one PostQuit gives one event, and that none is left over for a
    // later test.
    EXPECT_FALSE(plat::PollWindowEvent(&event));
}

// ---- With the window -----------------------------------------------------------

class WindowTest : public HeadlessGlTest {};

TEST_F(WindowTest, WindowHasTheRequestedSize)
{
    EXPECT_TRUE(plat::HasMainWindow());
    int w = 0, h = 0;
    plat::GetWindowSize(&w, &h);
    EXPECT_EQ(w, WIDTH);
    EXPECT_EQ(h, HEIGHT);
    EXPECT_EQ(plat::gpu::BackBufferWidth(), WIDTH);
    EXPECT_EQ(plat::gpu::BackBufferHeight(), HEIGHT);
}

TEST_F(WindowTest, ClearFillsEveryPixel)
{
    struct Case { float r, g, b, a; tvtest::Rgba expected; };
    const Case cases[] = {
        {1.0f, 0.5f, 0.0f, 1.0f, {255, 128, 0, 255}},
        {0.0f, 0.0f, 1.0f, 0.25f, {0, 0, 255, 64}},
    };
    for (const Case& c : cases) {
        plat::gpu::ClearBackBuffer(c.r, c.g, c.b, c.a);
        const std::vector<uint8_t> rgba = ReadBack();
        // Bad pixels are counted and reported once per colour, rather than as one failure for each
        // pixel.
        int wrong = 0;
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x) {
                const tvtest::Rgba p = PixelAt(rgba, WIDTH, x, y);
                wrong += std::abs(p.r - c.expected.r) > 1 || std::abs(p.g - c.expected.g) > 1 ||
                         std::abs(p.b - c.expected.b) > 1 || std::abs(p.a - c.expected.a) > 1;
            }
        EXPECT_EQ(wrong, 0) << "clear to " << c.r << ", " << c.g << ", " << c.b << ", " << c.a;
    }
    plat::gpu::ClearDepthStencil(1.0f, 0);
}

TEST_F(WindowTest, PresentKeepsThePictureAndReportsNoErrors)
{
    plat::gpu::ClearBackBuffer(0.0f, 1.0f, 0.0f, 1.0f);
    const std::vector<uint8_t> before = ReadBack();
    for (int frame = 0; frame < 3; ++frame)
        plat::gpu::Present();
    // Compares the whole picture byte for byte, so Present may neither alter nor flip the back
    // buffer itself.
    EXPECT_EQ(ReadBack(), before);
    plat::WindowEvent event;
    // Empties the event queue so that events gathered here don't reach the next test.
    while (plat::PollWindowEvent(&event)) {
    }
}

TEST_F(WindowTest, RecreatingTheBackBufferChangesItsSize)
{
    plat::SetPlatformLog([](const char*) {});
    // A zero side, a negative side and a width of 1048576 are each refused; the log is silenced
    // meanwhile because these failures are intended.
    EXPECT_FALSE(plat::gpu::CreateBackBuffer(0, 10));
    EXPECT_FALSE(plat::gpu::CreateBackBuffer(10, -1));
    EXPECT_FALSE(plat::gpu::CreateBackBuffer(1 << 20, 10));
    plat::SetPlatformLog(&tvtest::CapturePlatformLog);

    ASSERT_TRUE(plat::gpu::CreateBackBuffer(40, 30));
    plat::gpu::ClearBackBuffer(1, 1, 1, 1);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(plat::gpu::ReadBackBuffer(&rgba, &w, &h));
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
    // Rows are tightly packed at four bytes a pixel: 40 * 30 * 4 = 4800.
    EXPECT_EQ(rgba.size(), 40u * 30u * 4u);
    plat::gpu::Present();   // stretched to the window

    // The back buffer outlives this test, and others compare it with WIDTH and HEIGHT, so its size
    // is put back.
    ASSERT_TRUE(plat::gpu::CreateBackBuffer(WIDTH, HEIGHT));
}

TEST_F(WindowTest, ScreenshotIsAPngOfTheBackBuffer)
{
    plat::gpu::ClearBackBuffer(0.2f, 0.4f, 0.6f, 1.0f);
    const std::string path = TempPath("shot.png");
    ASSERT_TRUE(plat::gpu::SaveScreenshot(path.c_str()));
    ExpectRgbaPng(path, WIDTH, HEIGHT);
    std::remove(path.c_str());
}

TEST_F(WindowTest, PostQuitArrivesAsAQuitEvent)
{
    plat::PostQuit();
    plat::WindowEvent event;
    bool quit = false;
    // Other window events may come before the quit, so they are read and dropped, 1000 at most.
    // `quit` is tested before polling, so nothing after the quit event is taken from the queue.
    for (int i = 0; i < 1000 && !quit && plat::PollWindowEvent(&event); ++i)
        quit = event.kind == plat::WindowEventKind::Quit;
    EXPECT_TRUE(quit);
}

// ---- PNG files -----------------------------------------------------------------

TEST(PngTest, WritesRgbaOfTheGivenSize)
{
    const int width = 5, height = 3;   // odd width: rows are not 4-byte aligned in any sense
    std::vector<uint8_t> rgba(width * height * 4);
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<uint8_t>(i * 7);
    const std::string path = TempPath("small.png");
    ASSERT_TRUE(plat::WritePng(path.c_str(), rgba.data(), width, height));
    ExpectRgbaPng(path, width, height);
    std::remove(path.c_str());
}

TEST(PngTest, RefusesBadInputAndLeavesNoFile)
{
    plat::SetPlatformLog([](const char*) {});
    const uint8_t pixel[4] = {1, 2, 3, 4};
    const std::string path = TempPath("bad.png");
    EXPECT_FALSE(plat::WritePng(path.c_str(), pixel, 0, 1));
    EXPECT_FALSE(plat::WritePng(path.c_str(), nullptr, 1, 1));
    EXPECT_FALSE(plat::WritePng(nullptr, pixel, 1, 1));
    EXPECT_FALSE(plat::WritePng("/nonexistent-folder/x/shot.png", pixel, 1, 1));
    // Only the first two calls were given this path; neither may leave a file there, not even an
    // empty one.
    EXPECT_FALSE(std::ifstream(path).good());
    plat::SetPlatformLog(nullptr);
}

} // namespace
