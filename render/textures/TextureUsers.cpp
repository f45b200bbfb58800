// Textures of mesh subsets and skinned-mesh materials: the substitute draw,
// the user lists, and the companions (normal map, detail map, environment
// cube, add-water, dirt and wear layers, animation frames) that the first
// user of a texture sets up.
#include "render/textures/TextureTable.h"

#include "core/base/Random.h"
#include "core/console/Console.h"
#include "core/engine/Settings.h"
#include "core/objects/Object.h"
#include "render/skin/SkinMesh.h"
#include "render/textures/TextureScan.h"
#include "render/textures/TextureScripts.h"

#include <cstdio>
#include <cstring>

namespace {

// The name less its last four characters, then `middle`, then `ending`
// (null: the name's own last four characters).
void DerivedName(const char* name, const char* middle, const char* ending, char* out, size_t size)
{
    const size_t n = std::strlen(name);
    const size_t stem = n >= 4 ? n - 4 : 0;
    std::snprintf(out, size, "%.*s%s%s", static_cast<int>(stem), name, middle, ending ? ending : name + stem);
}

// Loads a companion and marks it as no material of its own.
strTexture* LoadMarked(ETextureTable& table, const char* name, bool cube)
{
    strTexture* t = table.LoadTexture(name, cube, false);
    if (t)
        t->notMaterial = 1;
    return t;
}

template <typename Node, typename Pred>
void RemoveNodes(Node*& head, Pred match)
{
    for (Node* node = head; node;) {
        Node* next = node->next;
        if (match(*node)) {
            if (node->prev)
                node->prev->next = node->next;
            else
                head = node->next;
            if (node->next)
                node->next->prev = node->prev;
            delete node;
        }
        node = next;
    }
}

template <typename Node>
void Prepend(Node*& head, Node* node)
{
    node->next = head;
    node->prev = nullptr;
    if (head)
        head->prev = node;
    head = node;
}

} // namespace

void ETextureTable::ChooseSubstitute(char* name) const
{
    // The first user of a name always gets the texture it asks for; after
    // that, with n substitutes, one draw keeps it (1 in n) and a second picks
    // the substitute.
    if (!FindTexture(name))
        return;
    const strTextureSubstitutes* list = FindTextureSubstitutes(name);
    if (!list || list->count <= 0)
        return;
    const int n = list->count;
    if (GameRand() % n == 0)
        return;
    std::snprintf(name, TEXTURE_NAME_CHARS, "%s", list->substitutes[GameRand() % n]);
}

void ETextureTable::LoadNormalMap(const strTextureDesc* desc, strTexture* entry)
{
    if (!desc || !entry)
        return;
    char candidate[TEXTURE_NAME_CHARS + 16];
    const char* chosen = nullptr;
    if (desc->normal[0]) {
        chosen = desc->normal;
    } else if (std::strlen(entry->name) >= 5) {
        for (const char* ending : {static_cast<const char*>(nullptr), ".dds", ".tga"}) {
            DerivedName(entry->name, "_normal", ending, candidate, sizeof(candidate));
            if (FindTextureDescription(candidate) && !entry->pNormalMap) {
                chosen = candidate;
                break;
            }
        }
    }
    if (chosen)
        entry->pNormalMap = LoadMarked(*this, chosen, false);
}

// The companions named by the description (normal, detail, environment,
// add-water), set up by a texture's first user.
void ETextureTable::LoadCompanions(strTexture* t, const strTextureDesc* desc)
{
    if (desc->normal[0]) {
        t->pNormalMap = LoadMarked(*this, desc->normal, false);
    } else if (!t->pNormalMap) {
        char normal[TEXTURE_NAME_CHARS + 16];
        DerivedName(t->name, "_normal", nullptr, normal, sizeof(normal));
        if (FindTextureDescription(normal))
            t->pNormalMap = LoadMarked(*this, normal, false);
    }
    if (desc->detail[0] && !t->pDetailMap)
        t->pDetailMap = LoadMarked(*this, desc->detail, false);
    if (desc->environmental[0] && !t->pEnvironment)
        t->pEnvironment = LoadMarked(*this, desc->environmental, true);
    if (desc->addWater[0] && !t->pAddWater)
        t->pAddWater = LoadMarked(*this, desc->addWater, false);
}

TextureSlot ETextureTable::LoadSubsetTexture(const char* name, HOBJECT object, int32_t subset)
{
    char wanted[TEXTURE_NAME_CHARS];
    std::snprintf(wanted, sizeof(wanted), "%s", TextureBaseName(name));
    if (g_Settings.LoadOneLevelTextureOnly)
        std::snprintf(wanted, sizeof(wanted), "%s", "checker.tga");
    ChooseSubstitute(wanted);
    strTexture* t = LoadTexture(wanted, false, false);
    if (!t)
        return 0;
    const bool hadUsers = t->pUsers || t->pSkinUsers;
    Prepend(t->pUsers, new strTextureUserNode{object, object ? object->pStrMesh : nullptr, subset, subset,
                                              nullptr, nullptr});
    const TextureSlot slot = static_cast<TextureSlot>(t->slot);
    if (hadUsers)
        return slot;
    const strTextureDesc* desc = FindTextureDescription(wanted);
    if (!desc)
        return slot;

    LoadCompanions(t, desc);
    char layer[TEXTURE_NAME_CHARS + 16];
    DerivedName(t->name, "_dirty", ".dds", layer, sizeof(layer));
    if (FindTextureDescription(layer))
        t->pDirtLayer = LoadTexture(layer, false, true);
    DerivedName(t->name, "_worn", ".dds", layer, sizeof(layer));
    if (FindTextureDescription(layer))
        t->pWearLayer = LoadTexture(layer, false, true);
    if (t->animated) {
        // The description's count is bounded by its frame table, the
        // entry's by its own (both MAX_TEXTURE_FRAMES).
        for (int32_t i = 0; i < t->frameCount && desc->pAnimationFrames; ++i) {
            strTexture* frame = LoadTexture(desc->pAnimationFrames->names[i], false, false);
            t->frames[i] = frame;
            if (frame) {
                LoadNormalMap(desc, frame);
                frame->notMaterial = 1;
            }
        }
        t->described = 1;
        t->animated = 1;
    }
    RebuildTextureParams(t);
    return slot;
}

TextureSlot ETextureTable::LoadSkinMeshTexture(const char* name, ESkinMesh* instance, int32_t key)
{
    const HOBJECT object = instance ? instance->m_hObject : nullptr;
    char wanted[TEXTURE_NAME_CHARS];
    std::snprintf(wanted, sizeof(wanted), "%s", TextureBaseName(name));
    ChooseSubstitute(wanted);
    strTexture* t = LoadTexture(wanted, false, false);
    if (!t) {
        Console.Print("CreateTexture failed");
        return 0;
    }
    const TextureSlot slot = static_cast<TextureSlot>(t->slot);
    for (const strSkinTextureUserNode* node = t->pSkinUsers; node; node = node->next)
        if (node->pSkinMesh == instance && node->key == key)
            return slot;
    const bool hadUsers = t->pUsers || t->pSkinUsers;
    Prepend(t->pSkinUsers, new strSkinTextureUserNode{object, instance, key, nullptr, nullptr});
    if (!object)
        Console.Print("No skinmesh m_hObject!");
    if (hadUsers)
        return slot;
    if (const strTextureDesc* desc = FindTextureDescription(wanted))
        LoadCompanions(t, desc);
    return slot;
}

void ETextureTable::RemoveObjectFromTextures(HOBJECT object)
{
    // Skinned-mesh objects leave by their instance.
    if (!object || object->ObjectType == OBJECT_SKINMESH)
        return;
    for (strTexture* t = m_pTextures; t; t = t->next)
        RemoveNodes(t->pUsers, [object](const strTextureUserNode& n) { return n.hObject == object; });
}

void ETextureTable::RemoveSkinMeshFromTextures(ESkinMesh* instance)
{
    for (strTexture* t = m_pTextures; t; t = t->next)
        RemoveNodes(t->pSkinUsers, [instance](const strSkinTextureUserNode& n) { return n.pSkinMesh == instance; });
}
