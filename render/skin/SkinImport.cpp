// The model importer of the program: one importer for every skinned-model
// load, asked for the post-processing steps the conversion relies on.
#include "render/skin/SkinModel.h"

#include "core/console/Console.h"
#include "platform/os/Os.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <string>

namespace {

constexpr unsigned SKIN_IMPORT_STEPS =
    aiProcess_CalcTangentSpace | aiProcess_JoinIdenticalVertices | aiProcess_MakeLeftHanded |
    aiProcess_Triangulate | aiProcess_LimitBoneWeights | aiProcess_ValidateDataStructure |
    aiProcess_ImproveCacheLocality | aiProcess_RemoveRedundantMaterials | aiProcess_SortByPType |
    aiProcess_FindInvalidData | aiProcess_GenUVCoords | aiProcess_OptimizeMeshes | aiProcess_OptimizeGraph |
    aiProcess_FlipUVs;
static_assert(SKIN_IMPORT_STEPS == 0xE69E0F, "the skinned-model import steps");

// Made on first use and kept for the whole run; the scene it returns lives
// until its next import.
Assimp::Importer& ModelImporter()
{
    static Assimp::Importer importer;
    return importer;
}

} // namespace

const aiScene* ImportSkinModelFile(const char* fileName)
{
    if (!fileName)
        return nullptr;
    Assimp::Importer& importer = ModelImporter();
    const std::string path = plat::NativePath(fileName);
    const aiScene* scene = importer.ReadFile(path, SKIN_IMPORT_STEPS);
    if (!scene) {
        LogStr2("FAILED to read ", fileName);
        Console.Print(importer.GetErrorString());
        return nullptr;
    }
    const char* error = importer.GetErrorString();
    if (error && error[0])
        LogStr2("Error string: ", error);
    return scene;
}
