// Operating-system layer: game-path translation, files and folders, folder
// listings, environment folders, the single-instance lock, the clock and the
// headless message box.

#include "platform/os/Os.h"
#include "platform/os/PathName.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---- Helpers ---------------------------------------------------------------

std::string MakeTempFolder()
{
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; otherwise the pattern would begin with "/" and name a
    // folder in the file system root.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tillvane-os-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs the string's writable buffer. The
    // pointer it returns points into that buffer and must be copied before the function ends.
    const char* made = mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    return made ? std::string(made) : std::string();
}

void RemoveTree(const std::string& folder)
{
    // An empty name is what MakeTempFolder returns on failure. gtest calls TearDown even after
    // SetUp's assertion has failed, so that name can arrive here.
    if (folder.empty())
        return;
    // FTW_DEPTH visits the contents before their folder, because remove() cannot delete a folder
    // that still has entries. FTW_PHYS keeps the walk from following symbolic links, so a link is
    // removed itself and its target is left alone. A failed remove() returns non-zero, which ends
    // the walk.
    nftw(folder.c_str(),
         [](const char* path, const struct stat*, int, FTW*) { return remove(path); },
         16, FTW_DEPTH | FTW_PHYS);
}

// Sets or unsets environment variables for one scope, restoring them after.
class EnvGuard {
public:
    void Set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        // The old value is copied before the change, since setenv or unsetenv may invalidate the
        // pointer from getenv.
        m_saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvGuard()
    {
        // Undoing in reverse matters when one variable is set twice: starting from "x", Set("1")
        // saves "x" and Set("2") saves "1", so going backwards restores "1" and then "x".
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

private:
    // An empty optional means the variable was unset, which is kept apart from one set to an empty
    // string.
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// A fresh temporary folder as the start folder for each test.
class OsFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The start folder is shared by the whole process, so the previous one is saved for
        // TearDown before it is replaced.
        m_oldStart = plat::StartFolder();
        m_root = MakeTempFolder();
        ASSERT_FALSE(m_root.empty());
        plat::SetStartFolder(m_root.c_str());
    }
    void TearDown() override
    {
        plat::SetStartFolder(m_oldStart.c_str());
        RemoveTree(m_root);
    }

    // Joins the path without going through plat, so the helpers below see the exact spelling on
    // disk and can check the case-insensitive functions independently.
    std::string Native(const std::string& relative) const { return m_root + "/" + relative; }
    // Makes a single level, so parents must be made first. A failed ASSERT leaves only this
    // helper; the test body carries on, already marked as failed.
    void MakeDir(const std::string& relative) const { ASSERT_EQ(mkdir(Native(relative).c_str(), 0755), 0) << relative; }
    void Write(const std::string& relative, const std::string& text) const
    {
        // The stream is closed when the helper returns, so the text has reached the file before
        // the test uses it.
        std::ofstream out(Native(relative), std::ios::binary | std::ios::trunc);
        ASSERT_TRUE(out) << relative;
        out << text;
    }
    std::optional<std::string> Read(const std::string& relative) const
    {
        std::ifstream in(Native(relative), std::ios::binary);
        // A missing file gives no value, while an empty file gives an empty string.
        if (!in)
            return std::nullopt;
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool Exists(const std::string& relative) const
    {
        struct stat st;
        // lstat looks at the entry itself, so a link whose target is missing still counts as
        // existing.
        return lstat(Native(relative).c_str(), &st) == 0;
    }
    std::vector<std::string> Names(const char* gamePath, const char* pattern = "*") const
    {
        std::vector<std::string> names;
        // The order of the listing is kept, so comparing against a literal list checks the sorting
        // as well as the contents.
        for (const plat::FolderEntry& entry : plat::ListFolder(gamePath, pattern))
            names.push_back(entry.name);
        return names;
    }

    std::string m_oldStart;
    std::string m_root;
};

// ---- Paths -----------------------------------------------------------------

TEST_F(OsFolderTest, NativePathTranslatesAndMatchesEveryComponentIgnoringCase)
{
    MakeDir("Save");
    Write("Save/keys.cfg", "k");
    MakeDir("Data");
    MakeDir("Data/Fields");
    Write("Data/Fields/f1.bin", "f");
    Write("!Console.txt", "log");
    // These three names differ only in case, so the test needs a case-sensitive file system;
    // elsewhere they would be one file.
    MakeDir("dup");
    Write("dup/abc", "");
    Write("dup/Abc", "");
    Write("dup/ABC", "");

    struct Case {
        const char* gamePath;
        const char* expected;   // relative to the start folder; "" is the start folder itself
    };
    // For "dup\aBC" no spelling is exact and all three files match. They are equal once case is
    // folded, so bytes decide: "ABC" comes before "Abc" and "abc" because capitals have lower
    // codes.
    const Case cases[] = {
        {"Save\\keys.cfg", "Save/keys.cfg"},
        {"save\\KEYS.CFG", "Save/keys.cfg"},
        {"!console.txt", "!Console.txt"},
        {"data\\FIELDS\\f1.BIN", "Data/Fields/f1.bin"},
        {"data\\fields\\New\\x.bin", "Data/Fields/New/x.bin"},   // missing components keep their spelling
        {"SAVE\\", "Save"},
        {"save\\\\keys.cfg", "Save/keys.cfg"},
        {"save/keys.cfg", "Save/keys.cfg"},
        {"dup\\aBC", "dup/ABC"},      // several matches: the first in name order
        {"dup\\abc", "dup/abc"},      // the exact spelling wins
        {"Save\\..\\save\\keys.cfg", "Save/../Save/keys.cfg"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gamePath);
        // The start folder itself is expected without a trailing slash, so the separator is added
        // only when something follows it.
        const std::string expected = *c.expected ? m_root + "/" + c.expected : m_root;
        EXPECT_EQ(plat::NativePath(c.gamePath), expected);
    }

    // An absolute native prefix followed by backslash components.
    EXPECT_EQ(plat::NativePath((m_root + "\\save\\Keys.CFG").c_str()), m_root + "/Save/keys.cfg");
    EXPECT_EQ(plat::NativePath((m_root + "/DATA\\fields").c_str()), m_root + "/Data/Fields");
    // The root keeps its slash, although a trailing separator is dropped from other paths such as
    // "SAVE\".
    EXPECT_EQ(plat::NativePath("/"), "/");
}

TEST_F(OsFolderTest, StartFolderIsMadeAbsolute)
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    // Only the resulting strings are compared, so no "game" folder has to exist under the working
    // directory.
    plat::SetStartFolder("game/");
    EXPECT_EQ(plat::StartFolder(), std::string(cwd) + "/game");
    EXPECT_EQ(plat::NativePath("worlds\\land.w"), std::string(cwd) + "/game/worlds/land.w");
    plat::SetStartFolder((m_root + "/").c_str());
    EXPECT_EQ(plat::StartFolder(), m_root);
}

TEST_F(OsFolderTest, WritesGoThroughExistingFoldersOfAnotherCase)
{
    MakeDir("Save");
    MakeDir("A");

    // The file is new, so only the folder part has something to match; the file name keeps the
    // caller's spelling.
    FILE* file = plat::OpenFile("save\\new.txt", "wt");
    ASSERT_NE(file, nullptr);
    std::fputs("line\n", file);
    std::fclose(file);
    EXPECT_EQ(Read("Save/new.txt"), "line\n");

    // Appending must find the existing new.txt. If the case were not matched, a second file would
    // appear and the first would keep one line.
    file = plat::OpenFile("SAVE\\NEW.TXT", "a+t");
    ASSERT_NE(file, nullptr);
    std::fputs("more\n", file);
    std::fclose(file);
    EXPECT_EQ(Read("Save/new.txt"), "line\nmore\n");

    ASSERT_EQ(plat::CreateFolder("a\\B"), plat::FolderResult::Created);
    file = plat::OpenFile("a\\b\\c.txt", "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_TRUE(Exists("A/B/c.txt"));

    // Just these two names may be present; a stray "save", "SAVE" or "a" would show that a write
    // had created a folder of its own.
    EXPECT_EQ(Names(""), (std::vector<std::string>{"A", "Save"}));
    EXPECT_EQ(plat::OpenFile("missing\\x.txt", "rt"), nullptr);
}

TEST_F(OsFolderTest, AFolderOpensAsNoFile)
{
    // On Linux fopen can open a folder for reading and the error comes only at the first read, so
    // the early null result has to come from OpenFile's own handling.
    MakeDir("Save");
    for (const char* path : {"save", "SAVE\\", "."})
        for (const char* mode : {"rt", "rb", "r+b", "a+t"}) {
            // Cleared each time so that EISDIR left over from the previous round cannot satisfy
            // the check.
            errno = 0;
            EXPECT_EQ(plat::OpenFile(path, mode), nullptr) << path << " " << mode;
            EXPECT_EQ(errno, EISDIR) << path << " " << mode;
        }
}

TEST_F(OsFolderTest, CreateFolderResults)
{
    MakeDir("Save");
    Write("Save/keys.cfg", "k");
    MakeDir("A");

    struct Case {
        const char* gamePath;
        plat::FolderResult result;
        const char* onDisk;   // the folder that must exist afterwards, or null
    };
    // The order matters, as later cases build on earlier ones: "newfolder" finds the NewFolder
    // just made, and "a\b\C" needs the B made by "a\B".
    const Case cases[] = {
        {"NewFolder", plat::FolderResult::Created, "NewFolder"},
        {"newfolder", plat::FolderResult::AlreadyExists, "NewFolder"},
        {"Save", plat::FolderResult::AlreadyExists, "Save"},
        {"save\\", plat::FolderResult::AlreadyExists, "Save"},
        {"a\\B", plat::FolderResult::Created, "A/B"},
        {"a\\b\\C", plat::FolderResult::Created, "A/B/C"},
        {"Save\\keys.cfg", plat::FolderResult::Failed, nullptr},   // a file is in the way
        {"missing\\child", plat::FolderResult::Failed, nullptr},   // parents are not created
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gamePath);
        EXPECT_EQ(plat::CreateFolder(c.gamePath), c.result);
        if (c.onDisk) {
            EXPECT_TRUE(plat::FolderExists(c.gamePath));
            // FolderExists ignores case, so this exact check is what proves which spelling was
            // really created.
            EXPECT_TRUE(Exists(c.onDisk));
        }
    }
    EXPECT_EQ(Names(""), (std::vector<std::string>{"A", "NewFolder", "Save"}));
    EXPECT_EQ(Names("a"), (std::vector<std::string>{"B"}));
    EXPECT_FALSE(Exists("missing"));
}

TEST_F(OsFolderTest, ExistenceAndRemoval)
{
    MakeDir("Save");
    Write("Save/keys.cfg", "k");

    struct Case {
        const char* gamePath;
        bool file, folder;
    };
    // Each question is answered for its own kind only: a folder is not reported as a file, nor a
    // file as a folder, and a missing parent makes both answers false.
    const Case cases[] = {
        {"save\\KEYS.cfg", true, false},
        {"SAVE", false, true},
        {"save\\missing.cfg", false, false},
        {"missing\\keys.cfg", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gamePath);
        EXPECT_EQ(plat::FileExists(c.gamePath), c.file);
        EXPECT_EQ(plat::FolderExists(c.gamePath), c.folder);
    }

    EXPECT_FALSE(plat::RemoveFile("save"));   // a folder is not a file
    EXPECT_TRUE(plat::RemoveFile("SAVE\\Keys.cfg"));
    EXPECT_FALSE(Exists("Save/keys.cfg"));
    // Removing the same file again finds nothing, and that counts as a failure rather than as
    // already done.
    EXPECT_FALSE(plat::RemoveFile("save\\keys.cfg"));
}

// ---- Copy, rename, write times ---------------------------------------------

TEST_F(OsFolderTest, RenameReplacesTheTargetAtomically)
{
    MakeDir("Save");
    Write("Save/keys.cfg", "old contents");
    Write("Save/keys.tmp", "new");

    // A reader of the old file keeps seeing the old file whole.
    const int reader = open(Native("Save/keys.cfg").c_str(), O_RDONLY);
    // The reader must be open before the rename: its descriptor stays tied to the old file even
    // after the name points to the new one. Overwriting the target in place would let "new" show
    // through this descriptor.
    ASSERT_GE(reader, 0);

    EXPECT_TRUE(plat::RenameFile("save\\KEYS.TMP", "SAVE\\KEYS.CFG"));
    EXPECT_EQ(Read("Save/keys.cfg"), "new");
    EXPECT_EQ(Names("save"), (std::vector<std::string>{"keys.cfg"}));

    char buffer[32] = {};
    // "old contents" is 12 bytes long. Reading at most 31 of the 32 zeroed bytes keeps a
    // terminator for the string comparison.
    EXPECT_EQ(read(reader, buffer, sizeof(buffer) - 1), 12);
    EXPECT_STREQ(buffer, "old contents");
    close(reader);

    EXPECT_FALSE(plat::RenameFile("save\\missing.tmp", "save\\keys.cfg"));
    EXPECT_EQ(Read("Save/keys.cfg"), "new");
}

TEST_F(OsFolderTest, CopyReplacesTheTargetAndKeepsTheWriteTime)
{
    MakeDir("Save");
    // 204817 bytes is not a whole number of blocks, so a short last piece gets copied too. The
    // letters repeat every 23 bytes, which does not divide a power-of-two buffer size, so a
    // repeated or misplaced block would change the contents.
    std::string big(200 * 1024 + 17, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>('a' + i % 23);
    Write("Save/big.bin", big);
    Write("Save/short.txt", "short");
    Write("Save/target.txt", "a much longer old target text");

    // The first entry is the access time and the second the write time. They differ in the
    // nanoseconds, so copying the wrong one, or whole seconds only, is caught.
    const timespec times[2] = {{1500000000, 0}, {1500000000, 123456789}};
    ASSERT_EQ(utimensat(AT_FDCWD, Native("Save/short.txt").c_str(), times, 0), 0);

    // The source has 5 bytes and the old target 29, so a copy that did not shorten the target
    // would leave the old tail behind "short".
    EXPECT_TRUE(plat::CopyFile("save\\SHORT.txt", "SAVE\\Target.TXT"));
    EXPECT_EQ(Read("Save/target.txt"), "short");
    int64_t written = 0;
    ASSERT_TRUE(plat::GetFileWriteTime("save\\target.txt", &written));
    EXPECT_EQ(written, 1500000000LL * 1000000000 + 123456789);

    EXPECT_TRUE(plat::CopyFile("save\\big.bin", "save\\copy.bin"));
    EXPECT_EQ(Read("Save/copy.bin"), big);

    // Failures leave the target and the folder as they were.
    EXPECT_FALSE(plat::CopyFile("save\\missing.txt", "save\\target.txt"));
    EXPECT_FALSE(plat::CopyFile("save\\short.txt", "nofolder\\target.txt"));
    EXPECT_FALSE(plat::CopyFile("save", "save\\target.txt"));
    EXPECT_EQ(Read("Save/target.txt"), "short");
    // Listing the whole folder also reveals any partial or temporary file that a successful or
    // failed copy left behind.
    EXPECT_EQ(Names("save"), (std::vector<std::string>{"big.bin", "copy.bin", "short.txt", "target.txt"}));
}

TEST_F(OsFolderTest, WriteTimeInNanoseconds)
{
    Write("a.txt", "a");
    const timespec times[2] = {{1000, 0}, {1234567890, 987654321}};
    ASSERT_EQ(utimensat(AT_FDCWD, Native("a.txt").c_str(), times, 0), 0);

    int64_t written = 0;
    EXPECT_TRUE(plat::GetFileWriteTime("A.TXT", &written));
    EXPECT_EQ(written, 1234567890LL * 1000000000 + 987654321);
    // A marker value, to show that a failed call leaves the caller's variable untouched.
    written = 7;
    EXPECT_FALSE(plat::GetFileWriteTime("missing.txt", &written));
    EXPECT_EQ(written, 7);
}

// ---- Folder listing --------------------------------------------------------

TEST(OsWildcard, MatchesStarsAndQuestionMarksIgnoringCase)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // A star may stand for nothing, a question mark needs exactly one character. In "a*b*c"
    // against "aXbYbZc" the stars can take "X" and "YbZ"; without the final "c" no split works.
    const Case cases[] = {
        {"*", "", true},
        {"*", "anything.txt", true},
        {"*.afx", "Smoke.AFX", true},
        {"*.afx", "smoke.afx.bak", false},
        {"?.txt", "a.txt", true},
        {"?.txt", ".txt", false},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
        {"*a", "bba", true},
        {"**x", "x", true},
        {"*.*", "readme", true},       // Windows rule: ".*" also matches no extension
        {"readme.*", "README", true},
        {"readme.*", "readme2", false},
        {"abc", "ab", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.name);
        EXPECT_EQ(plat::WildcardMatch(c.pattern, c.name), c.match);
    }
}

TEST_F(OsFolderTest, ListFolderSortsMatchesAndSkipsLinks)
{
    MakeDir("Fx");
    for (const char* name : {"b.txt", "A.txt", "a.txt", "_u.txt", "readme"})
        Write(std::string("Fx/") + name, "x");
    MakeDir("Fx/C");
    MakeDir("Fx/sub.d");
    Write("Fx/sub.d/inner.txt", "x");
    // Link targets are relative to the link's own folder, so "b.txt" and "C" resolve inside Fx,
    // while "nowhere" leads to nothing. Links to a file, to a folder and to nothing must all be
    // left out.
    ASSERT_EQ(symlink("b.txt", Native("Fx/link.txt").c_str()), 0);
    ASSERT_EQ(symlink("C", Native("Fx/linkdir").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", Native("Fx/dead.txt").c_str()), 0);
    // The pipe's name fits "*.TXT", but it is neither a regular file nor a folder, so the listing
    // has to judge by type as well as by name.
    ASSERT_EQ(mkfifo(Native("Fx/pipe.txt").c_str(), 0600), 0);

    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    };
    // "_u.txt" comes last because names are compared in upper case, where '_' (95) follows 'Z'
    // (90). In lower case it would come first, as 'a' is 97.
    const Case cases[] = {
        {"*", {"A.txt", "a.txt", "b.txt", "C", "readme", "sub.d", "_u.txt"}},
        {"*.*", {"A.txt", "a.txt", "b.txt", "C", "readme", "sub.d", "_u.txt"}},
        {"*.TXT", {"A.txt", "a.txt", "b.txt", "_u.txt"}},
        {"?.txt", {"A.txt", "a.txt", "b.txt"}},
        {"c", {"C"}},
        {"link*", {}},
        {"nomatch*", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(Names("fx", c.pattern), c.names);
    }

    for (const plat::FolderEntry& entry : plat::ListFolder("FX"))
        EXPECT_EQ(entry.isFolder, entry.name == "C" || entry.name == "sub.d") << entry.name;
    // A missing folder gives an empty list, just as a folder without matches does, so callers
    // cannot tell the two apart from the list alone.
    EXPECT_TRUE(plat::ListFolder("missing").empty());
    EXPECT_EQ(Names((m_root + "\\fx\\SUB.D").c_str()), std::vector<std::string>{"inner.txt"});
}

TEST(OsNames, OrderFoldsToUpperCaseThenBytes)
{
    EXPECT_LT(plat::CompareNames("apple", "Banana"), 0);
    EXPECT_LT(plat::CompareNames("ab", "a_b"), 0);        // '_' after the letters
    EXPECT_LT(plat::CompareNames("ABC", "abc"), 0);       // ties by bytes
    EXPECT_LT(plat::CompareNames("abc", "abcd"), 0);
    // The bytes must be compared as unsigned; as a signed char 0xC5 is negative and would sort
    // before "z".
    EXPECT_LT(plat::CompareNames("z", "\xC5\xBC"), 0);    // bytes above 127 after ASCII
    EXPECT_EQ(plat::CompareNames("Same", "Same"), 0);
}

// ---- Environment -----------------------------------------------------------

TEST(OsEnvironment, UserAndRuntimeFoldersFallBack)
{
    struct Case {
        const char* dataHome;
        const char* home;
        const char* runtime;
        const char* user;
        const char* expectedRuntime;
    };
    // The data folder is XDG_DATA_HOME if that is an absolute path, otherwise ".local/share" under
    // HOME, otherwise empty. The runtime folder follows the same absolute-path rule and falls back
    // to the data folder. Trailing slashes are dropped.
    const Case cases[] = {
        {"/x/data", "/home/u", "/run/user/7", "/x/data", "/run/user/7"},
        {"/x/data/", "/home/u", nullptr, "/x/data", "/x/data"},
        {nullptr, "/home/u", nullptr, "/home/u/.local/share", "/home/u/.local/share"},
        {"", "/home/u/", "", "/home/u/.local/share", "/home/u/.local/share"},
        {"relative", "/home/u", "run", "/home/u/.local/share", "/home/u/.local/share"},
        {nullptr, nullptr, "/run/user/7", "", "/run/user/7"},
        {nullptr, nullptr, nullptr, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dataHome ? c.dataHome : "(unset)") + " " + (c.home ? c.home : "(unset)") + " " +
                     (c.runtime ? c.runtime : "(unset)"));
        // The guard lives for one round, so the original environment is back before the next case
        // is set up.
        EnvGuard env;
        env.Set("XDG_DATA_HOME", c.dataHome);
        env.Set("HOME", c.home);
        env.Set("XDG_RUNTIME_DIR", c.runtime);
        EXPECT_EQ(plat::UserDataFolder(), c.user);
        EXPECT_EQ(plat::RuntimeFolder(), c.expectedRuntime);
    }

    EnvGuard env;
    env.Set("TILLVANE_OS_TEST", nullptr);
    EXPECT_EQ(plat::GetEnv("TILLVANE_OS_TEST"), nullptr);
    env.Set("TILLVANE_OS_TEST", "value");
    EXPECT_STREQ(plat::GetEnv("TILLVANE_OS_TEST"), "value");
}

// ---- Single instance -------------------------------------------------------

// Runs AcquireInstanceLock in a child process; true when the child got it.
bool ChildAcquires(const char* title)
{
    const pid_t child = fork();
    // _exit ends the child at once, without running exit handlers or flushing stdio buffers copied
    // from the parent, which could print test output twice.
    if (child == 0)
        _exit(plat::AcquireInstanceLock(title) ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal counts as not having got the lock.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(OsFolderTest, InstanceLockIsHeldAcrossProcesses)
{
    EnvGuard env;
    env.Set("XDG_RUNTIME_DIR", Native("run/user").c_str());   // missing folders are created

    ASSERT_TRUE(plat::AcquireInstanceLock("Tillvane 2015"));
    EXPECT_TRUE(Exists("run/user/Tillvane 2015.lock"));
    EXPECT_TRUE(plat::AcquireInstanceLock("Tillvane 2015"));   // the holder asking again
    // The forked child starts with a copy of the parent's memory, so this also checks that a
    // copied "already held" state does not pass for ownership.
    EXPECT_FALSE(ChildAcquires("Tillvane 2015"));
    EXPECT_TRUE(ChildAcquires("Other Title"));

    // One child that is refused while the parent holds the lock and gets it
    // once the parent has let go, though it inherited the parent's descriptor.
    int toChild[2], toParent[2];
    // One pipe for each direction fixes the order: the child tries and reports, the parent
    // releases and sends a byte, and only then does the child try again.
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    const pid_t child = fork();
    if (child == 0) {
        char answer = plat::AcquireInstanceLock("Tillvane 2015") ? 'y' : 'n';
        if (write(toParent[1], &answer, 1) != 1)
            _exit(2);
        char go = 0;
        if (read(toChild[0], &go, 1) != 1)
            _exit(2);
        _exit(plat::AcquireInstanceLock("Tillvane 2015") ? 0 : 1);
    }
    char answer = 0;
    // This read blocks until the child has made its first attempt, so the release below cannot
    // overtake it.
    ASSERT_EQ(read(toParent[0], &answer, 1), 1);
    EXPECT_EQ(answer, 'n');
    plat::ReleaseInstanceLock();
    ASSERT_EQ(write(toChild[1], "g", 1), 1);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (const int fd : {toChild[0], toChild[1], toParent[0], toParent[1]})
        close(fd);

    // The previous child exited while holding the lock without releasing it, so success here shows
    // that the lock ends with its holder's process.
    EXPECT_TRUE(ChildAcquires("Tillvane 2015"));
    EXPECT_TRUE(plat::AcquireInstanceLock("Tillvane 2015"));
    plat::ReleaseInstanceLock();
}

TEST_F(OsFolderTest, InstanceLockFileNameReplacesUnsafeCharacters)
{
    EnvGuard env;
    env.Set("XDG_RUNTIME_DIR", m_root.c_str());
    // The slash, the tab and the 0x7F byte each become '_', giving "a_b_c_". A slash left in place
    // would have named a folder instead.
    ASSERT_TRUE(plat::AcquireInstanceLock("a/b\tc\x7f"));
    EXPECT_TRUE(Exists("a_b_c_.lock"));
    plat::ReleaseInstanceLock();
}

// ---- Clock -----------------------------------------------------------------

int64_t g_fakeCounter = 0;
int64_t FakeCounter() { return g_fakeCounter; }

TEST(OsClock, CounterCanBeReplaced)
{
    plat::SetCounterSource(&FakeCounter);
    g_fakeCounter = 5123456789;
    // The counter is in nanoseconds: 5123456789 divided by 1000000 is 5123.456789, which TickMs
    // cuts to 5123, while Seconds keeps the fraction.
    EXPECT_EQ(plat::CounterNow(), 5123456789);
    EXPECT_EQ(plat::TickMs(), 5123u);
    EXPECT_DOUBLE_EQ(plat::Seconds(), 5.123456789);
    g_fakeCounter = 0;
    EXPECT_EQ(plat::TickMs(), 0u);
    // Null brings back the real clock; without it later tests would run on a counter that stands
    // still.
    plat::SetCounterSource(nullptr);

    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t before = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    const int64_t first = plat::CounterNow();
    EXPECT_GE(first, before);
    // Being within a second of CLOCK_MONOTONIC shows that the counter shares that clock's starting
    // point, not merely its unit.
    EXPECT_LT(first - before, 1000000000);
    plat::SleepMs(20);
    // Only the lower bound is checked, because a sleep may last longer on a busy machine.
    EXPECT_GE(plat::CounterNow() - first, 20 * 1000000);
}

TEST(OsClock, LocalTimeMatchesTheCalendar)
{
    // time() reads the kernel's coarse clock, which can trail the precise one
    // by a tick across a second boundary; compare against the precise clock.
    const auto now = [] {
        timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        return ts.tv_sec;
    };
    for (int attempt = 0; attempt < 5; ++attempt) {
        const time_t before = now();
        const plat::LocalTime t = plat::GetLocalTime();
        // With the same second read before and after the call, the result must belong to that
        // second and can be compared field by field.
        if (now() != before)
            continue;   // a second boundary passed: try again
        tm expected{};
        localtime_r(&before, &expected);
        // The C structure counts years from 1900 and months from 0, so 115 and 0 stand for January
        // 2015, while LocalTime holds calendar numbers.
        EXPECT_EQ(t.year, expected.tm_year + 1900);
        EXPECT_EQ(t.month, expected.tm_mon + 1);
        EXPECT_EQ(t.day, expected.tm_mday);
        EXPECT_EQ(t.hour, expected.tm_hour);
        EXPECT_EQ(t.minute, expected.tm_min);
        EXPECT_EQ(t.second, expected.tm_sec);
        EXPECT_GE(t.millisecond, 0);
        EXPECT_LE(t.millisecond, 999);
        return;
    }
    FAIL() << "the clock kept crossing second boundaries";
}

// ---- Message box -----------------------------------------------------------

TEST_F(OsFolderTest, MessageBoxFallsBackToStderrHeadless)
{
    EnvGuard env;
    env.Set("SDL_VIDEODRIVER", "offscreen");

    const std::string captured = Native("stderr.txt");
    // Text already buffered has to go to the real stderr before the descriptor is switched, or it
    // would end up in the captured file.
    std::fflush(stderr);
    // Keeps a second descriptor for the original stderr, which dup2 below would otherwise close
    // for good.
    const int saved = dup(STDERR_FILENO);
    const int file = open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    dup2(file, STDERR_FILENO);
    close(file);

    plat::ShowMessageBox("Error!", "Failed to init device.");

    // Flushed while descriptor 2 still points at the file, so that buffered output of the message
    // box is captured and not sent to the restored stderr.
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    EXPECT_EQ(Read("stderr.txt"), "Error!: Failed to init device.\n");
}

} // namespace
