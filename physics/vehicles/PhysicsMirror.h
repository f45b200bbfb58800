// The rear-view mirrors and the back camera of the driven vehicle: while the
// player drives, the left and right mirrors' views and the back camera's are
// drawn every frame into one 1024 x 512 target, which every mesh drawn with
// "mirrors.tga" samples instead of that texture's own picture (the entry's
// override view). The vehicle's mirror glasses and its monitor map the three
// regions of the target:
//
//   view 0  back camera   x 256..767   eye "Cam1", aim between "cam1target"
//                                       and "cam2target" by the blend
//   view 1  left mirror   x 0..255     eye "ML", aim "MLTarget"
//   view 2  right mirror  x 768..1023  eye "MR", aim "MRTarget"
//
// A view whose sockets are missing keeps the clear colour (0, 100, 0).
// One instance for the whole program: the target is made when a world is
// entered and freed when it is left. Main thread only.
#pragma once

#include "core/objects/ObjectHandle.h"

#include <cstdint>

namespace plat::gpu {
struct Texture;
struct RenderTargetView;
struct ShaderResourceView;
struct DepthStencilView;
} // namespace plat::gpu
struct strTexture;
class ERect;

constexpr uint32_t MIRROR_TARGET_WIDTH = 1024;
constexpr uint32_t MIRROR_TARGET_HEIGHT = 512;
constexpr uint32_t MIRROR_VIEWS = 3;
constexpr uint32_t MIRROR_VIEW_BACK_CAMERA = 0;
// The back camera's aim slides this much of the way between its two targets
// a second.
constexpr float BACK_CAM_BLEND_SPEED = 0.5f;
constexpr char MIRROR_TEXTURE[] = "mirrors.tga";

class EPhysicsMirror {
public:
    // World entry: the overlay rectangle the back camera's monitor pictures
    // are drawn with ("bialy.tga", 64 x 64 at 0, 0, white), then the target
    // and its depth (the previous ones released first). The engine then sets
    // the back-camera blend to 1.0.
    static void CreateWhiteRect();
    static void CreateResources();
    // Disables the mirror: the override of "mirrors.tga" cleared, the entry
    // and the vehicle forgotten, enabled cleared. Also the first step of a
    // world leave, before the target is released and the overlay rectangle
    // deleted.
    static void ClearState();
    static void Release();
    static void ReleaseDeviceObject();
    // Binds the target to "mirrors.tga" for the vehicle object, disabling
    // first when enabled. Stays disabled (logged) without a vehicle with its
    // description, without the texture entry or without the target.
    static void Enable(HOBJECT vehicle);
    // Once a frame from the renderer's frame, before the scene: enables while
    // the player drives with the mirrors option on, disables when the option
    // is off or the bound vehicle object was deleted, otherwise draws the
    // three views into the target (the caller's viewport and targets put
    // back).
    static void Update();
    // One view of the table above into the bound target.
    static void RenderView(uint32_t view);

    // The blend after a frame of `frameTime` seconds: towards 0 in reverse,
    // towards 1 otherwise, by BACK_CAM_BLEND_SPEED a second, within 0..1.
    static float StepBackCamBlend(float blend, float frameTime, bool reverse);

    static inline plat::gpu::Texture* m_pTexture = nullptr;          // the colour target
    static inline plat::gpu::RenderTargetView* m_pRTV = nullptr;
    static inline plat::gpu::ShaderResourceView* m_pSRV = nullptr;   // what the meshes sample
    static inline plat::gpu::Texture* m_pRTZ = nullptr;              // the depth, D24S8
    static inline plat::gpu::DepthStencilView* m_pZView = nullptr;
    static inline uint32_t m_dwWidth = 0;
    static inline uint32_t m_dwHeight = 0;
    static inline HOBJECT m_hVehicle = nullptr;       // whose sockets place the views; null while disabled
    static inline uint8_t m_bEnabled = 0;
    static inline strTexture* m_pMirrorTexture = nullptr;   // the entry of "mirrors.tga" while enabled
    static inline float m_fBackCamBlend = 1.0f;       // 0 aims at "cam1target", 1 at "cam2target"
    static inline ERect* m_pOverlayRect = nullptr;
};
