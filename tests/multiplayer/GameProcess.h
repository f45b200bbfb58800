// The multi-process harness: games started as processes of the role program,
// each on its own copy of the game folder with its own per-user folder
// ("online.cfg" with the game port and the LAN target on 127.0.0.1) and its
// own runtime folder for the single-instance lock; the processes meet
// through marks (small files) in a folder they share.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace multitest {

// A mark in the shared folder: written whole (a new file renamed into place),
// so a reader never sees a part of it.
void WriteMark(const std::string& folder, const char* name, const std::string& text = "");
bool ReadMark(const std::string& folder, const char* name, std::string* text = nullptr);

class CGameProcess {
public:
    // The process's folders under `root`/`name`: "game" (a copy of the game
    // folder, the front end on), "userdata" and "runtime".
    CGameProcess(const std::string& root, const char* name);
    ~CGameProcess();
    CGameProcess(const CGameProcess&) = delete;
    CGameProcess& operator=(const CGameProcess&) = delete;

    // "online.cfg" of the per-user folder: the persona, the game port (its
    // queries on the next port) and 127.0.0.1 as the LAN target.
    void WriteOnlineSettings(const char* persona, uint16_t gamePort) const;
    // Starts the role program's role `role` with the shared folder and the
    // further "NAME=value" entries; its output goes to Output().
    bool Start(const char* role, const std::string& shared, const std::vector<std::string>& extraEnv = {});
    // True once the process has ended (its exit code, 128 + signal when killed).
    bool Finished();
    void Kill();
    // Whether Start has started the process (it may have ended since).
    bool Started() const { return m_Pid >= 0 || m_ExitCode >= 0; }
    int ExitCode() const { return m_ExitCode; }

    std::string Log() const;      // the game's "!console.txt"
    std::string Output() const;   // the role program's output
    const std::string& GameFolder() const { return m_Game; }

private:
    std::string m_Folder, m_Game, m_UserData, m_Runtime;
    pid_t m_Pid = -1;
    int m_ExitCode = -1;
};

} // namespace multitest
