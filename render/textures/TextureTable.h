// The renderer's texture table: every texture the game draws with, shared by
// file name. A subsystem asks for a texture by name and keeps its
// TextureSlot, an index into a fixed table of MAX_TEXTURES entries (slot 0 is
// "no texture"). An entry knows its file (with the "_spring" and "_autumn"
// variants beside it), its shader views, its size, the material attributes
// of its description, its companion textures (normal map, detail map,
// environment cube, add-water, dirt and wear layers, animation frames), the
// objects that draw with it, and the 32-byte constant buffer CBTextureParams
// the shaders read for it.
//
// The table also keeps the texture descriptions the folder walk makes (see
// TextureScan.h) and the substitute lists of the scripts (TextureScripts.h).
// ERenderer is the texture table with the draw lists on top: callers use
// these operations through the one renderer, Renderer.GetTexture(...).
// Views and buffers are made on the device g_pDevice (DeviceGlobals.h);
// without a device every view fails to be created and is logged.
// Main thread only.
#pragma once

#include "core/objects/ObjectHandle.h"
#include "platform/gpu/GpuTypes.h"

#include <cstddef>
#include <cstdint>

class ESkinMesh;
struct strMesh;
struct strTextureDesc;
struct strTextureSubstitutes;
namespace plat::gpu { class Context; }

using TextureSlot = uint32_t;

constexpr uint32_t MAX_TEXTURES = 2048;             // slots 1..2047; 0 means none
constexpr int TEXTURE_NAME_CHARS = 256;
// Files of an entry: any path the folder walk registers, with "_spring" or
// "_autumn" put in.
constexpr int TEXTURE_FILE_CHARS = 1024 + 8;
constexpr int MAX_TEXTURE_FRAMES = 127;             // animation frames of an entry
constexpr int MAX_MATERIAL_VIEWS = 16;
constexpr int TERRAIN_LAYERS = 7;
constexpr int TERRAIN_NAME_CHARS = 256;

// Season variant of an entry: which of its files the views show.
constexpr int32_t SEASON_SPRING = 0;
constexpr int32_t SEASON_NORMAL = 1;
constexpr int32_t SEASON_AUTUMN = 2;

// The user nodes below come from pools of their own (TextureUserPool.cpp):
// every frame the draw lists walk each texture's whole list, and nodes made
// one after another lie side by side in a few pages instead of between the
// objects and meshes made with them, so the walk streams through memory.
void* AllocateTextureUserNode(std::size_t size);
void FreeTextureUserNode(void* node, std::size_t size) noexcept;

// One (object, subset) drawing with a texture.
struct strTextureUserNode {
    HOBJECT hObject;
    strMesh* pStrMesh;          // the object's mesh when it was added
    int32_t subset;
    int32_t subsetAgain;        // the subset once more (read by the draw lists)
    strTextureUserNode* next;
    strTextureUserNode* prev;

    static void* operator new(std::size_t size) { return AllocateTextureUserNode(size); }
    static void operator delete(void* node, std::size_t size) noexcept { FreeTextureUserNode(node, size); }
};

// One skinned-mesh material drawing with a texture.
struct strSkinTextureUserNode {
    HOBJECT hObject;            // the instance's object; may be null
    ESkinMesh* pSkinMesh;
    int32_t key;                // the subset of the skinned model the material covers
    strSkinTextureUserNode* next;
    strSkinTextureUserNode* prev;

    static void* operator new(std::size_t size) { return AllocateTextureUserNode(size); }
    static void operator delete(void* node, std::size_t size) noexcept { FreeTextureUserNode(node, size); }
};

// The eight values of CBTextureParams, in the buffer's order.
struct strTextureParams {
    float specular;             // 1 when specular, else 0
    float specularPower;        // the power when specular, else 1
    float detailDensity;
    float unused;               // always 0
    int32_t hasEnvironment;     // an environment cube is present
    int32_t hasDetail;          // a detail map is present
    int32_t detailAsNormal;
    float normalDensity;
};
static_assert(sizeof(strTextureParams) == 32, "CBTextureParams is 32 bytes");

struct strTexture {
    int32_t slot;
    char name[TEXTURE_NAME_CHARS];       // the base name, ending ".dds"
    char matchName[TEXTURE_NAME_CHARS];  // the same ending ".tga": look-ups compare with it
    uint8_t listedThisFrame;
    int32_t width, height;
    plat::gpu::Buffer* pParams;          // CBTextureParams, or null
    strTextureParams paramsValues;       // the values pParams was made with
    int32_t seasonVariant;               // SEASON_SPRING, SEASON_NORMAL or SEASON_AUTUMN
    char file[TEXTURE_FILE_CHARS];       // the description's path, or the name itself
    char springFile[TEXTURE_FILE_CHARS]; // empty when no such file opens
    char autumnFile[TEXTURE_FILE_CHARS];
    uint8_t cube;
    uint8_t animated;
    int32_t currentFrame;                // 0 the texture itself, 1..frameCount a frame
    int32_t frameCount;                  // 0..MAX_TEXTURE_FRAMES
    float frameTime;                     // seconds each frame shows
    float frameClock;                    // seconds since the current frame began
    uint8_t described;                   // the animation runs only while set
    plat::gpu::ShaderResourceView* pView;
    plat::gpu::ShaderResourceView* pOverrideView;  // another subsystem's picture, bound instead
    plat::gpu::ShaderResourceView* hTexture;       // the cube view
    strTexture* frames[MAX_TEXTURE_FRAMES];        // frames[i] is frame i + 1
    strTexture* pNormalMap;
    strTexture* pDetailMap;
    strTexture* pEnvironment;
    strTexture* pAddWater;
    strTexture* pDirtLayer;
    strTexture* pWearLayer;
    float addWaterHeight, normalDensity, addWaterDensity, detailDensity;
    uint8_t detailAsNormal;
    strTextureUserNode* pUsers;
    strSkinTextureUserNode* pSkinUsers;
    uint8_t fullyBrightInNormalMask, transparent, translucent, additive, bdisplace;
    float appearDistance;
    uint8_t twoSided, specular;
    float specularPower;
    uint8_t specularInDetailMask;
    uint8_t notMaterial;                 // skipped by the draw lists
    uint8_t noShadow;
    uint8_t rayOfLight;
    strTexture* next;                    // older
    strTexture* prev;                    // newer
};

struct strTerrainLayers {
    char names[TERRAIN_LAYERS][TEXTURE_NAME_CHARS];
    float detailDensity[TERRAIN_LAYERS];
    strTexture* pLayers[TERRAIN_LAYERS];
};

// The material's shader views: 0 the picture, 1 the normal map, 2 the
// environment cube, 3 the detail map, 4 a pass-dependent view. Filled by
// ETextureTable::BindMaterial in its collecting mode; the draw passes bind the
// first four or five in one call.
extern plat::gpu::ShaderResourceView* MaterialViews[MAX_MATERIAL_VIEWS];

// The part of a path after its last backslash, in a buffer of the routine's
// own (valid until the next call); when that part is longer than three
// characters and does not end in "tga" or "dds" (ignoring the case of A-Z),
// its last three characters become "dds".
const char* TextureBaseName(const char* path);

// The eight values of an entry's CBTextureParams.
strTextureParams TextureParamsOf(const strTexture& entry);

class ETextureTable {
public:
    ETextureTable();
    ~ETextureTable();
    ETextureTable(const ETextureTable&) = delete;
    ETextureTable& operator=(const ETextureTable&) = delete;

    // ---- Loading and look-up (TextureTable.cpp) ----
    // Finds or loads a texture; null only when the table is full.
    strTexture* LoadTexture(const char* name, bool cube, bool withNormalMap);
    // The texture of every subsystem: loads or finds it and rebuilds its
    // parameters; 0 for a null or empty name or a full table.
    TextureSlot GetTexture(const char* name, bool withNormalMap);
    strTexture* FindTexture(const char* name) const;
    // The texture is loaded, or the file it would load from exists: a
    // caller that may go without it asks before GetTexture.
    bool TextureFileExists(const char* name) const;
    // The entry of a slot; null for an empty slot or one out of range.
    strTexture* TextureOfSlot(TextureSlot slot) const;
    // Releases an entry's CBTextureParams and makes it again from the entry;
    // logged when the buffer cannot be made.
    void RebuildTextureParams(strTexture* entry);
    // Switches every texture to the file of the current season.
    void ApplySeasonTextures();
    // The calendar's month index (0-5) the seasonal files follow: 0-1 spring,
    // 2-3 the normal files, 4-5 autumn. Set by the calendar before
    // ApplySeasonTextures; out-of-range values are clamped.
    void SetSeasonIndex(int32_t monthIndex);
    int32_t SeasonIndex() const { return m_SeasonIndex; }
    // Releases every texture and forgets the default textures.
    void ReleaseTextures();
    // The per-world defaults: the white texture ("bialy.tga"), the global
    // dirt with its normal map, and the ambient cube "sys_ambient.dds".
    void LoadDefaultTextures();

    // ---- Mesh and skinned-mesh materials (TextureUsers.cpp) ----
    // For every subset of a mesh object: records the user and, for the first
    // user, loads the companions and builds the parameters. 0 when the table
    // is full.
    TextureSlot LoadSubsetTexture(const char* name, HOBJECT object, int32_t subset);
    // The same for a skinned-mesh material, `key` the subset of the model it
    // covers; the user is the instance with its object (m_hObject).
    TextureSlot LoadSkinMeshTexture(const char* name, ESkinMesh* instance, int32_t key);
    void LoadNormalMap(const strTextureDesc* desc, strTexture* entry);
    void RemoveObjectFromTextures(HOBJECT object);
    void RemoveSkinMeshFromTextures(ESkinMesh* instance);

    // ---- Binding (TextureBinding.cpp) ----
    // Binds a slot's view to a pixel-shader register; logs an empty slot.
    void SetTexture(plat::gpu::Context* context, TextureSlot slot, int32_t reg);
    void BindTextureEntry(const strTexture* entry, plat::gpu::Context* context, int32_t reg);
    // Binds an entry's current picture to register 0 and its normal map to
    // register 1 (into MaterialViews when collecting), advancing its animation.
    void BindMaterial(strTexture* entry, plat::gpu::Context* context, bool withNormal, bool collect);

    // ---- Terrain layers (TextureTerrain.cpp) ----
    void SetTerrainName(const char* name);
    // Reads "scripts\terrain\<name>.txt" and creates the layer textures.
    void LoadTerrainLayers();
    void CreateTerrainLayerTextures();

    // ---- Descriptions and the folder walk (TextureScan.cpp) ----
    // Registers every ".dds" file below a folder (a game path).
    void ScanTextureFolder(const char* folder);
    void AddTextureFile(const char* path);
    strTextureDesc* FindTextureDescription(const char* name) const;
    // Nothing to share: only ".dds" files are registered.
    void ShareTextureDescriptions() {}
    void FreeTextureDescriptions();

    // ---- Scripts, substitutes and reports (TextureScripts.cpp, TextureReports.cpp) ----
    void ReadTextureScripts();
    void ReadTextureScript(const char* fileName);
    void ReadTextureSubstitutes();
    strTextureSubstitutes* FindTextureSubstitutes(const char* name) const;
    void FreeTextureSubstitutes();
    void ReportUndefinedTextures();
    void ReportDoubleTextures();
    // The renderer's per-frame step: each report whose console variable
    // ("RaportUndefinedTextures", "RaportDoubleTextures") is on is written
    // and its variable set back to 0.
    void UpdateTextureReports();

    strTextureSubstitutes* m_pSubstitutes = nullptr;   // newest first
    strTextureDesc* m_pTextureDescs = nullptr;         // newest first
    strTexture* m_pTextures = nullptr;                 // newest first
    strTexture* m_pWhiteTexture = nullptr;             // drawn for everything when "DrawTextures" is 0
    strTexture* m_pTextureSlots[MAX_TEXTURES] = {};
    strTexture* m_pDirtTexture = nullptr;              // "special_global_dirt.tga"
    strTerrainLayers m_TerrainLayers;
    char m_TerrainName[TERRAIN_NAME_CHARS] = {};
    plat::gpu::ShaderResourceView* m_hAmbient = nullptr;   // the cube view of "sys_ambient.dds"

private:
    void CreateTextureView(strTexture* entry);
    void ReadSubstitutesFile(bool expandKeys);
    // The name after the substitute draw (see LoadSubsetTexture).
    void ChooseSubstitute(char* name) const;
    void LoadCompanions(strTexture* entry, const strTextureDesc* desc);
    void FreeTextureEntry(strTexture* entry, bool releaseGpu);

    int32_t m_SeasonIndex = 2;
};
