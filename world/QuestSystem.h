// The quest system: the career missions written as quest scripts under
// "scripts\quests\". At world entry the script whose "world" line names the
// world is parsed into a list of commands (faults go to "!QSErrors.txt",
// those of "#include" lines to "QSErrors.txt"); in career games the list
// runs one command after another: a command acts and lets the next one run
// in the same frame, or stays current until its condition holds, polled each
// frame or completed by an event hook. The system also keeps the warzones
// the player must stay near, the fail-on-shot limit and the names for the
// next bought machines, and saves its state in the saved game.
// Main thread only.
#pragma once

#include "core/objects/ObjectHandle.h"
#include "world/QuestCommand.h"

#include <cstdint>
#include <cstdio>

namespace vm { struct Float3; }

constexpr int MAX_WARZONES = 32;
constexpr int WARZONE_NAME = 515;
constexpr int QUEST_WARNING_TEXT = 259;
constexpr int QUEST_MACHINE_NAME = 256;

struct strWarzone {
    uint8_t bActive;
    char szName[WARZONE_NAME];   // the centre object
    float fRadius;
};

// The quest system's state (one global record).
struct strQuestSystem {
    bool bActive = false;                  // the script has been started in this world
    QuestCommand* pHead = nullptr;
    int32_t iIdCounter = 0;
    QuestCommand* pCurrent = nullptr;      // the command that waits
    int32_t iEnemyCount = 0;               // shown with enemies_dead "-display"; nothing sets it
    bool bFailOnShot = false;
    float fShotLimit = 0.0f;
    bool bShotTaken = false;               // only a loaded save sets it
    float fShotTimer = 0.0f;
    strWarzone Warzones[MAX_WARZONES] = {};
    float fOutsideTimer = 0.0f;            // seconds outside every warzone's margin
    bool bWarningShown = false;            // the player is in a warzone's margin
    char szWarning[QUEST_WARNING_TEXT] = {};
    float fWaitTimer = 0.0f;
    float fFrameTime = 0.0f;
    int64_t iCounterFrequency = 0;
    int64_t iStartTime = 0;
    bool bFovOverride = false;
    float fFov = 0.0f;
    char szBoughtCombineName[QUEST_MACHINE_NAME] = {};
    char szBoughtTractorName[QUEST_MACHINE_NAME] = {};
};

extern strQuestSystem g_QuestSystem;

class QuestSystem {
public:
    // ---- Script (QuestScript.cpp) ----
    // World entry: "!QSErrors.txt" deleted, the id counter at 0, the world's
    // script loaded, the quest inactive with its warzones, shot flags, FOV
    // override and warzone warning cleared.
    static void OnEnterWorld();
    // "scripts\quests\" and the file whose first "world" line names the
    // current world (the first such file in folder order); empty when none.
    static const char* FindScript();
    static void LoadScript();
    static void ParseLine(const char* line, int lineNumber);
    // World leave: the command list freed and the warzones cleared.
    static void FreeScript();

    // ---- Running (QuestRun.cpp) ----
    static void Update();
    // Runs the commands from the given one on; each becomes current, acts,
    // and the run goes on while the command lets the next one run.
    static void Execute(QuestCommand* first);
    static void PollWait();
    // The console's "NextQuest": the run goes on from the current command's successor.
    static void Next();
    static void PrintStatus();
    // Event hooks: the current command moves on when it waits for this.
    static void HandleUse(HOBJECT object);
    static void HandleEnter(HOBJECT vehicle);
    static void HandleExit(HOBJECT vehicle);
    static void HandleAttach(HOBJECT object);
    static void HandleDetach(HOBJECT object);
    static void HandleSpill(const vm::Float3* position);

    // ---- Warzones (QuestWarzones.cpp) ----
    static void SetWarzone(const QuestCommand* command);
    static void UpdateWarzones();
    // The warzone markers, then the quest HUD text.
    static void DrawWarzones();
    static void DrawOverlay();
    static bool AnyWarzoneActive();

    // ---- Saved games (QuestSave.cpp) ----
    // The quest section of a saved game and its names file ".sav.nms";
    // false on a short read.
    static bool Save(FILE* file);
    static bool Load(FILE* file);
};

// "!QSErrors.txt" (parse faults) and "QSErrors.txt" (include faults).
constexpr char QUEST_ERRORS_FILE[] = "!QSErrors.txt";
constexpr char QUEST_INCLUDE_ERRORS_FILE[] = "QSErrors.txt";
