// Screen rectangles: everything flat drawn over the scene (menu pages and
// buttons, the HUD, the console's background, the loading screen, gauges and
// needles) is an ERect, a textured and tinted rectangle in back-buffer pixels
// (origin top-left) with a 216-byte dynamic vertex buffer of its own: six
// 36-byte vertices (clip-space position, colour, texture coordinates), two
// triangles.
//
// Callers create a rectangle once with a texture name, the four edges and an
// ARGB colour, move or recolour it when needed, and draw it between
// ERect::BeginDraw and ERect::EndDraw, which set and restore the 2D state for
// a whole batch. Menus and the HUD lay themselves out for 1024 x 768 and
// multiply by UIScaleX / UIScaleY before handing pixels to a rectangle.
//
// The texture comes from the renderer's texture table and is valid until the
// next world start releases all textures: a rectangle that must outlive a
// world start is created again afterwards. Main thread only.
#pragma once

#include "render/textures/TextureTable.h"

#include <cstdint>

namespace plat::gpu { struct Buffer; }

constexpr int RECT_TEXTURE_NAME_CHARS = 128;   // names up to 127 characters
constexpr int RECT_VERTICES = 6;
constexpr uint32_t RECT_VERTEX_BYTES = 36;
constexpr uint32_t RECT_VB_BYTES = RECT_VERTICES * RECT_VERTEX_BYTES;

// One vertex of a rectangle, as g_pSpriteVertexLayout reads it.
struct strRectVertex {
    float x, y, z;          // clip space
    float r, g, b, a;
    float u, v;
};
static_assert(sizeof(strRectVertex) == RECT_VERTEX_BYTES, "rectangle vertex is 36 bytes");

class ERect {
public:
    ERect() = default;
    // Releases the vertex buffer while the device still exists.
    virtual ~ERect();
    ERect(const ERect&) = delete;
    ERect& operator=(const ERect&) = delete;

    // (Re)creates the rectangle: the texture from the renderer (no normal
    // map), the edges in back-buffer pixels and the colour. Stays not created
    // when the texture slot is 0 or the buffer cannot be made ("Failed to
    // create ERect m_pVB").
    void Create(const char* textureName, float left, float top, float right, float bottom, uint32_t colour);
    // Releases the vertex buffer (while the device exists) and clears the
    // created byte; Create makes the rectangle again.
    void Release();
    // Moves or resizes a created rectangle; nothing for one not created.
    void SetRect(float left, float top, float right, float bottom);
    // Sets the colour (ARGB, also on a rectangle not created) and returns its
    // alpha byte.
    uint8_t SetColor(uint32_t colour);
    // Writes the axis-aligned rectangle into the buffer.
    void FillVB();
    // Writes an arbitrary quadrilateral, corners in pixels clockwise from the
    // top-left (P1 top-left, P2 top-right, P3 bottom-right, P4 bottom-left),
    // with its texture coordinates. A later SetRect or SetColor brings the
    // axis-aligned rectangle back at the next draw: fill again after changes.
    void FillVBCorners(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, float uLeft,
                       float uRight, float vTop, float vBottom);
    // Draws the rectangle, refilling its buffer first after a change. With
    // withTexture its texture goes to pixel-shader register 0; without it the
    // caller's binding stays.
    void Draw(bool withTexture);

    // The 2D state for a batch: sprite layout, the "Rect" effect, the 2D
    // alpha blend, depth off, linear and anisotropic samplers, back-face
    // culling.
    static void BeginDraw();
    // Back to the 3D state: opaque blend, default depth test.
    static void EndDraw();

    // Tests: every Draw of a created rectangle goes to the hook instead of
    // the GPU (null draws again), so that layouts can be compared without a
    // device.
    using DrawHook = void (*)(const ERect& rect, bool withTexture);
    static void SetDrawHook(DrawHook hook);

    // Clip-space position of a pixel coordinate of the drawing surface (the
    // back buffer, ScreenWidth x ScreenHeight, unless an EDrawingSurface
    // lives), with the integer halves of its width and height.
    static float ClipX(float x);
    static float ClipY(float y);

    char m_TextureName[RECT_TEXTURE_NAME_CHARS] = {};
    uint8_t m_bCreated = 0;
    uint8_t m_bVBValid = 0;      // cleared whenever the geometry or the colour changes
    TextureSlot m_Texture = 0;
    plat::gpu::Buffer* m_pVB = nullptr;
    float m_Left = 0.0f, m_Top = 0.0f, m_Right = 0.0f, m_Bottom = 0.0f;
    float m_R = 0.0f, m_G = 0.0f, m_B = 0.0f, m_A = 0.0f;

private:
    // Maps, copies and unmaps the six vertices; sets the valid byte on success.
    void WriteVertices(const strRectVertex* vertices);
};

// Drawing into a target of another size than the screen (a cab display's
// texture): while one lives, rectangles and screen text convert pixels with
// the target's size, so a pixel position addresses that pixel of the target.
// The size before it comes back when it ends. The caller binds the target
// and sets its viewport.
class EDrawingSurface {
public:
    EDrawingSurface(uint32_t width, uint32_t height);
    ~EDrawingSurface();
    EDrawingSurface(const EDrawingSurface&) = delete;
    EDrawingSurface& operator=(const EDrawingSurface&) = delete;

private:
    uint32_t m_PrevWidth, m_PrevHeight;   // 0 x 0: the screen
};
