/*
 * Prepares the process for the game and draws screen text. InitApplication sets the per-user
 * folder paths and seeds the random numbers; it prints through Console, so the global objects must
 * be built first. BuildJoystickList reads the texts, the settings and the controller list. Screen
 * text goes to a hook when one is set, otherwise to the font that CreateScreenFont loads.
 */
#include "core/app/App.h"

#include "core/base/Random.h"
#include "core/base/TextMgr.h"
#include "core/base/WideText.h"
#include "core/console/Console.h"
#include "core/engine/Settings.h"
#include "core/input/Controllers.h"
#include "platform/os/Os.h"
#include "platform/text/TextDraw.h"

#include <cstdio>
#include <cstring>
#include <string>

const char* g_AppData = nullptr;
char g_UserFolder[256] = {};
char g_WindowTitle[256] = {};
char g_CommandLine[APP_COMMAND_LINE] = {};
const char* g_pServerToConnect = nullptr;
bool g_bPendingConnect = false;
char g_JoystickList[MAX_JOYSTICK_LIST][JOYSTICK_NAME_CHARS] = {};
int g_JoystickCount = 0;
bool g_bLoadingDrawn = false;

namespace {

// Owns the characters g_AppData points at, so changing it invalidates that pointer.
std::string s_AppDataCopy;
bool s_FontReady = false;
ScreenTextHook s_ScreenTextHook = nullptr;

// The format must hold exactly one %s, filled with g_AppData, which must not be null here. The
// result is ignored, so a folder that already exists is no error.
void CreateUserSubfolder(const char* format)
{
    char path[512];
    std::snprintf(path, sizeof(path), format, g_AppData);
    plat::CreateFolder(path);
}

} // namespace

void InitApplication()
{
    static const char* const kStaleFiles[] = {"!error.txt", "!anims.txt",    "!subsets.txt", "!techs.txt",
                                              "!techsM.txt", "!textures.txt", "!variables.txt"};
    for (const char* name : kStaleFiles)
        plat::RemoveFile(name);

    Console.ExecFile("ar.cfg");
    Console.BackupLog();
    Console.Print("Welcome to Tillvane 2015. Powered by Corvex 7 Engine.");
    Console.Print(" ");

    s_AppDataCopy = plat::UserDataFolder();
    if (s_AppDataCopy.empty()) {
        g_AppData = nullptr;
        g_UserFolder[0] = 0;
        Console.Print("g_AppData UNDEFINED");
    } else {
        g_AppData = s_AppDataCopy.c_str();
        std::snprintf(g_UserFolder, sizeof(g_UserFolder), "%s\\Tillvane2015", g_AppData);
        if (plat::CreateFolder(g_UserFolder) == plat::FolderResult::Created)
            Console.Print("Created.");
        CreateUserSubfolder("%s\\Tillvane2015\\Save");
        CreateUserSubfolder("%s\\Tillvane2015\\data");
        CreateUserSubfolder("%s\\Tillvane2015\\data\\fields");
        CreateUserSubfolder("%s\\Tillvane2015\\worlds");
    }

    // A seed fixed from the command line (automation) takes precedence over this one.
    const double seconds = static_cast<double>(plat::CounterNow()) / static_cast<double>(plat::CounterFrequency());
    // The counter becomes hundredths of a second: 12.5 seconds gives seed 1250.
    GameSrand(static_cast<uint32_t>(static_cast<int64_t>(seconds * 100.0)));
}

void ParseConnectOption(char* commandLine, const char** address)
{
    *address = nullptr;
    if (!commandLine)
        return;
    const char* found = std::strstr(commandLine, "+connect");
    if (!found)
        return;
    const size_t offset = static_cast<size_t>(found - commandLine);
    // "+connect" and one separator take 9 characters, and something must follow them. In "+connect
    // host" the length 13 exceeds 0 + 9, so the address is "host". It points into commandLine and
    // runs to its end, so that buffer must outlive it.
    if (std::strlen(commandLine) > offset + 9)
        *address = found + 9;
}

void BuildJoystickList()
{
    // Entry 0 is a fixed text and the devices start at entry 1, hence the minus one at the end:
    // choice 0 passes -1, choice 1 passes device 0.
    std::snprintf(g_JoystickList[0], JOYSTICK_NAME_CHARS, "%s", TextMgr.GetText(">Lt03"));
    g_JoystickCount = 1;
    for (int i = 0; i < g_Controllers.deviceCount && g_JoystickCount < MAX_JOYSTICK_LIST; ++i) {
        char* entry = g_JoystickList[g_JoystickCount];
        std::strncpy(entry, g_Controllers.devices[i].szProductName, 30);
        // strncpy writes no terminator when the name has 30 or more characters.
        entry[30] = 0;
        ++g_JoystickCount;
    }
    // A stored choice can lie past the end when fewer controllers are present; it falls back to
    // entry 0.
    if (g_Settings.SelectedJoystick < 0 || g_Settings.SelectedJoystick >= g_JoystickCount)
        g_Settings.SelectedJoystick = 0;
    SelectJoystick(g_Settings.SelectedJoystick - 1);
}

bool CreateScreenFont()
{
    s_FontReady = plat::gpu::InitTextDrawing(plat::NativePath("fonts\\DejaVuSans.ttf").c_str());
    return s_FontReady;
}

void ReleaseScreenFont()
{
    if (s_FontReady)
        plat::gpu::ReleaseTextDrawing();
    s_FontReady = false;
}

void SetScreenTextHook(ScreenTextHook hook) { s_ScreenTextHook = hook; }

bool ScreenTextAvailable() { return s_FontReady || s_ScreenTextHook; }

void DrawScreenText(const char* text, uint32_t argb, float x, float y, float size, bool centre, bool right)
{
    if (s_ScreenTextHook) {
        if (text && text[0])
            s_ScreenTextHook(text, argb, x, y, size, centre, right);
        return;
    }
    if (!s_FontReady || !text || !text[0])
        return;
    const int align = centre ? 1 : (right ? 2 : 0);
    // Size 24 on a 1080-line screen becomes 24 * 1080 / 768 = 33.75 pixels; the hook above gets
    // the size unscaled.
    const float pixelSize = size * static_cast<float>(g_Settings.ScreenHeight) / 768.0f;
    plat::gpu::DrawText(ToWide(text), pixelSize, x, y, argb, align);
}
