// Reading the text of a .x file into the working data of one parse: the
// file's materials, and the vertices, faces, per-face materials, normals,
// texture coordinates and DeclData of all its Mesh blocks.
//
// The text is read as a stream of tokens from one copy of the file in
// memory: the numbers of a block are read across line ends, so one value a
// line (our exporter's layout) and many a line read the same. Frames,
// meshes, materials (named ones at the top, and named or unnamed ones inside
// a material list), material lists, normals, texture coordinates and DeclData
// are read; templates and every other object are skipped, the meshes and
// materials inside them read. Faces of more than three corners become the
// triangles of a fan from their first corner.
#pragma once

#include "render/meshes/MeshFormat.h"

#include <cmath>
#include <cstdint>
#include <cstddef>
#include <cstring>
#include <vector>

constexpr uint32_t MAX_DECL_ELEMENTS = 8;
constexpr uint32_t DECL_ABSENT = 256;   // attribute offset of a missing attribute
constexpr uint8_t NO_MATERIAL = 255;    // never the index of a registered material (0-254)
constexpr int X_NAME_CHARS = 256;

struct strDeclElement {
    uint32_t type, method, usage, usageIndex;
};

struct strXFileData {
    // The "Material" definitions of the file, in file order.
    char MaterialNames[MAX_MESH_MATERIALS][X_NAME_CHARS] = {};
    char MaterialTextures[MAX_MESH_MATERIALS][X_NAME_CHARS] = {};
    uint32_t dwMaterials = 0;

    std::vector<vm::Float3> pVertices;     // transformed by the frame matrix
    std::vector<uint32_t> pIndices;        // three per face, absolute
    std::vector<uint8_t> FaceMaterials;    // one per face: registered material, else NO_MATERIAL
    std::vector<vm::Float3> pNormals;      // transformed and normalised
    std::vector<vm::Float2> pUV;
    std::vector<uint32_t> pDeclData;

    // The element table of the first DeclData block.
    strDeclElement DeclElements[MAX_DECL_ELEMENTS] = {};
    uint32_t dwDeclElements = 0;
    uint32_t DeclSize = 0;                 // bytes of one vertex's DeclData
    bool bDeclRead = false;
    uint32_t TexCoordOffset = DECL_ABSENT;
    uint32_t TangentOffset = DECL_ABSENT;
    uint32_t BinormalOffset = DECL_ABSENT;
    uint32_t NormalOffset = DECL_ABSENT;
    bool bHasTangent = false;
    bool bHasBinormal = false;
    bool bHasNormal = false;

    // The last frame matrix read, without its translation.
    vm::Matrix FrameNoTranslation = vm::MatrixIdentity();

    // Back to the state of a new parse; the lists keep their memory.
    void Reset()
    {
        std::memset(MaterialNames, 0, sizeof(MaterialNames));
        std::memset(MaterialTextures, 0, sizeof(MaterialTextures));
        dwMaterials = 0;
        pVertices.clear();
        pIndices.clear();
        FaceMaterials.clear();
        pNormals.clear();
        pUV.clear();
        pDeclData.clear();
        std::memset(DeclElements, 0, sizeof(DeclElements));
        dwDeclElements = 0;
        DeclSize = 0;
        bDeclRead = false;
        TexCoordOffset = TangentOffset = BinormalOffset = NormalOffset = DECL_ABSENT;
        bHasTangent = bHasBinormal = bHasNormal = false;
        FrameNoTranslation = vm::MatrixIdentity();
    }
    // The bytes the lists hold.
    size_t ListBytes() const
    {
        return pVertices.capacity() * sizeof(vm::Float3) + pIndices.capacity() * sizeof(uint32_t) +
               FaceMaterials.capacity() + pNormals.capacity() * sizeof(vm::Float3) +
               pUV.capacity() * sizeof(vm::Float2) + pDeclData.capacity() * sizeof(uint32_t);
    }
};

// The vector scaled to length 1; a zero length counts as 1 (the vector stays).
inline vm::Vector NormaliseOrKeep(vm::Vector v)
{
    float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length == 0.0f)
        length = 1.0f;
    return vm::Vector{v.x / length, v.y / length, v.z / length, 0.0f};
}

// Reads the text of a .x file (`name` is for the log). A list that the end
// of the file cuts short keeps what was read. False when the file is refused:
// a binary .x file, or what would be read or written outside a table (a face
// index outside its Mesh block, a face of fewer than three corners, a
// material list of more materials than a file holds, a DeclData element table
// the tables cannot take or whose attributes do not fit a vertex); the reason
// is logged.
bool ReadXFileText(const char* text, size_t size, const char* name, strXFileData* data);
