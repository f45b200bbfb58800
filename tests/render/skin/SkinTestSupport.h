// Helpers of the skinned-model tests: the rigged citizen figure of the game
// folder, copies of it under other names (each name is converted once per
// run, so a test that needs its own descriptions or sockets uses its own
// copy), and the figure's geometry as the model generator builds it.
#pragma once

#include "render/skin/SkinMesh.h"
#include "render/skin/SkinModel.h"
#include "tests/render/meshes/MeshTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace skintest {

constexpr char FIGURE[] = "models\\postacie\\citizens\\man\\man1.x";
constexpr char DESCRIPTIONS[] = "scripts\\animation_descriptions.txt";
constexpr float TOLERANCE = 1e-4f;

// The joints of the figure in its bind pose (model space), as the generator
// places them; each bone's rest transform is the translation from its
// parent's joint to its own.
constexpr vm::Float3 HIPS{0.0f, 0.95f, 0.0f};
constexpr vm::Float3 SPINE{0.0f, 1.1f, 0.0f};
constexpr vm::Float3 HEAD{0.0f, 1.5f, 0.0f};
constexpr vm::Float3 LEFT_ARM{-0.24f, 1.45f, 0.0f};
constexpr vm::Float3 LEFT_UP_LEG{-0.1f, 0.9f, 0.0f};
constexpr vm::Float3 LEFT_LEG{-0.1f, 0.48f, 0.0f};

// The descriptions of the game folder, read before the first model of the
// program is converted (as the engine's start does).
inline void UseGameDescriptions()
{
    static bool s_bLoaded = false;
    if (s_bLoaded)
        return;
    ClearAnimationDescriptions();
    LoadAnimationDescriptions();
    s_bLoaded = true;
}

// A loaded instance of a model file, without an owner.
inline std::unique_ptr<ESkinMesh> LoadInstance(const char* file)
{
    UseGameDescriptions();
    auto instance = std::make_unique<ESkinMesh>();
    instance->Load(file);
    return instance;
}

// Copies the figure to another game path; its sockets file (in the copy's
// folder) holds `sockets` when given.
inline void CopyFigure(const char* gamePath, const char* sockets = nullptr)
{
    meshtest::WriteGameFile(gamePath, meshtest::ReadGameFile(FIGURE));
    if (sockets) {
        std::string socketPath = gamePath;
        socketPath = socketPath.substr(0, socketPath.rfind('\\')) + "\\sockets.txt";
        meshtest::WriteGameFile(socketPath.c_str(), sockets);
    }
}

// Converts a copy of the figure with extra lines appended to the description
// script for the copy's conversion only; the game's descriptions are read
// again afterwards.
inline strSkinMesh* ConvertFigureWithDescriptions(const char* gamePath, const std::string& lines)
{
    UseGameDescriptions();
    CopyFigure(gamePath);
    const std::string original = meshtest::ReadGameFile(DESCRIPTIONS);
    meshtest::WriteGameFile(DESCRIPTIONS, original + lines);
    ClearAnimationDescriptions();
    LoadAnimationDescriptions();
    ESkinMesh instance;
    instance.Load(gamePath);
    meshtest::WriteGameFile(DESCRIPTIONS, original);
    ClearAnimationDescriptions();
    LoadAnimationDescriptions();
    return instance.m_pStr;
}

inline const strSkinAnimation* FindAnimation(const strSkinMesh* model, const char* name)
{
    for (const strSkinAnimation& animation : model->Animations)
        if (std::string(animation.szName) == name)
            return &animation;
    return nullptr;
}


// A point transformed by a matrix.
inline vm::Float3 Transform(vm::Float3 p, const vm::Matrix& m)
{
    vm::Float3 out;
    vm::StoreFloat3(out, vm::Vector3Transform(vm::LoadFloat3(p), m));
    return out;
}

inline void ExpectNear(vm::Float3 actual, vm::Float3 expected, float tolerance = TOLERANCE)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void ExpectMatrixNear(const vm::Float4x4& actual, const vm::Matrix& expected, float tolerance = TOLERANCE)
{
    vm::Float4x4 e;
    vm::StoreFloat4x4(e, expected);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual.m[r][c], e.m[r][c], tolerance) << "row " << r << " column " << c;
}

inline vm::Matrix Translation(vm::Float3 t) { return vm::MatrixTranslation(t.x, t.y, t.z); }

} // namespace skintest
