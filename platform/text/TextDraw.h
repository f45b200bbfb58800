// Text drawn straight onto the back buffer with the game's font: for the
// console, debug read-outs and the like.
#pragma once

#include <cstdint>

namespace plat::gpu {

// Loads the font and creates the GL objects text drawing needs; needs the
// window's context. False, logged, when the font or the shaders fail.
bool InitTextDrawing(const char* fontNativePath);
void ReleaseTextDrawing();

constexpr int TEXT_ALIGN_LEFT = 0;
constexpr int TEXT_ALIGN_CENTRE = 1;
constexpr int TEXT_ALIGN_RIGHT = 2;

// Draws one line of zero-terminated UTF-16 text, alpha-blended, into the
// bound render target. (x, y) are pixels of that target (its size as
// SetTextTargetSize says) from the top-left corner: y is the top of the
// line, x its left edge, centre or right edge as `align` says. argb is the
// colour with its alpha in the top byte. The GL state it touches is put
// back afterwards. Does nothing before InitTextDrawing.
// A line drawn lately at the same size is drawn from its kept texture, not
// rasterised again.
void DrawText(const char16_t* text, float pixelSize, float x, float y, uint32_t argb, int align);

// The size DrawText converts pixels with: the back buffer's by default
// (0 x 0); a pass drawing into a target of another size sets that target's
// while it draws and 0 x 0 again after.
void SetTextTargetSize(int width, int height);

// How many lines DrawText has rasterised since InitTextDrawing.
uint64_t TextLinesRasterised();

} // namespace plat::gpu
