// Reading the AI scripts of "scripts\ai\*.txt" into levels, actions and
// steps; choosing the level of the current world; preloading its sounds.
#include "world/GameAI.h"

#include "audio/SoundCache.h"
#include "core/base/FileUtil.h"
#include "core/base/ScriptLine.h"
#include "core/base/TextCase.h"
#include "core/base/TextCopy.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "platform/os/Os.h"
#include "world/GameAIState.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

namespace {

// Turns script lines into records held by g_GameAIState. Each line is offered to the readers for
// level settings, actions, variables and steps until one takes it, and strReadState carries the
// open level and action from line to line. Records sit in two structures at once: a level's next
// list holds all its records, newest first, and pChain links one action's steps in reading order.
// ReadScripts fills the levels, SelectLevel picks the one of the current world, and PreloadSounds
// then works on that choice; FreeLevels makes all these pointers invalid.
constexpr char AI_FOLDER[] = "scripts\\ai";
constexpr char DEFAULT_LOADING_SCREEN[] = "misc\\loading\\loading1.bmp";

// How a step line gives its values.
enum class EParams : uint8_t {
    Rest,            // the rest of the line as one name or text
    NumberThenName,  // a number, then the name as the rest
    Amount,          // an optional amount, then the name (alone: 1)
    TwoWords,        // object and animation
    ThreeWords,      // object, target and socket
    Rocket,          // two names and a number
};

// One row per spelling. ReadStepLine takes the first row whose keyword matches and lets params
// decide how the rest of the line is split.
struct strStepKeyword {
    const char* keyword;
    EAIStep kind;
    EParams params;
};

// Slashes in the script language (synonyms) are separate rows here.
constexpr strStepKeyword STEP_KEYWORDS[] = {
    // Conditions.
    {"if", EAIStep::IfSet, EParams::Rest},
    {"if_set", EAIStep::IfSet, EParams::Rest},
    {"ifnot", EAIStep::IfNotSet, EParams::Rest},
    {"if_not", EAIStep::IfNotSet, EParams::Rest},
    {"if_not_set", EAIStep::IfNotSet, EParams::Rest},
    {"ifactionhostile", EAIStep::IfActionHostile, EParams::Rest},
    {"if_action_hostile", EAIStep::IfActionHostile, EParams::Rest},
    {"ifseenbyhostile", EAIStep::IfSeenByHostile, EParams::Rest},
    {"if_seen_by_hostile", EAIStep::IfSeenByHostile, EParams::Rest},
    {"ifplayerseenby", EAIStep::IfPlayerSeenBy, EParams::Rest},
    {"if_player_seen_by", EAIStep::IfPlayerSeenBy, EParams::Rest},
    {"if_lost_primary_weapon", EAIStep::IfLostPrimaryWeapon, EParams::Rest},
    {"iflostprimaryweapon", EAIStep::IfLostPrimaryWeapon, EParams::Rest},
    {"ifplayerhas", EAIStep::IfPlayerHas, EParams::Rest},
    {"if_player_has", EAIStep::IfPlayerHas, EParams::Rest},
    {"ifweapondrawn", EAIStep::IfWeaponDrawn, EParams::Rest},
    {"if_weapon_drawn", EAIStep::IfWeaponDrawn, EParams::Rest},
    {"ifweaponhidden", EAIStep::IfWeaponHidden, EParams::Rest},
    {"if_weapon_hidden", EAIStep::IfWeaponHidden, EParams::Rest},
    {"ifalive", EAIStep::IfAlive, EParams::Rest},
    {"if_alive", EAIStep::IfAlive, EParams::Rest},
    {"ifdead", EAIStep::IfDead, EParams::Rest},
    {"if_dead", EAIStep::IfDead, EParams::Rest},
    {"if_postrzal", EAIStep::IfPostrzal, EParams::Rest},
    {"if_hit", EAIStep::IfHit, EParams::Rest},
    {"ifaction", EAIStep::IfAction, EParams::Rest},
    {"if_action", EAIStep::IfAction, EParams::Rest},
    {"ifmeshblizejniz", EAIStep::IfMeshNearer, EParams::NumberThenName},
    {"if_mesh_blizej_niz", EAIStep::IfMeshNearer, EParams::NumberThenName},
    {"ifmeshdalejniz", EAIStep::IfMeshFarther, EParams::NumberThenName},
    {"if_mesh_dalej_niz", EAIStep::IfMeshFarther, EParams::NumberThenName},
    {"if_int_greater", EAIStep::IfIntGreater, EParams::NumberThenName},
    {"if_int_less", EAIStep::IfIntLess, EParams::NumberThenName},
    {"iflicznikwiekszyniz", EAIStep::IfCounterGreater, EParams::NumberThenName},
    {"if_licznik_wiekszy_niz", EAIStep::IfCounterGreater, EParams::NumberThenName},
    {"if_counter_greater", EAIStep::IfCounterGreater, EParams::NumberThenName},
    {"iflicznikmniejszyniz", EAIStep::IfCounterLess, EParams::NumberThenName},
    {"if_licznik_mniejszy_niz", EAIStep::IfCounterLess, EParams::NumberThenName},
    {"if_counter_less", EAIStep::IfCounterLess, EParams::NumberThenName},
    {"ifgraczblizejniz", EAIStep::IfPlayerNearer, EParams::NumberThenName},
    {"if_gracz_blizej_niz", EAIStep::IfPlayerNearer, EParams::NumberThenName},
    {"ifgraczdalejniz", EAIStep::IfPlayerFarther, EParams::NumberThenName},
    {"if_gracz_dalej_niz", EAIStep::IfPlayerFarther, EParams::NumberThenName},
    {"ifhostileblizejniz", EAIStep::IfHostileNearer, EParams::NumberThenName},
    {"if_hostile_blizej_niz", EAIStep::IfHostileNearer, EParams::NumberThenName},
    {"if_objective_completed", EAIStep::IfObjectiveCompleted, EParams::Rest},
    {"if_objective_not_completed", EAIStep::IfObjectiveNotCompleted, EParams::Rest},
    {"if_is_primary_objective", EAIStep::IfIsPrimaryObjective, EParams::Rest},
    {"if_is_not_primary_objective", EAIStep::IfIsNotPrimaryObjective, EParams::Rest},
    {"if_is_secondary_objective", EAIStep::IfIsSecondaryObjective, EParams::Rest},
    {"if_is_not_secondary_objective", EAIStep::IfIsNotSecondaryObjective, EParams::Rest},
    // Commands.
    {"inc", EAIStep::Inc, EParams::Amount},
    {"dec", EAIStep::Dec, EParams::Amount},
    {"add_primary_objective", EAIStep::AddPrimaryObjective, EParams::Rest},
    {"add_secondary_objective", EAIStep::AddSecondaryObjective, EParams::Rest},
    {"add_hint", EAIStep::AddHint, EParams::Rest},
    {"complete_objective", EAIStep::CompleteObjective, EParams::Rest},
    {"remove_objective", EAIStep::RemoveObjective, EParams::Rest},
    {"object_action", EAIStep::ObjectAction, EParams::Rest},
    {"deactivate", EAIStep::Deactivate, EParams::Rest},
    {"activate", EAIStep::Activate, EParams::Rest},
    {"set_explosive_target", EAIStep::SetExplosiveTarget, EParams::Rest},
    {"rocket", EAIStep::Rocket, EParams::Rocket},
    {"attach_object", EAIStep::AttachObject, EParams::ThreeWords},
    {"stop_dialogue", EAIStep::StopDialogue, EParams::Rest},
    {"set_anim", EAIStep::SetAnim, EParams::TwoWords},
    {"set_anim_loop", EAIStep::SetAnimLoop, EParams::TwoWords},
    {"kill_object", EAIStep::KillObject, EParams::Rest},
    {"kill_character", EAIStep::KillCharacter, EParams::Rest},
    {"startlevel", EAIStep::StartWorld, EParams::Rest},
    {"start_level", EAIStep::StartWorld, EParams::Rest},
    {"start_world", EAIStep::StartWorld, EParams::Rest},
    {"cutscene", EAIStep::Cutscene, EParams::Rest},
    {"hostileattack", EAIStep::HostileAttack, EParams::Rest},
    {"hostile_attack", EAIStep::HostileAttack, EParams::Rest},
    {"tnijitems", EAIStep::TnijItems, EParams::Rest},
    {"tnij_items", EAIStep::TnijItems, EParams::Rest},
    {"outro", EAIStep::Outro, EParams::Rest},
    {"set", EAIStep::Set, EParams::Rest},
    {"unset", EAIStep::Unset, EParams::Rest},
    {"subtitle0", EAIStep::Subtitle0, EParams::Rest},
    {"subtitle1", EAIStep::Subtitle1, EParams::Rest},
    {"set_corpse_disappear_time", EAIStep::SetCorpseDisappearTime, EParams::Rest},
    {"setfaza", EAIStep::SetFaza, EParams::Rest},
    {"set_faza", EAIStep::SetFaza, EParams::Rest},
    {"setallfaza", EAIStep::SetAllFaza, EParams::Rest},
    {"set_all_faza", EAIStep::SetAllFaza, EParams::Rest},
    {"music", EAIStep::Music, EParams::Rest},
    {"sound", EAIStep::Sound, EParams::Rest},
    {"ambient_sound", EAIStep::AmbientSound, EParams::Rest},
    {"print", EAIStep::Print, EParams::Rest},
    {"kill_em_all", EAIStep::KillEmAll, EParams::Rest},
    {"kill_them_all", EAIStep::KillEmAll, EParams::Rest},
    {"delete_em_all", EAIStep::DeleteEmAll, EParams::Rest},
    {"delete_them_all", EAIStep::DeleteEmAll, EParams::Rest},
    {"zdrowie", EAIStep::Zdrowie, EParams::Rest},
};

// The reader's position: the level being filled, the action of the last
// "action" line, and whether that action's own record still waits for its
// first step.
struct strReadState {
    strAILevel* pLevel = nullptr;
    // Stays on the action's own record while its steps are read; the growing end of the chain is
    // kept in g_GameAIState.pBuilding.
    strAIAction* pAction = nullptr;
    bool bFirstStepFree = false;
};

// The new level goes to the front of the list, so pLevels is the one read last. The record starts
// zeroed, which leaves its flags off and its texts empty until setting lines change them.
strAILevel* NewLevel(const char* name)
{
    strAILevel* level = new strAILevel{};
    CopyCut(level->name, name);
    CopyCut(level->loadingScreen, DEFAULT_LOADING_SCREEN);
    // The two multipliers start at 1, the neutral value, because the zeroed record would otherwise
    // multiply by nothing.
    level->fCharacterSight = 1.0f;
    level->fLightPowerMultiplier = 1.0f;
    strGameAIState& s = g_GameAIState;
    level->next = s.pLevels;
    if (level->next)
        level->next->previous = level;
    s.pLevels = level;
    return level;
}

// Puts the record in front and links it both ways. Records added as A, B, C are therefore walked
// as C, B, A, which matters wherever the list's order does.
void AddToLevel(strAILevel* level, strAIAction* step)
{
    step->next = level->pSteps;
    if (step->next)
        step->next->previous = step;
    level->pSteps = step;
}

// Level settings: true when the line was one.
bool ReadLevelSetting(const char* line, strReadState* state)
{
    // A new level closes the action before it. Step lines that come before the next action line
    // are then dropped instead of joining an action of the previous level.
    if (IsKeyword(line, "level")) {
        state->pLevel = NewLevel(GetLineRest(line));
        state->pAction = nullptr;
        state->bFirstStepFree = false;
        g_GameAIState.pBuilding = nullptr;
        return true;
    }
    static constexpr const char* TEXTS[] = {"level_d", "loading_screen", "map", "lensflare", "level_music",
                                            "wyswietlacz_strzelania"};
    static constexpr const char* FLAGS[] = {"ex_intro", "no_clip", "no_stats", "clear_weapons", "High_Auto_Map",
                                            "poglos", "no_water_specular", "winter", "rain"};
    strAILevel* level = state->pLevel;
    // The keyword's place in TEXTS picks the field at the same place in the array below, so both
    // must keep one order. A setting line without an open level is still taken, so that no other
    // reader gets it, but changes nothing.
    for (size_t i = 0; i < std::size(TEXTS); ++i) {
        if (!IsKeyword(line, TEXTS[i]))
            continue;
        if (level) {
            char* fields[] = {level->levelD, level->loadingScreen, level->map, level->lensFlare, level->levelMusic,
                              level->shootingDisplay};
            // One limit serves all six fields, so a field added here must hold at least
            // AI_TEXT_CHARS characters.
            CopyCut(fields[i], AI_TEXT_CHARS, GetLineRest(line));
        }
        return true;
    }
    // A flag keyword turns its flag on.
    for (size_t i = 0; i < std::size(FLAGS); ++i) {
        if (!IsKeyword(line, FLAGS[i]))
            continue;
        if (level) {
            // This array follows the order of FLAGS, name by name. There is no keyword form that
            // turns a flag off again.
            uint8_t* flags[] = {&level->bExIntro, &level->bNoClip, &level->bNoStats, &level->bClearWeapons,
                                &level->bHighAutoMap, &level->bPoglos, &level->bNoWaterSpecular, &level->bWinter,
                                &level->bRain};
            *flags[i] = 1;
        }
        return true;
    }
    // A word that is not a number reads as 0 with atof, and that 0 replaces the default of 1.
    if (IsKeyword(line, "MnoznikWidzeniaPostaci") || IsKeyword(line, "Mnoznik_Widzenia_Postaci")) {
        if (level)
            level->fCharacterSight = static_cast<float>(std::atof(GetToken(line, 1)));
        return true;
    }
    if (IsKeyword(line, "Light_Power_Multiplier")) {
        if (level)
            level->fLightPowerMultiplier = static_cast<float>(std::atof(GetToken(line, 1)));
        return true;
    }
    return false;
}

// "action", "action_once", "editor_action" and "na_edytor": true when the line was one.
bool ReadActionLine(const char* line, strReadState* state)
{
    const bool once = IsKeyword(line, "action_once");
    const bool editor = IsKeyword(line, "editor_action");
    if (once || editor || IsKeyword(line, "action")) {
        // Without a level the action is dropped and the line still counts as read. A pending
        // action from before cannot exist here, since actions are made under a level.
        if (!state->pLevel)
            return true;
        strAIAction* action = new strAIAction{};
        CopyCut(action->name, GetLineRest(line));
        action->bOnce = once;
        action->bEditorOnly = editor;
        AddToLevel(state->pLevel, action);
        state->pAction = action;
        // The action's own record will also hold its first step, so an action with a single step
        // needs just one record.
        state->bFirstStepFree = true;
        // From here on the steps are chained behind this record.
        g_GameAIState.pBuilding = action;
        return true;
    }
    // This line comes after the action line and marks the action already open, however many steps
    // it has by then. With no open action it does nothing.
    if (IsKeyword(line, "na_edytor")) {
        if (state->pAction)
            state->pAction->bEditorOnly = 1;
        return true;
    }
    return false;
}

// "bool", "licznik" / "counter", "int", "blyski_postaci": true when the line was one.
bool ReadVariableLine(const char* line)
{
    // Variables belong to no level: this reader gets no read state, and a declaration works before
    // the first level line too. A bool name that is already known is left as it is, so several
    // scripts may declare the same one.
    if (IsKeyword(line, "bool")) {
        std::string name = GetLineRest(line);
        if (!name.empty() && !GameAI::FindVariable(name.c_str()))
            AddVariable(name.c_str(), VARIABLE_BOOL);
        return true;
    }
    if (IsKeyword(line, "licznik") || IsKeyword(line, "counter")) {
        std::string name = GetLineRest(line);
        if (!name.empty())
            AddVariable(name.c_str(), VARIABLE_COUNTER);
        return true;
    }
    if (IsKeyword(line, "int")) {
        std::string name = GetLineRest(line);
        if (!name.empty())
            AddVariable(name.c_str(), VARIABLE_INT);
        return true;
    }
    // This keyword is recognised and dropped; returning true ends the search for a reader of the
    // line.
    return IsKeyword(line, "blyski_postaci");
}

// True when the word reads as a number (an optional sign, then a digit or a point).
bool IsNumberWord(const char* word)
{
    // Looks at the start of the word alone. "-5", ".5" and "3rd" pass; "-", "." and an empty word
    // do not.
    if (*word == '-' || *word == '+')
        ++word;
    return (*word >= '0' && *word <= '9') || (*word == '.' && word[1] >= '0' && word[1] <= '9');
}

// Texts are cut to their fields by CopyCut. Fields that the chosen form does not mention keep the
// zeros of the new record.
void FillStepValues(strAIAction* step, const char* line, EParams params)
{
    switch (params) {
    case EParams::Rest:
        CopyCut(step->text, GetLineRest(line));
        break;
    // The rest is taken twice, first to pass the keyword and then the number, so that the name may
    // contain blanks: "if_int_greater 3 big barn" gives 3 and "big barn".
    case EParams::NumberThenName: {
        step->number = static_cast<float>(std::atof(GetToken(line, 1)));
        const std::string rest = GetLineRest(line);
        CopyCut(step->text, GetLineRest(rest.c_str()));
        break;
    }
    case EParams::Amount: {
        const std::string first = GetToken(line, 1);
        const std::string second = GetToken(line, 2);
        // An amount counts as one when a name follows it. "inc 5 score" adds 5 to "score", "inc
        // score" adds 1, "inc my score" adds 1 to "my score", and "inc 5" adds 1 to a variable
        // called "5".
        if (!second.empty() && IsNumberWord(first.c_str())) {
            step->number = static_cast<float>(std::atof(first.c_str()));
            const std::string rest = GetLineRest(line);
            CopyCut(step->text, GetLineRest(rest.c_str()));
        } else {
            step->number = 1.0f;
            CopyCut(step->text, GetLineRest(line));
        }
        break;
    }
    // The forms made of words split at the blanks, so unlike the Rest form they cannot take a name
    // with a blank in it.
    case EParams::TwoWords:
        CopyCut(step->text, GetToken(line, 1));
        CopyCut(step->word2, GetToken(line, 2));
        break;
    case EParams::ThreeWords:
        CopyCut(step->text, GetToken(line, 1));
        CopyCut(step->word2, GetToken(line, 2));
        CopyCut(step->word3, GetToken(line, 3));
        break;
    case EParams::Rocket:
        CopyCut(step->text, GetToken(line, 1));
        CopyCut(step->word2, GetToken(line, 2));
        // The number stands last here, after both names, not in front as in the condition lines.
        step->number = static_cast<float>(std::atof(GetToken(line, 3)));
        break;
    }
}

// A condition or command line: true when the line was one.
bool ReadStepLine(const char* line, strReadState* state)
{
    const strStepKeyword* keyword = nullptr;
    // The table is searched from the top for each line, which is fine for reading at load time. A
    // keyword added twice would have its second row ignored.
    for (const strStepKeyword& k : STEP_KEYWORDS)
        if (IsKeyword(line, k.keyword)) {
            keyword = &k;
            break;
        }
    // False tells that the line is no step at all; a step with nowhere to go returns true below.
    if (!keyword)
        return false;
    if (!state->pAction || !state->pLevel)
        return true;

    strGameAIState& s = g_GameAIState;
    strAIAction* step = nullptr;
    // After "action A" with the steps "if x", "set y" and "print z", A itself holds "if x" and its
    // chain runs A, set, print. The level's own list reads print, set, A.
    if (state->bFirstStepFree) {
        step = state->pAction;
        state->bFirstStepFree = false;
    } else {
        step = new strAIAction{};
        // The chain is linked through pBuilding, the step before this one, before AddToLevel puts
        // the record into the level's list. Its name stays empty, which is how Update tells a
        // later step from an action.
        if (s.pBuilding)
            s.pBuilding->pChain = step;
        AddToLevel(state->pLevel, step);
    }
    step->kind = keyword->kind;
    FillStepValues(step, line, keyword->params);
    // Moving the end forward makes the next step hang behind this one, so the chain keeps the
    // reading order.
    s.pBuilding = step;
    return true;
}

// Once-actions of one level that share a name are reported pair by pair.
void ReportTwinOnceActions(const strAILevel* level)
{
    // The inner loop starts behind a, so a pair is reported once. Three once-actions of one name
    // give three reports. Names are compared without regard to case, and nothing in the level is
    // changed.
    for (const strAIAction* a = level->pSteps; a; a = a->next) {
        if (!a->bOnce || !a->name[0])
            continue;
        for (const strAIAction* b = a->next; b; b = b->next) {
            if (!b->bOnce || !b->name[0] || StrCmpNoCase(a->name, b->name) != 0)
                continue;
            LogStr2("Swiat: ", level->name);
            LogStr4("Porownuje ", a->name, " z ", b->name);
            Console.Print(" *** Identyczne!");
        }
    }
}

} // namespace

bool GameAI::ReadScript(const char* path)
{
    CScriptFile file;
    // A missing path or a file that does not open leaves the levels untouched.
    if (!path || !file.Open(path))
        return false;
    strReadState state;
    // A level read earlier stays the one further lines add to until a new
    // "level" line, as within one file.
    state.pLevel = g_GameAIState.pLevels;
    // One byte more than the length given to the reader, which leaves room for a terminator.
    char line[AI_LINE_CHARS + 1];
    while (file.ReadNextLine(line, AI_LINE_CHARS)) {
        // Trimming comes before the empty test, so a line of blanks alone is skipped as well.
        TrimTrailingBlanks(line);
        if (!line[0])
            continue;
        // The order is fixed by the short circuit: a reader is asked when those before it have
        // refused the line. Each must return true for its own keywords even when it has to ignore
        // them.
        if (ReadLevelSetting(line, &state) || ReadActionLine(line, &state) || ReadVariableLine(line))
            continue;
        // The result is not used, so a line that no reader knows is passed over without a message.
        ReadStepLine(line, &state);
    }
    // The end of the chain must not outlast the file. An open action is not carried over either:
    // the next file needs its own action line before its steps.
    g_GameAIState.pBuilding = nullptr;
    return true;
}

void GameAI::ReadScripts()
{
    // Reading again replaces what an earlier read made.
    FreeLevels();
    // An open level carries over from file to file, so the order of the folder listing decides
    // where lines ahead of a file's first level line go.
    for (const plat::FolderEntry& entry : plat::ListFolder(AI_FOLDER, "*.txt")) {
        if (entry.isFolder || entry.name.empty() || entry.name[0] == '.')
            continue;
        const std::string path = std::string(AI_FOLDER) + "\\" + entry.name;
        ReadScript(path.c_str());
    }
}

// Walks the next lists and not pChain. A level's list holds actions and later steps alike, once
// each, so nothing is left behind or deleted twice.
void GameAI::FreeLevels()
{
    strGameAIState& s = g_GameAIState;
    strAILevel* level = s.pLevels;
    while (level) {
        strAIAction* step = level->pSteps;
        while (step) {
            // The next pointer is read before the record is deleted, as it cannot be read
            // afterwards.
            strAIAction* next = step->next;
            delete step;
            step = next;
        }
        strAILevel* next = level->next;
        delete level;
        level = next;
    }
    // The global pointers would now point at freed records. With pSelected null, Update and
    // ActivateAIAction return at once.
    s.pLevels = nullptr;
    s.pSelected = nullptr;
    s.pBuilding = nullptr;
}

// Gives the level read last, or null when nothing has been read. The pointer is good until
// FreeLevels runs.
strAILevel* GameAI::FirstLevel() { return g_GameAIState.pLevels; }
strAILevel* GameAI::SelectedLevel() { return g_GameAIState.pSelected; }
// Stops the scripts of the level without freeing it; SelectLevel can choose it again.
void GameAI::DeselectLevel() { g_GameAIState.pSelected = nullptr; }

void GameAI::SelectLevel()
{
    strGameAIState& s = g_GameAIState;
    // The old choice is dropped first, so a world without a level of its own ends with none
    // selected.
    s.pSelected = nullptr;
    // When two levels share a name, the one read later is found first and wins. Case does not
    // matter.
    for (strAILevel* level = s.pLevels; level; level = level->next)
        if (StrCmpNoCase(level->name, Engine.m_CurrentWorld) == 0) {
            s.pSelected = level;
            break;
        }
    // The settings are written when a level was found; otherwise they keep the values of the world
    // before.
    if (strAILevel* level = s.pSelected) {
        CopyCut(g_Settings.runworld, level->name);
        CopyCut(Engine.m_SecondWorld, level->levelD);
        g_Settings.LightPowerMultiplier = level->fLightPowerMultiplier;
    }
    // The check runs over all levels read, not just the selected one.
    for (const strAILevel* level = s.pLevels; level; level = level->next)
        ReportTwinOnceActions(level);
}

void GameAI::PreloadSounds()
{
    const strAILevel* level = g_GameAIState.pSelected;
    if (level) {
        // The level's list also contains the steps deep in a chain, so their sounds are found
        // without following pChain.
        for (const strAIAction* step = level->pSteps; step; step = step->next) {
            // An ambient text that starts with '*' or has no ".wav" in it is not loaded:
            // "*wind.wav" is passed over, "wind.wav" is cached if the file exists. A plain sound
            // step needs just an existing file.
            const bool ambient = step->kind == EAIStep::AmbientSound && step->text[0] != '*' &&
                                 ContainsNoCase(step->text, ".wav");
            if ((ambient || step->kind == EAIStep::Sound) && FileExists(step->text))
                CSoundCache::LoadToCache(step->text);
        }
        // Unlike the check in SelectLevel this one covers all named actions, once or not. It only
        // logs: ActivateAIAction still runs each action that bears the repeated name.
        for (const strAIAction* a = level->pSteps; a; a = a->next) {
            if (!a->name[0])
                continue;
            for (const strAIAction* b = a->next; b; b = b->next)
                if (b->name[0] && StrCmpNoCase(a->name, b->name) == 0)
                    LogStr2("*** Error! Repeated AI action name ", a->name);
        }
    }
    // The scripts are switched off at the end even without a selected level, so something has to
    // call SetActive again before Update does any work.
    SetActive(false);
}
