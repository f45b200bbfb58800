// A 4 x 4 texture of one colour written into the game folder, for the
// drawing tests that tell their textures apart by colour.
#pragma once

#include "platform/os/Os.h"
#include "tools/textures/DdsWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

inline void WriteSolidTexture(const char* name, uint8_t r, uint8_t g, uint8_t b)
{
    const ddsw::Desc desc = ddsw::MakeDesc(ddsw::FMT_R8G8B8A8_UNORM, 4, 4, 1);
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 16; ++i)
        pixels.insert(pixels.end(), {r, g, b, 255});
    ASSERT_TRUE(ddsw::WriteFile(plat::NativePath(name), ddsw::BuildFile(desc, pixels)));
}
