// Reading a saved game: the version test, the reset of the running game,
// another world started when the stream names one, the sections in their
// order, and the steps that end every load.
#include "world/SaveMgr.h"

#include "core/actions/ActionContext.h"
#include "core/base/FileDamage.h"
#include "core/base/SaveStream.h"
#include "core/base/TextCase.h"
#include "core/console/Console.h"
#include "core/console/ConsoleTargets.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/input/Mouse.h"
#include "environment/FX.h"
#include "farm/FBMgr.h"
#include "platform/os/Os.h"
#include "render/frame/Camera.h"
#include "ui/Menu.h"
#include "world/GameAI.h"
#include "world/GameState.h"
#include "world/MainGame.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t LOAD_STARTUP_FRAME = 9;
constexpr int SAVE_TIME_BYTES = 16;
constexpr int STREAM_TEXT_CHARS = 256;   // a stream string (255 characters) and its terminator

// The section the last damaged stream stopped in (named again with the file).
const char* s_DamagedSection = "";

// A damaged stream stops the load here; the sections read so far stay applied.
bool Damaged(const char* section)
{
    LogStr2("Damaged save stream in section ", section);
    s_DamagedSection = section;
    return false;
}

void LogDamagedSave(const char* path)
{
    const std::string what = std::string("damaged, loading stopped in section ") + s_DamagedSection;
    LogFileFault(path, what.c_str());
}

// Saved games travel between players, and their world name starts a world
// and names per-user files beside it: only a relative game path stays inside
// the game and per-user folders. Refused: a leading slash or backslash, a
// drive letter or any colon, and a ".." part.
bool IsRelativeGamePath(const char* path)
{
    if (path[0] == '\\' || path[0] == '/' || std::strchr(path, ':'))
        return false;
    for (const char* part = path; *part;) {
        const size_t length = std::strcspn(part, "\\/");
        if (length == 2 && part[0] == '.' && part[1] == '.')
            return false;
        part += length;
        if (*part)
            ++part;
    }
    return true;
}

// The world the stream names is started first when it is not the current one.
bool StartSavedWorld(const char* world)
{
    if (StrCmpNoCase(world, Engine.m_CurrentWorld) == 0)
        return true;
    LogStr2("Starting world ", world);
    if (!StartWorld(&Engine, world))
        return false;
    Console.Print("World started");
    MainGame.m_StartupFrames = 0;
    Engine.m_bWorldReady = 0;
    SaveMgr.m_bWorldFromSave = 1;
    // The world's leave and enter steps cleared the loading flag; the rest
    // of the stream is read while it is set.
    SaveMgr.m_bLoading = 1;
    return true;
}

} // namespace

bool CSaveMgr::ReadStream(FILE* file)
{
    int32_t difficulty = 0;
    if (!ReadInt32(&difficulty, file))
        return Damaged("difficulty");
    g_Settings.Difficulty = difficulty;
    char text[STREAM_TEXT_CHARS];
    if (!ReadString(file, text, sizeof(text)) || !IsRelativeGamePath(text))
        return Damaged("world name");
    if (!StartSavedWorld(text))
        return plat::QuitSignalled() ? false : Damaged("world name");   // a quit stopped the start
    uint8_t date[SAVE_TIME_BYTES];
    if (!ReadString(file, text, sizeof(text)))
        return Damaged("level text");
    if (!ReadBytes(date, file, sizeof(date)))
        return Damaged("date");
    if (!ReadGameState(file, &g_GameState))
        return Damaged("game state");

    const strSaveSection* sections = SaveOwnerSections();
    for (int i = 0; i < SAVE_OWNER_SECTIONS && sections[i].number <= 19; ++i) {
        SaveBytesRead = 0;
        if (!sections[i].read(file))
            return Damaged(sections[i].name);
    }
    SaveBytesRead = 0;
    if (!LoadDirectionPointerTarget(file))
        return Damaged("direction pointer");

    SaveBytesRead = 0;
    uint8_t mouse[SAVE_MOUSE_BYTES];
    if (!ReadBytes(mouse, file, sizeof(mouse)))
        return Damaged("mouse");
    ReadMouseBlock(mouse, &Mouse.m_State);
    Mouse.m_Saved = Mouse.m_State;

    SaveBytesRead = 0;
    if (!ReadInt32(&difficulty, file))
        return Damaged("difficulty");
    g_Settings.Difficulty = difficulty;
    SaveBytesRead = 0;
    float timeSpeed = 0.0f;
    if (!ReadFloat(&timeSpeed, file))
        return Damaged("time speed");
    g_Settings.GlobalTimeSpeed = timeSpeed;
    SaveBytesRead = 0;
    bool lighting[3] = {};
    for (bool& flag : lighting)
        if (!ReadBool(&flag, file))
            return Damaged("lighting switches");
    g_Settings.DrawSkylightLitObjects = lighting[0];
    g_Settings.DrawAmbientLitObjects = lighting[1];
    g_Settings.UseSkyLight = lighting[2];

    // The last sections are read only when the stream goes on.
    for (int i = 0; i < SAVE_OWNER_SECTIONS; ++i) {
        if (sections[i].number <= 19)
            continue;
        const int next = std::fgetc(file);
        if (next == EOF)
            break;
        std::ungetc(next, file);
        SaveBytesRead = 0;
        if (!sections[i].read(file))
            return Damaged(sections[i].name);
    }
    return true;
}

void CSaveMgr::Load()
{
    m_bLoading = 1;
    // A copy: the slot path's buffer is filled again while the stream is read.
    const std::string path = GetSavePath(true);
    LogStr2("Loading ", path.c_str());
    FILE* file = plat::OpenFile(path.c_str(), "rb");
    if (!file) {
        m_bLoading = 0;
        return;
    }
    int32_t version = 0;
    int32_t mode = 0;
    const bool versionRead = ReadInt32(&version, file);
    if (!versionRead || version != SAVE_VERSION || !ReadInt32(&mode, file)) {
        // Nothing of the running game has changed yet.
        if (versionRead && version == SAVE_VERSION) {
            Damaged("game mode");
            LogDamagedSave(path.c_str());
        } else {
            LogUnsigned("Save version invalid: ", static_cast<uint32_t>(version));
            const std::string what = versionRead ? "refused, version " + std::to_string(version) + " (this game reads " +
                                                       std::to_string(SAVE_VERSION) + ")"
                                                 : std::string("refused, shorter than its version");
            LogFileFault(path.c_str(), what.c_str());
        }
        std::fclose(file);
        m_bLoading = 0;
        return;
    }

    g_GameState.FreePlayFlag = mode;
    m_bWorldFromSave = 1;
    m_FramesSinceLoad = 0;
    MainGame.m_StartupFrames = LOAD_STARTUP_FRAME;
    g_Settings.CurrentFOV = g_Settings.FOV;
    FX.RemoveAllEffects();
    GameAI::FreeVariables();
    Console.Print("Wszystko wyczyszczone");

    const bool loaded = ReadStream(file);
    std::fclose(file);
    if (!loaded)
        LogDamagedSave(path.c_str());
    const bool fbmRead = loaded && g_FBMgr.Load();
    FinishLoad(fbmRead);
}

void CSaveMgr::FinishLoad(bool loaded)
{
    Mouse.m_State = Mouse.m_Saved;
    for (uint8_t& button : Mouse.m_State.buttons)
        button = 0;
    Engine.m_FrameTime = 0.0f;
    SetCameraTransform(&Menu.m_CameraBackup);
    UpdateProjectionMatrix();

    m_bLoading = 0;
    Panel.m_bWideScreen = 0;
    g_GameState.GameFailed = 0;
    g_Settings.UpdateBezier = 1;
    g_Settings.UpdateModels = 1;
    GameAI::Unset("Vannet_captured", nullptr);
    if (loaded)
        Console.Print("Saved game loaded.");
}
