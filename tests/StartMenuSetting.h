// The "StartMenu" line of a game folder's "ar.cfg": tests and benchmarks that
// copy the sample folder (which opens the front end) start straight into its
// world unless a run asks for the front end.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testsupport {

// Sets "StartMenu" in "<gameFolder>/ar.cfg" to 1 or 0: the line rewritten in
// place, or added at the end when the file has none (CR LF line ends).
inline void WriteStartMenu(const std::filesystem::path& gameFolder, bool on)
{
    const std::filesystem::path path = gameFolder / "ar.cfg";
    std::string text;
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        text = s.str();
    }
    const std::string line = on ? "StartMenu 1" : "StartMenu 0";
    const size_t at = ("\n" + text).find("\nStartMenu ");   // where the line starts in the text
    if (at == std::string::npos) {
        if (!text.empty() && text.back() != '\n')
            text += "\r\n";
        text += line + "\r\n";
    } else {
        const size_t end = text.find_first_of("\r\n", at);
        text.replace(at, end == std::string::npos ? std::string::npos : end - at, line);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

} // namespace testsupport
