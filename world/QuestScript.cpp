// Quest scripts: choosing the world's script, reading it with its one level
// of "#include", and parsing each line into a command with its checks.
#include "world/QuestSystem.h"

#include "core/base/FileUtil.h"
#include "core/base/ScriptLine.h"
#include "core/base/TextCase.h"
#include "core/base/TextCopy.h"
#include "core/engine/Engine.h"
#include "platform/os/Os.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Turns the current world's text script into a doubly linked list of commands hung on
// g_QuestSystem, in script order. OnEnterWorld clears the old list and then calls LoadScript,
// which picks a file through FindScript and hands its lines to ParseLine. Each recognised line
// becomes one command: it is appended with defaults, then its positional words are read, then its
// options. Checks only write to an error file; a command that fails one stays in the list with the
// values read so far. The checks look objects up in the engine, so the world's objects must be
// there before the script is read.
strQuestSystem g_QuestSystem;

// Indexed by command number: ParseLine takes the index of the matching name as the command, and
// CheckName prints the name back by that index. The order must therefore follow the QC_ constants
// exactly. A name left out would shift those after it and leave a null pointer at the end, which
// ParseLine would pass to the comparison.
const char* const QUEST_COMMAND_NAMES[QC_COUNT] = {
    "wait", "goto", "set", "unset", "activate", "hero_dialogue", "super_line", "use", "bezier_move", "sound_ambient",
    "music", "enemies_dead", "set_warzone", "set_hide_zone", "allow_shooting", "forbid_shooting", "unhide", "hide",
    "set_anim", "set_fail_on_shot", "unset_fail_on_shot", "mark_character", "unmark_character",
    "wait_end_hero_dialogue", "enemy_dead", "start_world", "allow_OBE", "forbid_OBE", "alarm", "rocket",
    "sector_show", "sector_hide", "far_z", "checkpoint", "kill_em_all", "mission_failed", "movement_radius_on",
    "movement_radius_off", "combat_mode_on", "combat_mode_off", "allow_bezier_pass_blockers",
    "forbid_bezier_pass_blockers", "set_detailed_shadow", "immortal_character", "mortal_character",
    "set_grass_width", "panoramic_on", "panoramic_off", "set_fail_on_enemy_reach", "unset_fail_on_enemy_reach",
    "character_phase", "set_rotate_to_player", "unset_rotate_to_player", "character_teleport", "camera_move",
    "camera_stop", "fov", "fade_out", "fade_in", "object_teleport", "black_out", "sound_3d", "sound",
    "player_start_moving_on_object", "player_stop_moving_on_object", "wait_object_destroyed", "wind_calm",
    "wind_normal", "move_character", "set_look_at", "unset_look_at", "allow_clouds", "forbid_clouds",
    "set_heli_sound", "unset_warzone", "unset_all_warzones", "set_player_look_at", "unset_player_look_at",
    "set_dof_target", "unset_dof_target", "dialogue", "wait_end_dialogue", "gun_forbid_dismounting",
    "gun_allow_dismounting", "gun_dismount", "battlefield_enable", "set_phase", "delete_character", "BF_attack",
    "gun_forbid_mounting", "gun_allow_mounting", "quit", "white_on", "white_off", "super_line0", "super_line1",
    "super_line2", "indoor_on", "indoor_off", "enter", "exit", "attach", "mow", "spill", "gather_hay", "mark_field",
    "unmark_field", "fill_grain", "bale", "info", "detach", "plow", "cultivate", "sow", "fertilize",
    "allow_field_work", "forbid_field_work", "next_round", "award", "set_bought_combine_name",
    "set_bought_tractor_name", "enter_shop", "clean_states", "plow_at_least", "cultivate_at_least",
    "harvest_at_least", "bale_at_least", "wait_for_next_year", "set_day",
};

namespace {

constexpr char QUEST_FOLDER[] = "scripts\\quests";
// Longest line handed to the reader; the buffers are one character larger to leave room for the
// terminator.
constexpr int QUEST_LINE_CHARS = 256;
constexpr int QUEST_PATH_CHARS = 512;
// Wide enough for a whole script line quoted inside a message, as ParseLine does for an unknown
// command.
constexpr int ERROR_LINE_CHARS = 768;

// One line of a quest-error file.
void ReportTo(const char* file, const char* format, ...)
{
    char line[ERROR_LINE_CHARS];
    va_list args;
    va_start(args, format);
    // Bounded by the buffer, so a message longer than 767 characters is cut rather than
    // overrunning it.
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    // Appends, so reports from one load pile up in order; OnEnterWorld removes the quest error
    // file before a new load.
    AppendLineToFile(file, line);
}

// For problems in commands and parameters. Trouble with "#include" lines goes to
// QUEST_INCLUDE_ERRORS_FILE through ReportTo directly.
#define REPORT(...) ReportTo(QUEST_ERRORS_FILE, __VA_ARGS__)

bool ObjectExists(const char* name) { return Engine.FindObjectByName(name, false, false) != nullptr; }

// Word 0 is the command itself, so parameters start at 1. Callers take an empty string to mean
// that the line has no such word.
std::string Word(const char* line, int n) { return GetToken(line, n); }

// How the positional parameters of a command are read.
enum class EPositional : uint8_t {
    None,          // options begin at word 1
    NoneSkipOne,   // options begin at word 2
    Name,          // name
    Value,         // value
    Count,         // count
    Day,           // day
    NameName,      // name, second name
    NameValue,     // name, value
    Sound3D,       // sound file, object, radius
    CameraMove,    // start, destination, target, speed
    MoveCharacter, // name, goto target
    Dialogue,      // name, then three 64-character parameters
};

// Maps a command to the shape of its fixed parameters. ReadPositional switches on the result, so a
// new command that fits an existing shape needs only a case here, plus any checks of its own.
EPositional PositionalOf(int32_t command)
{
    switch (command) {
    case QC_WAIT: case QC_FADE_OUT: case QC_FADE_IN: case QC_WHITE_ON: case QC_WHITE_OFF: case QC_FOV:
    case QC_AWARD: case QC_FAR_Z: case QC_SET_GRASS_WIDTH: case QC_KILL_EM_ALL: case QC_MOVEMENT_RADIUS_ON:
    case QC_SET_FAIL_ON_SHOT: case QC_ENEMIES_DEAD:
        return EPositional::Value;
    case QC_PLOW_AT_LEAST: case QC_CULTIVATE_AT_LEAST: case QC_HARVEST_AT_LEAST: case QC_BALE_AT_LEAST:
    case QC_SECTOR_SHOW: case QC_SECTOR_HIDE:
        return EPositional::Count;
    case QC_SET_DAY:
        return EPositional::Day;
    case QC_SET_PHASE: case QC_CHARACTER_TELEPORT: case QC_OBJECT_TELEPORT: case QC_BEZIER_MOVE:
    case QC_PLAYER_START_MOVING_ON_OBJECT: case QC_SET_HELI_SOUND: case QC_ROCKET: case QC_SET_ANIM:
    case QC_CHARACTER_PHASE: case QC_SET_LOOK_AT:
        return EPositional::NameName;
    case QC_SET_PLAYER_LOOK_AT:
        return EPositional::NameValue;
    case QC_SOUND_3D:
        return EPositional::Sound3D;
    case QC_CAMERA_MOVE:
        return EPositional::CameraMove;
    case QC_MOVE_CHARACTER:
        return EPositional::MoveCharacter;
    case QC_DIALOGUE:
        return EPositional::Dialogue;
    case QC_PANORAMIC_ON: case QC_PANORAMIC_OFF: case QC_QUIT:
        return EPositional::NoneSkipOne;
    case QC_WAIT_END_HERO_DIALOGUE: case QC_WAIT_END_DIALOGUE: case QC_CLEAN_STATES: case QC_WAIT_FOR_NEXT_YEAR:
    case QC_UNSET_FAIL_ON_SHOT: case QC_ALLOW_OBE: case QC_FORBID_OBE: case QC_MISSION_FAILED:
    case QC_MOVEMENT_RADIUS_OFF: case QC_COMBAT_MODE_ON: case QC_COMBAT_MODE_OFF: case QC_UNSET_FAIL_ON_ENEMY_REACH:
    case QC_CAMERA_STOP: case QC_BLACK_OUT: case QC_PLAYER_STOP_MOVING_ON_OBJECT: case QC_ALLOW_CLOUDS:
    case QC_FORBID_CLOUDS: case QC_GUN_FORBID_DISMOUNTING: case QC_GUN_ALLOW_DISMOUNTING: case QC_INDOOR_ON:
    case QC_INDOOR_OFF: case QC_NEXT_ROUND: case QC_ENTER_SHOP: case QC_WIND_CALM: case QC_WIND_NORMAL:
    case QC_UNSET_ALL_WARZONES: case QC_UNSET_PLAYER_LOOK_AT: case QC_UNSET_DOF_TARGET:
        return EPositional::None;
    default:
        // A command without parameters must be listed under None above. If it fell through to
        // here, its first option would be taken as the name, and a bare line would be reported as
        // having a NULL parameter.
        return EPositional::Name;   // every other command takes one name
    }
}

// Names that the per-command checks report by their own spelling.
const char* NullParameterName(int32_t command)
{
    switch (command) {
    case QC_GOTO: return "GOTO";
    case QC_SET_WARZONE: return "SET_WARZONE";
    case QC_SET_FAIL_ON_ENEMY_REACH: return "SET_FAIL_ON_ENEMY_REACH";
    case QC_WAIT_OBJECT_DESTROYED: return "WAIT_OBJECT_DESTROYED";
    case QC_SET_ROTATE_TO_PLAYER: return "SET_ROTATE_TO_PLAYER";
    case QC_UNSET_ROTATE_TO_PLAYER: return "UNSET_ROTATE_TO_PLAYER";
    default: return nullptr;
    }
}

// The checks of one-name commands.
void CheckName(const QuestCommand& c, int line)
{
    // Null for most commands. The target check further down prints it with %s, so each command
    // grouped there needs an entry in NullParameterName.
    const char* special = NullParameterName(c.command);
    // battlefield_enable is let through with an empty name because its own case below reports that
    // as a wrong direction.
    if (!c.name[0] && c.command != QC_BATTLEFIELD_ENABLE) {
        if (special)
            REPORT("%i: %s command with NULL parameter!", line, special);
        else
            REPORT("%i: %s command with NULL parameter!", line, QUEST_COMMAND_NAMES[c.command]);
        // An empty name gets this one report; looking it up in the world as well would add a
        // second, misleading one.
        return;
    }
    switch (c.command) {
    case QC_USE: case QC_ACTIVATE: case QC_FORBID_SHOOTING: case QC_ALLOW_SHOOTING:
        // A name containing "_g" in either case is not looked up, so it raises no warning even
        // when no object carries it.
        if (!ContainsNoCase(c.name, "_g") && !ObjectExists(c.name))
            REPORT("%i: warning: %s does not exist in the world!", line, c.name);
        break;
    case QC_SET_WARZONE:
        // A name starting with '*' is accepted without a lookup.
        if (c.name[0] != '*' && !ObjectExists(c.name))
            REPORT("%i: SET_WARZONE: target does not exist!", line);
        break;
    case QC_SET_FAIL_ON_ENEMY_REACH: case QC_WAIT_OBJECT_DESTROYED: case QC_SET_ROTATE_TO_PLAYER:
    case QC_UNSET_ROTATE_TO_PLAYER:
        if (!ObjectExists(c.name))
            REPORT("%i: %s: target does not exist!", line, special);
        break;
    case QC_BATTLEFIELD_ENABLE: {
        static constexpr const char* DIRECTIONS[] = {"n", "e", "s", "w", "ne", "nw", "se", "sw"};
        bool known = false;
        // The comparison is case-sensitive, unlike that of command and option words: "ne" passes,
        // "NE" is reported.
        for (const char* d : DIRECTIONS)
            known = known || std::strcmp(c.name, d) == 0;
        if (!known) {
            REPORT("%i: Battlefield_enable command with wrong direction!", line);
            REPORT("Proper directions are: s, n, w, e, ne, nw, se, sw ONLY.");
        }
        break;
    }
    default:
        break;
    }
}

// Reports values out of range but leaves them as read. atof gives 0 for a missing or non-numeric
// word, so "wait" and "wait abc" both arrive here as 0 and are reported as a zero parameter. Value
// commands without a case here, such as fov or fade_in, accept 0 silently.
void CheckValue(const QuestCommand& c, int line)
{
    switch (c.command) {
    case QC_WAIT:
        if (c.value == 0.0f)
            REPORT("%i: WAIT command with zero parameter!", line);
        break;
    case QC_FAR_Z:
        if (c.value < 1.0f)
            REPORT("%i: FAR_Z command with parameter<1.0f!", line);
        break;
    case QC_SET_GRASS_WIDTH:
        if (c.value < 1.0f)
            REPORT("%i: SET_GRASS_WIDTH command with parameter<1.0f!", line);
        break;
    case QC_KILL_EM_ALL:
        if (c.value < 1.0f)
            REPORT("%i: KILL_EM_ALL command with parameter<1.0f!", line);
        break;
    case QC_MOVEMENT_RADIUS_ON:
        if (c.value < 0.0f)
            REPORT("%i: movement_radious_on command with parameter<0.0f!", line);
        break;
    case QC_SET_FAIL_ON_SHOT:
        if (c.value == 0.0f)
            REPORT("%i: SET_FAIL_ON_SHOOT command with zero parameter!", line);
        break;
    case QC_ENEMIES_DEAD:
        if (c.value < 1.0f)
            REPORT("%i: ENEMIES_DEAD command less than 1 meters!", line);
        break;
    default:
        break;
    }
}

void CheckCount(const QuestCommand& c, int line)
{
    // Only zero is reported, which is also what atoi gives for a missing or non-numeric word. A
    // negative count passes.
    if (c.count != 0)
        return;
    if (c.command == QC_SECTOR_SHOW)
        REPORT("%i: SECTOR_SHOW command with zero parameter!", line);
    else if (c.command == QC_SECTOR_HIDE)
        REPORT("%i: SECTOR_HIDE command with zero parameter!", line);
    else
        REPORT("%i: command with zero parameter!", line);
}

// The checks of commands with an object (or file) and a second name.
void CheckNameName(const QuestCommand& c, int line)
{
    struct strNames {
        int32_t command;
        const char* label;
        const char* secondLabel;   // what a missing second name is called
    };
    // These commands share one pattern: the first name must be an existing object and the second
    // must not be empty. The second name is never looked up in the world, since it names an
    // animation, sound, phase or bezier.
    static constexpr strNames OBJECT_COMMANDS[] = {
        {QC_BEZIER_MOVE, "BEZIER_MOVE", "Bezier name"},
        {QC_PLAYER_START_MOVING_ON_OBJECT, "PLAYER_START_MOVING_ON_OBJECT", "anim name"},
        {QC_SET_HELI_SOUND, "SET_HELI_SOUND", "sound name"},
        {QC_ROCKET, "ROCKET", "anim name"},
        {QC_SET_ANIM, "SET_ANIM", "anim name"},
        {QC_CHARACTER_PHASE, "CHARACTER_PHASE", "phase"},
    };
    for (const strNames& n : OBJECT_COMMANDS) {
        if (n.command != c.command)
            continue;
        if (!c.name[0])
            REPORT("%i: %s command with NULL object!", line, n.label);
        else if (!ObjectExists(c.name))
            REPORT("%i: %s command: object %s does not exist!", line, n.label, c.name);
        // ReadPositional stores the second word of bezier_move in the bezier field and that of the
        // others in secondName, so the check has to look in the same place.
        const bool secondEmpty = c.command == QC_BEZIER_MOVE ? !c.bezier[0] : !c.secondName[0];
        if (secondEmpty)
            REPORT("%i: %s command with NULL %s!", line, n.label, n.secondLabel);
        // A command found in the table is finished here; the switch below handles only those that
        // do not fit the pattern.
        return;
    }
    switch (c.command) {
    // Only emptiness is checked for set_phase and for set_look_at below; neither name has to match
    // an object in the world.
    case QC_SET_PHASE:
        if (!c.name[0])
            REPORT("%i: SET_PHASE command with NULL parameter!", line);
        if (!c.secondName[0])
            REPORT("%i: SET_PHASE command with NULL phase!", line);
        break;
    case QC_CHARACTER_TELEPORT:
    // Both ends of a teleport must be existing objects, so each name is checked on its own and one
    // line can give two reports.
    case QC_OBJECT_TELEPORT: {
        const char* label = c.command == QC_CHARACTER_TELEPORT ? "CHARACTER_TELEPORT" : "OBJECT_TELEPORT";
        const char* missing = c.command == QC_CHARACTER_TELEPORT ? "respawner does not exist!" : "object does not exist!";
        if (!c.name[0])
            REPORT("%i: %s command with NULL parameter!", line, label);
        else if (!ObjectExists(c.name))
            REPORT("%i: %s: %s", line, label, missing);
        if (!c.secondName[0])
            REPORT("%i: %s command with NULL target!", line, label);
        else if (!ObjectExists(c.secondName))
            REPORT("%i: %s: target does not exist!", line, label);
        break;
    }
    case QC_SET_LOOK_AT:
        if (!c.name[0])
            REPORT("%i: SET_LOOK_AT command with NULL object!", line);
        if (!c.secondName[0])
            REPORT("%i: SET_LOOK_AT command with NULL target!", line);
        break;
    default:
        break;
    }
}

// A new command with its defaults, appended to the list.
QuestCommand* AppendCommand(int32_t command)
{
    // The braces zero the whole command: flags off, texts empty, links null. Only defaults other
    // than zero need setting below.
    QuestCommand* c = new QuestCommand{};
    c->command = command;
    strQuestSystem& q = g_QuestSystem;
    // Ids count up from 0 in list order, and a saved game stores the current command by this id.
    // Adding or removing a command line in a script therefore shifts the ids after it, and an
    // older save may then resume at a different command.
    c->id = q.iIdCounter++;
    CopyCut(c->movingAnim, "bieg");
    c->distance = 10.0f;
    if (command == QC_SET_WARZONE)
        c->distance = 20.0f;
    else if (command == QC_ALLOW_SHOOTING) {
        c->distance = 40.0f;
        c->burst = 5.0f;
        c->burstInterval = 1.0f;
    } else if (command == QC_ENEMY_DEAD)
        c->distance = 0.0f;
    QuestCommand* last = q.pHead;
    // Walks to the tail for each new command, so loading time grows with the square of the
    // script's length. No tail pointer is kept that would have to stay in step with pHead.
    while (last && last->next)
        last = last->next;
    if (last) {
        last->next = c;
        c->previous = last;
    } else {
        q.pHead = c;
    }
    return c;
}

// Reads the positional parameters; returns the word the options begin at.
int ReadPositional(QuestCommand* c, const char* line, int lineNumber)
{
    // The returned index must equal one plus the number of words taken, or ReadOptions would read
    // a parameter as an option. For "goto gate -distance 5", word 1 is the name, 2 is returned,
    // and ReadOptions starts at "-distance".
    switch (PositionalOf(c->command)) {
    case EPositional::None:
        return 1;
    case EPositional::NoneSkipOne:
        // Word 1 is passed over unread, so an option placed directly after such a command has no
        // effect.
        return 2;
    case EPositional::Name:
        CopyCut(c->name, Word(line, 1).c_str());
        // For sound the name is a file, so it is looked up on disk rather than among the world's
        // objects as CheckName might do.
        if (c->command == QC_SOUND) {
            if (!c->name[0])
                REPORT("%i: SOUND command with NULL object!", lineNumber);
            else if (!FileExists(c->name))
                REPORT("%i: SOUND command: file %s does not exist!", lineNumber, c->name);
        } else {
            CheckName(*c, lineNumber);
        }
        return 2;
    case EPositional::Value:
        c->value = static_cast<float>(std::atof(Word(line, 1).c_str()));
        CheckValue(*c, lineNumber);
        return 2;
    case EPositional::Count:
        c->count = std::atoi(Word(line, 1).c_str());
        CheckCount(*c, lineNumber);
        return 2;
    case EPositional::Day:
        c->day = std::atoi(Word(line, 1).c_str());
        return 2;
    case EPositional::NameName:
        CopyCut(c->name, Word(line, 1).c_str());
        // The same field is filled by the "-bezier" option, so that option on a bezier_move line
        // replaces this word.
        if (c->command == QC_BEZIER_MOVE)
            CopyCut(c->bezier, Word(line, 2).c_str());
        else
            CopyCut(c->secondName, Word(line, 2).c_str());
        CheckNameName(*c, lineNumber);
        return 3;
    case EPositional::NameValue:
        CopyCut(c->name, Word(line, 1).c_str());
        c->value = static_cast<float>(std::atof(Word(line, 2).c_str()));
        return 3;
    case EPositional::Sound3D:
        CopyCut(c->name, Word(line, 1).c_str());
        CopyCut(c->secondName, Word(line, 2).c_str());
        // A missing radius reads as 0 and is caught by the check for less than 1 below.
        c->value = static_cast<float>(std::atof(Word(line, 3).c_str()));
        if (!c->name[0])
            REPORT("%i: Sound_3D command with NULL sound name!", lineNumber);
        else if (!FileExists(c->name))
            REPORT("%i: Sound_3D command: file %s does not exist!", lineNumber, c->name);
        if (!c->secondName[0])
            REPORT("%i: Sound_3D command with NULL object name!", lineNumber);
        else if (!ObjectExists(c->secondName))
            REPORT("%i: Sound_3D command can't find object %s!", lineNumber, c->secondName);
        if (c->value < 1.0f)
            REPORT("%i: Sound_3D with radius <1.0f!", lineNumber);
        return 4;
    case EPositional::CameraMove:
        CopyCut(c->cameraStart, Word(line, 1).c_str());
        CopyCut(c->cameraDestination, Word(line, 2).c_str());
        CopyCut(c->cameraTarget, Word(line, 3).c_str());
        // The speed is stored without a check; a missing word gives 0.
        c->value = static_cast<float>(std::atof(Word(line, 4).c_str()));
        if (!ObjectExists(c->cameraStart))
            REPORT("%i: CAMERA_MOVE: start object %s does not exist!", lineNumber, c->cameraStart);
        if (!ObjectExists(c->cameraDestination))
            REPORT("%i: CAMERA_MOVE: dest object %s does not exist!", lineNumber, c->cameraDestination);
        if (!ObjectExists(c->cameraTarget))
            REPORT("%i: CAMERA_MOVE: target object %s does not exist!", lineNumber, c->cameraTarget);
        return 5;
    case EPositional::MoveCharacter:
        CopyCut(c->name, Word(line, 1).c_str());
        // Shares its field with the "-goto" option, which is read later and would replace this
        // target.
        CopyCut(c->gotoTarget, Word(line, 2).c_str());
        if (!c->name[0])
            REPORT("%i: MOVE_CHARACTER command with NULL object!", lineNumber);
        if (!c->gotoTarget[0])
            REPORT("%i: MOVE_CHARACTER command with NULL target!", lineNumber);
        else if (!ObjectExists(c->gotoTarget))
            REPORT("%i: MOVE_CHARACTER command: can't find target %s!", lineNumber, c->gotoTarget);
        return 3;
    case EPositional::Dialogue:
        CopyCut(c->name, Word(line, 1).c_str());
        // Takes words 2 to 4 as they stand, with no report when they are missing. An option
        // written before all three are filled is stored as a dialogue parameter.
        for (int i = 0; i < 3; ++i)
            CopyCut(c->dialogueParams[i], Word(line, 2 + i).c_str());
        return 5;
    }
    // Not reached for a listed kind: each case above returns its own index.
    return 1;
}

// The optional parameters from word `first` on.
void ReadOptions(QuestCommand* c, const char* line, int first, int lineNumber)
{
    struct strTextOption {
        const char* word;
        char* field;
        size_t capacity;
        const char* nullMessage;   // null: an empty value is accepted
    };
    // The entries point into this very command's fields, so the table is built anew on each call
    // and cannot be static.
    const strTextOption TEXT_OPTIONS[] = {
        {"-comment", c->comment, sizeof(c->comment), "%i: -COMMENT param with NULL!"},
        {"-text", c->text, sizeof(c->text), "%i: -TEXT param with NULL!"},
        {"-objective", c->objective, sizeof(c->objective), "%i: -OBJECTIVE param with NULL!"},
        {"-waypoint", c->waypoint, sizeof(c->waypoint), "%i: -WAYPOINT param with NULL!"},
        {"-explosive_target", c->explosiveTarget, sizeof(c->explosiveTarget), "%i: -EXPLOSIVE_TARGET param with NULL!"},
        {"-goto", c->gotoTarget, sizeof(c->gotoTarget), "%i: -GOTO param with NULL!"},
        {"-bezier", c->bezier, sizeof(c->bezier), "%i: -BEZIER param with NULL!"},
        {"-moving_anim", c->movingAnim, sizeof(c->movingAnim), "%i: -MOVING_ANIM param with NULL!"},
        {"-phase_on_target", c->phaseOnTarget, sizeof(c->phaseOnTarget), nullptr},
    };
    const struct {
        const char* word;
        uint8_t* flag;
    } FLAG_OPTIONS[] = {
        {"-display", &c->display}, {"-loop", &c->loop}, {"-stop_running_when_shot", &c->stopRunningWhenShot},
        {"-dont_interrupt", &c->dontInterrupt}, {"-eyes_only", &c->eyesOnly}, {"-always_in_sight", &c->alwaysInSight},
    };

    // Runs until the words end or a "//" starts a trailing comment. An option with a value
    // advances w itself, so the loop's own step lands on the next option. With "-distance 5 -loop"
    // from word 2: w goes to 3 for the 5, then to 4 for "-loop".
    for (int w = first;; ++w) {
        const std::string word = Word(line, w);
        if (word.empty() || word.compare(0, 2, "//") == 0)
            return;
        bool known = false;
        for (const strTextOption& option : TEXT_OPTIONS) {
            if (StrCmpNoCase(word.c_str(), option.word) != 0)
                continue;
            // The next word is taken whatever it is: in "-text -loop" the text becomes "-loop" and
            // the flag stays off.
            const std::string value = Word(line, ++w);
            if (value.empty() && option.nullMessage) {
                // The message serves as the format string and holds a single %i for the line
                // number; a new message must keep to that.
                REPORT(option.nullMessage, lineNumber);
                // Reading stops at the first bad option, so any options after it on the line are
                // dropped. Those before it remain set.
                return;
            }
            CopyCut(option.field, option.capacity, value.c_str());
            known = true;
            break;
        }
        for (const auto& option : FLAG_OPTIONS) {
            if (!known && StrCmpNoCase(word.c_str(), option.word) == 0) {
                *option.flag = 1;
                known = true;
            }
        }
        if (known)
            continue;
        if (StrCmpNoCase(word.c_str(), "-distance") == 0) {
            c->distance = static_cast<float>(std::atof(Word(line, ++w).c_str()));
            // The value is already stored when it is reported. set_warzone is exempt, so it may
            // carry a distance of 1 or less.
            if (c->distance <= 1.0f && c->command != QC_SET_WARZONE) {
                REPORT("%i: -DISTANCE param less than 1.0f!", lineNumber);
                return;
            }
        } else if (StrCmpNoCase(word.c_str(), "-burst") == 0) {
            c->burst = static_cast<float>(std::atof(Word(line, ++w).c_str()));
            if (c->burst < 0.0f) {
                REPORT("%i: -BURST param less than 0.0f!", lineNumber);
                return;
            }
        } else if (StrCmpNoCase(word.c_str(), "-burst_interval") == 0) {
            c->burstInterval = static_cast<float>(std::atof(Word(line, ++w).c_str()));
            if (c->burstInterval < 0.0f) {
                REPORT("%i: -BURST_INTERVAL param less than 0.0f!", lineNumber);
                return;
            }
        } else {
            // An unknown word also ends the line, because there is no telling whether the word
            // after it is its value.
            REPORT("%i: unknown param %s", lineNumber, word.c_str());
            return;
        }
    }
}

// The first "world" line of a quest file names its world.
bool NamesCurrentWorld(const char* path)
{
    FILE* file = plat::OpenFile(path, "rt");
    if (!file)
        return false;
    char line[QUEST_LINE_CHARS + 1];
    bool matches = false;
    // Lines before the "world" line are skipped, and the first such line decides; later ones are
    // not looked at. A file without one does not match.
    while (ReadNextScriptLine(line, file, QUEST_LINE_CHARS)) {
        if (!IsKeyword(line, "world"))
            continue;
        matches = StrCmpNoCase(GetLineRest(line), Engine.m_CurrentWorld) == 0;
        break;
    }
    std::fclose(file);
    return matches;
}

} // namespace

// Returns a static buffer that the next call overwrites, so callers should copy it. An empty
// string, never null, means that no script names this world. If several do, the first one in the
// folder listing wins.
const char* QuestSystem::FindScript()
{
    static char path[QUEST_PATH_CHARS];
    path[0] = 0;
    for (const plat::FolderEntry& entry : plat::ListFolder(QUEST_FOLDER, "*.txt")) {
        // Folders and names beginning with a dot are passed over even if they match the pattern.
        if (entry.isFolder || entry.name.empty() || entry.name[0] == '.')
            continue;
        std::snprintf(path, sizeof(path), "%s\\%s", QUEST_FOLDER, entry.name.c_str());
        if (NamesCurrentWorld(path))
            return path;
    }
    // The buffer still holds the last file tried, so it must be emptied to signal that nothing
    // matched.
    path[0] = 0;
    return path;
}

// Adds at most one command to the list. Null, blank and one-character lines, comments and the
// "world" line are skipped silently, so an included file may carry a "world" line of its own
// without harm.
void QuestSystem::ParseLine(const char* rawLine, int lineNumber)
{
    const char* line = rawLine ? rawLine : "";
    while (*line == ' ')
        ++line;
    if (std::strlen(line) < 2 || std::strncmp(line, "//", 2) == 0 || IsKeyword(line, "world"))
        return;
    const std::string first = Word(line, 0);
    int32_t command = -1;
    // Case does not matter here: "GoTo" finds "goto".
    for (int32_t i = 0; i < QC_COUNT; ++i)
        if (StrCmpNoCase(first.c_str(), QUEST_COMMAND_NAMES[i]) == 0) {
            command = i;
            break;
        }
    if (command < 0) {
        REPORT("%i: Improper command: %s", lineNumber, first.c_str());
        REPORT("The whole line is \"%s\"", line);
        // Leaves before AppendCommand, so an unknown command takes no id and leaves no gap in the
        // numbering.
        return;
    }
    // Appended before its parameters are read, so the command joins the list even when the checks
    // below complain about it.
    QuestCommand* c = AppendCommand(command);
    const int firstOption = ReadPositional(c, line, lineNumber);
    ReadOptions(c, line, firstOption, lineNumber);
}

// Appends to whatever list exists, so FreeScript has to run first. Without a matching script or a
// readable file it returns quietly and the list stays empty.
void QuestSystem::LoadScript()
{
    // Copied, since FindScript hands out its static buffer.
    const std::string path = FindScript();
    if (path.empty())
        return;
    FILE* file = plat::OpenFile(path.c_str(), "rt");
    if (!file)
        return;
    char line[QUEST_LINE_CHARS + 1];
    int lineNumber = 0;
    while (ReadNextScriptLine(line, file, QUEST_LINE_CHARS)) {
        ++lineNumber;
        if (!line[0])
            continue;
        if (!IsKeyword(line, "#include")) {
            ParseLine(line, lineNumber);
            continue;
        }
        // Kept as a string of its own, because the loop below reads the included file into the
        // same line buffer.
        const std::string name = GetLineRest(line);
        char includePath[QUEST_PATH_CHARS];
        std::snprintf(includePath, sizeof(includePath), "%s\\%s", QUEST_FOLDER, name.c_str());
        FILE* include = plat::OpenFile(includePath, "rt");
        if (!include) {
            ReportTo(QUEST_INCLUDE_ERRORS_FILE, "#include %s - can't open file!", name.c_str());
            // A missing include is skipped and the rest of the main script is still read.
            continue;
        }
        while (ReadNextScriptLine(line, include, QUEST_LINE_CHARS)) {
            ++lineNumber;
            if (!line[0])
                continue;
            // One level only: a nested "#include" is reported and passed over, which also keeps a
            // file that includes itself from recursing.
            if (IsKeyword(line, "#include"))
                ReportTo(QUEST_INCLUDE_ERRORS_FILE, "Nesting #include commands FORBIDDEN!");
            else
                ParseLine(line, lineNumber);
        }
        std::fclose(include);
    }
    std::fclose(file);
}

// Deletes every command and empties the warzones. Pointers to commands held elsewhere are invalid
// afterwards.
void QuestSystem::FreeScript()
{
    strQuestSystem& q = g_QuestSystem;
    QuestCommand* node = q.pHead;
    // Steps back to the true first node, so nothing is left behind even if pHead points into the
    // middle of the list.
    while (node && node->previous)
        node = node->previous;
    while (node) {
        // The link must be read before the node is deleted.
        QuestCommand* next = node->next;
        delete node;
        node = next;
    }
    q.pHead = nullptr;
    // Cleared along with the head, as it would otherwise point at a deleted command.
    q.pCurrent = nullptr;
    for (strWarzone& zone : q.Warzones)
        zone = strWarzone{};
}

// Must run after the engine knows the current world's name, which FindScript compares with, and
// before QuestSystem::Load, which searches the new list for the saved id and fills in the warzones
// and flags reset here.
void QuestSystem::OnEnterWorld()
{
    // Done before loading, so the file holds only the reports of this world's script.
    plat::RemoveFile(QUEST_ERRORS_FILE);
    FreeScript();
    strQuestSystem& q = g_QuestSystem;
    // Restarting at 0 before the load gives the same script the same ids on each visit, which
    // saved games rely on.
    q.iIdCounter = 0;
    LoadScript();
    q.bActive = false;
    // Loading builds the list but starts nothing: there is no current command until one is set.
    q.pCurrent = nullptr;
    for (strWarzone& zone : q.Warzones)
        zone = strWarzone{};
    q.bFailOnShot = false;
    q.bShotTaken = false;
    q.bFovOverride = false;
    q.bWarningShown = false;
}
