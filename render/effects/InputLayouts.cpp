// The vertex input layouts, each made right after the effect whose vertex
// stage it feeds (offsets in bytes within one vertex).
#include "render/effects/EffectMgr.h"

#include "core/base/FileUtil.h"
#include "core/base/TextCase.h"
#include "core/console/Console.h"
#include "platform/gpu/Device.h"

#include <cstdio>

// Turns tables of vertex elements into the GPU input layouts held in these globals. Each row of
// LAYOUTS ties an element table to a position in the effect list, to the effect's index variable
// and to the global that receives the layout. CreateLayouts picks the rows of one list position,
// and CreateInputLayout checks their elements against the vertex inputs kept in the effect's slot
// before asking the device. The effect must therefore be loaded, and its index variable set,
// before its position is passed in. ReleaseLayouts walks the same table.
plat::gpu::InputLayout* g_pLineVertexLayout = nullptr;
plat::gpu::InputLayout* g_pArVertexLayout = nullptr;
plat::gpu::InputLayout* g_pArInstancedVertexLayout = nullptr;
plat::gpu::InputLayout* g_pSkinmeshVertexLayout = nullptr;
plat::gpu::InputLayout* g_pSpriteVertexLayout = nullptr;
plat::gpu::InputLayout* g_pTerrainVertexLayout = nullptr;
plat::gpu::InputLayout* g_pFieldVertexLayout = nullptr;

namespace {

using plat::gpu::Format;
using plat::gpu::InputElement;
using plat::gpu::InputRate;

constexpr InputRate VERTEX = InputRate::PerVertex;
constexpr InputRate INSTANCE = InputRate::PerInstance;

// Offsets are written by hand: COLOR starts at 12 because POSITION takes three 4-byte floats, and
// its four floats end the vertex at 28 bytes. Changing a format means moving every later offset in
// the same slot.
const InputElement LINE_ELEMENTS[] = {
    {"POSITION", 0, Format::Rgb32F, 0, 0, VERTEX, 0},
    {"COLOR", 0, Format::Rgba32F, 0, 12, VERTEX, 0},
};

// AR_VERTEX, 56 bytes.
const InputElement AR_ELEMENTS[] = {
    {"POSITION", 0, Format::Rgb32F, 0, 0, VERTEX, 0},
    {"NORMAL", 0, Format::Rgb32F, 0, 12, VERTEX, 0},
    {"TANGENT", 0, Format::Rgb32F, 0, 24, VERTEX, 0},
    {"BINORMAL", 0, Format::Rgb32F, 0, 36, VERTEX, 0},
    {"TEXCOORD", 0, Format::Rg32F, 0, 48, VERTEX, 0},
};

// AR_VERTEX in slot 0 and one instance matrix per instance in slot 1.
const InputElement AR_INSTANCED_ELEMENTS[] = {
    {"POSITION", 0, Format::Rgb32F, 0, 0, VERTEX, 0},
    {"NORMAL", 0, Format::Rgb32F, 0, 12, VERTEX, 0},
    {"TANGENT", 0, Format::Rgb32F, 0, 24, VERTEX, 0},
    {"BINORMAL", 0, Format::Rgb32F, 0, 36, VERTEX, 0},
    {"TEXCOORD", 0, Format::Rg32F, 0, 48, VERTEX, 0},
    {"mTransform", 0, Format::Rgba32F, 1, 0, INSTANCE, 1},
    {"mTransform", 1, Format::Rgba32F, 1, 16, INSTANCE, 1},
    {"mTransform", 2, Format::Rgba32F, 1, 32, INSTANCE, 1},
    {"mTransform", 3, Format::Rgba32F, 1, 48, INSTANCE, 1},
};

// Skinned vertex, 88 bytes.
const InputElement SKINMESH_ELEMENTS[] = {
    {"POSITION", 0, Format::Rgb32F, 0, 0, VERTEX, 0},
    {"BLENDINDICES", 0, Format::Rgba32U, 0, 12, VERTEX, 0},
    {"BLENDWEIGHT", 0, Format::Rgba32F, 0, 28, VERTEX, 0},
    {"NORMAL", 0, Format::Rgb32F, 0, 44, VERTEX, 0},
    {"TANGENT", 0, Format::Rgb32F, 0, 56, VERTEX, 0},
    {"BINORMAL", 0, Format::Rgb32F, 0, 68, VERTEX, 0},
    {"TEXCOORD", 0, Format::Rg32F, 0, 80, VERTEX, 0},
};

// Rectangles and sprites, 36 bytes.
const InputElement SPRITE_ELEMENTS[] = {
    {"POSITION", 0, Format::Rgb32F, 0, 0, VERTEX, 0},
    {"COLOR", 0, Format::Rgba32F, 0, 12, VERTEX, 0},
    {"TEXCOORD", 0, Format::Rg32F, 0, 28, VERTEX, 0},
};

// Terrain vertex, 56 bytes.
const InputElement TERRAIN_ELEMENTS[] = {
    {"POSITION", 0, Format::Rgb32F, 0, 0, VERTEX, 0},
    {"NORMAL", 0, Format::Rgb32F, 0, 12, VERTEX, 0},
    {"COLOR", 0, Format::Rgba32F, 0, 24, VERTEX, 0},
    {"COLOR", 1, Format::Rgba32F, 0, 40, VERTEX, 0},
};

// Field vertex, 52 bytes.
const InputElement FIELD_ELEMENTS[] = {
    {"POSITION", 0, Format::Rgb32F, 0, 0, VERTEX, 0},
    {"COLOR", 0, Format::Rgba32F, 0, 12, VERTEX, 0},
    {"COLOR", 1, Format::Rgba32F, 0, 28, VERTEX, 0},
    {"TEXCOORD", 0, Format::Rg32F, 0, 44, VERTEX, 0},
};

struct strLayoutEntry {
    int listPosition;                   // made right after this effect of the list
    // A pointer, because the index is still -1 when this table is built; it is read when the
    // layout is made.
    const int32_t* effect;
    plat::gpu::InputLayout** layout;
    const InputElement* elements;
    int count;
    const char* name;
};

// Takes the length from the array's type, so a row added to an element table is counted without
// another edit. A plain pointer does not compile here.
template <int N>
constexpr int Count(const InputElement (&)[N])
{
    return N;
}

// The first number is a place in the effect list, not an effect index. A failed load uses up no
// index, so with effects loaded in list order and one failure before place 7, that effect has
// index 6 but is still matched here by 7. Inserting an effect earlier in the list means
// renumbering the rows after it.
const strLayoutEntry LAYOUTS[] = {
    {0, &g_iLineEffect, &g_pLineVertexLayout, LINE_ELEMENTS, Count(LINE_ELEMENTS), "g_pLineVertexLayout"},
    {1, &g_iMeshEffect, &g_pArVertexLayout, AR_ELEMENTS, Count(AR_ELEMENTS), "g_pArVertexLayout"},
    {7, &g_iInstancedMeshEffect, &g_pArInstancedVertexLayout, AR_INSTANCED_ELEMENTS, Count(AR_INSTANCED_ELEMENTS),
     "g_pArInstancedVertexLayout"},
    {8, &g_iSkinMeshEffect, &g_pSkinmeshVertexLayout, SKINMESH_ELEMENTS, Count(SKINMESH_ELEMENTS),
     "g_pSkinmeshVertexLayout"},
    {11, &g_iRectEffect, &g_pSpriteVertexLayout, SPRITE_ELEMENTS, Count(SPRITE_ELEMENTS), "g_pSpriteVertexLayout"},
    {13, &g_iTerrainEffect, &g_pTerrainVertexLayout, TERRAIN_ELEMENTS, Count(TERRAIN_ELEMENTS),
     "g_pTerrainVertexLayout"},
    {20, &g_iFieldEffect, &g_pFieldVertexLayout, FIELD_ELEMENTS, Count(FIELD_ELEMENTS), "g_pFieldVertexLayout"},
};

// Semantic names match without regard to case, but the index must be equal: COLOR 0 does not
// satisfy an input COLOR 1.
bool HasElement(const InputElement* elements, int count, const plat::shader::VertexInput& input)
{
    for (int i = 0; i < count; ++i)
        if (elements[i].semanticIndex == input.index && StrCmpNoCase(elements[i].semantic, input.semantic.c_str()) == 0)
            return true;
    return false;
}

} // namespace

plat::gpu::InputLayout* EEffectMgr::CreateInputLayout(int32_t effect, const InputElement* elements, int count,
                                                      const char* layoutName)
{
    plat::gpu::InputLayout* layout = nullptr;
    // As on the original runtime, the layout must feed every input the
    // vertex stage reads.
    if (m_pDevice && effect >= 0 && effect < m_NumEffects && !m_Effects[effect].code[EFFECT_VS].empty()) {
        bool complete = true;
        // Elements the shader does not read are accepted; one input without an element is enough
        // to refuse the layout.
        for (const plat::shader::VertexInput& input : m_Effects[effect].vertexInputs)
            complete = complete && HasElement(elements, count, input);
        if (complete)
            layout = m_pDevice->CreateInputLayout(elements, count);
    }
    // Reached alike for a missing device, an index out of range, an absent vertex stage, an
    // unmatched input or a refusal by the device.
    if (!layout) {
        char text[128];
        std::snprintf(text, sizeof(text), "FAILED to CreateInputLayout(%s)", layoutName);
        Console.Print(text);
        AppendLineToFile(nullptr, text);
    }
    return layout;
}

void EEffectMgr::CreateLayouts(int32_t listPosition)
{
    for (const strLayoutEntry& entry : LAYOUTS)
        if (entry.listPosition == listPosition && *entry.effect != -1) {
            // Releasing first keeps a repeated call from leaking the earlier layout. If creation
            // then fails, the global becomes null rather than keeping the released pointer.
            plat::gpu::SafeRelease(*entry.layout);
            *entry.layout = CreateInputLayout(*entry.effect, entry.elements, entry.count, entry.name);
        }
}

void EEffectMgr::ReleaseLayouts()
{
    for (const strLayoutEntry& entry : LAYOUTS)
        plat::gpu::SafeRelease(*entry.layout);
}
