// The choices the mesh passes make while they walk the draw lists, kept free
// of the GPU so that they can be checked on their own: which textures a pass
// takes, which level of detail and subset an object draws, which picture is
// bound for it and when the bound material can stay, the per-subset shader
// value, and the distance rules of the mini-map and the mirrors.
//
// A pass walks its list texture by texture; for each texture it starts a
// CSubsetWalk and asks it about every user node that passed the pass's own
// filters (visible object, tree byte, bale wrap and the like).
#pragma once

#include "core/objects/ObjectHandle.h"
#include "render/textures/TextureTable.h"

#include <cstdint>

struct strMesh;
struct strObject;

// ---- Texture classes ----
// Opaque: not transparent, not translucent, not additive, not a ray of light.
bool IsOpaqueTexture(const strTexture& t);
// Alpha-tested: transparent, not translucent, not additive, not a ray of light.
bool IsAlphaTestedTexture(const strTexture& t);
// Translucent: translucent, not transparent, not additive, not a ray of light.
bool IsTranslucentTexture(const strTexture& t);
// The mini-map and mirror views: not translucent, not additive, not a ray of light.
bool IsMapTexture(const strTexture& t);

// ---- Levels of detail ----
// The distance factor of the scene's opaque and tree passes: 2 when
// `ViewDistanceLevel` is 2, else 1.
float LodDistanceFactor(int32_t viewDistanceLevel);

// How a pass picks the level an object draws.
enum class ELodRule : uint8_t {
    ByDistance,   // the camera distance against the level distances x the factor
    Lowest,       // the second level when present, else the first, else the mesh
    First,        // the first level when present, else the mesh
};

// The mesh and subset actually drawn for subset `subset` of `mesh`; a null
// mesh when that level has no such subset (its map gives 256 or more).
struct strLodChoice {
    strMesh* pMesh;
    uint32_t subset;
};
strLodChoice ChooseLodMesh(strMesh* mesh, uint32_t subset, ELodRule rule, float distance, float factor);

// "DrawSubset": negative draws every subset, else only that one.
bool PassesSubsetFilter(int32_t drawSubset, uint32_t subset);

// The per-subset shader value of an object: its byte of that subset / 255
// for subsets 0-31, else 0.
float SubsetShaderValue(const strObject& object, uint32_t subset);

// The override texture an object draws subset `subset` with: its override
// flag set, the subset its override subset and the slot (1-2047) holding a
// texture; null otherwise.
strTexture* OverrideTextureOf(const ETextureTable& table, const strObject& object, uint32_t subset);

// ---- Special views ----
// The mirror leaves out small or far objects (camera distance D, radius R):
// D > 15 and R < 1; D - R > 600; D > 50 and R < 2; D > 100 and R < 8.
bool MirrorSkipsObject(float distance, float radius);
// Mirror skinned meshes: up to this camera distance.
constexpr float MIRROR_SKIN_DISTANCE = 200.0f;

struct strMapLimits {
    float maxDistance;   // of the object's nearest point (camera distance - radius)
    float minRadius;
};
// 800 and 4; while the menu (its map page) is shown 4000 and 2, or 1.4 when
// the mini-map's scale is above 2.
strMapLimits MapLimits(bool menuShown, float mapScale);
// The mini-map draws objects without the tree byte, at least minRadius big,
// within maxDistance, that are neither vehicle bodies nor parts (extra flags
// 0x2800) nor made by the repeated-object manager.
bool MapDrawsObject(const strObject& object, const strMapLimits& limits);

// ---- The users each scene pass draws (visible objects) ----
// Opaque: not the users of a displaced texture, which set *metDisplaced.
bool OpaqueDrawsUser(const strTexture& t, const strObject& object, bool* metDisplaced);
// Displaced (plain and alpha-tested): every visible user.
bool DisplacedDrawsUser(const strObject& object);
// Trees: objects with the tree byte; any other visible user sets *metOther.
bool TreeDrawsUser(const strObject& object, bool* metOther);
// Alpha-tested: not trees (the tree pass draws them) and not the users of a
// displaced texture, which set *metDisplaced.
bool AlphaTestedDrawsUser(const strTexture& t, const strObject& object, bool* metDisplaced);
// Translucent: not trees; objects whose bale-wrap byte is clear in the
// first call and set in the bale-wrap call. Meeting a bale-wrap object sets
// *metBaleWrap.
bool TranslucentDrawsUser(const strObject& object, bool baleWrapPass, bool* metBaleWrap);
// Mirror: objects that may be drawn (flag 0x1) and that the mirror keeps.
bool MirrorDrawsUser(const strObject& object);

// ---- The skinned users ----
// Scene: an instance whose object may be drawn and is visible, material key
// below 256 passing "DrawSubset".
bool SkinDrawsUser(const strSkinTextureUserNode& user, int32_t drawSubset);
// Mirror: as the scene but within MIRROR_SKIN_DISTANCE instead of visible.
bool SkinMirrorDrawsUser(const strSkinTextureUserNode& user, int32_t drawSubset);
// Shadow: as the scene, and the object has its near shadow-map buffer.
bool SkinShadowDrawsUser(const strSkinTextureUserNode& user, int32_t drawSubset);

// ---- The walk of one pass ----
struct strWalkRules {
    ELodRule lod = ELodRule::ByDistance;
    float lodFactor = 1.0f;
    // "DrawSubset" is compared with the subset drawn at the chosen level
    // (opaque and displaced passes) instead of the object's own subset.
    bool filterAfterLod = false;
    // Objects may replace one subset's picture (not the translucent pass).
    bool textureOverride = true;
};

// One subset a pass draws.
struct strSubsetDraw {
    HOBJECT hObject;
    strMesh* pMesh;          // the level drawn
    uint32_t subset;         // the subset of that level
    uint32_t objectSubset;   // the subset of the object's own mesh
    // The texture whose picture and normal map are to be bound before this
    // draw (the list texture or an override); null while the material bound
    // for an earlier user stands.
    strTexture* pBindPicture;
    // An override picture: the list texture's environment, detail map and
    // parameters stay with it.
    bool bOverride;
};

class CSubsetWalk {
public:
    CSubsetWalk(const ETextureTable& table, const strWalkRules& rules, int32_t drawSubset);
    // The next texture of the list: its first drawn user binds it.
    void BeginTexture(strTexture* texture);
    // The draw for one user node whose object the pass takes; false when it
    // draws nothing (no mesh, no such subset at the level, "DrawSubset").
    bool Choose(const strTextureUserNode& user, strSubsetDraw* draw);

private:
    const ETextureTable& m_Table;
    strWalkRules m_Rules;
    int32_t m_DrawSubset;
    strTexture* m_pTexture = nullptr;
    bool m_bBound = false;   // the list texture's material is bound
};

// Walks a draw list (ended by a null) for one pass: for every texture that
// `takeTexture(t)` accepts and every user node with an object and a mesh
// that `takeUser(t, object)` accepts, the walk's choice is handed to
// `draw(t, subsetDraw)`.
template <typename TakeTexture, typename TakeUser, typename Draw>
void WalkDrawList(strTexture* const* list, int32_t capacity, CSubsetWalk& walk, TakeTexture&& takeTexture,
                  TakeUser&& takeUser, Draw&& draw)
{
    for (int32_t i = 0; i < capacity && list[i]; ++i) {
        strTexture* t = list[i];
        if (!takeTexture(*t))
            continue;
        walk.BeginTexture(t);
        for (const strTextureUserNode* user = t->pUsers; user; user = user->next) {
            if (!user->hObject || !user->pStrMesh || !takeUser(*t, *user->hObject))
                continue;
            strSubsetDraw subsetDraw;
            if (walk.Choose(*user, &subsetDraw))
                draw(*t, subsetDraw);
        }
    }
}
