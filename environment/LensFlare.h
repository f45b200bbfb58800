// Lens flares: the sun's glare, a chain of textured sprites placed along the
// line from the sun towards a point in front of the camera.
//
// The sprite set comes from a lens-flare script ("flare" starts a sprite with
// its texture; "distance", "scale", "alpha", "additive" and
// "scalable_with_distance" describe it). The engine loads the day script at
// world entry and the environment loads the script each hour record names.
// Once a frame, before the scene, Update places the sprites (the sun's
// direction, the angle between the view and the sun, a ray toward the sun at
// most every 0.1 s) and FillSprites writes their quads; Render draws them in
// the world-effects pass after the scene. All state is global; main thread
// only.
#pragma once

#include "core/base/Orientation.h"
#include "platform/math/VMath.h"
#include "render/textures/TextureTable.h"

#include <cstdint>
#include <cstdio>

namespace plat::gpu {
class Context;
struct Buffer;
} // namespace plat::gpu

constexpr int32_t MAX_LENSFLARE_SPRITES = 32;
constexpr uint32_t LENSFLARE_VERTEX_BYTES = 36;
constexpr uint32_t LENSFLARE_SPRITE_VERTICES = 6;
constexpr uint32_t LENSFLARE_VB_BYTES = LENSFLARE_VERTEX_BYTES * LENSFLARE_SPRITE_VERTICES;   // 216
constexpr int LENSFLARE_NAME_CHARS = 256;

// The sprites start this far below the world at world entry.
constexpr float LENSFLARE_HIDDEN_HEIGHT = -9999.0f;
// The view may turn this far (radians, 64.8 degrees) from the sun before the
// flare is gone; the angle fade is whole up to 48.6 degrees.
constexpr float LENSFLARE_MAX_ANGLE = 1.1309735f;
constexpr float LENSFLARE_ANGLE_SCALE = 0.8841941f;
// Seconds between two rays toward the sun.
constexpr float LENSFLARE_TEST_INTERVAL = 0.1f;
// The visibility fade runs at this rate a second (whole in 1/8 s).
constexpr float LENSFLARE_FADE_RATE = 8.0f;
// The sun point lies this far from the camera, the line's far end this far
// ahead of it; a distance of 20 reaches the far end.
constexpr float LENSFLARE_SUN_DISTANCE = 50.0f;
constexpr float LENSFLARE_TARGET_DISTANCE = 32.0f;
constexpr float LENSFLARE_DISTANCE_STEP = 0.05f;
constexpr float LENSFLARE_RAY_LENGTH = 2048.0f;

// The renderer's position-colour-texture vertex.
struct strLensFlareVertex {
    float x, y, z;
    float r, g, b, a;
    float u, v;
};
static_assert(sizeof(strLensFlareVertex) == LENSFLARE_VERTEX_BYTES, "lens flare vertex");

struct strLensFlareSprite {
    plat::gpu::Buffer* pVB = nullptr;   // the quad's six vertices; null: never drawn
    TextureSlot Texture = 0;
    // Place along the sun-to-view line: 0 the sun itself, 20 the point 32
    // units ahead of the camera, other values in proportion.
    float fDistance = 0.0f;
    float fScale = 0.0f;                // half size of the quad
    uint8_t bAdditive = 0;
    float fAlpha = 0.0f;                // base opacity
    uint8_t bScalableWithDistance = 0;  // size follows the distance from the sun
    // Set each frame by the placement.
    float fSizeFactor = 1.0f;
    float fFade = 1.0f;
    vm::Float3 vPosition{0.0f, 0.0f, 0.0f};
    vm::Float3 vAxisA{0.0f, 1.0f, 0.0f};
    vm::Float3 vAxisB{1.0f, 0.0f, 0.0f};
};

class LensFlare {
public:
    // Releases the current sprites, then reads the script: an empty or
    // missing name leaves no sprites ("FAILED to open lensflare script "
    // and the name for a file that does not open).
    static void Load(const char* scriptName);
    // The script's lines from an open file (Load's step 3).
    static void ReadScript(FILE* file);
    // Every sprite's buffer released; no sprites; the sun direction 0.
    static void Release();
    // World leave, after Release: switched off (active, loaded and
    // sun-visible bytes cleared).
    static void SwitchOff();
    // World entry: the sun direction and the camera's forward copy cleared.
    static void ClearValues();
    // World entry: every sprite's position height := -9999.
    static void ResetSpriteHeights();

    // Once a frame before the scene: the sun direction from the environment,
    // the angle fade, the visibility test and the sprites' placement.
    static void Update();
    // The ray toward the sun, at most every 0.1 s (cached between): sets or
    // clears the sun-visible byte.
    static void TestSunVisible();
    // Once a frame after Update: the visibility fade and every sprite's quad
    // written into its buffer.
    static void FillSprites();
    // The six vertices of a sprite as FillSprites writes them.
    static void BuildVertices(const strLensFlareSprite& sprite, strLensFlareVertex* out);
    // The sprites in the world-effects pass.
    static void Render(plat::gpu::Context* context);

    static strLensFlareSprite s_Sprites[MAX_LENSFLARE_SPRITES];
    static int32_t s_iCount;
    static vm::Float3 s_vSunDir;          // unit, the direction the sunlight travels
    static vm::Float3 s_vCameraPos;       // copies taken each frame
    static vm::Float3 s_vCameraForward;
    static strOrientation s_CameraOrientation;
    static float s_fAngleFade;
    static float s_fVisibilityFade;       // 0 .. 1
    static float s_fTestTimer;            // seconds to the next ray toward the sun
    static uint8_t s_bTestResult;         // the last ray's answer: 1 nothing in the way
    static uint8_t s_bSunVisible;
    static uint8_t s_bLoaded;
    static uint8_t s_bActive;
    static char s_szScript[LENSFLARE_NAME_CHARS];
};
