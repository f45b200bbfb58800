// A private, empty start folder for one test; the previous start folder is
// set again when the object goes.
#pragma once

#include "platform/os/Os.h"
#include "tests/TestSupport.h"

#include <filesystem>
#include <string>

class TempStartFolder {
public:
    TempStartFolder() : m_Previous(plat::StartFolder()), m_Root(testsupport::MakeTempFolder("core"))
    {
        plat::SetStartFolder(m_Root.c_str());
    }
    ~TempStartFolder()
    {
        plat::SetStartFolder(m_Previous.c_str());
        testsupport::RemoveTree(m_Root);
    }
    TempStartFolder(const TempStartFolder&) = delete;
    TempStartFolder& operator=(const TempStartFolder&) = delete;

    // Native path of a file below the folder ("scripts/languages.txt").
    std::string Path(const std::string& relative) const { return m_Root + "/" + relative; }
    void Write(const std::string& relative, const std::string& bytes) const
    {
        std::filesystem::create_directories(std::filesystem::path(Path(relative)).parent_path());
        testsupport::WriteWholeFile(Path(relative), bytes);
    }
    std::string Read(const std::string& relative) const { return testsupport::ReadWholeFile(Path(relative)); }
    bool Exists(const std::string& relative) const { return std::filesystem::exists(Path(relative)); }

private:
    std::string m_Previous;
    std::string m_Root;
};
