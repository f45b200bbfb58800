// A fixture for engine-object tests: a private engine (its object table
// empty), the stand-in mesh manager, and the log of the test.
#pragma once

#include "audio/SoundMgr.h"
#include "core/engine/Engine.h"
#include "platform/os/Os.h"
#include "tests/core/objects/StandInMeshes.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

class EngineObjects : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::RemoveFile("!console.txt");
        plat::RemoveFile("!error.txt");
        m_Engine = std::make_unique<EEngine>();
    }
    // The blocks objects own are freed with them.
    void TearDown() override { m_Engine->DeleteAllObjects(); }

    EEngine& engine() { return *m_Engine; }

    HOBJECT Add(uint8_t type, const char* file = "models\\box.x")
    {
        strObjectParams params;
        params.ObjectType = type;
        std::snprintf(params.szFileName, sizeof(params.szFileName), "%s", file);
        return m_Engine->AddObject(&params);
    }

    // A real 3D sound of the sample hum (the sound device opened on first
    // use), looping when asked to play.
    static HSOUND TestSound(bool playing)
    {
        if (!SoundMgr.m_pDS)
            SoundMgr.Init();
        HSOUND sound = SoundMgr.CreateSound3D("sounds\\hum.wav", 0);
        EXPECT_NE(sound, nullptr);
        if (playing)
            SoundMgr.PlaySound(sound, 1);
        return sound;
    }

    static std::string FileText(const char* gamePath)
    {
        return testsupport::ReadWholeFile(plat::NativePath(gamePath));
    }
    // True when the file holds this whole line.
    static bool HasLine(const char* gamePath, const std::string& line)
    {
        return testsupport::HasLine(FileText(gamePath), line);
    }
    static bool Logged(const std::string& line) { return testsupport::Logged(line); }

    static bool IsClear(const strObject& object)
    {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&object);
        for (size_t i = 0; i < sizeof(object); ++i)
            if (bytes[i])
                return false;
        return true;
    }

private:
    ScopedStandInMeshes m_Meshes;
    std::unique_ptr<EEngine> m_Engine;
};
