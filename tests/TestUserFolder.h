// A private per-user folder for a test: "<temp>/Tillvane2015" with its "save"
// folder stands in g_UserFolder while the object lives; the folder before
// comes back and the temporary tree goes when it ends.
#pragma once

#include "core/app/App.h"
#include "tests/TestSupport.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace testsupport {

class CTestUserFolder {
public:
    explicit CTestUserFolder(const char* tag) : m_Root(MakeTempFolder(tag)), m_User(m_Root + "/Tillvane2015")
    {
        std::memcpy(m_Saved, g_UserFolder, sizeof(g_UserFolder));
        std::filesystem::create_directories(m_User + "/save");
        std::snprintf(g_UserFolder, sizeof(g_UserFolder), "%s", m_User.c_str());
    }
    ~CTestUserFolder()
    {
        std::memcpy(g_UserFolder, m_Saved, sizeof(g_UserFolder));
        RemoveTree(m_Root);
    }
    CTestUserFolder(const CTestUserFolder&) = delete;
    CTestUserFolder& operator=(const CTestUserFolder&) = delete;

    // The per-user folder.
    const std::string& Path() const { return m_User; }
    // A file of its "save" folder.
    std::string SaveFile(const std::string& name) const { return m_User + "/save/" + name; }

private:
    std::string m_Root, m_User;
    char m_Saved[sizeof(g_UserFolder)] = {};
};

} // namespace testsupport
