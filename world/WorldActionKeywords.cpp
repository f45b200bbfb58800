// Keyword sub-readers of the world file: object actions (one descriptor
// table for the action keywords), light control, bezier movement and the
// attached effect. Each reads the object's current block, changes the fields
// its keyword names and hands the block back, so the keywords of one family
// may stand in any order and on several lines.
#include "world/WorldMgr.h"

#include "core/actions/Action.h"
#include "core/actions/BezierMovers.h"
#include "core/base/CNumber.h"
#include "core/console/Console.h"
#include "core/objects/Object.h"
#include "core/objects/ObjectBlocks.h"
#include "core/objects/ObjectOps.h"
#include "world/WorldReadState.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

// ---- The action keywords ---------------------------------------------------------

enum class EActionValue : uint8_t {
    Flag32,             // int32: 1 when the integer read is not 0
    Flag8,              // uint8, likewise
    Int32,
    Float,
    RealToInt,          // a real, truncated to an int32
    Text,               // copied within `limit` (terminator included)
    CameraPositioning,  // w1 flag, w2-w7 reals, w8 flag: the whole sub-record
    ShowSector,         // w1 index, w2 integer: entry w1 of the list
    HideSector,
};

// Word numbers in the table start at 1, which leaves 0 free as the mark for "take everything after
// the keyword".
constexpr int REST = 0;   // the value is the rest of the line

// One row describes one value, not one keyword: a keyword with five values has five rows that
// share its text and differ in word number and field. Adding a value to a keyword means adding a
// row; ApplyActionValue needs a new case only for a new kind of value.
struct strActionKeyword {
    const char* keyword;
    int8_t word;          // REST or the word number
    // Sixteen bits, so a field described here must start within the first 65536 bytes of
    // strAction.
    uint16_t offset;      // of the field in strAction
    EActionValue type;
    // The copy learns the field's size from this number alone, so it must never be larger than the
    // array the row points to. Rows of the other types leave it 0 and don't read it.
    uint16_t limit;       // texts: the field's size the text must fit, terminator included
    const char* label;    // of an over-long text; null: the keyword
};

// The argument may name an array element or a nested member, such as fMoving[2] or
// CameraPositioning.bMotionBlur, so each element gets its own row and offset.
#define AF(field) static_cast<uint16_t>(offsetof(strAction, field))
// Needs a field four bytes wide, because ApplyActionValue copies a whole int32 there. The macro
// doesn't check the field's type: FLAG on a one-byte field would also overwrite the three bytes
// after it.
#define FLAG(kw, w, field) {kw, w, AF(field), EActionValue::Flag32, 0, nullptr}
// Needs a one-byte field. On an int32 it would change one byte and leave the other three as they
// were.
#define BYTE(kw, w, field) {kw, w, AF(field), EActionValue::Flag8, 0, nullptr}
// INT keeps the number as read, sign included, where FLAG reduces it to 0 or 1.
#define INT(kw, w, field) {kw, w, AF(field), EActionValue::Int32, 0, nullptr}
#define REAL(kw, w, field) {kw, w, AF(field), EActionValue::Float, 0, nullptr}
#define TEXT(kw, w, field, limit, label) {kw, w, AF(field), EActionValue::Text, limit, label}
// The texts of at most 31 characters, all of them with an empty label.
#define NAME(kw, field) TEXT(kw, REST, field, ACTION_NAME, "")
// Words of at most 62 characters (the field holds 64).
#define LONG(kw, field) TEXT(kw, 1, field, ACTION_LONG_NAME - 1, nullptr)

// Rows with the same keyword needn't be adjacent, as the whole table is walked for each action
// line. For example "action_door 1 0 2.5 90 1" matches five rows and gives iDoor = {1, 0} and
// fDoor = {2.5, 90, 1}. Two keywords may also share a field: action_voice_tervo and
// action_voice_hero0 both write szVoices[0], so the later line in the file wins. Each keyword must
// start with "action_", or ReadActionKeyword turns the line away before it gets here.
const strActionKeyword kActionKeywords[] = {
    FLAG("action_general_opt", 1, iEnabled),
    FLAG("action_general_opt", 2, iPlayerCanUse),
    FLAG("action_partner_can_use", 1, iPartnerCanUse),
    NAME("action_ifset", szIfSet),
    NAME("action_default_set", szDefaultSet),
    NAME("action_default_unset", szDefaultUnset),
    NAME("action_dest_set", szDestSet),
    NAME("action_dest_unset", szDestUnset),
    TEXT("action_sounds_activate", REST, szSoundActivate, ACTION_FILE, "sound activate"),
    TEXT("action_sounds_deactivate", REST, szSoundDeactivate, ACTION_FILE, "deactivate sound"),
    REAL("action_sounds_range", REST, fSoundRange),
    FLAG("action_camera_position_mesh", 1, iCameraPositionMesh),
    TEXT("action_camera_position_mesh", 2, szCameraPositionMesh, ACTION_NAME, ""),
    REAL("action_moving", 1, fMoving[0]),
    REAL("action_moving", 2, fMoving[1]),
    REAL("action_moving", 3, fMoving[2]),
    REAL("action_moving", 4, fMoving[3]),
    REAL("action_moving", 5, fMoving[4]),
    REAL("action_rotation", 1, fRotation[0]),
    REAL("action_rotation", 2, fRotation[1]),
    REAL("action_rotation", 3, fRotation[2]),
    REAL("action_rotation", 4, fRotation[3]),
    NAME("action_give_action_to___mesh", szGiveActionTo),
    REAL("action_give_action_to___delay", REST, fGiveActionDelay),
    FLAG("action_switch_moving_on_action", REST, iSwitchMovingOnAction),
    FLAG("action_can_be_held_up", REST, iCanBeHeldUp),
    NAME("action_target_name", szTargetName),
    NAME("action_set_if_pickedup", szSetIfPickedUp),
    NAME("action_set_if_ontarget", szSetIfOnTarget),
    FLAG("action_general_2", 1, iGeneral2[0]),
    FLAG("action_general_2", 2, iGeneral2[1]),
    NAME("action_respawn_character_name", szRespawnCharacter),
    {"action_respawn_params", 2, AF(iRespawnCount), EActionValue::RealToInt, 0, nullptr},
    REAL("action_respawn_params", 1, fRespawnTime),
    NAME("action_respawn_character_phase0", szRespawnPhase0),
    NAME("action_respawn_character_phase1", szRespawnPhase1),
    NAME("action_respawn_character_do_not_respawn_if", szRespawnDoNotIf),
    NAME("action_respawn_character_action_after_last_respawn", szRespawnActionAfterLast),
    FLAG("action_general_3", 1, iGeneral3[0]),
    FLAG("action_general_3", 2, iGeneral3[1]),
    FLAG("action_general_3", 3, iGeneral3[2]),
    REAL("action_take_health_away", REST, fTakeHealthAway),
    NAME("action_kill_object", szKillObject),
    NAME("action_push_object", szPushObject),
    REAL("action_push_obj_force", REST, fPushForce),
    FLAG("action_switch_light", REST, iSwitchLight),
    REAL("action_kill_delay", REST, fKillDelay),
    NAME("action_set_phase_for", szSetPhaseFor),
    NAME("action_phase_name", szPhaseName),
    FLAG("action_teleport_player_here", REST, iTeleportPlayerHere),
    NAME("action_allow_passing_blockers", szAllowPassingBlockers),
    NAME("action_forbid_passing_blockers", szForbidPassingBlockers),
    NAME("action_action_if_not_set", szIfNotSet),
    NAME("action_activate_ai_action", szActivateAIAction),
    TEXT("action_play_music", REST, szPlayMusic, ACTION_WORLD_NAME, "play music"),
    REAL("action_rotation_acceleration", 1, fRotationAcceleration),
    TEXT("action_start_world", REST, szStartWorld, ACTION_WORLD_NAME, "start_world"),
    TEXT("action_run_script", REST, szRunScript, ACTION_FILE - 1, "run_script"),
    TEXT("action_console_print", REST, szConsolePrint, ACTION_FILE - 1, "console_print"),
    FLAG("action_door", 1, iDoor[0]),
    FLAG("action_door", 2, iDoor[1]),
    REAL("action_door", 3, fDoor[0]),
    REAL("action_door", 4, fDoor[1]),
    REAL("action_door", 5, fDoor[2]),
    FLAG("action_knob_general", 1, iKnobGeneral),
    TEXT("action_knob_object", 1, szKnobObject, ACTION_NAME - 1, "action_knob_prefab"),
    TEXT("action_knob_socket", 1, szKnobSocket, ACTION_NAME - 1, nullptr),
    REAL("action_knob_general", 2, fKnobGeneral[0]),
    REAL("action_knob_general", 3, fKnobGeneral[1]),
    FLAG("action_2door_enemy_can_open_this_door", 1, iEnemyCanOpenDoor),
    TEXT("action_default_set_fx", 1, szDefaultSetFx, ACTION_NAME - 1, nullptr),
    TEXT("action_default_unset_fx", 1, szDefaultUnsetFx, ACTION_NAME - 1, nullptr),
    FLAG("action_shoot_general", 1, iShootGeneral),
    TEXT("action_shoot_target", 1, szShootTarget, ACTION_NAME - 1, nullptr),
    TEXT("action_shoot_weapon", 1, szShootWeapon, ACTION_NAME - 1, nullptr),
    INT("action_shoot_general", 2, iShootValues[0]),
    INT("action_shoot_general", 3, iShootValues[1]),
    TEXT("action_default_set_animation", 1, szDefaultSetAnimation, ACTION_NAME - 1, nullptr),
    TEXT("action_destination_set_animation", 1, szDestinationSetAnimation, ACTION_NAME - 1, nullptr),
    FLAG("action_ladder", 1, iLadder),
    TEXT("action_teleport_character_here", REST, szTeleportCharacterHere, ACTION_LONG_NAME - 1, ""),
    TEXT("action_set_anim_for_object_name", 1, szSetAnimForObject, ACTION_LONG_NAME - 1, "set_anim_for_object_name"),
    TEXT("action_set_anim_for_animation_name", 1, szSetAnimForAnimation, ACTION_LONG_NAME - 1,
         "set_anim_for_animation_name"),
    LONG("action_make_object_move_on_bezier_object_name", szMoveOnBezierObject),
    LONG("action_make_object_move_on_bezier_bezier_name", szMoveOnBezierNode),
    LONG("action_voice_tervo", szVoices[0]),
    LONG("action_voice_hero0", szVoices[0]),
    LONG("action_voice_quillan", szVoices[1]),
    LONG("action_voice_hero1", szVoices[1]),
    LONG("action_voice_other", szVoices[2]),
    FLAG("action_switch_blinking", 1, iSwitchBlinking),
    {"action_camera_positioning", 1, AF(CameraPositioning), EActionValue::CameraPositioning, 0, nullptr},
    BYTE("action_camera1_positioning_motion_blur", 1, CameraPositioning.bMotionBlur),
    LONG("action_kill_character", szKillCharacter),
    LONG("action_teleport_object_here", szTeleportObjectHere),
    FLAG("action_teleport_with_my_rotation", 1, iTeleportWithMyRotation),
    FLAG("action_set_default_animation_loop", 1, iDefaultAnimationLoop),
    FLAG("action_set_destination_animation_loop", 1, iDestinationAnimationLoop),
    FLAG("action_make_object_move_on_bezier_loop", REST, iMoveOnBezierLoop),
    LONG("action_voice_enemy", szVoiceEnemy),
    BYTE("action_hide_icon_if_action_invalid", REST, bHideIconIfInvalid),
    BYTE("action_multi_check_point", REST, bMultiCheckPoint),
    BYTE("action_action_on_look", REST, bActionOnLook),
    BYTE("action_shake_screen", 1, bShakeScreen),
    BYTE("action_constant_shake_screen", 1, bConstantShakeScreen),
    REAL("action_constant_shake_params", 1, fConstantShakeParams[0]),
    REAL("action_constant_shake_params", 2, fConstantShakeParams[1]),
    REAL("action_constant_shake_params", 3, fConstantShakeParams[2]),
    REAL("action_constant_shake_params", 4, fConstantShakeParams[3]),
    REAL("action_constant_shake_params", 5, fConstantShakeParams[4]),
    REAL("action_constant_shake_params", 6, fConstantShakeParams[5]),
    REAL("action_constant_shake_range", 1, fConstantShakeRange),
    BYTE("action_short_shake_screen", 1, bShortShakeScreen),
    REAL("action_short_shake_params", 1, fShortShakeParams[0]),
    REAL("action_short_shake_params", 2, fShortShakeParams[1]),
    REAL("action_short_shake_params", 3, fShortShakeParams[2]),
    REAL("action_short_shake_params", 4, fShortShakeParams[3]),
    REAL("action_short_shake_params", 5, fShortShakeParams[4]),
    REAL("action_short_shake_params", 6, fShortShakeParams[5]),
    REAL("action_short_shake_params", 7, fShortShakeParams[6]),
    REAL("action_short_shake_params", 8, fShortShakeParams[7]),
    REAL("action_render_params_farz", 1, fFarZ),
    BYTE("action_render_params_states", 1, bRenderStates[0]),
    BYTE("action_render_params_states", 2, bRenderStates[1]),
    BYTE("action_render_params_states", 3, bRenderStates[2]),
    BYTE("action_render_params_states", 4, bRenderStates[3]),
    BYTE("action_render_params_states", 5, bRenderStates[4]),
    BYTE("action_render_params_states", 6, bRenderStates[5]),
    BYTE("action_render_params_states", 7, bRenderStates[6]),
    BYTE("action_render_params_states", 8, bRenderStates[7]),
    BYTE("action_default_set_fx_tie_to_me", 1, bSetFxTieToMe),
    BYTE("action_default_unset_fx_tie_to_me", 1, bUnsetFxTieToMe),
    LONG("action_character_name_runs_to", szCharacterRunsTo),
    LONG("action_character_runs_to_target", szCharacterRunsToTarget),
    LONG("action_character_uses_bezier", szCharacterUsesBezier),
    LONG("action_character_set_phase_on_target", szCharacterPhaseOnTarget),
    LONG("action_character_runs_to_animation_name", szCharacterRunsToAnimation),
    LONG("action_move_camera_to_object_name", szMoveCameraToObject),
    REAL("action_move_camera_to_object_time", 1, fMoveCameraToObjectTime),
    {"action_render_params_show_sectors", 1, AF(iShowSectors), EActionValue::ShowSector, 0, nullptr},
    {"action_render_params_hide_sectors", 1, AF(iHideSectors), EActionValue::HideSector, 0, nullptr},
    BYTE("action_render_params_use_render_params", 1, bUseRenderParams),
    BYTE("action_crouching_teleport_player_here", 1, bCrouchingTeleport),
    BYTE("action_respawn_obe_after_death", 1, bRespawnObeAfterDeath),
    BYTE("action_switch_to_peaceful_mode", 1, bPeacefulMode),
    BYTE("action_switch_to_combat_mode", 1, bCombatMode),
    REAL("action_global_time_speed", 1, fGlobalTimeSpeed),
    BYTE("action_respawn_forbid_obe_after_death", 1, bRespawnForbidObeAfterDeath),
    LONG("action_camera_look_from_object", szCameraLookFromObject),
    LONG("action_camera_look_from_socket", szCameraLookFromSocket),
    REAL("action_camera_look_from_time", 1, fCameraLookFromTime),
    BYTE("action_loop_anim_for", 1, bLoopAnimFor),
    TEXT("action_sound_ambient_sound", 1, szAmbientSound, ACTION_FILE - 2, nullptr),
    REAL("action_sound_volume_ambient_sound", 1, fAmbientSoundVolume),
    TEXT("action_respawn_on_alert_action", REST, szRespawnOnAlertAction, ACTION_LONG_NAME, ""),
    TEXT("action_respawn_enemy_type", REST, szRespawnEnemyType, ACTION_LONG_NAME, ""),
    INT("action_respawn_num_enemies", 1, iRespawnNumEnemies),
    BYTE("action_character_allow_sprint", 1, bAllowSprint),
    BYTE("action_character_forbid_sprint", 1, bForbidSprint),
    REAL("action_next_run_after", 1, fNextRunAfter),
    LONG("action_start_hero_dialogue", szStartHeroDialogue),
    LONG("action_start_dialogue0", szStartDialogue0),
    LONG("action_start_dialogue_actor0", szDialogueActors[0]),
    LONG("action_start_dialogue_actor1", szDialogueActors[1]),
    LONG("action_start_dialogue_actor2", szDialogueActors[2]),
    BYTE("action_character_high_jump_on", 1, bHighJumpOn),
    BYTE("action_character_high_jump_off", 1, bHighJumpOff),
    BYTE("action_character_allow_jumping", 1, bAllowJumping),
    BYTE("action_character_forbid_jumping", 1, bForbidJumping),
    BYTE("action_camera_look_from_character_not_object", 1, bCameraLookFromCharacter),
    BYTE("action_respawn_forbid_models_other_than_first", 1, bRespawnFirstModelOnly),
    TEXT("action_respawn_force_weapon", REST, szRespawnForceWeapon, ACTION_LONG_NAME, nullptr),
    BYTE("action_respawn_can_throw_grenades", 1, bRespawnCanThrowGrenades),
    INT("action_respawn_agression_mode", 1, iRespawnAgressionMode),
    BYTE("action_player_move_and_view_turn_on_movement_radius", 1, bMovementRadiusOn),
    BYTE("action_player_move_and_view_turn_off_movement_radius", 1, bMovementRadiusOff),
    REAL("action_player_move_and_view_movement_radius", 1, fMovementRadius),
    BYTE("action_player_move_and_view_turn_on_panoramic_screen", 1, bPanoramicScreenOn),
    BYTE("action_player_move_and_view_turn_off_panoramic_screen", 1, bPanoramicScreenOff),
    BYTE("action_player_move_and_view_turn_on_bezier_walk", 1, bBezierWalkOn),
    LONG("action_player_move_and_view_bezier_to_walk_on", szBezierToWalkOn),
    BYTE("action_player_move_and_view_turn_off_bezier_walk", 1, bBezierWalkOff),
    BYTE("action_player_move_and_view_turn_on_look_at", 1, bLookAtOn),
    LONG("action_player_move_and_view_object_to_look_at", szObjectToLookAt),
    BYTE("action_player_move_and_view_turn_off_look_at", 1, bLookAtOff),
    REAL("action_player_move_and_view_look_at_angle_degrees", 1, fLookAtAngle),
    BYTE("action_player_move_and_view_turn_on_bw_postprocess", 1, bBwPostprocessOn),
    BYTE("action_player_move_and_view_turn_off_bw_postprocess", 1, bBwPostprocessOff),
    LONG("action_player_move_and_view_add_object_to_bw_postprocess", szBwPostprocessObject),
    LONG("action_player_move_and_view_add_character_to_bw_postprocess", szBwPostprocessCharacter),
    INT("action_render_params_delete_sector", 1, iDeleteSector),
    REAL("action_fov_multiplier", 1, fFovMultiplier),
    BYTE("action_checkpoint_checkpoint", 1, bCheckpoint),
    LONG("action_after_pickup", szAfterPickup),
    BYTE("action_respawn_shoots_only_above", 1, bRespawnShootsOnlyAbove),
    BYTE("action_player_move_and_view_fades", 1, bFades[0]),
    REAL("action_player_move_and_view_fades", 2, fFades[0]),
    BYTE("action_player_move_and_view_fades", 3, bFades[1]),
    REAL("action_player_move_and_view_fades", 4, fFades[1]),
    BYTE("action_player_move_and_view_motion_blur", 1, bMotionBlur[0]),
    BYTE("action_player_move_and_view_motion_blur", 2, bMotionBlur[1]),
    BYTE("action_player_move_and_view_mouse_inertia", 1, bMouseInertia),
    REAL("action_player_move_and_view_mouse_inertia", 2, fMouseInertia),
    BYTE("action_player_move_and_view_mouse_inertia", 3, bMouseInertiaOff),
    BYTE("action_player_move_and_view_turn_on_monochromatic", 1, bMonochromaticOn),
    BYTE("action_player_move_and_view_turn_off_monochromatic", 1, bMonochromaticOff),
    BYTE("action_full_ammo", 1, bFullAmmo),
    BYTE("action_end_game", 1, bEndGame),
    BYTE("action_respawn_ragdoll_physics_on_death", 1, bRespawnRagdoll),
    BYTE("action_respawn_forbid_hat", 1, bRespawnForbidHat),
    BYTE("action_player_move_and_view_turn_on_bezier2_walk_use_running_mode", 1, bBezierWalkRunning),
    BYTE("action_countdown_turn_on", 1, bCountdownOn),
    REAL("action_countdown_time_in_seconds", 1, fCountdownTime),
    LONG("action_countdown_action_on_finish", szCountdownAction),
    BYTE("action_countdown_turn_off", 1, bCountdownOff),
    TEXT("action_respawn_force_skinmesh", REST, szRespawnForceSkinmesh, ACTION_FILE - 1, nullptr),
    BYTE("action_gamefail", 1, bGameFail),
    BYTE("action_fly_heli", 1, bFlyHeli),
};

#undef AF
#undef FLAG
#undef BYTE
#undef INT
#undef REAL
#undef TEXT
#undef NAME
#undef LONG

// The one place where REST is told apart from a word number. The number, real and text readers for
// table rows go through it, so each of those types works with either form.
const char* ValueText(EWorldMgr& mgr, const char* line, int word)
{
    return word == REST ? mgr.GetValue(line) : mgr.GetWord(line, word);
}

// Also called with fixed word numbers by the camera and sector cases, which take more than one
// word from a single row.
int32_t IntValue(EWorldMgr& mgr, const char* line, int word)
{
    return static_cast<int32_t>(CStrToLong(ValueText(mgr, line, word)));
}

// The text is parsed in double precision and narrowed once at the end, as the float fields of
// strAction hold no more.
float RealValue(EWorldMgr& mgr, const char* line, int word)
{
    return static_cast<float>(CStrToDouble(ValueText(mgr, line, word)));
}

// Sector lists hold ACTION_SECTORS entries: another index is ignored.
void SetSectorEntry(EWorldMgr& mgr, const strActionKeyword& row, const char* line, int32_t* list)
{
    // The index comes from word 1 and the value from word 2 whatever the row says; of the row only
    // the keyword is used, for the message. The caller picks the list.
    const int32_t index = IntValue(mgr, line, 1);
    // Tested before the write, since a negative index would land in front of the list and one of
    // ACTION_SECTORS or more behind it. The range in the message is plain text and has to be
    // changed together with the constant.
    if (index < 0 || index >= ACTION_SECTORS) {
        char text[160];
        std::snprintf(text, sizeof(text), "ERROR: %s - sector index %i outside 0-31, ignored", row.keyword,
                      static_cast<int>(index));
        // A bad index costs only this entry: the line is reported, and the list goes back to the
        // object as it was.
        Console.Print(text);
        return;
    }
    // One line sets one entry, so a list is built from several lines.
    // "action_render_params_show_sectors 5 12" puts 12 into iShowSectors[5] and leaves the other
    // entries as earlier lines set them.
    list[index] = IntValue(mgr, line, 2);
}

// Writes one row's value into the caller's copy of the action block; the object itself is
// untouched until ReadActionKeyword stores the copy. The type in the row is taken on trust, so it
// has to match the real type of the field at that offset.
void ApplyActionValue(EWorldMgr& mgr, const strActionKeyword& row, const char* line, strAction* action)
{
    // The offset counts bytes, so the block is addressed as unsigned char before it is added.
    unsigned char* field = reinterpret_cast<unsigned char*>(action) + row.offset;
    switch (row.type) {
    case EActionValue::Flag32: {
        // Reduced to exactly 0 or 1, so 7 and -3 in the file are both stored as 1.
        const int32_t value = IntValue(mgr, line, row.word) != 0 ? 1 : 0;
        // The field is known only as an address in bytes; memcpy stores the value without treating
        // that address as an int32 pointer.
        std::memcpy(field, &value, sizeof(value));
        break;
    }
    // Writes a single byte, so neighbouring one-byte flags, such as the eight of bRenderStates,
    // keep their values.
    case EActionValue::Flag8:
        *field = IntValue(mgr, line, row.word) != 0 ? 1 : 0;
        break;
    case EActionValue::Int32: {
        const int32_t value = IntValue(mgr, line, row.word);
        std::memcpy(field, &value, sizeof(value));
        break;
    }
    case EActionValue::Float: {
        const float value = RealValue(mgr, line, row.word);
        std::memcpy(field, &value, sizeof(value));
        break;
    }
    // Reads the word as a real first, so a count written with a fraction is accepted. The cast
    // drops the fraction towards zero: 2.9 gives 2 and -1.5 gives -1.
    case EActionValue::RealToInt: {
        const int32_t value = static_cast<int32_t>(RealValue(mgr, line, row.word));
        std::memcpy(field, &value, sizeof(value));
        break;
    }
    case EActionValue::Text:
        // Only a null label falls back to the keyword. The limit comes from the row because the
        // field's size can't be seen through the pointer: a limit of 32 leaves room for 31
        // characters and the terminator.
        safe_string_copy(ValueText(mgr, line, row.word), row.label ? row.label : row.keyword, row.limit,
                         reinterpret_cast<char*>(field));
        break;
    case EActionValue::CameraPositioning: {
        strCameraPositioning& camera = action->CameraPositioning;
        // Clears the whole record, the motion blur flag included. A line with
        // action_camera1_positioning_motion_blur therefore has to come after
        // action_camera_positioning; standing before it, its value is lost here.
        camera = strCameraPositioning{};
        camera.bOn = IntValue(mgr, line, 1) != 0 ? 1 : 0;
        // Value i comes from word i + 2: fValues[0] from word 2 and the sixth value from word 7.
        // Word 8 is the closing flag, so a larger CAMERA_POSITIONING_VALUES would also need that
        // flag to move.
        for (int i = 0; i < CAMERA_POSITIONING_VALUES; ++i)
            camera.fValues[i] = RealValue(mgr, line, i + 2);
        camera.bFlag = IntValue(mgr, line, 8) != 0 ? 1 : 0;
        camera.bMotionBlur = 0;
        break;
    }
    // The list is named directly, so the offset in these two rows isn't used for the write.
    case EActionValue::ShowSector:
        SetSectorEntry(mgr, row, line, action->iShowSectors);
        break;
    case EActionValue::HideSector:
        SetSectorEntry(mgr, row, line, action->iHideSectors);
        break;
    }
}

// The line's first word, compared whole and with letter case.
bool LineKeywordIs(const char* line, const char* keyword)
{
    // Skips spaces only; a line indented with a tab doesn't match.
    while (*line == ' ')
        ++line;
    const size_t length = std::strlen(keyword);
    // The character after the match must end the word, because some keywords begin with another
    // one: without this test "action_default_set_fx" would also match "action_default_set" and
    // overwrite szDefaultSet. Reading line[length] is within the text because it happens only
    // after all length characters were found equal.
    return std::strncmp(line, keyword, length) == 0 && (line[length] == 0 || line[length] == ' ');
}

// ---- Light control ---------------------------------------------------------------

enum class ELightForm { Object, Mesh };

// Puts a light name into one slot of LIGHT_CONTROL_NAME bytes. The slot is zeroed before the new
// name goes in, so no tail of a longer earlier name stays behind the terminator.
void StoreLightName(const char* name, const char* label, char* slot)
{
    // Has the same size as the slot, so whatever fits here fits there too. The strcpy below relies
    // on safe_string_copy leaving a terminated string in it.
    char copy[LIGHT_CONTROL_NAME];
    safe_string_copy(name, label, LIGHT_CONTROL_NAME, copy);
    std::memset(slot, 0, LIGHT_CONTROL_NAME);
    std::strcpy(slot, copy);
}

// Serves both the object and the mesh keyword. The current block is fetched first, so the light
// names set by other lines survive when the two switches are written back.
void ApplyLightParams(EWorldMgr& mgr, HOBJECT object, const char* line)
{
    strLightControl control;
    GetObjectLightControl(&control, object);
    control.bForceLightControl = WorldWordInt(mgr, line, 1) != 0 ? 1 : 0;
    control.bSecondSwitch = WorldWordInt(mgr, line, 2) != 0 ? 1 : 0;
    SetObjectLightControl(&control, object);
}

// Sets one light name, chosen by the index in word 1. The form selects only the error message; the
// block and the way it is stored are the same for objects and meshes. The keyword serves as the
// label for the name copy.
void ApplyLightIndexedName(EWorldMgr& mgr, HOBJECT object, const char* line, const char* keyword, ELightForm form)
{
    const int32_t index = WorldWordInt(mgr, line, 1);
    // Checked before the block is fetched, so a line with a wrong number changes nothing on the
    // object. Valid indexes run from 0 to MAX_LIGHT_CONTROL_NAMES - 1.
    if (index < 0 || index >= MAX_LIGHT_CONTROL_NAMES) {
        Console.Print(form == ELightForm::Object ? "ERROR: blad w pliku *.w, zly numer swiatla na obiekt..."
                                                 : "ERROR: blad w pliku *.w, zly numer swiatla na mesha...");
        return;
    }
    strLightControl control;
    GetObjectLightControl(&control, object);
    // "object_light_control2_light 3 lamp" puts "lamp" into szLights[3]; the other slots go back
    // unchanged.
    StoreLightName(mgr.GetWord(line, 2), keyword, control.szLights[index]);
    SetObjectLightControl(&control, object);
}

} // namespace

// Handles one action line: finds the table rows of its keyword, applies each to a local copy of
// the object's action and stores the copy once at the end. Calling it line after line builds up
// the action, since each call starts from what the previous one stored.
void EWorldMgr::ReadActionKeyword(const char* line, HOBJECT object)
{
    if (!line || !object)
        return;
    const char* start = line;
    while (*start == ' ')
        ++start;
    // Turns away lines of other families with one comparison instead of a walk through the whole
    // table. The 7 is the length of "action_".
    if (std::strncmp(start, "action_", 7) != 0)
        return;
    // Left unfilled until a row matches; matched tells whether it holds anything that may be used
    // or stored.
    strAction action;
    bool matched = false;
    // There is no break after a match, because the remaining values of the same keyword stand in
    // further rows.
    for (const strActionKeyword& row : kActionKeywords) {
        if (!LineKeywordIs(start, row.keyword))
            continue;
        // The block is loaded at the first match only. Loading it for each row would throw away
        // the values that earlier rows of this line have just set. InitAction goes first so that
        // the copy holds defaults before the object's own action is read into it.
        if (!matched) {
            InitAction(&action);
            GetObjectAction(object, &action);
            matched = true;
        }
        ApplyActionValue(*this, row, line, &action);
    }
    // An unknown "action_" keyword ends here silently, and the object isn't given an action block
    // because of it.
    if (matched)
        SetObjectAction(object, &action);
}

// The object's form of the light keywords: the two switches, or one name chosen by index. Any
// other line leaves the object as it is, so the caller may pass lines of other families.
void EWorldMgr::ReadLightControl(const char* line, HOBJECT object)
{
    if (!line || !object)
        return;
    if (LineKeywordIs(line, "object_light_control_params"))
        ApplyLightParams(*this, object, line);
    else if (LineKeywordIs(line, "object_light_control2_light"))
        ApplyLightIndexedName(*this, object, line, "object_light_control2_light", ELightForm::Object);
}

// The mesh counterpart of ReadLightControl, sharing its helpers. It also accepts seven keywords
// that carry the slot number in their own name instead of in word 1.
void ReadMeshLightControl(EWorldMgr& mgr, HOBJECT object, const char* line)
{
    if (!line || !object)
        return;
    if (LineKeywordIs(line, "mesh_light_control_params")) {
        ApplyLightParams(mgr, object, line);
        return;
    }
    if (LineKeywordIs(line, "mesh_light_control2_light")) {
        ApplyLightIndexedName(mgr, object, line, "mesh_light_control2_light", ELightForm::Mesh);
        return;
    }
    // The position in this array is the slot number written to szLights, so the order of the
    // entries matters.
    static const char* const kSlots[] = {"mesh_light_control_light0", "mesh_light_control_light1",
                                         "mesh_light_control_light2", "mesh_light_control_light3",
                                         "mesh_light_control_light4", "mesh_light_control_light5",
                                         "mesh_light_control_light6"};
    // The 7 must equal the number of keywords above, and szLights needs at least that many slots,
    // since this path has no index check.
    for (int slot = 0; slot < 7; ++slot) {
        if (!LineKeywordIs(line, kSlots[slot]))
            continue;
        strLightControl control;
        GetObjectLightControl(&control, object);
        // The name is the rest of the line here, as there is no index word before it; the indexed
        // form takes it from word 2.
        StoreLightName(mgr.GetValue(line), kSlots[slot], control.szLights[slot]);
        SetObjectLightControl(&control, object);
        return;
    }
}

// Three keywords fill one parameter block, each its own part of it. The fields that the current
// line doesn't name keep the values of earlier lines, or the defaults when the object has no block
// yet.
void EWorldMgr::ReadBezierMoving(const char* line, HOBJECT object)
{
    if (!line || !object)
        return;
    const bool startNode = LineKeywordIs(line, "bezier_moving_____start_node_name");
    const bool params0 = LineKeywordIs(line, "bezier_moving_____params0");
    const bool params1 = LineKeywordIs(line, "bezier_moving_____params1");
    // Leaves before anything is stored; otherwise an unrelated line would hand a block of defaults
    // to an object that has none.
    if (!startNode && !params0 && !params1)
        return;
    strBezierMovingParameter parameter;
    // Works on a copy, so the object's block changes only through SetObjectBezierParameter at the
    // end.
    if (object->pBezierParameter)
        parameter = *object->pBezierParameter;
    else
        InitBezierMovingParameter(&parameter);
    // The limit is one below BEZIER_START_NODE, so the longest name accepted is two characters
    // shorter than that constant, terminator counted.
    if (startNode)
        safe_string_copy(GetValue(line), "start_bezier_node_name", BEZIER_START_NODE - 1, parameter.szStartNode);
    if (params0) {
        // "bezier_moving_____params0 3 1 0.5 2 1 0 1" gives 3 laps, enabled, a first delay of 0.5,
        // a lap delay of 2, start at world start on, file flag off and passing through blockers
        // on.
        parameter.iLaps = WorldWordInt(*this, line, 1);
        parameter.bEnabled = WorldWordInt(*this, line, 2) != 0 ? 1 : 0;
        // The delays stay in double precision, unlike the reals of the action table, which are
        // narrowed to float.
        parameter.dFirstDelay = CStrToDouble(GetWord(line, 3));
        parameter.dLapDelay = CStrToDouble(GetWord(line, 4));
        // This flag and the next two are set by exactly 1, so 2 or -1 counts as off. The enabled
        // flag in word 2 takes any number but 0.
        parameter.bStartAtWorldStart = WorldWordInt(*this, line, 5) == 1 ? 1 : 0;
        parameter.bFileFlag = WorldWordInt(*this, line, 6) == 1 ? 1 : 0;
        parameter.bPassesThroughBlockers = WorldWordInt(*this, line, 7) == 1 ? 1 : 0;
    }
    if (params1) {
        // Both flags of this line accept any number other than 0.
        parameter.bKeepOwnRotation = WorldWordInt(*this, line, 1) != 0 ? 1 : 0;
        parameter.bPoseAtWorldStart = WorldWordInt(*this, line, 2) != 0 ? 1 : 0;
    }
    SetObjectBezierParameter(&parameter, object);
}

// Unlike the other readers here it fetches no current state: the name on the line replaces the
// effect as a whole, so the last set_fx line for an object decides.
void EWorldMgr::ReadSetFx(const char* line, HOBJECT object)
{
    if (!line || !object || !LineKeywordIs(line, "set_fx"))
        return;
    // The object keeps 63 characters of an effect name: a longer one is
    // refused (the effect is removed) rather than cut.
    char name[OBJECT_EFFECT_NAME];
    safe_string_copy(GetValue(line), "", OBJECT_EFFECT_NAME, name);
    // Called whatever the copy produced, which is how a refused name comes to remove the effect.
    SetObjectFx(name, object);
}
