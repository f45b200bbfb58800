/*
 * Moves RGBA8 pictures between memory and PNG files through libpng's simplified `png_image`
 * interface, with both functions naming `PNG_FORMAT_RGBA` as the memory layout so that libpng does
 * any conversion.
 */
#include "platform/image/Png.h"

#include "platform/Log.h"

#include <png.h>

#include <cstring>

namespace plat {

bool WritePng(const char* nativePath, const uint8_t* rgba, int width, int height)
{
    // libpng refuses rows wider than a million pixels anyway; the limit keeps
    // the row stride from overflowing.
    constexpr int MAX_PNG_SIDE = 1000000;
    if (!nativePath || !rgba || width <= 0 || height <= 0 || width > MAX_PNG_SIDE ||
        height > MAX_PNG_SIDE) {
        PlatformLog("WritePng: cannot write a %d x %d picture", width, height);
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    // At the largest width this is 4,000,000, well inside 32 bits. A positive stride tells libpng
    // that the first row in memory is the top one.
    const png_int_32 rowStride = width * 4;
    // On a failed write libpng removes the partial file itself.
    if (!png_image_write_to_file(&image, nativePath, 0, rgba, rowStride, nullptr)) {
        PlatformLog("WritePng: writing \"%s\" failed: %s", nativePath, image.message);
        png_image_free(&image);
        return false;
    }
    return true;
}

bool ReadPng(const char* nativePath, std::vector<uint8_t>* rgba, int* width, int* height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, nativePath))
        return false;
    image.format = PNG_FORMAT_RGBA;
    // `PNG_IMAGE_SIZE` works from the format, so that must be set first: 300 x 200 pixels need 300
    // * 200 * 4 = 240,000 bytes, whatever the file's own colour type.
    rgba->resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba->data(), 0, nullptr)) {
        // No half-decoded pixels are left to the caller; `width` and `height` are still untouched
        // here.
        rgba->clear();
        return false;
    }
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    return true;
}

} // namespace plat
