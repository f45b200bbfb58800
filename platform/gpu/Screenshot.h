// Screenshots of the back buffer.
#pragma once

namespace plat::gpu {

// Writes the back buffer's current picture as an RGBA PNG at a native path.
bool SaveScreenshot(const char* nativePath);

} // namespace plat::gpu
