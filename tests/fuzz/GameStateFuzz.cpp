// The game-state readers: saved games (the stream of "save\saveNM.sav" through
// the save manager's load), player profiles ("save\N.prf"), quest scripts
// ("scripts\quests\*.txt" with their "#include" files) and AI scripts
// ("scripts\ai\*.txt"). Each input is read in a game with no world loaded and
// everything the reader made is freed again afterwards.
#include "tests/fuzz/FuzzTarget.h"
#include "tests/fuzz/UserFolder.h"

#include "core/actions/ActionContext.h"
#include "core/base/SaveStream.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/input/Mouse.h"
#include "platform/os/Os.h"
#include "ui/TaskNews.h"
#include "world/GameAI.h"
#include "world/GameState.h"
#include "world/ProfileMgr.h"
#include "world/QuestSystem.h"
#include "world/SaveMgr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr char FUZZ_WORLD[] = "worlds\\fuzz.w";

void WriteFile(const char* path, const uint8_t* data, size_t size)
{
    FILE* file = plat::OpenFile(path, "wb");
    FUZZ_CHECK(file != nullptr);
    if (size)
        FUZZ_CHECK(std::fwrite(data, 1, size, file) == size);
    std::fclose(file);
}

// The quest list: linked both ways from its head, every command of the table
// with its texts terminated, ids rising; the waiting command is one of them.
void CheckQuestList()
{
    const strQuestSystem& q = g_QuestSystem;
    bool currentFound = q.pCurrent == nullptr;
    const QuestCommand* previous = nullptr;
    for (const QuestCommand* c = q.pHead; c; c = c->next) {
        FUZZ_CHECK(c->previous == previous);
        FUZZ_CHECK(c->command >= 0 && c->command < QC_COUNT);
        FUZZ_CHECK(!previous || c->id > previous->id);
        for (const char* text : {c->name, c->secondName, c->text, c->comment, c->objective, c->waypoint,
                                 c->explosiveTarget, c->bezier, c->gotoTarget})
            FUZZ_CHECK(fuzz::IsTerminated(text, QUEST_TEXT));
        for (const char* word : {c->cameraStart, c->cameraDestination, c->cameraTarget, c->phaseOnTarget,
                                 c->movingAnim, c->dialogueParams[0], c->dialogueParams[1], c->dialogueParams[2]})
            FUZZ_CHECK(fuzz::IsTerminated(word, QUEST_WORD));
        currentFound = currentFound || c == q.pCurrent;
        previous = c;
    }
    FUZZ_CHECK(currentFound);
    for (const strWarzone& zone : q.Warzones)
        FUZZ_CHECK(fuzz::IsTerminated(zone.szName, sizeof(zone.szName)));
    FUZZ_CHECK(fuzz::IsTerminated(q.szWarning, sizeof(q.szWarning)));
    FUZZ_CHECK(fuzz::IsTerminated(q.szBoughtCombineName, sizeof(q.szBoughtCombineName)));
    FUZZ_CHECK(fuzz::IsTerminated(q.szBoughtTractorName, sizeof(q.szBoughtTractorName)));
}

void CheckVariables()
{
    for (const strVariable* v = GameAI::FirstVariable(); v; v = v->next)
        FUZZ_CHECK(fuzz::IsTerminated(v->name, sizeof(v->name)));
}

// Back to a game without a world, script, variables or quest.
void ResetGame()
{
    fuzz::UseUserFolder();
    static const strEngineSettings settings = g_Settings;
    QuestSystem::FreeScript();
    g_QuestSystem = strQuestSystem{};
    GameAI::FreeLevels();
    GameAI::FreeVariables();
    g_Settings = settings;
    g_GameState = strGameState{};
    std::snprintf(Engine.m_CurrentWorld, sizeof(Engine.m_CurrentWorld), "%s", FUZZ_WORLD);
    Engine.m_WorldToStart[0] = 0;
    Engine.m_bQuit = 0;
    plat::RemoveFile(QUEST_ERRORS_FILE);
    plat::RemoveFile(QUEST_INCLUDE_ERRORS_FILE);
}

// A quest of a few commands, so that a stream's current command and names
// have something to refer to.
void StartQuest()
{
    QuestSystem::ParseLine("goto home -distance 3 -objective QY01", 1);
    QuestSystem::ParseLine("set yard_career_started", 2);
    QuestSystem::ParseLine("wait 2 -comment fuzz", 3);
    g_QuestSystem.pCurrent = g_QuestSystem.pHead->next;
}

std::vector<uint8_t> ReadFile(const char* path)
{
    std::vector<uint8_t> bytes;
    if (FILE* file = plat::OpenFile(path, "rb")) {
        uint8_t buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), file)) > 0;)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(file);
    }
    return bytes;
}

// The stream the save manager writes in this game, with a variable set.
const std::vector<uint8_t>& SavedGame()
{
    static const std::vector<uint8_t> image = [] {
        ResetGame();
        StartQuest();
        GameAI::Set("fuzz_variable", nullptr);
        FUZZ_CHECK(SaveMgr.Save());
        std::vector<uint8_t> bytes = ReadFile(SaveMgr.GetSavePath(true));
        SaveMgr.DeleteSave();
        FUZZ_CHECK(bytes.size() > 8);
        return bytes;
    }();
    return image;
}

// The bytes of the file: the first input byte chooses. 0 mod 4: the saved
// game with the rest of the input written over it after the version and the
// game mode; 2 mod 4: the same cut where the input ends; odd: the rest of
// the input as it is.
std::vector<uint8_t> SaveImage(const uint8_t* data, size_t size)
{
    if (size == 0)
        return {};
    if (data[0] % 2 == 1)
        return std::vector<uint8_t>(data + 1, data + size);
    std::vector<uint8_t> image = SavedGame();
    const size_t rest = size - 1;
    if (image.size() < 8 + rest)
        image.resize(8 + rest);
    std::memcpy(image.data() + 8, data + 1, rest);
    if (data[0] % 4 == 2)
        image.resize(8 + rest);
    return image;
}

} // namespace

FUZZ_TARGET(save_game)(const uint8_t* input, size_t inputSize)
{
    const std::vector<uint8_t> bytes = SaveImage(input, inputSize);
    const uint8_t* data = bytes.data();
    const size_t size = bytes.size();
    ResetGame();
    StartQuest();
    WriteFile(SaveMgr.GetSavePath(false), data, size);

    const int32_t mode = SaveMgr.PeekSave();
    int32_t version = 0;
    if (size >= 4)
        std::memcpy(&version, data, 4);
    FUZZ_CHECK(mode == -1 || (size >= 8 && version == SAVE_VERSION));
    SaveMgr.Load();

    FUZZ_CHECK(SaveMgr.m_bLoading == 0);
    for (const uint8_t button : Mouse.m_State.buttons)
        FUZZ_CHECK(button == 0);
    FUZZ_CHECK(fuzz::IsTerminated(g_ActionContext.szDirectionPointer, sizeof(g_ActionContext.szDirectionPointer)));
    FUZZ_CHECK(fuzz::IsTerminated(Engine.m_CurrentWorld, sizeof(Engine.m_CurrentWorld)));
    for (const char* line : TaskNews::s_News)
        FUZZ_CHECK(fuzz::IsTerminated(line, TaskNews::NEWS_LINE_CHARS));
    CheckQuestList();
    CheckVariables();
    SaveMgr.DeleteSave();
    ResetGame();
}

FUZZ_TARGET(profile)(const uint8_t* data, size_t size)
{
    fuzz::UseUserFolder();
    // First byte even: the bytes are a record of the current version, cut or
    // padded with zeros to its length; odd: the bytes are the whole file.
    std::vector<uint8_t> file;
    if (size > 0 && data[0] % 2 == 0) {
        file.resize(4 + PROFILE_RECORD_BYTES);
        const int32_t version = PROFILE_VERSION;   // little-endian, as stored
        std::memcpy(file.data(), &version, 4);
        std::memcpy(file.data() + 4, data + 1, std::min(size - 1, PROFILE_RECORD_BYTES));
    } else if (size > 0) {
        file.assign(data + 1, data + size);
    }
    const int slot = 3;
    ProfileMgr.Save(slot);   // an empty slot: its per-user file goes
    WriteFile(CProfileMgr::GetPath(slot), file.data(), file.size());

    ProfileMgr.Load(slot);
    const strProfile& p = ProfileMgr.m_Profiles[slot];
    FUZZ_CHECK(fuzz::IsTerminated(p.szName, sizeof(p.szName)));
    for (const strProfileVehicle& e : p.Entries) {
        FUZZ_CHECK(fuzz::IsTerminated(e.szHorn, sizeof(e.szHorn)));
        FUZZ_CHECK(fuzz::IsTerminated(e.szEngineStart, sizeof(e.szEngineStart)));
        FUZZ_CHECK(fuzz::IsTerminated(e.szEngineIdle, sizeof(e.szEngineIdle)));
    }
    ProfileMgr.Select(slot);
    if (ProfileMgr.m_bSelected) {
        FUZZ_CHECK(ProfileMgr.m_pCurrentProfile == &p);
        FUZZ_CHECK(p.iOwnedCount >= 0 && p.iOwnedCount <= PROFILE_VEHICLES);
        const strProfileVehicle* entry = ProfileMgr.m_pCurrentEntry;
        FUZZ_CHECK(!entry || (entry >= p.Entries && entry < p.Entries + PROFILE_VEHICLES));
    }

    // Saved and read again, the record is the same.
    std::vector<uint8_t> before(PROFILE_RECORD_BYTES), after(PROFILE_RECORD_BYTES);
    EncodeProfile(p, before.data());
    ProfileMgr.Save(slot);
    ProfileMgr.Load(slot);
    EncodeProfile(ProfileMgr.m_Profiles[slot], after.data());
    if (p.bUsed)
        FUZZ_CHECK(before == after);

    ProfileMgr.Reset(slot);
    ProfileMgr.Save(slot);
    plat::RemoveFile(CProfileMgr::GetPath(slot));
    ProfileMgr.Select(-1);
    ProfileMgr.m_pCurrentProfile = &ProfileMgr.m_Profiles[0];
}

FUZZ_TARGET(quest_script)(const uint8_t* data, size_t size)
{
    ResetGame();
    // The script names the world first; the input is the rest of it. The
    // include file is the input too.
    std::vector<uint8_t> script;
    const std::string first = std::string("world ") + FUZZ_WORLD + "\n";
    script.assign(first.begin(), first.end());
    script.insert(script.end(), data, data + size);
    fuzz::WriteGameFile("scripts\\quests\\zz_fuzz.txt", script.data(), script.size());
    fuzz::WriteGameFile("scripts\\quests\\zz_fuzz_part.txt", data, size);

    // Ours names the world first; the include file may too.
    FUZZ_CHECK(QuestSystem::FindScript()[0] != 0);
    QuestSystem::LoadScript();
    g_QuestSystem.pCurrent = g_QuestSystem.pHead;
    CheckQuestList();
    QuestSystem::PrintStatus();

    // Its state saved and read back.
    const char* path = "fuzz_quest.sav";
    if (FILE* file = plat::OpenFile(path, "wb")) {
        QuestSystem::Save(file);
        std::fclose(file);
    }
    if (FILE* file = plat::OpenFile(path, "rb")) {
        QuestSystem::Load(file);
        std::fclose(file);
    }
    CheckQuestList();
    plat::RemoveFile(path);
    plat::RemoveFile("scripts\\quests\\zz_fuzz.txt");
    plat::RemoveFile("scripts\\quests\\zz_fuzz_part.txt");
    ResetGame();
}

FUZZ_TARGET(ai_script)(const uint8_t* data, size_t size)
{
    ResetGame();
    fuzz::WriteGameFile("scripts\\ai\\zz_fuzz.txt", data, size);
    FUZZ_CHECK(GameAI::ReadScript("scripts\\ai\\zz_fuzz.txt"));
    for (const strAILevel* level = GameAI::FirstLevel(); level; level = level->next) {
        for (const char* text : {level->name, level->loadingScreen, level->levelD, level->lensFlare, level->levelMusic,
                                 level->shootingDisplay, level->map})
            FUZZ_CHECK(fuzz::IsTerminated(text, AI_TEXT_CHARS));
        std::set<const strAIAction*> steps;
        for (const strAIAction* step = level->pSteps; step; step = step->next) {
            FUZZ_CHECK(steps.insert(step).second);
            FUZZ_CHECK(fuzz::IsTerminated(step->name, sizeof(step->name)));
            FUZZ_CHECK(fuzz::IsTerminated(step->text, sizeof(step->text)));
            FUZZ_CHECK(fuzz::IsTerminated(step->word2, sizeof(step->word2)));
            FUZZ_CHECK(fuzz::IsTerminated(step->word3, sizeof(step->word3)));
        }
        // A chain goes through the level's own steps and ends.
        for (const strAIAction* step : steps) {
            size_t length = 0;
            for (const strAIAction* link = step->pChain; link; link = link->pChain) {
                FUZZ_CHECK(steps.count(link) == 1);
                FUZZ_CHECK(++length <= steps.size());
            }
        }
    }
    CheckVariables();
    // The level named after the world is the selected one.
    GameAI::SelectLevel();
    GameAI::PreloadSounds();
    plat::RemoveFile("scripts\\ai\\zz_fuzz.txt");
    ResetGame();
}
