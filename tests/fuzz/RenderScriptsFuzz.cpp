// The render side's text scripts, each read as the engine start reads it: the
// first byte of the input chooses the script, the rest is its text.
//   0 "scripts\animation_descriptions.txt"   LoadAnimationDescriptions
//   1 "scripts\mesh_lods.txt"                EMeshMgr::LoadMeshLods
//   2 "scripts\creation_params.txt"          EMeshMgr::LoadCreationParams
//   3 "scripts\mesh_sockets\<file>"          MeshSocketsMgr::LoadAll
//   4 "scripts\textures.txt"                 ETextureTable::ReadTextureScript
//   5 "scripts\texture_substitutes.txt"      ETextureTable::ReadTextureSubstitutes
#include "tests/fuzz/FuzzTarget.h"

#include "platform/os/Os.h"
#include "render/meshes/MeshLods.h"
#include "render/meshes/MeshMgr.h"
#include "render/meshes/MeshSockets.h"
#include "render/skin/SkinModel.h"
#include "render/textures/TextureScripts.h"
#include "render/textures/TextureTable.h"

#include <memory>
#include <string>

namespace {

// Must match the number of cases in the target's switch, since the selector byte is taken modulo
// this: a byte of 10 gives 10 % 6 = 4, the textures script. A case added without raising it is
// never reached.
constexpr int kScripts = 6;

void AnimationDescriptions(const uint8_t* data, size_t size)
{
    fuzz::WriteGameFile("scripts\\animation_descriptions.txt", data, size);
    // The descriptions belong to no object made here, so they are cleared on both sides of the
    // load: the count checked below is this input's alone, and nothing is left for the next one.
    ClearAnimationDescriptions();
    LoadAnimationDescriptions();
    FUZZ_CHECK(AnimationDescriptionCount() >= 0 &&
               AnimationDescriptionCount() <= static_cast<int>(MAX_ANIMATION_DESCRIPTIONS));
    ClearAnimationDescriptions();
}

void MeshLods(const uint8_t* data, size_t size)
{
    fuzz::WriteGameFile("scripts\\mesh_lods.txt", data, size);
    auto meshes = std::make_unique<EMeshMgr>();
    meshes->LoadMeshLods();
    for (const strMeshLod& lod : meshes->m_MeshLods) {
        FUZZ_CHECK(fuzz::IsTerminated(lod.szPrefab, sizeof(lod.szPrefab)));
        FUZZ_CHECK(fuzz::IsTerminated(lod.szLod1, sizeof(lod.szLod1)));
        FUZZ_CHECK(fuzz::IsTerminated(lod.szLod2, sizeof(lod.szLod2)));
    }
}

void CreationParams(const uint8_t* data, size_t size)
{
    fuzz::WriteGameFile("scripts\\creation_params.txt", data, size);
    auto meshes = std::make_unique<EMeshMgr>();
    meshes->LoadCreationParams();
    // Checked before the loop, which uses this count to index CreationParamsTable.
    FUZZ_CHECK(meshes->m_dwCreationParams <= static_cast<uint32_t>(MAX_CREATION_PARAMS));
    for (uint32_t i = 0; i < meshes->m_dwCreationParams; ++i) {
        const strCreationParams& p = meshes->CreationParamsTable[i];
        FUZZ_CHECK(fuzz::IsTerminated(p.szFragment, sizeof(p.szFragment)));
        FUZZ_CHECK(fuzz::IsTerminated(p.szPhysicsText, sizeof(p.szPhysicsText)));
    }
    // The result is dropped: the call only runs a lookup against whatever entries the input left.
    meshes->FindCreationParams("models\\barn.x");
}

void MeshSockets(const uint8_t* data, size_t size)
{
    // The folder holds this one file only, so every load reads it alone.
    static bool emptied = false;
    // Once per process is enough, because each later input overwrites the same fuzz.txt. Any other
    // file left in the folder would be loaded too and upset the count of 1 expected below.
    if (!emptied) {
        for (const plat::FolderEntry& e : plat::ListFolder("scripts\\mesh_sockets"))
            plat::RemoveFile(("scripts\\mesh_sockets\\" + e.name).c_str());
        emptied = true;
    }
    fuzz::WriteGameFile("scripts\\mesh_sockets\\fuzz.txt", data, size);
    // Has to be 1 whatever the text holds, even for an empty file, so the result can't depend on
    // how many sockets were parsed.
    FUZZ_CHECK(MeshSocketsMgr::LoadAll() == 1);
}

ETextureTable& Textures()
{
    // Built on the first call and kept until the process ends, so the folder is scanned once. Both
    // texture scripts work on this one table, and what a script changes in it carries over to
    // later inputs unless it is undone.
    static ETextureTable* table = [] {
        auto* t = new ETextureTable;
        t->ScanTextureFolder("textures");
        return t;
    }();
    return *table;
}

void TextureScript(const uint8_t* data, size_t size)
{
    fuzz::WriteGameFile("scripts\\textures.txt", data, size);
    Textures().ReadTextureScript("scripts\\textures.txt");
}

void TextureSubstitutes(const uint8_t* data, size_t size)
{
    fuzz::WriteGameFile("scripts\\texture_substitutes.txt", data, size);
    ETextureTable& table = Textures();
    table.ReadTextureSubstitutes();
    for (const strTextureSubstitutes* list = table.m_pSubstitutes; list; list = list->next) {
        // The count is checked first because it bounds the index into substitutes just below.
        FUZZ_CHECK(list->count >= 0 && list->count <= MAX_TEXTURE_SUBSTITUTES);
        FUZZ_CHECK(fuzz::IsTerminated(list->name, sizeof(list->name)));
        for (int i = 0; i < list->count; ++i)
            FUZZ_CHECK(fuzz::IsTerminated(list->substitutes[i], sizeof(list->substitutes[i])));
    }
    table.FindTextureSubstitutes("house_wall.dds");
    // The table outlives this call, so the lists are freed here, after the walk and the lookup
    // that use them.
    table.FreeTextureSubstitutes();
}

} // namespace

FUZZ_TARGET(render_scripts)(const uint8_t* data, size_t size)
{
    // An empty input becomes script 0 with an empty text, and data is then not moved forward.
    const int script = size > 0 ? data[0] % kScripts : 0;
    if (size > 0) {
        ++data;
        --size;
    }
    switch (script) {
    case 0: AnimationDescriptions(data, size); break;
    case 1: MeshLods(data, size); break;
    case 2: CreationParams(data, size); break;
    case 3: MeshSockets(data, size); break;
    case 4: TextureScript(data, size); break;
    case 5: TextureSubstitutes(data, size); break;
    }
}
