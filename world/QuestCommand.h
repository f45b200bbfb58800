// One command of a quest script and the table of command names: the
// position of a name in the table is the command's number.
#pragma once

#include <cstdint>

constexpr int QUEST_TEXT = 256;    // names, texts and options of a command
constexpr int QUEST_WORD = 64;     // camera objects, phases, animations, dialogue parameters

enum EQuestCommand : int32_t {
    QC_WAIT, QC_GOTO, QC_SET, QC_UNSET, QC_ACTIVATE, QC_HERO_DIALOGUE, QC_SUPER_LINE, QC_USE, QC_BEZIER_MOVE,
    QC_SOUND_AMBIENT, QC_MUSIC, QC_ENEMIES_DEAD, QC_SET_WARZONE, QC_SET_HIDE_ZONE, QC_ALLOW_SHOOTING,
    QC_FORBID_SHOOTING, QC_UNHIDE, QC_HIDE, QC_SET_ANIM, QC_SET_FAIL_ON_SHOT, QC_UNSET_FAIL_ON_SHOT,
    QC_MARK_CHARACTER, QC_UNMARK_CHARACTER, QC_WAIT_END_HERO_DIALOGUE, QC_ENEMY_DEAD, QC_START_WORLD, QC_ALLOW_OBE,
    QC_FORBID_OBE, QC_ALARM, QC_ROCKET, QC_SECTOR_SHOW, QC_SECTOR_HIDE, QC_FAR_Z, QC_CHECKPOINT, QC_KILL_EM_ALL,
    QC_MISSION_FAILED, QC_MOVEMENT_RADIUS_ON, QC_MOVEMENT_RADIUS_OFF, QC_COMBAT_MODE_ON, QC_COMBAT_MODE_OFF,
    QC_ALLOW_BEZIER_PASS_BLOCKERS, QC_FORBID_BEZIER_PASS_BLOCKERS, QC_SET_DETAILED_SHADOW, QC_IMMORTAL_CHARACTER,
    QC_MORTAL_CHARACTER, QC_SET_GRASS_WIDTH, QC_PANORAMIC_ON, QC_PANORAMIC_OFF, QC_SET_FAIL_ON_ENEMY_REACH,
    QC_UNSET_FAIL_ON_ENEMY_REACH, QC_CHARACTER_PHASE, QC_SET_ROTATE_TO_PLAYER, QC_UNSET_ROTATE_TO_PLAYER,
    QC_CHARACTER_TELEPORT, QC_CAMERA_MOVE, QC_CAMERA_STOP, QC_FOV, QC_FADE_OUT, QC_FADE_IN, QC_OBJECT_TELEPORT,
    QC_BLACK_OUT, QC_SOUND_3D, QC_SOUND, QC_PLAYER_START_MOVING_ON_OBJECT, QC_PLAYER_STOP_MOVING_ON_OBJECT,
    QC_WAIT_OBJECT_DESTROYED, QC_WIND_CALM, QC_WIND_NORMAL, QC_MOVE_CHARACTER, QC_SET_LOOK_AT, QC_UNSET_LOOK_AT,
    QC_ALLOW_CLOUDS, QC_FORBID_CLOUDS, QC_SET_HELI_SOUND, QC_UNSET_WARZONE, QC_UNSET_ALL_WARZONES,
    QC_SET_PLAYER_LOOK_AT, QC_UNSET_PLAYER_LOOK_AT, QC_SET_DOF_TARGET, QC_UNSET_DOF_TARGET, QC_DIALOGUE,
    QC_WAIT_END_DIALOGUE, QC_GUN_FORBID_DISMOUNTING, QC_GUN_ALLOW_DISMOUNTING, QC_GUN_DISMOUNT,
    QC_BATTLEFIELD_ENABLE, QC_SET_PHASE, QC_DELETE_CHARACTER, QC_BF_ATTACK, QC_GUN_FORBID_MOUNTING,
    QC_GUN_ALLOW_MOUNTING, QC_QUIT, QC_WHITE_ON, QC_WHITE_OFF, QC_SUPER_LINE0, QC_SUPER_LINE1, QC_SUPER_LINE2,
    QC_INDOOR_ON, QC_INDOOR_OFF, QC_ENTER, QC_EXIT, QC_ATTACH, QC_MOW, QC_SPILL, QC_GATHER_HAY, QC_MARK_FIELD,
    QC_UNMARK_FIELD, QC_FILL_GRAIN, QC_BALE, QC_INFO, QC_DETACH, QC_PLOW, QC_CULTIVATE, QC_SOW, QC_FERTILIZE,
    QC_ALLOW_FIELD_WORK, QC_FORBID_FIELD_WORK, QC_NEXT_ROUND, QC_AWARD, QC_SET_BOUGHT_COMBINE_NAME,
    QC_SET_BOUGHT_TRACTOR_NAME, QC_ENTER_SHOP, QC_CLEAN_STATES, QC_PLOW_AT_LEAST, QC_CULTIVATE_AT_LEAST,
    QC_HARVEST_AT_LEAST, QC_BALE_AT_LEAST, QC_WAIT_FOR_NEXT_YEAR, QC_SET_DAY,
    QC_COUNT
};

// The command names in table order (compared ignoring case).
extern const char* const QUEST_COMMAND_NAMES[QC_COUNT];

// One parsed command line (heap record of the command list).
struct QuestCommand {
    int32_t command;                   // position in the command table
    int32_t id;                        // sequence number given at parse time; saved games refer to it
    char name[QUEST_TEXT];             // first name parameter
    char secondName[QUEST_TEXT];       // second name parameter
    char text[QUEST_TEXT];             // "-text"
    float value;                       // seconds, distance, FOV, money ...
    int32_t day;                       // set_day
    int32_t count;                     // sector number, required field count
    char comment[QUEST_TEXT];          // "-comment"
    char cameraStart[QUEST_WORD];
    char cameraDestination[QUEST_WORD];
    char cameraTarget[QUEST_WORD];
    char objective[QUEST_TEXT];        // "-objective"
    char waypoint[QUEST_TEXT];         // "-waypoint"
    char explosiveTarget[QUEST_TEXT];  // "-explosive_target"
    char bezier[QUEST_TEXT];           // bezier_move's path, "-bezier"
    char gotoTarget[QUEST_TEXT];       // "-goto"; move_character's target
    uint8_t dontInterrupt;
    uint8_t alwaysInSight;
    char phaseOnTarget[QUEST_WORD];
    char movingAnim[QUEST_WORD];       // default "bieg"
    uint8_t eyesOnly;
    float distance;                    // default 10 (set_warzone 20, allow_shooting 40, enemy_dead 0)
    char dialogueParams[3][QUEST_WORD];
    float burst;
    float burstInterval;
    uint8_t display;
    uint8_t loop;
    uint8_t stopRunningWhenShot;
    QuestCommand* previous;
    QuestCommand* next;
};
