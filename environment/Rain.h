// Rain: falling drops in a box that follows the camera, and splashes where
// they land. 840 particles fall through a 60 x 60 box around the camera; the
// first 59 placed are large rain sheets for good, the others thin rain lines.
// The environment's rain amount switches the layers on: from 0.6 the lines
// and a splash effect on the ground in front of the camera at most every
// 0.075 s, from 0.8 the sheets as well. The game update moves the particles
// and rebuilds the two dynamic vertex buffers once a frame; the world-effects
// pass draws them. One global object, main thread only.
#pragma once

#include "platform/math/VMath.h"
#include "render/textures/TextureTable.h"

#include <cstdint>

namespace plat::gpu {
class Context;
struct Buffer;
} // namespace plat::gpu

constexpr int32_t OPADY_PARTICLES = 840;
// Particles that carry the sheet byte at most: the first ones placed.
constexpr int32_t OPADY_MAX_SHEETS = 59;
constexpr uint32_t OPADY_VERTEX_BYTES = 36;
constexpr uint32_t OPADY_QUAD_VERTICES = 6;
constexpr uint32_t OPADY_QUAD_BYTES = OPADY_VERTEX_BYTES * OPADY_QUAD_VERTICES;   // 216
// The rain-line buffer: room for 846 quads; the sheet buffer: 66 quads.
constexpr uint32_t OPADY_LINE_VB_BYTES = 182736;
constexpr uint32_t OPADY_SHEET_VB_BYTES = 14256;
constexpr uint32_t OPADY_LINE_VB_QUADS = OPADY_LINE_VB_BYTES / OPADY_QUAD_BYTES;
constexpr uint32_t OPADY_SHEET_VB_QUADS = OPADY_SHEET_VB_BYTES / OPADY_QUAD_BYTES;
// Rain amounts from which the lines (and splashes) and the sheets show.
constexpr float OPADY_LINES_FROM = 0.6f;
constexpr float OPADY_SHEETS_FROM = 0.8f;
// Seconds between splashes at least.
constexpr float OPADY_SPLASH_INTERVAL = 0.075f;
// The world frame from which the rain is drawn.
constexpr uint32_t OPADY_FIRST_DRAWN_FRAME = 12;
constexpr const char* OPADY_LINE_TEXTURE = "spr_deszcz_kropla.tga";
constexpr const char* OPADY_SHEET_TEXTURE = "spr_deszcz.tga";
constexpr const char* OPADY_SPLASH_EFFECT = "afx_plusk";

// The rain's own pixel shader ("RainPS", the "Rain" effect) is lit also by
// the lamps nearest the camera: at most this many, in the per-object block
// at this register of the pixel stage (the slot of the world block).
constexpr uint32_t OPADY_LIGHTS = 4;
constexpr uint32_t OPADY_LIGHTS_REGISTER = 4;
// A lamp's light reaches the rain when it stands within its range and this
// far (the box's corner, 15 across and along) from the camera.
constexpr float OPADY_LIGHT_REACH = 22.0f;
// The cone entry of a light that shines all round.
constexpr float OPADY_LIGHT_ALL_ROUND = -2.0f;

// The block as the shader reads it ("CBRainLights" in "shaders\Sprite.hlsl").
struct CBRainLights {
    vm::Float4 vPos[OPADY_LIGHTS];      // position, range
    vm::Float4 vColour[OPADY_LIGHTS];   // colour x intensity; 0 for an unused entry
    vm::Float4 vDir[OPADY_LIGHTS];      // a spot's direction and the cosine of half its cone
};
static_assert(sizeof(CBRainLights) == 192, "CBRainLights size");

// The lights and spots of the lamps (their run-time light and projector
// objects) nearest `centre` whose light can reach the rain around it,
// nearest first; the number of entries filled, the rest zero.
uint32_t GatherRainLights(const vm::Float3& centre, CBRainLights* block);

struct strOpadyParticle {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    uint8_t bSheet = 0;   // drawn as a rain sheet
};

// The renderer's position-colour-texture vertex.
struct strOpadyVertex {
    float x, y, z;
    float r, g, b, a;
    float u, v;
};
static_assert(sizeof(strOpadyVertex) == OPADY_VERTEX_BYTES, "rain vertex");

class COpady {
public:
    COpady() = default;
    virtual ~COpady();
    COpady(const COpady&) = delete;
    COpady& operator=(const COpady&) = delete;

    // World start (the game's frame-counted start-up): creates both buffers
    // (one that cannot be made stays null and its layer is skipped), clears
    // the sheet bytes, copies the camera, places every particle for the first
    // time and looks up the two textures.
    void Init();
    // Once a frame from the game update; nothing before Init. Moves the
    // particles (only while the game takes input), rebuilds the layers the
    // rain amount shows and starts the splashes.
    void Update();
    // The world-effects pass: the lines, and the sheets from 0.8.
    void Render(plat::gpu::Context* context);
    // World leave: the two buffers.
    bool HasBuffers() const { return m_pOpadyVB || m_pSheetVB || m_pLightsCB; }
    void Release();

    // Places particle `index` in the box over the centre: 7.5..22.5 above it
    // on the first placement, 7.5..15 later; its floor 5 under the camera.
    void ResetParticle(int32_t index, bool first);

    // The quads into CPU memory: each line particle's (`out` room for
    // OPADY_LINE_VB_QUADS quads) or each sheet particle's (at most
    // OPADY_MAX_SHEETS); the number of quads written. Update hands them the
    // mapped buffers.
    uint32_t WriteLineQuads(strOpadyVertex* out) const;
    uint32_t WriteSheetQuads(strOpadyVertex* out) const;

    strOpadyParticle m_Particles[OPADY_PARTICLES];
    float m_fFloor[OPADY_PARTICLES] = {};    // camera height - 5 at the last placement
    int32_t m_iParticles = 0;                // set to OPADY_PARTICLES every frame
    int32_t m_iSheets = 0;                   // particles with the sheet byte
    vm::Float3 m_vCentre{0.0f, 0.0f, 0.0f};  // the camera position, copied every frame
    vm::Float3 m_vCameraDir{0.0f, 0.0f, 1.0f};
    float m_fHalfX = 30.0f;
    float m_fHalfZ = 30.0f;
    float m_fHeightRange = 15.0f;
    vm::Float3 m_vVelocity{0.0f, -30.0f, 0.0f};   // units per second
    float m_fTimeStep = 0.0f;
    float m_fSplashTimer = 0.0f;
    plat::gpu::Buffer* m_pOpadyVB = nullptr;   // rain lines
    plat::gpu::Buffer* m_pSheetVB = nullptr;   // rain sheets
    plat::gpu::Buffer* m_pLightsCB = nullptr;  // CBRainLights, filled at every draw
    uint32_t m_dwLines = 0;                    // quads written this frame
    uint32_t m_dwSheetQuads = 0;
    TextureSlot m_LineTexture = 0;
    TextureSlot m_SheetTexture = 0;
    uint8_t m_bInitialised = 0;

    // The random numbers the particles and splashes are drawn from
    // (0..0x7FFF); tests give the rain its own.
    static int (*m_pRand)();

private:
    void MoveParticles();
    // Maps the buffer with discard and writes the layer into it; false (and
    // the counts kept) when the map fails.
    bool FillLayer(plat::gpu::Buffer* buffer, bool sheets, uint32_t* count);
    void TrySplash();
};

extern COpady& Opady;
