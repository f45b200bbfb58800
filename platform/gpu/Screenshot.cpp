/*
 * Copies the back buffer into a temporary RGBA array and hands it to WritePng, whose result is
 * returned; a failed read returns false.
 */
#include "platform/gpu/Screenshot.h"

#include "platform/Log.h"
#include "platform/gpu/BackBuffer.h"
#include "platform/image/Png.h"

#include <vector>

namespace plat::gpu {

bool SaveScreenshot(const char* nativePath)
{
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    if (!ReadBackBuffer(&rgba, &width, &height)) {
        PlatformLog("Screenshot: there is no back buffer to read");
        return false;
    }
    return WritePng(nativePath, rgba.data(), width, height);
}

} // namespace plat::gpu
