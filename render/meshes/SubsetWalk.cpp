/*
 * Decides what a mesh pass draws, without touching the GPU: small predicates sort textures and
 * users, and CSubsetWalk turns an accepted user into a subset draw. WalkDrawList drives it:
 * BeginTexture for a texture, then Choose for its users, which picks the level, applies the subset
 * filter and says which picture to bind. The walk remembers whether the list texture's material is
 * still bound, so users must be drawn in the order they were chosen. The predicates keep no state
 * and report skipped or special users through flags owned by the caller.
 */
#include "render/meshes/SubsetWalk.h"

#include "core/objects/Object.h"
#include "render/meshes/MeshLods.h"
#include "render/meshes/MeshMgr.h"
#include "render/skin/SkinMesh.h"
#include "render/textures/TextureTable.h"

#include <cmath>

namespace {

// Extra flags of vehicle bodies (0x800) and their parts (0x2000).
constexpr uint32_t EXTRA_VEHICLE_PARTS = 0x2800;

constexpr float MAP_MAX_DISTANCE = 800.0f;
constexpr float MAP_MIN_RADIUS = 4.0f;
constexpr float MENU_MAP_MAX_DISTANCE = 4000.0f;
constexpr float MENU_MAP_MIN_RADIUS = 2.0f;
constexpr float MENU_MAP_ZOOMED_MIN_RADIUS = 1.4f;

} // namespace

bool IsOpaqueTexture(const strTexture& t)
{
    return !t.transparent && !t.translucent && !t.additive && !t.rayOfLight;
}

bool IsAlphaTestedTexture(const strTexture& t)
{
    return t.transparent && !t.translucent && !t.additive && !t.rayOfLight;
}

bool IsTranslucentTexture(const strTexture& t)
{
    return t.translucent && !t.transparent && !t.additive && !t.rayOfLight;
}

bool IsMapTexture(const strTexture& t)
{
    return !t.translucent && !t.additive && !t.rayOfLight;
}

float LodDistanceFactor(int32_t viewDistanceLevel)
{
    return viewDistanceLevel == 2 ? 2.0f : 1.0f;
}

strLodChoice ChooseLodMesh(strMesh* mesh, uint32_t subset, ELodRule rule, float distance, float factor)
{
    if (!mesh)
        return {nullptr, LOD_NO_SUBSET};
    // The mesh itself with no subset map is the starting point, and it stands when the First rule
    // finds no first level.
    strMeshLevel level{mesh, nullptr};
    switch (rule) {
    case ELodRule::ByDistance:
        level = ChooseMeshLevel(*mesh, distance, factor);
        break;
    // An infinite camera distance exceeds any finite level distance, so the ordinary distance
    // choice serves this rule too.
    case ELodRule::Lowest:
        level = ChooseMeshLevel(*mesh, INFINITY, 1.0f);
        break;
    case ELodRule::First:
        if (mesh->pLod1Mesh)
            level = {mesh->pLod1Mesh, mesh->Lod1SubsetMap};
        break;
    }
    const uint32_t drawn = LevelSubset(level, subset);
    if (drawn >= LOD_NO_SUBSET)
        return {nullptr, drawn};
    // The levels are the manager's meshes; drawing marks them rendered.
    return {const_cast<strMesh*>(level.pMesh), drawn};
}

bool PassesSubsetFilter(int32_t drawSubset, uint32_t subset)
{
    // The sign is tested before the cast, because -1 as unsigned would be 4294967295 and match no
    // real subset.
    return drawSubset < 0 || static_cast<uint32_t>(drawSubset) == subset;
}

float SubsetShaderValue(const strObject& object, uint32_t subset)
{
    // The range test must come first, as it guards the array read. A byte of 51 gives 51 / 255 =
    // 0.2, and 255 gives 1.
    if (subset >= OBJECT_SUBSET_BYTES || object.SubsetBytes[subset] == 0)
        return 0.0f;
    return static_cast<float>(object.SubsetBytes[subset]) / 255.0f;
}

strTexture* OverrideTextureOf(const ETextureTable& table, const strObject& object, uint32_t subset)
{
    // The subset here is in the object's own numbering, not that of a chosen level.
    if (!object.bTextureOverride || object.bOverrideSubset != subset)
        return nullptr;
    if (object.iOverrideTexture < 1 || object.iOverrideTexture >= static_cast<int32_t>(MAX_TEXTURES))
        return nullptr;
    return table.TextureOfSlot(static_cast<TextureSlot>(object.iOverrideTexture));
}

bool MirrorSkipsObject(float distance, float radius)
{
    // The comparisons are strict, so an object exactly 15 away is kept whatever its radius. At
    // distance 605 a radius of 10 is kept (605 - 10 = 595), but a radius of 6 is dropped by the
    // last test although 599 is within 600.
    return (distance > 15.0f && radius < 1.0f) || distance - radius > 600.0f ||
           (distance > 50.0f && radius < 2.0f) || (distance > 100.0f && radius < 8.0f);
}

strMapLimits MapLimits(bool menuShown, float mapScale)
{
    if (!menuShown)
        return {MAP_MAX_DISTANCE, MAP_MIN_RADIUS};
    // The scale matters only with the menu shown, and a scale of exactly 2 still gives the larger
    // minimum radius.
    return {MENU_MAP_MAX_DISTANCE, mapScale > 2.0f ? MENU_MAP_ZOOMED_MIN_RADIUS : MENU_MAP_MIN_RADIUS};
}

bool MapDrawsObject(const strObject& object, const strMapLimits& limits)
{
    // The repeated-object manager marks the objects it makes always visible.
    return !object.bVegetation && object.fRadius >= limits.minRadius &&
           object.fCameraDistance - object.fRadius <= limits.maxDistance &&
           (object.dwExtraFlags & EXTRA_VEHICLE_PARTS) == 0 && !object.bAlwaysVisible;
}

// The table is held by reference and must outlive the walk, while the rules are copied.
CSubsetWalk::CSubsetWalk(const ETextureTable& table, const strWalkRules& rules, int32_t drawSubset)
    : m_Table(table), m_Rules(rules), m_DrawSubset(drawSubset)
{
}

void CSubsetWalk::BeginTexture(strTexture* texture)
{
    m_pTexture = texture;
    // A new texture makes the previous material stale, so the flag is cleared for its first drawn
    // user to bind again.
    m_bBound = false;
}

bool CSubsetWalk::Choose(const strTextureUserNode& user, strSubsetDraw* draw)
{
    const HOBJECT object = user.hObject;
    if (!object || !user.pStrMesh || user.subset < 0)
        return false;
    const uint32_t own = static_cast<uint32_t>(user.subset);
    // With the filter at 2 and own subset 5 mapped to 2 at the chosen level, this early test would
    // reject the user; the later test accepts it.
    if (!m_Rules.filterAfterLod && !PassesSubsetFilter(m_DrawSubset, own))
        return false;
    const strLodChoice level =
        ChooseLodMesh(user.pStrMesh, own, m_Rules.lod, object->fCameraDistance, m_Rules.lodFactor);
    // The early returns leave m_bBound alone, so a user that draws nothing does not use up the
    // bind the next one needs.
    if (!level.pMesh)
        return false;
    if (m_Rules.filterAfterLod && !PassesSubsetFilter(m_DrawSubset, level.subset))
        return false;

    draw->hObject = object;
    draw->pMesh = level.pMesh;
    draw->subset = level.subset;
    draw->objectSubset = own;
    draw->pBindPicture = nullptr;
    draw->bOverride = false;
    // This branch is taken for any object with the override flag, even when another subset is the
    // overridden one; the list texture is then bound and bOverride stays false. For users plain,
    // overridden, plain, plain the binds are list, override, list, none.
    if (m_Rules.textureOverride && object->bTextureOverride) {
        // It binds for itself, and the next user binds the list texture again.
        strTexture* override = OverrideTextureOf(m_Table, *object, own);
        draw->pBindPicture = override ? override : m_pTexture;
        draw->bOverride = override != nullptr;
        m_bBound = false;
    } else if (!m_bBound) {
        draw->pBindPicture = m_pTexture;
        m_bBound = true;
    }
    return true;
}

bool OpaqueDrawsUser(const strTexture& t, const strObject& object, bool* metDisplaced)
{
    if (!object.bVisible)
        return false;
    // Visibility is tested first, so a hidden user cannot set the flag. The flag is never cleared
    // here; the caller must start it at false.
    if (t.bdisplace) {
        *metDisplaced = true;
        return false;
    }
    return true;
}

bool DisplacedDrawsUser(const strObject& object)
{
    return object.bVisible != 0;
}

bool TreeDrawsUser(const strObject& object, bool* metOther)
{
    if (!object.bVisible)
        return false;
    if (!object.bVegetation) {
        *metOther = true;
        return false;
    }
    return true;
}

bool AlphaTestedDrawsUser(const strTexture& t, const strObject& object, bool* metDisplaced)
{
    if (!object.bVisible)
        return false;
    // This comes before the vegetation test, so a visible tree with a displaced texture also sets
    // the flag.
    if (t.bdisplace) {
        *metDisplaced = true;
        return false;
    }
    return !object.bVegetation;
}

bool TranslucentDrawsUser(const strObject& object, bool baleWrapPass, bool* metBaleWrap)
{
    if (!object.bVisible || object.bVegetation)
        return false;
    // Set before the pass is compared, so the first call reports bale wraps it does not draw
    // itself.
    if (object.bBaleWrap)
        *metBaleWrap = true;
    return (object.bBaleWrap != 0) == baleWrapPass;
}

bool MirrorDrawsUser(const strObject& object)
{
    // bVisible is not consulted, unlike in the scene passes: the drawable flag and the mirror's
    // own distance rules decide.
    return (object.dwFlags & OBJFLAG_DRAWABLE) && !MirrorSkipsObject(object.fCameraDistance, object.fRadius);
}

namespace {

// The object of a skinned user's instance, when the key can be drawn.
const strObject* SkinUserObject(const strSkinTextureUserNode& user, int32_t drawSubset)
{
    if (!user.pSkinMesh || !user.pSkinMesh->m_hObject)
        return nullptr;
    // The key is signed, so negative values are refused before it is cast to a subset number.
    if (user.key < 0 || user.key >= static_cast<int32_t>(LOD_NO_SUBSET))
        return nullptr;
    if (!PassesSubsetFilter(drawSubset, static_cast<uint32_t>(user.key)))
        return nullptr;
    const strObject* object = user.pSkinMesh->m_hObject;
    return (object->dwFlags & OBJFLAG_DRAWABLE) ? object : nullptr;
}

} // namespace

bool SkinDrawsUser(const strSkinTextureUserNode& user, int32_t drawSubset)
{
    const strObject* object = SkinUserObject(user, drawSubset);
    return object && object->bVisible;
}

bool SkinMirrorDrawsUser(const strSkinTextureUserNode& user, int32_t drawSubset)
{
    const strObject* object = SkinUserObject(user, drawSubset);
    // Measured to the object's camera distance without subtracting its radius, and a distance of
    // exactly 200 is still drawn.
    return object && object->fCameraDistance <= MIRROR_SKIN_DISTANCE;
}

bool SkinShadowDrawsUser(const strSkinTextureUserNode& user, int32_t drawSubset)
{
    const strObject* object = SkinUserObject(user, drawSubset);
    return object && object->bVisible && object->pCBSkyShadowWorldView;
}
