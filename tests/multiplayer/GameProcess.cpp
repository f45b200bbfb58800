/*
 * Runs a game as a child process in folders of its own and tracks it by process id until it has
 * been reaped. The constructor lays out the folders, the online settings go in before the start,
 * and Start spawns the child with its output sent to a file. Finished polls without blocking, Kill
 * ends the child by force, and both store an exit code and clear the id.
 */
#include "tests/multiplayer/GameProcess.h"

#include "tests/TestSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace multitest {

namespace fs = std::filesystem;

void WriteMark(const std::string& folder, const char* name, const std::string& text)
{
    const std::string path = folder + "/" + name;
    testsupport::WriteWholeFile(path + ".part", text);
    // The ".part" file lies in the same folder, so the rename stays on one file system and
    // replaces an earlier mark of that name.
    fs::rename(path + ".part", path);
}

bool ReadMark(const std::string& folder, const char* name, std::string* text)
{
    const std::string path = folder + "/" + name;
    if (!fs::exists(path))
        return false;
    if (text)
        *text = testsupport::ReadWholeFile(path);
    return true;
}

CGameProcess::CGameProcess(const std::string& root, const char* name)
    : m_Folder(root + "/" + name), m_Game(m_Folder + "/game"), m_UserData(m_Folder + "/userdata"),
      m_Runtime(m_Folder + "/runtime")
{
    testsupport::CopyGameFolder(m_Game, true);
    fs::create_directories(m_UserData + "/Tillvane2015");
    fs::create_directories(m_Runtime);
}

CGameProcess::~CGameProcess() { Kill(); }

void CGameProcess::WriteOnlineSettings(const char* persona, uint16_t gamePort) const
{
    const std::string port = std::to_string(gamePort), queries = std::to_string(gamePort + 1);
    testsupport::WriteWholeFile(m_UserData + "/Tillvane2015/online.cfg", std::string("persona ") + persona +
                                                                             "\r\ngame_port " + port +
                                                                             "\r\nlan 127.0.0.1:" + queries + "\r\n");
}

bool CGameProcess::Start(const char* role, const std::string& shared, const std::vector<std::string>& extraEnv)
{
    // The harness's own variables come first, so they win over the inherited ones.
    std::vector<std::string> first = extraEnv;
    first.push_back("TILLVANE_NET_LOOPBACK=1");
    first.push_back("TILLVANE_ROLE_GAME=" + m_Game);
    first.push_back("TILLVANE_ROLE_SHARED=" + shared);
    std::vector<std::string> env = testsupport::GameProcessEnvironment(std::move(first), m_UserData, m_Runtime);
    std::vector<std::string> args = {TILLVANE_ROLE_EXE, std::string("--gtest_filter=Role.") + role};
    std::vector<char*> argv = testsupport::PointerList(args), envp = testsupport::PointerList(env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = m_Folder + "/output.txt";
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The actions run in the order added: descriptor 1 must already be the file when 2 is made its
    // copy.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addchdir_np(&actions, m_Game.c_str());
    const int spawned = posix_spawn(&m_Pid, TILLVANE_ROLE_EXE, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // A failed spawn leaves the id unspecified; -1 keeps Finished and Kill from taking it for a
    // child.
    if (spawned != 0)
        m_Pid = -1;
    return spawned == 0;
}

bool CGameProcess::Finished()
{
    // Also true for a process that never started; its exit code is then still -1.
    if (m_Pid < 0)
        return true;
    int status = 0;
    if (waitpid(m_Pid, &status, WNOHANG) != m_Pid)
        return false;
    // An exit with 3 gives 3, a death by SIGSEGV (11) gives 139.
    m_ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    m_Pid = -1;
    return true;
}

void CGameProcess::Kill()
{
    if (m_Pid < 0)
        return;
    kill(m_Pid, SIGKILL);
    int status = 0;
    // SIGKILL can't be caught, so this blocking wait is short; it reaps the child, which would
    // otherwise stay a zombie.
    waitpid(m_Pid, &status, 0);
    m_ExitCode = 128 + SIGKILL;
    m_Pid = -1;
}

std::string CGameProcess::Log() const { return testsupport::ReadWholeFile(m_Game + "/!console.txt"); }

std::string CGameProcess::Output() const { return testsupport::ReadWholeFile(m_Folder + "/output.txt"); }

} // namespace multitest
