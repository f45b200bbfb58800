// The GPS map: the world drawn into one 1024 x 1024 picture that the HUD's
// GPS panel and the tablet's map pages show. Two views: the GPS view, a
// perspective from behind and above the player that turns with the player,
// and the tablet view (while a tablet page shows the map), a north-up
// orthographic view of the world or a zoomed part of it, north (+z) at the
// top, +x to the right. One instance: global state and free operations; the
// GPU resources live from world entry to world leave.
#pragma once

#include "core/objects/ObjectHandle.h"
#include "platform/math/VMath.h"

#include <cstdint>

namespace plat::gpu {
struct Texture;
struct RenderTargetView;
struct ShaderResourceView;
struct DepthStencilView;
struct Buffer;
} // namespace plat::gpu
struct strOrientation;
struct strTexture;

constexpr uint32_t AUTOMAP_SIZE = 1024;
constexpr int32_t AUTOMAP_ZOOM_LEVELS = 7;
// The icon buffer: six of the renderer's 56-byte mesh vertices (position,
// normal, second axis, three zeros, u, v).
constexpr uint32_t AUTOMAP_VERTEX_FLOATS = 14;
constexpr uint32_t AUTOMAP_VERTICES = 6;
constexpr uint32_t AUTOMAP_VB_BYTES = AUTOMAP_VERTICES * AUTOMAP_VERTEX_FLOATS * 4;
// The world width the tablet view shows at zoom 1.
constexpr float TABLET_MAP_EXTENT_DEFAULT = 3800.0f;
constexpr float TABLET_MAP_EXTENT_FRUIT = 2340.0f;
// The marker object the map adds at world entry.
constexpr char AUTOMAP_MARKER_FILE[] = "prefabs\\special\\marker_sferyczny.x";
constexpr uint32_t AUTOMAP_MARKER_FLAGS = 128;
// The map's background where nothing is drawn (184, 134, 11).
constexpr uint8_t AUTOMAP_CLEAR_RGB[3] = {184, 134, 11};

// An icon's texture coordinates by corner: its top edge towards the
// orientation's forward axis.
constexpr float AUTOMAP_ICON_UV[AUTOMAP_VERTICES][2] = {{0, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 1}, {1, 0}};

// Six icon vertices from their corners and texture coordinates: normal
// (0, 1, 0), second axis (0, 0, 1), the rest 0.
void WriteAutoMapVertices(void* data, const float (*corners)[3], const float (*uv)[2]);

// The icon kinds by their size rule.
enum class EMapIcon : uint8_t { PlayerArrow, Target, Place, Vehicle };

// The world width the tablet view shows at zoom 1: 3800, 2340 once the fruit
// world has been started (set by the world start).
extern float TABLET_MAP_EXTENT;

class CPAutoMap {
public:
    // World entry: the targets, the marker object, zoom 1 at the origin.
    static void Init();
    static void CreateTargets();
    // World leave: every GPU resource released (the world leave deletes the
    // marker object).
    static void Release();
    // Once a frame before the scene, and again from the menu's drawing while
    // a tablet page shows the map.
    static void Render();
    // Zoom level 0 centres the tablet view on the origin; otherwise the
    // centre stays where the view does not leave the world's square.
    static void ClampCenter();

    // The GPS view keeps its picture this frame: past world frame 40 the
    // player (pos, ground-plane heading dir) moved less than 0.1 and turned
    // less than 0.04 since the last GPS render, outside a multiplayer game.
    static bool KeepsGpsPicture(const vm::Float3& pos, const vm::Float3& dir);
    // Half the side of an icon's square in world units, in the view being
    // drawn; DrawIcon divides it by the zoom factor in the tablet view.
    static float IconSize(EMapIcon icon);
    static float DrawnHalfSize(float halfSize);

    // A square of half size s lying on the ground at the centre, its
    // texture's top edge towards the orientation's forward axis (+z without
    // one), alpha-blended over what is drawn already.
    static void DrawIcon(const vm::Float3& centre, float halfSize, const strOrientation* orientation,
                         uint32_t texture);
    // A ground rectangle over min..max (x and z) at min's height.
    static void DrawRect(const vm::Float3& minCorner, const vm::Float3& maxCorner, uint32_t texture);
    static void DrawPlayerArrow();
    static void DrawTarget();
    static void DrawOtherPlayers();
    static void DrawStationIcons();
    static void DrawVehicleIcons();
    static void DrawFieldCovers();

    static inline plat::gpu::Texture* m_pRTZ = nullptr;
    static inline plat::gpu::DepthStencilView* m_pZView = nullptr;
    static inline plat::gpu::Texture* m_pMapTex = nullptr;
    static inline plat::gpu::RenderTargetView* m_pMapRTV = nullptr;
    static inline plat::gpu::ShaderResourceView* m_pMapSRV = nullptr;   // the picture; may be null
    static inline plat::gpu::Buffer* m_pVB = nullptr;

    static inline int32_t m_iZoomLevel = 0;            // 0..6, the tablet's wheel
    static inline float m_fZoom = 1.0f;                // 1.0 .. 4.0 by level
    static inline vm::Float3 m_vCenter = {0.0f, 0.0f, 0.0f};   // the tablet view's centre (x, z)
    static inline vm::Float3 m_vLastPos = {9999.0f, 9999.0f, 9999.0f};
    static inline vm::Float3 m_vLastDir = {9999.0f, 9999.0f, 9999.0f};
    static inline float m_fPulse = 0.0f;               // the tablet arrow's pulse, radians
    static inline char m_szHoverLabel[256] = {};       // the name under the tablet cursor
    static inline HOBJECT m_hMarker = nullptr;
    static inline uint8_t m_bDrawnForTablet = 0;       // drawn in the tablet view since cleared

    // The render under way: the tablet view or the GPS view, the player's
    // position P and ground-plane heading D.
    static inline uint8_t m_bTabletView = 0;
    static inline vm::Float3 m_vPlayer = {0.0f, 0.0f, 0.0f};
    static inline vm::Float3 m_vDir = {0.0f, 0.0f, 1.0f};
};
