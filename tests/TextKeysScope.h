// Tests: text keys added to the language file of the game folder the tests
// run in. The file and the loaded texts are as before once the scope ends.
#pragma once

#include "core/base/TextMgr.h"
#include "platform/os/Os.h"
#include "tests/TestSupport.h"

#include <string>
#include <vector>

namespace testsupport {

class CTextKeysScope {
public:
    CTextKeysScope() : m_Saved(ReadWholeFile(Path())) {}
    ~CTextKeysScope()
    {
        WriteWholeFile(Path(), m_Saved);
        TextMgr.LoadLanguage(TextMgr.SelectedLanguage());
    }
    CTextKeysScope(const CTextKeysScope&) = delete;
    CTextKeysScope& operator=(const CTextKeysScope&) = delete;

    // Appends ">KEY = text" lines (CR LF ends) and loads the language again.
    static void Add(const std::vector<std::string>& lines)
    {
        std::string text = ReadWholeFile(Path());
        for (const std::string& line : lines)
            text += line + "\r\n";
        WriteWholeFile(Path(), text);
        TextMgr.LoadLanguage(TextMgr.SelectedLanguage());
    }
    static std::string Path() { return plat::NativePath("scripts\\lockit\\text_keys.txt"); }

private:
    std::string m_Saved;
};

} // namespace testsupport
