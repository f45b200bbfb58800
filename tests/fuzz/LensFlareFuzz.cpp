// The lens-flare script reader (LensFlare::Load): at most 32 sprites, lines
// before the first "flare" change nothing, the script's name ends within its
// field; the sprites it read are then placed and their quads written without
// harm whatever their numbers.
#include "tests/fuzz/FuzzTarget.h"

#include "core/engine/Engine.h"
#include "environment/Env.h"
#include "environment/LensFlare.h"
#include "render/Renderer.h"
#include "render/frame/Camera.h"

namespace {

constexpr const char* SCRIPT = "scripts\\lensflares\\fuzz.txt";

} // namespace

FUZZ_TARGET(lensflare_txt)(const uint8_t* data, size_t size)
{
    // The sample's textures are found by their descriptions; a texture the
    // folder does not hold ends the game, which the next input undoes.
    static const bool scanned = [] {
        Renderer.ScanTextureFolder("textures");
        return true;
    }();
    (void)scanned;
    fuzz::WriteGameFile(SCRIPT, data, size);
    LensFlare::Load(SCRIPT);
    FUZZ_CHECK(LensFlare::s_iCount >= 0 && LensFlare::s_iCount <= MAX_LENSFLARE_SPRITES);
    FUZZ_CHECK(LensFlare::s_bLoaded == 1 && LensFlare::s_bActive == 1);
    FUZZ_CHECK(fuzz::IsTerminated(LensFlare::s_szScript, sizeof(LensFlare::s_szScript)));
    for (int32_t i = 0; i < LensFlare::s_iCount; ++i)
        FUZZ_CHECK(LensFlare::s_Sprites[i].pVB == nullptr);   // no device here

    // The sun 20 degrees off the view: every sprite placed and written.
    const vm::Float3 eye{0.0f, 2.0f, 0.0f}, forward{0.0f, 0.0f, 1.0f};
    strOrientation o;
    SetOrientationDirection(&forward, &o);
    SetCameraTransform(&o);
    SetCameraPosition(&eye);
    Env.m_vSkyLightDir = {-0.34202f, 0.0f, -0.93969f};
    Engine.m_FrameTime = 0.02f;
    LensFlare::Update();
    LensFlare::FillSprites();
    for (int32_t i = 0; i < LensFlare::s_iCount; ++i) {
        strLensFlareVertex quad[LENSFLARE_SPRITE_VERTICES];
        LensFlare::BuildVertices(LensFlare::s_Sprites[i], quad);
    }

    LensFlare::Release();
    LensFlare::SwitchOff();
    Renderer.ReleaseTextures();
    Engine.m_bQuit = 0;
    Engine.m_bExitText = 0;
    Engine.m_ExitText[0] = 0;
}
