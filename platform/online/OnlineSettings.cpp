// "online.cfg": the persona, the game port and the list targets.

#include "platform/online/Online.h"

#include "platform/Log.h"

#include <cstdio>
#include <string_view>

namespace plat {

namespace {

constexpr size_t PERSONA_CHARS = 31;
constexpr uint32_t BROADCAST_IP = 0xFFFFFFFFu;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Returns a view into the same text, so it is valid only as long as the text is. A line of nothing
// but blanks becomes empty.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// A decimal number of 1..5 digits no larger than `max`.
bool ReadNumber(std::string_view s, uint32_t max, uint32_t* value)
{
    // The length limit also rules out overflow: five digits reach at most 99999, far below the
    // range of 32 bits. The value is stored only on success.
    if (s.empty() || s.size() > 5)
        return false;
    uint32_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + static_cast<uint32_t>(c - '0');
    }
    if (v > max)
        return false;
    *value = v;
    return true;
}

// "a.b.c.d" or "a.b.c.d:port"; port 0 when none is given.
bool ReadAddress(std::string_view s, OnlineAddress* address)
{
    uint32_t port = 0;
    const size_t colon = s.find(':');
    if (colon != std::string_view::npos) {
        // A written port must be 1..65535. An explicit 0 is refused because 0 stands for "none
        // given" in the result.
        if (!ReadNumber(s.substr(colon + 1), 65535, &port) || port == 0)
            return false;
        s = s.substr(0, colon);
    }
    uint32_t ip = 0;
    for (int part = 0; part < 4; ++part) {
        const size_t dot = s.find('.');
        const std::string_view piece = part < 3 ? s.substr(0, dot) : s;
        // The first three parts need a dot after them and the last must have none, so both
        // "10.0.5" and "10.0.0.5.1" fail here.
        if ((part < 3) == (dot == std::string_view::npos))
            return false;
        uint32_t byte = 0;
        if (piece.size() > 3 || !ReadNumber(piece, 255, &byte))
            return false;
        ip = ip << 8 | byte;
        if (part < 3)
            s = s.substr(dot + 1);
    }
    address->ip = ip;
    address->port = static_cast<uint16_t>(port);
    return true;
}

// Reads addresses separated by blanks or commas, in any mix. They gather in a local list first, so
// one bad address rejects the whole line and leaves `out` as it was.
bool ReadAddressList(std::string_view s, std::vector<OnlineAddress>* out)
{
    std::vector<OnlineAddress> read;
    while (true) {
        while (!s.empty() && (IsSpace(s.front()) || s.front() == ','))
            s.remove_prefix(1);
        if (s.empty())
            break;
        size_t end = 0;
        while (end < s.size() && !IsSpace(s[end]) && s[end] != ',')
            ++end;
        OnlineAddress address;
        if (!ReadAddress(s.substr(0, end), &address))
            return false;
        read.push_back(address);
        s.remove_prefix(end);
    }
    if (read.empty())
        return false;
    // Appending lets several lines with the same key add up instead of the last one replacing the
    // others.
    out->insert(out->end(), read.begin(), read.end());
    return true;
}

// Splits a line at its first blank into key and value and stores the value. An unknown key or a
// bad value returns false and leaves the settings unchanged, so the caller can skip the line and
// go on.
bool ReadLine(std::string_view line, OnlineSettings* settings)
{
    size_t keyEnd = 0;
    while (keyEnd < line.size() && !IsSpace(line[keyEnd]))
        ++keyEnd;
    const std::string_view key = line.substr(0, keyEnd);
    const std::string_view value = Trim(line.substr(keyEnd));
    if (key == "persona") {
        if (value.empty())
            return false;
        settings->persona = std::string(value.substr(0, PERSONA_CHARS));
        return true;
    }
    if (key == "game_port") {
        uint32_t port = 0;
        // The limit is 65534 rather than 65535 because the query port is the game port plus one.
        if (!ReadNumber(value, 65534, &port) || port == 0)
            return false;
        settings->gamePort = static_cast<uint16_t>(port);
        return true;
    }
    if (key == "lan")
        return ReadAddressList(value, &settings->lan);
    if (key == "servers")
        return ReadAddressList(value, &settings->servers);
    return false;
}

} // namespace

// Reads the text line by line, skipping bad lines with a log message, then fills in what was left
// open. An empty text gives the default settings with broadcast as the only LAN target.
OnlineSettings ParseOnlineSettings(const char* text, size_t size)
{
    OnlineSettings settings;
    std::string_view rest(text, size);
    uint32_t lineNumber = 0;
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // The last line may lack its newline; then everything left is removed, which ends the
        // loop.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        ++lineNumber;
        const size_t hash = line.find('#');
        if (hash != std::string_view::npos)
            line = line.substr(0, hash);
        line = Trim(line);
        if (line.empty())
            continue;
        if (line.find('\0') != std::string_view::npos || !ReadLine(line, &settings))
            PlatformLog("online.cfg: line %u skipped", lineNumber);
    }
    // Missing ports are filled in only after the last line, because game_port may stand below the
    // lists that depend on it.
    const uint16_t queryPort = static_cast<uint16_t>(settings.gamePort + 1);
    // The broadcast entry is added with port 0 so that the loop below gives it the query port like
    // any other LAN entry.
    if (settings.lan.empty())
        settings.lan.push_back({BROADCAST_IP, 0});
    for (OnlineAddress& a : settings.lan)
        if (a.port == 0)
            a.port = queryPort;
    // Servers default to the game port, not the query port, because RequestList adds one to it
    // when it builds its targets.
    for (OnlineAddress& a : settings.servers)
        if (a.port == 0)
            a.port = settings.gamePort;
    return settings;
}

// A file that can't be opened counts as an empty one, so the caller gets the defaults and no
// error.
OnlineSettings LoadOnlineSettings(const std::string& nativePath)
{
    std::string text;
    if (FILE* f = std::fopen(nativePath.c_str(), "rb")) {
        char buffer[4096];
        size_t got = 0;
        // A settings file is small: what lies past 64 KB is not read.
        while ((got = std::fread(buffer, 1, sizeof(buffer), f)) > 0 && text.size() < 65536)
            text.append(buffer, got);
        std::fclose(f);
    }
    return ParseOnlineSettings(text.data(), text.size());
}

} // namespace plat
