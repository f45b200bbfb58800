// The texture table: slots, loading and look-up by name, the views of an
// entry's file for the season, CBTextureParams, the season switch, the
// per-world default textures and release.
#include "render/textures/TextureTable.h"

#include "core/base/FileUtil.h"
#include "core/base/TextCase.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "platform/gpu/Device.h"
#include "platform/os/Os.h"
#include "render/device/DeviceGlobals.h"
#include "render/textures/DdsReader.h"
#include "render/textures/TextureScan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace gpu = plat::gpu;

// Keeps the texture entries in a linked list and in a slot table, and makes the views and the
// constant buffer they are drawn with. GetTexture goes through LoadTexture, which returns the
// entry found by name or makes one: description first, then the season files, then the view.
// GetTexture then rebuilds the parameter buffer if its values changed. A month index set with
// SetSeasonIndex affects new loads at once and existing entries after ApplySeasonTextures. The
// list owns the entries; slots, companions, defaults and terrain layers only point into it, so
// releasing the textures must clear the table's pointers too.
gpu::ShaderResourceView* MaterialViews[MAX_MATERIAL_VIEWS] = {};

namespace {

constexpr const char* TERRAIN_LAYER_DEFAULTS[TERRAIN_LAYERS] = {
    "ter_sand_grass001.tga", "ter_sand_grass002.tga", "ter_sand001.tga", "ter_sand002.tga",
    "ter_sand003.tga",       "ter_rock001.tga",       "ter_stone001.tga",
};
constexpr float TERRAIN_DEFAULT_DENSITY = 10.0f;

// Copies at most size - 1 characters and terminates.
void CopyName(char* to, size_t size, const char* from)
{
    std::snprintf(to, size, "%s", from ? from : "");
}

// Replaces the last four characters of a text of at least four by `ending`.
void ReplaceEnding(char* text, const char* ending)
{
    // Whatever the last four characters are, they are replaced, and the length stays: "bialy.tga"
    // becomes "bialy.dds" with the ending ".dds". `ending` must have four characters; a shorter
    // text is left as it is.
    const size_t n = std::strlen(text);
    if (n >= 4)
        std::memcpy(text + n - 4, ending, 4);
}

// The file with `tag` put before its last four characters ("_spring"); empty
// when the file is not longer than four characters or no such file opens.
void SeasonFile(const char* file, const char* tag, char* out)
{
    out[0] = 0;
    const size_t n = std::strlen(file);
    if (n <= 4)
        return;
    char candidate[TEXTURE_FILE_CHARS];
    // ".\textures\tree.dds" with "_spring" gives ".\textures\tree_spring.dds". A registered path
    // has at most 1023 characters; with seven more and the terminator that is 1031, within the
    // 1032 of the buffer.
    std::snprintf(candidate, sizeof(candidate), "%.*s%s%s", static_cast<int>(n - 4), file, tag, file + n - 4);
    if (FileExists(candidate))
        std::memcpy(out, candidate, sizeof(candidate));
}

// Copies values only. The names of the normal map, the detail map, the other companions and the
// frames stay in the description, which must be passed on to load them, as LoadTexture does for
// LoadNormalMap.
void CopyDescription(const strTextureDesc& d, strTexture* t)
{
    t->fullyBrightInNormalMask = d.fullyBrightInNormalMask;
    t->transparent = d.transparent;
    t->translucent = d.translucent;
    t->additive = d.additive;
    t->twoSided = d.twoSided;
    t->notMaterial = d.doNotRender;
    t->noShadow = d.doNotCastShadow;
    t->specular = d.specular;
    t->specularInDetailMask = d.specularInDetailMask;
    t->detailDensity = d.detailDensity;
    t->addWaterHeight = d.addWaterHeight;
    t->specularPower = d.specularPower;
    t->normalDensity = d.normalDensity;
    t->addWaterDensity = d.addWaterDensity;
    t->animated = d.frameCount > 0;
    t->frameCount = std::clamp(d.frameCount, 0, MAX_TEXTURE_FRAMES);
    t->frameTime = d.animationSpeed;
    t->detailAsNormal = d.detailAsNormal;
    t->appearDistance = d.appearDistance;
    t->bdisplace = d.bdisplace;
    t->rayOfLight = d.rayOfLight;
    t->described = 1;
}

// With "extractusedtextures" on, copies the file of a used texture to
// "!textures\<name>" (the name keeping the file's own ending); files from a
// "misc" folder are left out.
void CopyUsedTexture(const char* name, const char* file)
{
    if (!g_Settings.extractusedtextures || ContainsNoCase(file, "misc"))
        return;
    char target[TEXTURE_NAME_CHARS + 16];
    std::snprintf(target, sizeof(target), "!textures\\%s", name);
    const size_t n = std::strlen(file);
    if (std::strlen(target) >= 4 && n >= 4)
        ReplaceEnding(target, file + n - 4);
    plat::CopyFile(file, target);
}

// Takes the head by reference and leaves it null. The delete uses the node type's own operator
// delete, which hands user nodes to FreeTextureUserNode.
template <typename Node>
void FreeList(Node*& head)
{
    while (head) {
        Node* next = head->next;
        delete head;
        head = next;
    }
}

} // namespace

const char* TextureBaseName(const char* path)
{
    // A later call on the same thread overwrites the buffer, so LoadTexture copies the result
    // before it goes on.
    thread_local char base[TEXTURE_NAME_CHARS];
    const char* slash = path ? std::strrchr(path, '\\') : nullptr;
    CopyName(base, sizeof(base), slash ? slash + 1 : path);
    const size_t n = std::strlen(base);
    if (n > 3) {
        const char* last3 = base + n - 3;
        if (StrCmpNoCase(last3, "tga") != 0 && StrCmpNoCase(last3, "dds") != 0)
            std::memcpy(base + n - 3, "dds", 3);
    }
    return base;
}

strTextureParams TextureParamsOf(const strTexture& e)
{
    // Each field must be set, `unused` too: GetTexture compares the bytes with memcmp, and a stray
    // value could rebuild the buffer at every call.
    strTextureParams p;
    p.specular = e.specular ? 1.0f : 0.0f;
    p.specularPower = e.specular ? e.specularPower : 1.0f;
    p.detailDensity = e.detailDensity;
    p.unused = 0.0f;
    p.hasEnvironment = e.pEnvironment ? 1 : 0;
    p.hasDetail = e.pDetailMap ? 1 : 0;
    p.detailAsNormal = e.detailAsNormal ? 1 : 0;
    p.normalDensity = e.normalDensity;
    return p;
}

ETextureTable::ETextureTable()
{
    // m_TerrainLayers has no initialiser in the class, so this loop gives its names, densities and
    // pointers their first values.
    for (int i = 0; i < TERRAIN_LAYERS; ++i) {
        CopyName(m_TerrainLayers.names[i], TEXTURE_NAME_CHARS, TERRAIN_LAYER_DEFAULTS[i]);
        m_TerrainLayers.detailDensity[i] = TERRAIN_DEFAULT_DENSITY;
        m_TerrainLayers.pLayers[i] = nullptr;
    }
    std::fill(std::begin(MaterialViews), std::end(MaterialViews), nullptr);
    // The renderer is built before the text manager: no text key exists yet
    // to expand in the substitutes.
    ReadSubstitutesFile(false);
}

ETextureTable::~ETextureTable()
{
    // The shut-down released the textures while the device lived; whatever
    // is left (a run that never shut down) is freed without touching the GPU.
    while (m_pTextures) {
        strTexture* next = m_pTextures->next;
        FreeTextureEntry(m_pTextures, false);
        m_pTextures = next;
    }
    FreeTextureDescriptions();
    FreeTextureSubstitutes();
    std::fill(std::begin(MaterialViews), std::end(MaterialViews), nullptr);
}

strTexture* ETextureTable::FindTexture(const char* name) const
{
    if (!name || std::strlen(name) < 4)
        return nullptr;
    char wanted[TEXTURE_NAME_CHARS];
    CopyName(wanted, sizeof(wanted), name);
    // "bialy.dds" and "bialy.tga" both become "bialy.tga", the form matchName has, so either
    // ending finds the entry.
    ReplaceEnding(wanted, ".tga");
    for (strTexture* t = m_pTextures; t; t = t->next)
        if (t->name[0] == name[0] && StrCmpNoCase(t->matchName, wanted) == 0)
            return t;
    return nullptr;
}

bool ETextureTable::TextureFileExists(const char* name) const
{
    if (!name || !name[0])
        return false;
    char requested[TEXTURE_NAME_CHARS];
    CopyName(requested, sizeof(requested), name);
    // The name takes the same steps as in LoadTexture, so both look for the same file. Nothing is
    // loaded here and a missing file only gives false, where LoadTexture would call Engine.Quit.
    ReplaceEnding(requested, ".dds");
    const char* base = TextureBaseName(requested);
    if (FindTexture(base))
        return true;
    const strTextureDesc* desc = FindTextureDescription(base);
    return FileExists(desc ? desc->path : base);
}

strTexture* ETextureTable::TextureOfSlot(TextureSlot slot) const
{
    return slot < MAX_TEXTURES ? m_pTextureSlots[slot] : nullptr;
}

strTexture* ETextureTable::LoadTexture(const char* name, bool cube, bool withNormalMap)
{
    char requested[TEXTURE_NAME_CHARS];
    // "ui\panel.tga" becomes "ui\panel.dds" and then "panel.dds": files of one name in two folders
    // share one entry.
    CopyName(requested, sizeof(requested), name);
    ReplaceEnding(requested, ".dds");
    char base[TEXTURE_NAME_CHARS];
    CopyName(base, sizeof(base), TextureBaseName(requested));

    // Shared by name: the arguments do not change an entry that exists.
    if (strTexture* found = FindTexture(base))
        return found;

    TextureSlot slot = 1;
    while (slot < MAX_TEXTURES && m_pTextureSlots[slot])
        ++slot;
    // Tested before anything is allocated or linked, so a full table leaves no half-made entry.
    if (slot >= MAX_TEXTURES) {
        Console.Print("MAX_TEXTURES hit!");
        return nullptr;
    }
    if (g_Settings.raporttextures) {
        char line[TEXTURE_NAME_CHARS + 16];
        std::snprintf(line, sizeof(line), "texture %s", base);
        AppendLineToFile("!textures.txt", line);
    }

    strTexture* t = new strTexture{};
    // The entry joins the list and the slot table before its file is tried. One whose file is
    // missing keeps its slot and is freed with the others.
    t->next = m_pTextures;
    if (m_pTextures)
        m_pTextures->prev = t;
    m_pTextures = t;
    t->slot = static_cast<int32_t>(slot);
    m_pTextureSlots[slot] = t;

    const strTextureDesc* desc = FindTextureDescription(base);
    if (desc)
        CopyDescription(*desc, t);
    CopyName(t->file, sizeof(t->file), desc ? desc->path : base);
    // Both variants must be known before CreateTextureView, which chooses between them by the
    // month index.
    SeasonFile(t->file, "_spring", t->springFile);
    SeasonFile(t->file, "_autumn", t->autumnFile);

    const bool failed = !FileExists(t->file);
    if (failed) {
        AppendLineToFile(nullptr, t->file);
        AppendLineToFile(nullptr, "Texture does not exist!");
    }
    t->cube = cube ? 1 : 0;
    if (!failed) {
        CreateTextureView(t);
        CopyUsedTexture(base, t->file);
    } else {
        char exitText[ENGINE_EXIT_TEXT];
        std::snprintf(exitText, sizeof(exitText), "Missing texture: %s", requested);
        Engine.Quit(exitText);
    }

    CopyName(t->name, sizeof(t->name), base);
    if (std::strlen(base) > 4) {
        CopyName(t->matchName, sizeof(t->matchName), base);
        ReplaceEnding(t->matchName, ".tga");
    }
    if (withNormalMap && desc)
        LoadNormalMap(desc, t);
    return t;
}

void ETextureTable::CreateTextureView(strTexture* t)
{
    const char* file = t->file;
    t->seasonVariant = SEASON_NORMAL;
    // Months 0 and 1 ask for spring, 4 and 5 for autumn; without the variant's file the normal one
    // is loaded and seasonVariant says so.
    if (m_SeasonIndex < 2 && t->springFile[0]) {
        file = t->springFile;
        t->seasonVariant = SEASON_SPRING;
    } else if (m_SeasonIndex > 3 && t->autumnFile[0]) {
        file = t->autumnFile;
        t->seasonVariant = SEASON_AUTUMN;
    }
    strDdsView view;
    const GResult result = LoadDDSTexture(g_pDevice, file, &view);
    if (t->cube) {
        // A cube's old view is released here, while pView is simply overwritten below: a caller
        // that reloads a flat texture must release it first, as ApplySeasonTextures does.
        gpu::SafeRelease(t->hTexture);
        if (Succeeded(result))
            t->hTexture = view.pView;
        else
            LogStr2("Failed to create cube texture ", file);
        return;
    }
    if (Failed(result)) {
        LogStr2("Failed to create texture ", file);
        return;
    }
    t->pView = view.pView;
    t->width = static_cast<int32_t>(view.width);
    t->height = static_cast<int32_t>(view.height);
}

void ETextureTable::RebuildTextureParams(strTexture* t)
{
    gpu::SafeRelease(t->pParams);
    const strTextureParams values = TextureParamsOf(*t);
    // Without a device pParams stays null, which leads to the log line below and makes GetTexture
    // try again at its next call.
    if (g_pDevice)
        t->pParams = g_pDevice->CreateBuffer({sizeof(values), gpu::Usage::Default, gpu::BIND_CONSTANT_BUFFER}, &values);
    if (t->pParams)
        t->paramsValues = values;
    else
        LogStr2("FAILED to create CBTextureParams for ", t->name);
}

TextureSlot ETextureTable::GetTexture(const char* name, bool withNormalMap)
{
    if (!name || !name[0])
        return 0;
    strTexture* t = LoadTexture(name, false, withNormalMap);
    if (!t)
        return 0;
    // Callers ask for the same pictures every frame: the buffer is made
    // again only when missing or when its values changed.
    const strTextureParams values = TextureParamsOf(*t);
    // A detail map added since the last call changes hasDetail from 0 to 1; the bytes differ and
    // the buffer is rebuilt.
    if (!t->pParams || std::memcmp(&values, &t->paramsValues, sizeof(values)) != 0)
        RebuildTextureParams(t);
    return static_cast<TextureSlot>(t->slot);
}

void ETextureTable::SetSeasonIndex(int32_t monthIndex)
{
    m_SeasonIndex = std::clamp(monthIndex, 0, 5);
}

void ETextureTable::ApplySeasonTextures()
{
    // Halving the index gives the season constant: 0-1 become 0 (spring), 2-3 become 1 (normal),
    // 4-5 become 2 (autumn).
    const int32_t wanted = m_SeasonIndex / 2;
    for (strTexture* t = m_pTextures; t; t = t->next) {
        if (t->seasonVariant == wanted)
            continue;
        const bool available = (wanted == SEASON_SPRING && t->springFile[0]) ||
                               (wanted == SEASON_AUTUMN && t->autumnFile[0]) || wanted == SEASON_NORMAL;
        if (!available)
            continue;
        gpu::SafeRelease(t->pView);
        CreateTextureView(t);
    }
}

// Does not unlink the entry: the caller must move the list's head on. Companions are not freed
// either, since they are entries of the list and would be deleted twice.
void ETextureTable::FreeTextureEntry(strTexture* t, bool releaseGpu)
{
    if (releaseGpu) {
        gpu::Release(t->pParams);
        gpu::Release(t->pView);
        gpu::Release(t->hTexture);
    }
    FreeList(t->pUsers);
    FreeList(t->pSkinUsers);
    if (t->slot > 0 && static_cast<uint32_t>(t->slot) < MAX_TEXTURES && m_pTextureSlots[t->slot] == t)
        m_pTextureSlots[t->slot] = nullptr;
    delete t;
}

void ETextureTable::ReleaseTextures()
{
    while (m_pTextures) {
        // During the loop, companion pointers of the entries left may lead to deleted ones, so
        // nothing here may follow them.
        strTexture* next = m_pTextures->next;
        FreeTextureEntry(m_pTextures, true);
        m_pTextures = next;
    }
    // Every companion was an entry of the list. The defaults, the terrain
    // layers and the collected material views pointed into it too.
    m_pWhiteTexture = nullptr;
    m_hAmbient = nullptr;
    m_pDirtTexture = nullptr;
    std::fill(std::begin(m_TerrainLayers.pLayers), std::end(m_TerrainLayers.pLayers), nullptr);
    std::fill(std::begin(MaterialViews), std::end(MaterialViews), nullptr);
}

void ETextureTable::LoadDefaultTextures()
{
    if (strTexture* white = LoadTexture("bialy.tga", false, false))
        m_pWhiteTexture = white;
    m_pDirtTexture = LoadTexture("special_global_dirt.tga", false, true);
    // Loaded as a cube, so the view is in hTexture. m_hAmbient borrows it without a reference of
    // its own, and it is released with the entry.
    strTexture* ambient = LoadTexture("sys_ambient.dds", true, false);
    if (!ambient)
        Console.Print("Nie ma m_hAmbient");
    else if (!ambient->hTexture)
        Console.Print("Nie ma m_hAmbient->hTexture");
    else
        m_hAmbient = ambient->hTexture;
}
