// World scripts: the world-script variables (named flags, counters and
// integers that world actions, quest commands and AI scripts set, unset and
// test) and the AI scripts of "scripts\ai\*.txt", whose levels hold, per
// world, a list of actions: chains of condition steps and command steps run
// every game frame.
//
// Variables are found by name: the first character must match exactly, the
// rest ignoring the case of A-Z. Main thread only.
#pragma once

#include "core/objects/ObjectHandle.h"

#include <cstdint>

constexpr int AI_NAME_CHARS = 64;          // variable and hit-event names, terminator included
constexpr int MAX_HIT_EVENTS = 32;
constexpr int AI_NAME_CACHE = 256;         // names the variable cache remembers
constexpr int AI_LINE_CHARS = 510;         // characters of an AI-script line
constexpr int AI_TEXT_CHARS = 512;         // a text field of a level or a step (a whole line's rest fits)
constexpr int AI_WORD_CHARS = 128;         // an object, animation or socket word of a step

enum EVariableType : int32_t {
    VARIABLE_BOOL = 0,
    VARIABLE_COUNTER = 1,   // "licznik": counts seconds from its last set or unset
    VARIABLE_INT = 2,
};

// One world-script variable (heap node; new nodes go to the head of the list).
struct strVariable {
    char name[AI_NAME_CHARS];
    int32_t type;
    bool set;
    float counter;
    int32_t value;
    HOBJECT setter;     // the object that set it last (none: a script or the game)
    HOBJECT unsetter;   // the object that unset it last
    strVariable* next;
    strVariable* previous;
};

struct strAIAction;

// One "level" of an AI script: the settings and actions of one world.
struct strAILevel {
    char name[AI_TEXT_CHARS];            // world file name, compared with the current world's
    char loadingScreen[AI_TEXT_CHARS];   // default "misc\loading\loading1.bmp"
    char levelD[AI_TEXT_CHARS];          // "level_d": stored in every saved game
    char lensFlare[AI_TEXT_CHARS];
    char levelMusic[AI_TEXT_CHARS];
    char shootingDisplay[AI_TEXT_CHARS]; // "wyswietlacz_strzelania"
    char map[AI_TEXT_CHARS];
    uint8_t bExIntro, bNoClip, bNoStats, bClearWeapons, bHighAutoMap, bPoglos, bNoWaterSpecular, bWinter, bRain;
    float fCharacterSight;               // "MnoznikWidzeniaPostaci", default 1
    float fLightPowerMultiplier;         // "Light_Power_Multiplier", default 1
    strAIAction* pSteps;                 // every step record of the level, the newest first
    strAILevel* next;                    // the level read before this one
    strAILevel* previous;
};

// What a step does: a condition, a command, or nothing (kinds read without effect).
enum class EAIStep : int32_t {
    None,
    // Conditions.
    IfSet, IfNotSet, IfActionHostile, IfSeenByHostile, IfPlayerSeenBy, IfLostPrimaryWeapon, IfPlayerHas,
    IfWeaponDrawn, IfWeaponHidden, IfAlive, IfDead, IfPostrzal, IfHit, IfAction, IfMeshNearer, IfMeshFarther,
    IfIntGreater, IfIntLess, IfCounterGreater, IfCounterLess, IfPlayerNearer, IfPlayerFarther, IfHostileNearer,
    IfObjectiveCompleted, IfObjectiveNotCompleted, IfIsPrimaryObjective, IfIsNotPrimaryObjective,
    IfIsSecondaryObjective, IfIsNotSecondaryObjective,
    // Commands.
    Inc, Dec, AddPrimaryObjective, AddSecondaryObjective, AddHint, CompleteObjective, RemoveObjective,
    ObjectAction, Deactivate, Activate, SetExplosiveTarget, Rocket, AttachObject, StopDialogue, SetAnim,
    SetAnimLoop, KillObject, KillCharacter, StartWorld, Cutscene, HostileAttack, TnijItems, Outro, Set, Unset,
    Subtitle0, Subtitle1, SetCorpseDisappearTime, SetFaza, SetAllFaza, Music, Sound, AmbientSound, Print,
    KillEmAll, DeleteEmAll, Zdrowie,
};

// One step of an AI action, made from one script line. The first step of an
// action also carries the action's name and flags; later steps have an empty
// name and are reached only through the chain.
struct strAIAction {
    char name[AI_TEXT_CHARS];
    uint8_t bEditorOnly;   // never run
    uint8_t bOnce;         // run until it succeeds once
    uint8_t bDone;         // the result of the last run
    EAIStep kind;
    float number;                      // distance, seconds, amount or the rocket's number
    char text[AI_TEXT_CHARS];          // the name or text of the step
    char word2[AI_WORD_CHARS];         // animation, target object or second name
    char word3[AI_WORD_CHARS];         // socket
    strAIAction* pChain;               // the next step of the same action
    strAIAction* next;                 // the level's step list
    strAIAction* previous;
};

class GameAI {
public:
    // ---- Variables ----
    // Sets the variable (created as a bool when missing); the setter object
    // may be null. "Crouch" crouches the player instead.
    static void Set(const char* name, HOBJECT setter);
    // Unsets the variable (created unset when missing); the unsetter may be null.
    static void Unset(const char* name, HOBJECT unsetter);
    // The set flag; false for an empty name or one that names no variable.
    static bool IsSet(const char* name);
    static bool TestVariable(const char* name);
    // The engine's test of an action's or sound's variable (TestVariable).
    static bool IsVariableSet(const char* name) { return TestVariable(name); }
    static strVariable* FindVariable(const char* name);
    // World leave: every variable loses its value and setters (the nodes
    // stay); the name cache and the hit-event table are cleared.
    static void ResetVariables();
    // Saved-game load and game start: every variable is deleted.
    static void FreeVariables();
    // The newest variable (the list head), for reports and tests.
    static strVariable* FirstVariable();
    // True when the name is in this frame's hit-event table.
    static bool WasShot(const char* name);

    // ---- AI scripts ----
    // Game start: every "scripts\ai\*.txt" is read, in folder order.
    static void ReadScripts();
    // Reads one AI script file (a game path); false when it cannot be opened.
    static bool ReadScript(const char* path);
    // Every world start, before the world is read: the level named after the
    // current world becomes the selected one.
    static void SelectLevel();
    // No level is selected.
    static void DeselectLevel();
    static strAILevel* SelectedLevel();
    static strAILevel* FirstLevel();
    // World entry: the sounds of the selected level are loaded ahead.
    static void PreloadSounds();
    // Every game frame while the world scripts are active.
    static void Update();
    // Runs an action's chain from its first step; true when it succeeds.
    static bool RunAction(strAIAction* action);
    // Frees every level and its steps.
    static void FreeLevels();
    // The world scripts run only while active (from the 21st start-up frame).
    static void SetActive(bool active);

    // ---- Objects ----
    // Hide and show an object for the scripts (flags 128, invisible).
    static void Deactivate(const char* objectName);
    static void Activate(const char* objectName);

    static inline bool s_bActive = false;
};

// Runs every named step of the selected level whose name equals the given
// one (ignoring the case of A-Z), whatever its flags, once the world's
// start-up is past frame 11.
void ActivateAIAction(const char* name);

// A world name from a script line may be handed to a world start only when it
// fits the engine's world-to-start field; a longer one is logged and refused
// (false), so that no cut name starts another world.
bool IsWorldNameAccepted(const char* worldName);
