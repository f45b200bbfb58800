// The world file's action, light-control, bezier-moving and effect keywords,
// read line by line into objects of the global engine: every action keyword
// with its field, default and conversion, the ordering rules, synonyms and
// labels of over-long texts, the sector lists, the light names, the movement
// settings and the pools' exhaustion, and "set_fx".
#include "core/actions/Action.h"
#include "core/actions/BezierMovers.h"
#include "core/engine/Engine.h"
#include "core/objects/ObjectBlocks.h"
#include "core/objects/ObjectOps.h"
#include "platform/os/Os.h"
#include "tests/core/objects/StandInMeshes.h"
#include "tests/TestSupport.h"
#include "world/WorldMgr.h"
#include "world/WorldReadState.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// The overloads let one macro print a field of whatever type it has: the compiler picks the
// overload from the field's type, and the test compares texts only. A new field type in strAction
// needs its own overload here if it does not convert cleanly to one of these.
std::string Show(int32_t v) { return std::to_string(v); }
// Flag bytes come out as numbers, so a field holding 1 gives "1" and not the character with code
// 1.
std::string Show(uint8_t v) { return std::to_string(static_cast<int>(v)); }
std::string Show(float v)
{
    // "%g" keeps six significant digits and drops trailing zeros, so the tables can hold short
    // texts: 5.0f gives "5", 40.5f gives "40.5", and 1.2f, which is not exactly 1.2 once widened
    // to double, still gives "1.2". Such a result is far shorter than the 32 bytes here.
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(v));
    return text;
}
// Character arrays decay to this overload. The text is read up to its terminator, so an array
// holding no terminator would be read past its end.
std::string Show(const char* v) { return v; }

// One row checks one field. A keyword that fills several fields has several rows with the same
// line, such as "action_door 1 0 70 60 5", whose five numbers are checked in five rows.
struct KeywordRow {
    const char* line;
    // Reads the field out of a record and returns it as text, which gives fields of different
    // types one common signature.
    std::function<std::string(const strAction&)> field;
    const char* before;   // the field's default
    const char* after;    // the field once the line is read
};

// A macro is needed because the field is pasted behind "a." as source text. That is what lets a
// row name an array element or a nested member, such as fMoving[4] or
// CameraPositioning.fValues[0].
#define ROW(line, field, before, after) {line, [](const strAction& a) { return Show(a.field); }, before, after}

// The two lengths sit on either side of the limit of a 32-character slot: 31 characters and the
// terminator fill it, 32 characters no longer fit. Some fields are one shorter and refuse even the
// 31.
const std::string L31(31, 'a');
const std::string L32(32, 'b');

// Every action keyword of the world file, read after "action_general_opt 1 1".
const std::vector<KeywordRow>& Rows()
{
    // Built on the first call and kept until the program ends. The rows also pin down the
    // conversions. Plain switches turn other non-zero numbers into 1, as 7 does for
    // iPartnerCanUse, while counts and modes keep their value, as 4 does for iRespawnNumEnemies. A
    // whole number is cut, not rounded: 2.9 gives a respawn count of 2. Many texts run to the end
    // of the line ("gate open"), but action_knob_object stops at the first blank, so "knob rest"
    // gives "knob".
    static const std::vector<KeywordRow> rows = {
        ROW("action_general_opt 1 0", iPlayerCanUse, "1", "0"),
        ROW("action_partner_can_use 7", iPartnerCanUse, "0", "1"),
        ROW("action_ifset gate open", szIfSet, "", "gate open"),
        ROW("action_default_set bell_rung", szDefaultSet, "", "bell_rung"),
        ROW("action_default_unset bell_rung", szDefaultUnset, "", "bell_rung"),
        ROW("action_dest_set d1", szDestSet, "", "d1"),
        ROW("action_dest_unset d2", szDestUnset, "", "d2"),
        ROW("action_sounds_activate sounds\\bell.wav", szSoundActivate, "", "sounds\\bell.wav"),
        ROW("action_sounds_deactivate sounds\\off.wav", szSoundDeactivate, "", "sounds\\off.wav"),
        ROW("action_sounds_range 40.5", fSoundRange, "0", "40.5"),
        ROW("action_camera_position_mesh 2 post", iCameraPositionMesh, "0", "1"),
        ROW("action_camera_position_mesh 2 post", szCameraPositionMesh, "", "post"),
        ROW("action_moving 1 2 3 4 5", fMoving[0], "0", "1"),
        ROW("action_moving 1 2 3 4 5", fMoving[4], "0", "5"),
        ROW("action_rotation 1 2 3 4.5", fRotation[3], "0", "4.5"),
        ROW("action_give_action_to___mesh cart", szGiveActionTo, "", "cart"),
        ROW("action_give_action_to___delay 1.5", fGiveActionDelay, "0", "1.5"),
        ROW("action_switch_moving_on_action 3", iSwitchMovingOnAction, "0", "1"),
        ROW("action_can_be_held_up 1", iCanBeHeldUp, "0", "1"),
        ROW("action_target_name t", szTargetName, "", "t"),
        ROW("action_set_if_pickedup p", szSetIfPickedUp, "", "p"),
        ROW("action_set_if_ontarget o", szSetIfOnTarget, "", "o"),
        ROW("action_general_2 0 4", iGeneral2[1], "0", "1"),
        ROW("action_respawn_character_name c", szRespawnCharacter, "", "c"),
        ROW("action_respawn_params 1.5 2.9", iRespawnCount, "1", "2"),
        ROW("action_respawn_params 1.5 2.9", fRespawnTime, "0", "1.5"),
        ROW("action_respawn_character_phase0 run", szRespawnPhase0, "estimate", "run"),
        ROW("action_respawn_character_phase1 hide", szRespawnPhase1, "estimate", "hide"),
        ROW("action_respawn_character_do_not_respawn_if x", szRespawnDoNotIf, "", "x"),
        ROW("action_respawn_character_action_after_last_respawn y", szRespawnActionAfterLast, "", "y"),
        ROW("action_general_3 1 0 1", iGeneral3[0], "0", "1"),
        ROW("action_general_3 1 0 1", iGeneral3[2], "0", "1"),
        ROW("action_take_health_away 0.25", fTakeHealthAway, "0", "0.25"),
        ROW("action_kill_object k", szKillObject, "", "k"),
        ROW("action_push_object crate", szPushObject, "", "crate"),
        ROW("action_push_obj_force 12", fPushForce, "0", "12"),
        ROW("action_switch_light 1", iSwitchLight, "0", "1"),
        ROW("action_kill_delay 2", fKillDelay, "0", "2"),
        ROW("action_set_phase_for f", szSetPhaseFor, "", "f"),
        ROW("action_phase_name n", szPhaseName, "", "n"),
        ROW("action_teleport_player_here 1", iTeleportPlayerHere, "0", "1"),
        ROW("action_allow_passing_blockers cart", szAllowPassingBlockers, "", "cart"),
        ROW("action_forbid_passing_blockers cart", szForbidPassingBlockers, "", "cart"),
        ROW("action_action_if_not_set done", szIfNotSet, "", "done"),
        ROW("action_activate_ai_action wake", szActivateAIAction, "", "wake"),
        ROW("action_play_music music\\2.ogg", szPlayMusic, "", "music\\2.ogg"),
        ROW("action_rotation_acceleration 3 9", fRotationAcceleration, "0", "3"),
        ROW("action_start_world worlds\\alps.w", szStartWorld, "", "worlds\\alps.w"),
        ROW("action_run_script scripts\\unlock.txt", szRunScript, "", "scripts\\unlock.txt"),
        ROW("action_console_print Hello yard", szConsolePrint, "", "Hello yard"),
        ROW("action_door 1 0 70 60 5", iDoor[0], "0", "1"),
        ROW("action_door 1 0 70 60 5", iDoor[1], "1", "0"),
        ROW("action_door 1 0 70 60 5", fDoor[0], "80", "70"),
        ROW("action_door 1 0 70 60 5", fDoor[1], "80", "60"),
        ROW("action_door 1 0 70 60 5", fDoor[2], "0", "5"),
        ROW("action_knob_general 1 30 20", iKnobGeneral, "0", "1"),
        ROW("action_knob_general 1 30 20", fKnobGeneral[0], "45", "30"),
        ROW("action_knob_general 1 30 20", fKnobGeneral[1], "45", "20"),
        ROW("action_knob_object knob rest", szKnobObject, "", "knob"),
        ROW("action_knob_socket s1", szKnobSocket, "", "s1"),
        ROW("action_2door_enemy_can_open_this_door 1", iEnemyCanOpenDoor, "0", "1"),
        ROW("action_default_set_fx afx_smoke", szDefaultSetFx, "", "afx_smoke"),
        ROW("action_default_unset_fx afx_off", szDefaultUnsetFx, "", "afx_off"),
        ROW("action_shoot_general 1 7 3", iShootGeneral, "0", "1"),
        ROW("action_shoot_general 1 7 3", iShootValues[0], "10", "7"),
        ROW("action_shoot_general 1 7 3", iShootValues[1], "5", "3"),
        ROW("action_shoot_target tg", szShootTarget, "", "tg"),
        ROW("action_shoot_weapon Rifle", szShootWeapon, "ColtM4", "Rifle"),
        ROW("action_default_set_animation ring", szDefaultSetAnimation, "", "ring"),
        ROW("action_destination_set_animation stop", szDestinationSetAnimation, "", "stop"),
        ROW("action_ladder 1", iLadder, "0", "1"),
        ROW("action_teleport_character_here farmer two", szTeleportCharacterHere, "", "farmer two"),
        ROW("action_set_anim_for_object_name dog", szSetAnimForObject, "", "dog"),
        ROW("action_set_anim_for_animation_name bark", szSetAnimForAnimation, "", "bark"),
        ROW("action_make_object_move_on_bezier_object_name cart", szMoveOnBezierObject, "", "cart"),
        ROW("action_make_object_move_on_bezier_bezier_name loop0", szMoveOnBezierNode, "", "loop0"),
        ROW("action_voice_tervo v0", szVoices[0], "", "v0"),
        ROW("action_voice_hero0 h0", szVoices[0], "", "h0"),
        ROW("action_voice_quillan v1", szVoices[1], "", "v1"),
        ROW("action_voice_hero1 h1", szVoices[1], "", "h1"),
        ROW("action_voice_other v2", szVoices[2], "", "v2"),
        ROW("action_switch_blinking 1", iSwitchBlinking, "0", "1"),
        ROW("action_camera_positioning 1 0.5 2 3 4 5 6 1", CameraPositioning.bOn, "0", "1"),
        ROW("action_camera_positioning 1 0.5 2 3 4 5 6 1", CameraPositioning.fValues[0], "1", "0.5"),
        ROW("action_camera_positioning 1 0.5 2 3 4 5 6 1", CameraPositioning.fValues[1], "0", "2"),
        ROW("action_camera_positioning 1 0.5 2 3 4 5 6 1", CameraPositioning.fValues[2], "1", "3"),
        ROW("action_camera_positioning 1 0.5 2 3 4 5 6 1", CameraPositioning.fValues[3], "0", "4"),
        ROW("action_camera_positioning 1 0.5 2 3 4 5 6 1", CameraPositioning.fValues[4], "0", "5"),
        ROW("action_camera_positioning 1 0.5 2 3 4 5 6 1", CameraPositioning.fValues[5], "6", "6"),
        ROW("action_camera_positioning 1 0.5 2 3 4 5 6 1", CameraPositioning.bFlag, "0", "1"),
        ROW("action_camera1_positioning_motion_blur 1", CameraPositioning.bMotionBlur, "0", "1"),
        ROW("action_kill_character kc", szKillCharacter, "", "kc"),
        ROW("action_teleport_object_here cart", szTeleportObjectHere, "", "cart"),
        ROW("action_teleport_with_my_rotation 1", iTeleportWithMyRotation, "0", "1"),
        ROW("action_set_default_animation_loop 1", iDefaultAnimationLoop, "0", "1"),
        ROW("action_set_destination_animation_loop 1", iDestinationAnimationLoop, "0", "1"),
        ROW("action_make_object_move_on_bezier_loop 1", iMoveOnBezierLoop, "0", "1"),
        ROW("action_voice_enemy ve", szVoiceEnemy, "", "ve"),
        ROW("action_hide_icon_if_action_invalid 1", bHideIconIfInvalid, "0", "1"),
        ROW("action_multi_check_point 1", bMultiCheckPoint, "0", "1"),
        ROW("action_action_on_look 1", bActionOnLook, "0", "1"),
        ROW("action_shake_screen 1", bShakeScreen, "0", "1"),
        ROW("action_constant_shake_screen 1", bConstantShakeScreen, "0", "1"),
        ROW("action_constant_shake_params 1 2 3 4 5 6", fConstantShakeParams[0], "0.3", "1"),
        ROW("action_constant_shake_params 1 2 3 4 5 6", fConstantShakeParams[5], "1", "6"),
        ROW("action_constant_shake_range 9", fConstantShakeRange, "0", "9"),
        ROW("action_short_shake_screen 1", bShortShakeScreen, "0", "1"),
        ROW("action_short_shake_params 1 2 3 4 5 6 7 8", fShortShakeParams[0], "20", "1"),
        ROW("action_short_shake_params 1 2 3 4 5 6 7 8", fShortShakeParams[6], "640", "7"),
        ROW("action_short_shake_params 1 2 3 4 5 6 7 8", fShortShakeParams[7], "4", "8"),
        ROW("action_render_params_farz 50", fFarZ, "0", "50"),
        ROW("action_render_params_states 1 0 0 1 0 0 0 1", bRenderStates[0], "0", "1"),
        ROW("action_render_params_states 1 0 0 1 0 0 0 1", bRenderStates[3], "0", "1"),
        ROW("action_render_params_states 1 0 0 1 0 0 0 1", bRenderStates[7], "0", "1"),
        ROW("action_default_set_fx_tie_to_me 1", bSetFxTieToMe, "0", "1"),
        ROW("action_default_unset_fx_tie_to_me 1", bUnsetFxTieToMe, "0", "1"),
        ROW("action_character_name_runs_to r", szCharacterRunsTo, "", "r"),
        ROW("action_character_runs_to_target rt", szCharacterRunsToTarget, "", "rt"),
        ROW("action_character_uses_bezier ub", szCharacterUsesBezier, "", "ub"),
        ROW("action_character_set_phase_on_target sp", szCharacterPhaseOnTarget, "", "sp"),
        ROW("action_character_runs_to_animation_name biegnie", szCharacterRunsToAnimation, "idzie", "biegnie"),
        ROW("action_move_camera_to_object_name cam", szMoveCameraToObject, "", "cam"),
        ROW("action_move_camera_to_object_time 4", fMoveCameraToObjectTime, "0", "4"),
        ROW("action_render_params_show_sectors 3 12", iShowSectors[3], "0", "12"),
        ROW("action_render_params_hide_sectors 31 4", iHideSectors[31], "0", "4"),
        ROW("action_render_params_use_render_params 1", bUseRenderParams, "0", "1"),
        ROW("action_crouching_teleport_player_here 1", bCrouchingTeleport, "0", "1"),
        ROW("action_respawn_obe_after_death 1", bRespawnObeAfterDeath, "0", "1"),
        ROW("action_switch_to_peaceful_mode 1", bPeacefulMode, "0", "1"),
        ROW("action_switch_to_combat_mode 1", bCombatMode, "0", "1"),
        ROW("action_global_time_speed 0.5", fGlobalTimeSpeed, "0", "0.5"),
        ROW("action_respawn_forbid_obe_after_death 1", bRespawnForbidObeAfterDeath, "0", "1"),
        ROW("action_camera_look_from_object lf", szCameraLookFromObject, "", "lf"),
        ROW("action_camera_look_from_socket ls", szCameraLookFromSocket, "", "ls"),
        ROW("action_camera_look_from_time 2", fCameraLookFromTime, "0", "2"),
        ROW("action_loop_anim_for 1", bLoopAnimFor, "0", "1"),
        ROW("action_sound_ambient_sound sounds\\wind.wav", szAmbientSound, "", "sounds\\wind.wav"),
        ROW("action_sound_volume_ambient_sound 0.5", fAmbientSoundVolume, "1", "0.5"),
        ROW("action_respawn_on_alert_action alert now", szRespawnOnAlertAction, "", "alert now"),
        ROW("action_respawn_enemy_type wolf pack", szRespawnEnemyType, "", "wolf pack"),
        ROW("action_respawn_num_enemies 4", iRespawnNumEnemies, "0", "4"),
        ROW("action_character_allow_sprint 1", bAllowSprint, "0", "1"),
        ROW("action_character_forbid_sprint 1", bForbidSprint, "0", "1"),
        ROW("action_next_run_after 5", fNextRunAfter, "0", "5"),
        ROW("action_start_hero_dialogue hd", szStartHeroDialogue, "", "hd"),
        ROW("action_start_dialogue0 d0", szStartDialogue0, "", "d0"),
        ROW("action_start_dialogue_actor0 a0", szDialogueActors[0], "", "a0"),
        ROW("action_start_dialogue_actor1 a1", szDialogueActors[1], "", "a1"),
        ROW("action_start_dialogue_actor2 a2", szDialogueActors[2], "", "a2"),
        ROW("action_character_high_jump_on 1", bHighJumpOn, "0", "1"),
        ROW("action_character_high_jump_off 1", bHighJumpOff, "0", "1"),
        ROW("action_character_allow_jumping 1", bAllowJumping, "0", "1"),
        ROW("action_character_forbid_jumping 1", bForbidJumping, "0", "1"),
        ROW("action_camera_look_from_character_not_object 1", bCameraLookFromCharacter, "0", "1"),
        ROW("action_respawn_forbid_models_other_than_first 1", bRespawnFirstModelOnly, "0", "1"),
        ROW("action_respawn_force_weapon axe and saw", szRespawnForceWeapon, "", "axe and saw"),
        ROW("action_respawn_can_throw_grenades 1", bRespawnCanThrowGrenades, "0", "1"),
        ROW("action_respawn_agression_mode 3", iRespawnAgressionMode, "0", "3"),
        ROW("action_player_move_and_view_turn_on_movement_radius 1", bMovementRadiusOn, "0", "1"),
        ROW("action_player_move_and_view_turn_off_movement_radius 1", bMovementRadiusOff, "0", "1"),
        ROW("action_player_move_and_view_movement_radius 15", fMovementRadius, "0", "15"),
        ROW("action_player_move_and_view_turn_on_panoramic_screen 1", bPanoramicScreenOn, "0", "1"),
        ROW("action_player_move_and_view_turn_off_panoramic_screen 1", bPanoramicScreenOff, "0", "1"),
        ROW("action_player_move_and_view_turn_on_bezier_walk 1", bBezierWalkOn, "0", "1"),
        ROW("action_player_move_and_view_bezier_to_walk_on walk", szBezierToWalkOn, "", "walk"),
        ROW("action_player_move_and_view_turn_off_bezier_walk 1", bBezierWalkOff, "0", "1"),
        ROW("action_player_move_and_view_turn_on_look_at 1", bLookAtOn, "0", "1"),
        ROW("action_player_move_and_view_object_to_look_at la", szObjectToLookAt, "", "la"),
        ROW("action_player_move_and_view_turn_off_look_at 1", bLookAtOff, "0", "1"),
        ROW("action_player_move_and_view_look_at_angle_degrees 30", fLookAtAngle, "0", "30"),
        ROW("action_player_move_and_view_turn_on_bw_postprocess 1", bBwPostprocessOn, "0", "1"),
        ROW("action_player_move_and_view_turn_off_bw_postprocess 1", bBwPostprocessOff, "0", "1"),
        ROW("action_player_move_and_view_add_object_to_bw_postprocess bo", szBwPostprocessObject, "", "bo"),
        ROW("action_player_move_and_view_add_character_to_bw_postprocess bc", szBwPostprocessCharacter, "", "bc"),
        ROW("action_render_params_delete_sector 9", iDeleteSector, "0", "9"),
        ROW("action_fov_multiplier 1.2", fFovMultiplier, "0", "1.2"),
        ROW("action_checkpoint_checkpoint 1", bCheckpoint, "0", "1"),
        ROW("action_after_pickup ap", szAfterPickup, "", "ap"),
        ROW("action_respawn_shoots_only_above 1", bRespawnShootsOnlyAbove, "0", "1"),
        ROW("action_player_move_and_view_fades 1 0.5 1 2", bFades[0], "0", "1"),
        ROW("action_player_move_and_view_fades 1 0.5 1 2", fFades[0], "1", "0.5"),
        ROW("action_player_move_and_view_fades 1 0.5 1 2", bFades[1], "0", "1"),
        ROW("action_player_move_and_view_fades 1 0.5 1 2", fFades[1], "1", "2"),
        ROW("action_player_move_and_view_motion_blur 0 1", bMotionBlur[1], "0", "1"),
        ROW("action_player_move_and_view_mouse_inertia 1 0.6 1", bMouseInertia, "0", "1"),
        ROW("action_player_move_and_view_mouse_inertia 1 0.6 1", fMouseInertia, "0.3", "0.6"),
        ROW("action_player_move_and_view_mouse_inertia 1 0.6 1", bMouseInertiaOff, "0", "1"),
        ROW("action_player_move_and_view_turn_on_monochromatic 1", bMonochromaticOn, "0", "1"),
        ROW("action_player_move_and_view_turn_off_monochromatic 1", bMonochromaticOff, "0", "1"),
        ROW("action_full_ammo 1", bFullAmmo, "0", "1"),
        ROW("action_end_game 1", bEndGame, "0", "1"),
        ROW("action_respawn_ragdoll_physics_on_death 1", bRespawnRagdoll, "0", "1"),
        ROW("action_respawn_forbid_hat 1", bRespawnForbidHat, "0", "1"),
        ROW("action_player_move_and_view_turn_on_bezier2_walk_use_running_mode 1", bBezierWalkRunning, "0", "1"),
        ROW("action_countdown_turn_on 1", bCountdownOn, "0", "1"),
        ROW("action_countdown_time_in_seconds 90", fCountdownTime, "60", "90"),
        ROW("action_countdown_action_on_finish boom", szCountdownAction, "", "boom"),
        ROW("action_countdown_turn_off 1", bCountdownOff, "0", "1"),
        ROW("action_respawn_force_skinmesh models\\farmer two.x", szRespawnForceSkinmesh, "", "models\\farmer two.x"),
        ROW("action_gamefail 1", bGameFail, "0", "1"),
        ROW("action_fly_heli 1", bFlyHeli, "0", "1"),
    };
    // The reference stays valid after the call because the table is static.
    return rows;
}

// Over-long texts: the field stays empty and the label is logged.
struct LabelRow {
    // A std::string and not a pointer as in KeywordRow: these lines are joined at run time, and a
    // pointer into the temporary text would dangle once the row is built.
    std::string line;
    std::function<std::string(const strAction&)> field;
    // The text expected on the line after the error message. It may be empty, and then an empty
    // line is expected.
    const char* label;
};
// Works as ROW does, but with no default: the expected field is the empty text in each row.
#define LABEL(line, field, label) {line, [](const strAction& a) { return Show(a.field); }, label}

// The tests share the global engine and the two log files, so the fixture clears both before a
// test. Each test then builds its own objects and feeds them single lines, without a world file,
// except for the last test, which loads one.
class ActionKeywords : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With the old logs gone, a message found later must have been written by the running
        // test.
        plat::RemoveFile("!console.txt");
        plat::RemoveFile("!error.txt");
        // Objects left by another test in the same process would hold records of the fixed-size
        // pools, and the exhaustion test counts on finding those pools unused.
        Engine.DeleteAllObjects();
    }
    void TearDown() override { Engine.DeleteAllObjects(); }

    // Adds a box mesh and gives it a name. The engine owns the object: a test gives it back with
    // DeleteObject or leaves it to TearDown. Objects made with the default name share it, so the
    // tests hold on to the returned handle and do not search by name.
    static HOBJECT NewMesh(const char* name = "keyword_mesh")
    {
        strObjectParams params;
        std::snprintf(params.szFileName, sizeof(params.szFileName), "models\\box.x");
        HOBJECT object = Engine.AddObject(&params);
        // The name is written into the finished object, after AddObject has run. Passing it
        // through "%s" keeps a percent sign in it from being read as a format, and the size cuts a
        // name that is too long.
        std::snprintf(object->szName, sizeof(object->szName), "%s", name);
        return object;
    }
    // Takes a std::string so that tests can join a keyword and a generated text in the call. The
    // pointer handed on is valid only until the call returns.
    static void Read(HOBJECT object, const std::string& line) { WorldMgr.ReadActionKeyword(line.c_str(), object); }
    // Reads the file afresh at each call, so it shows what has been written up to that moment. The
    // reader wants a native path, while RemoveFile is given the game's own form of the name.
    static std::string Log() { return testsupport::ReadWholeFile(plat::NativePath("!console.txt")); }
    static std::string LastLogLine()
    {
        std::string log = Log();
        // The closing line break has to go first, or the search below would find it and return an
        // empty text.
        if (!log.empty() && log.back() == '\n')
            log.pop_back();
        // For "a\nb" the last break is at index 1, so the text from index 2, "b", is returned.
        // With no break at all rfind gives npos, and npos + 1 wraps to 0, which returns the whole
        // text.
        return log.substr(log.rfind('\n') + 1);
    }

private:
    // A member and not a local of SetUp, so that it is there before SetUp adds or deletes anything
    // and outlives TearDown.
    ScopedStandInMeshes m_Meshes;
};

TEST_F(ActionKeywords, EveryKeywordFillsItsFieldFromItsDefault)
{
    // A set, because the keywords with several rows must count once.
    std::set<std::string> keywords;
    for (const KeywordRow& row : Rows()) {
        // A new object for each row keeps the values of earlier rows out of the default check.
        HOBJECT object = NewMesh();
        // Creates the action record. The second 1 goes to iPlayerCanUse, which is why the first
        // row of the table expects "1" before its own line "action_general_opt 1 0" turns it into
        // "0".
        Read(object, "action_general_opt 1 1");
        ASSERT_NE(object->pAction, nullptr);
        // Checked before the row's line is read, so that the later check shows a change made by
        // the keyword and not a value that was there from the start.
        EXPECT_EQ(row.field(*object->pAction), row.before) << row.line << " (default)";
        Read(object, row.line);
        // Asked again because a line can take the whole record away, as "action_general_opt 0 1"
        // does, and the next check would then go through a null pointer.
        ASSERT_NE(object->pAction, nullptr) << row.line;
        EXPECT_EQ(row.field(*object->pAction), row.after) << row.line;
        // No row may switch the action off as a side effect, and a write that lands on the wrong
        // field could show up here.
        EXPECT_EQ(object->pAction->iEnabled, 1) << row.line;
        // Keeps one test object alive at a time. A row that fails its ASSERT leaves its object to
        // TearDown.
        Engine.DeleteObject(object);
        // Cuts the line at its first blank: "action_door 1 0 70 60 5" goes in as "action_door".
        keywords.insert(std::string(row.line).substr(0, std::string(row.line).find(' ')));
    }
    keywords.insert("action_general_opt");
    // The count watches over the table: dropping the last row of a keyword lowers it, and a row
    // with a new keyword raises it, so this number has to change together with the table.
    EXPECT_EQ(keywords.size(), 172u);   // every action keyword is in the table above
}

TEST_F(ActionKeywords, OrderingRulesAndSynonyms)
{
    HOBJECT object = NewMesh();
    Read(object, "action_ifset lost");   // before the enabling line: lost with the record
    EXPECT_EQ(object->pAction, nullptr);
    Read(object, "action_general_opt 1 1");
    ASSERT_NE(object->pAction, nullptr);
    // The early line was not kept aside and applied later: the new record starts with its default.
    EXPECT_STREQ(object->pAction->szIfSet, "");
    // Both keywords write slot 0, so the one read last wins. The same pairing holds for quillan
    // and hero1 on slot 1, as the table shows.
    Read(object, "action_voice_tervo first");
    Read(object, "action_voice_hero0 second");
    EXPECT_STREQ(object->pAction->szVoices[0], "second");
    // Motion blur set before the positioning line is lost with the old sub-record.
    Read(object, "action_camera1_positioning_motion_blur 1");
    // This line builds the sub-record anew with its defaults, so in a world file it has to stand
    // before the motion blur line.
    Read(object, "action_camera_positioning 1 1 1 1 1 1 1 1");
    EXPECT_EQ(object->pAction->CameraPositioning.bMotionBlur, 0);
    // A keyword is compared whole and with letter case.
    Read(object, "Action_ladder 1");
    // Has the full keyword as its beginning, so a comparison of only the keyword's length would
    // accept it and set iLadder.
    Read(object, "action_ladderx 1");
    EXPECT_EQ(object->pAction->iLadder, 0);
    Read(object, "action_general_opt 0 1");   // disabling removes the whole record
    EXPECT_EQ(object->pAction, nullptr);
    Read(object, "action_general_opt 1 0");
    ASSERT_NE(object->pAction, nullptr);
    // Slot 0 held "second" before the record was removed. Finding it empty shows that enabling
    // again makes a fresh record and does not bring the old one back.
    EXPECT_STREQ(object->pAction->szVoices[0], "");
    // Null line or object: nothing.
    WorldMgr.ReadActionKeyword(nullptr, object);
    // There is nothing to compare after these two calls: the test passes if they return without
    // touching memory through the null pointer.
    WorldMgr.ReadActionKeyword("action_ladder 1", nullptr);
}

// The lengths are chosen for each field, because the limits differ: 32 characters are refused for
// szIfSet, 31 already for szKnobObject and 255 for szRunScript. Changing the size of a field in
// strAction, or how its reader checks the length, means changing its row here.
TEST_F(ActionKeywords, OverLongTextsLeaveTheFieldEmptyAndLogTheirLabel)
{
    const std::string long255(255, 'c');
    const std::string long63(63, 'd');
    const std::vector<LabelRow> rows = {
        LABEL("action_ifset " + L32, szIfSet, ""),
        LABEL("action_camera_position_mesh 1 " + L32, szCameraPositionMesh, ""),
        LABEL("action_sounds_activate " + std::string(256, 'e'), szSoundActivate, "sound activate"),
        LABEL("action_sounds_deactivate " + std::string(256, 'e'), szSoundDeactivate, "deactivate sound"),
        LABEL("action_play_music " + std::string(128, 'm'), szPlayMusic, "play music"),
        LABEL("action_start_world " + std::string(128, 'w'), szStartWorld, "start_world"),
        LABEL("action_run_script " + long255, szRunScript, "run_script"),
        LABEL("action_console_print " + long255, szConsolePrint, "console_print"),
        LABEL("action_knob_object " + L31, szKnobObject, "action_knob_prefab"),
        LABEL("action_knob_socket " + L31, szKnobSocket, "action_knob_socket"),
        LABEL("action_default_set_fx " + L31, szDefaultSetFx, "action_default_set_fx"),
        LABEL("action_teleport_character_here " + long63, szTeleportCharacterHere, ""),
        LABEL("action_set_anim_for_object_name " + long63, szSetAnimForObject, "set_anim_for_object_name"),
        LABEL("action_set_anim_for_animation_name " + long63, szSetAnimForAnimation, "set_anim_for_animation_name"),
        LABEL("action_teleport_object_here " + long63, szTeleportObjectHere, "action_teleport_object_here"),
        LABEL("action_sound_ambient_sound " + std::string(254, 'a'), szAmbientSound, "action_sound_ambient_sound"),
        LABEL("action_respawn_on_alert_action " + std::string(64, 'r'), szRespawnOnAlertAction, ""),
        LABEL("action_respawn_force_weapon " + std::string(64, 'r'), szRespawnForceWeapon,
              "action_respawn_force_weapon"),
        LABEL("action_respawn_force_skinmesh " + long255, szRespawnForceSkinmesh, "action_respawn_force_skinmesh"),
    };
    for (const LabelRow& row : rows) {
        HOBJECT object = NewMesh();
        Read(object, "action_general_opt 1 1");
        // Removed after the enabling line and right before the row's own line, so that the message
        // can only come from the text under test.
        plat::RemoveFile("!error.txt");
        Read(object, row.line);
        // A refused text is dropped whole: the field holds no shortened copy. The message shows
        // only the first 40 characters, enough to tell the keyword without hundreds of filler
        // letters.
        EXPECT_EQ(row.field(*object->pAction), "") << row.line.substr(0, 40);
        // "!error.txt" keeps both lines, an empty label too.
        const std::string log = testsupport::ReadWholeFile(plat::NativePath("!error.txt"));
        // The label must follow the message directly and end its line. With an empty label the
        // expected text is therefore "Too Long!" and two line breaks, so a label logged where none
        // is expected fails the row.
        EXPECT_NE(log.find("ERROR: safe_string_copy() Source String Too Long!\n" + std::string(row.label) + "\n"),
                  std::string::npos)
            << row.line.substr(0, 40) << "\n" << log;
        Engine.DeleteObject(object);
    }
    // One character less fits.
    HOBJECT object = NewMesh();
    Read(object, "action_general_opt 1 1");
    Read(object, "action_ifset " + L31);
    // The two fields are tried at their own limits: szIfSet takes 31 characters and refuses 32,
    // szKnobObject takes 30 and refuses 31. Together with the rows above this fixes each limit
    // from both sides.
    Read(object, "action_knob_object " + std::string(30, 'k'));
    EXPECT_EQ(std::string(object->pAction->szIfSet), L31);
    EXPECT_EQ(std::string(object->pAction->szKnobObject), std::string(30, 'k'));
}

TEST_F(ActionKeywords, SectorIndicesOutsideTheListAreIgnored)
{
    HOBJECT object = NewMesh();
    Read(object, "action_general_opt 1 1");
    // One index just past the end, one below zero and one far outside. The keyword table reads
    // index 31 with success, so 32 is the first that must be refused.
    for (const char* line : {"action_render_params_show_sectors 32 5", "action_render_params_show_sectors -1 5",
                             "action_render_params_hide_sectors 1000000 5"}) {
        // Each line has to log its own message; without this the first message would satisfy the
        // later checks too.
        plat::RemoveFile("!console.txt");
        Read(object, line);
        EXPECT_NE(Log().find("sector index"), std::string::npos) << line;
    }
    // Both lists are walked in full, to see that a refused index did not end up in some other
    // slot.
    for (int i = 0; i < ACTION_SECTORS; ++i) {
        EXPECT_EQ(object->pAction->iShowSectors[i], 0);
        EXPECT_EQ(object->pAction->iHideSectors[i], 0);
    }
    // Index 0 is the lowest valid one, and the refusals before it have not spoilt the record for
    // later lines.
    Read(object, "action_render_params_show_sectors 0 5");
    EXPECT_EQ(object->pAction->iShowSectors[0], 5);
}

// ---- Light control ----

TEST_F(ActionKeywords, LightNamesNeedTheSwitchFirstAndAnIndexInRange)
{
    // The "object_" keywords go through a method of WorldMgr and the "mesh_" keywords through a
    // free function that is handed WorldMgr. Both work on the same pLightControl block, so the
    // test mixes them on one mesh.
    HOBJECT mesh = NewMesh();
    ReadMeshLightControl(WorldMgr, mesh, "mesh_light_control_light3 early");   // lost: no block yet
    EXPECT_EQ(mesh->pLightControl, nullptr);
    // The first number creates the block, the second is stored as bSecondSwitch. Lines with light
    // names are dropped until this has been read.
    WorldMgr.ReadLightControl("object_light_control_params 1 1", mesh);
    ASSERT_NE(mesh->pLightControl, nullptr);
    EXPECT_EQ(mesh->pLightControl->bSecondSwitch, 1);
    // Here the slot number is part of the keyword: "light3" fills slot 3. The name is the rest of
    // the line, blanks included.
    ReadMeshLightControl(WorldMgr, mesh, "mesh_light_control_light3 barn lamp");
    EXPECT_STREQ(mesh->pLightControl->szLights[3], "barn lamp");
    // In this form the slot is a separate number before the name. 31 and 0 are the two ends of the
    // list, one tried through each reader.
    WorldMgr.ReadLightControl("object_light_control2_light 31 gate_lamp", mesh);
    ReadMeshLightControl(WorldMgr, mesh, "mesh_light_control2_light 0 yard_lamp");
    EXPECT_STREQ(mesh->pLightControl->szLights[31], "gate_lamp");
    EXPECT_STREQ(mesh->pLightControl->szLights[0], "yard_lamp");

    // The flag chooses the reader to call and with it the message to expect, as the two readers
    // word their error differently.
    struct Bad {
        const char* line;
        bool meshForm;
    };
    // 32 and 40 lie past the last slot, 31, and -1 lies before the first.
    for (const Bad bad : {Bad{"object_light_control2_light 32 x", false}, Bad{"object_light_control2_light -1 x", false},
                          Bad{"mesh_light_control2_light 40 x", true}}) {
        plat::RemoveFile("!console.txt");
        if (bad.meshForm)
            ReadMeshLightControl(WorldMgr, mesh, bad.line);
        else
            WorldMgr.ReadLightControl(bad.line, mesh);
        // Compares the whole last line and not a part of it. The Polish messages say that the *.w
        // file has a wrong light number, one on a mesh and the other on an object.
        EXPECT_EQ(LastLogLine(), bad.meshForm ? "ERROR: blad w pliku *.w, zly numer swiatla na mesha..."
                                               : "ERROR: blad w pliku *.w, zly numer swiatla na obiekt...")
            << bad.line;
    }
    // 31 characters and the terminator fit a slot; 32 are refused.
    WorldMgr.ReadLightControl(("object_light_control2_light 5 " + L31).c_str(), mesh);
    EXPECT_EQ(std::string(mesh->pLightControl->szLights[5]), L31);
    // Slot 5 holds the 31 letters at this point. The refused name empties the slot, so the old
    // name does not survive a bad line.
    WorldMgr.ReadLightControl(("object_light_control2_light 5 " + L32).c_str(), mesh);
    EXPECT_STREQ(mesh->pLightControl->szLights[5], "");

    // The block was made by the "object_" form and is removed here by the "mesh_" form, so the
    // switches of both forms rule one block.
    ReadMeshLightControl(WorldMgr, mesh, "mesh_light_control_params 0 0");   // switch off: the block goes
    EXPECT_EQ(mesh->pLightControl, nullptr);

    strObjectParams params;
    // Built by hand because NewMesh adds meshes only. The line below would create a block on a
    // mesh, so the null pointer must come from the object's type.
    params.ObjectType = OBJECT_LIGHT;
    HOBJECT light = Engine.AddObject(&params);
    WorldMgr.ReadLightControl("object_light_control_params 1 0", light);
    EXPECT_EQ(light->pLightControl, nullptr);   // lights never get a block
}

// ---- Bezier movement ----

TEST_F(ActionKeywords, BezierMovingSettings)
{
    HOBJECT cart = NewMesh("cart");
    // The first keyword to arrive gives the object both of its records, the parameters and the
    // state, whichever keyword it is. The two numbers go to bKeepOwnRotation and
    // bPoseAtWorldStart; the rest keeps its defaults, among them bPassesThroughBlockers at 1.
    WorldMgr.ReadBezierMoving("bezier_moving_____params1 1 0", cart);   // no settings yet: a disabled record
    ASSERT_NE(cart->pBezierParameter, nullptr);
    ASSERT_NE(cart->pBezierState, nullptr);
    EXPECT_EQ(cart->pBezierParameter->bEnabled, 0);
    EXPECT_EQ(cart->pBezierParameter->bKeepOwnRotation, 1);
    EXPECT_EQ(cart->pBezierParameter->bPoseAtWorldStart, 0);
    EXPECT_EQ(cart->pBezierParameter->bPassesThroughBlockers, 1);

    WorldMgr.ReadBezierMoving("bezier_moving_____start_node_name yard loop 0", cart);
    // The numbers stand for, in order: laps, enabled, first delay, delay between laps, start at
    // world start, bFileFlag and passing through blockers.
    WorldMgr.ReadBezierMoving("bezier_moving_____params0 3 1 2.5 0.75 1 1 1", cart);
    // A copy and not a pointer: the next lines write into the same record, and the comparison
    // below needs the values as they were.
    strBezierMovingParameter first = *cart->pBezierParameter;
    // The name was read before the params0 line and is still there, so that line fills its own
    // fields and leaves the others as they are.
    EXPECT_STREQ(first.szStartNode, "yard loop 0");
    EXPECT_EQ(first.iLaps, 3);
    EXPECT_EQ(first.bEnabled, 1);
    EXPECT_DOUBLE_EQ(first.dFirstDelay, 2.5);
    EXPECT_DOUBLE_EQ(first.dLapDelay, 0.75);
    EXPECT_EQ(first.bStartAtWorldStart, 1);
    EXPECT_EQ(first.bFileFlag, 1);
    EXPECT_EQ(first.bPassesThroughBlockers, 1);
    // Marks the record as taken from its pool. The exhaustion test clears this field to give a
    // record back.
    EXPECT_EQ(first.bInUse, 1);
    // The same line twice gives the same record.
    WorldMgr.ReadBezierMoving("bezier_moving_____params0 3 1 2.5 0.75 1 1 1", cart);
    // Comparing the raw bytes also covers fields that have no check of their own above, so a
    // counter or a flag changed by the repeated line would show.
    EXPECT_EQ(std::memcmp(cart->pBezierParameter, &first, sizeof(first)), 0);
    // Only exactly 1 switches on.
    WorldMgr.ReadBezierMoving("bezier_moving_____params0 3 1 2.5 0.75 2 2 0", cart);
    EXPECT_EQ(cart->pBezierParameter->bStartAtWorldStart, 0);
    EXPECT_EQ(cart->pBezierParameter->bFileFlag, 0);
    EXPECT_EQ(cart->pBezierParameter->bPassesThroughBlockers, 0);

    plat::RemoveFile("!console.txt");
    // The field holds "yard loop 0" before this line. 130 characters are refused and the old name
    // is cleared with them, while 129 fit.
    WorldMgr.ReadBezierMoving(("bezier_moving_____start_node_name " + std::string(130, 'n')).c_str(), cart);
    EXPECT_STREQ(cart->pBezierParameter->szStartNode, "");
    // This refusal is looked for in "!console.txt", with the label start_bezier_node_name, which
    // is not the keyword's own spelling.
    EXPECT_NE(Log().find("start_bezier_node_name"), std::string::npos);
    WorldMgr.ReadBezierMoving(("bezier_moving_____start_node_name " + std::string(129, 'n')).c_str(), cart);
    EXPECT_EQ(std::strlen(cart->pBezierParameter->szStartNode), 129u);
}

TEST_F(ActionKeywords, FullPoolsLeaveObjectsWithoutMovement)
{
    std::vector<HOBJECT> objects;
    // One object more than the pools have records. This works out only if no other object holds
    // one, which the clean engine from SetUp provides.
    for (int i = 0; i < MAX_BEZIER + 1; ++i) {
        HOBJECT object = NewMesh();
        WorldMgr.ReadBezierMoving("bezier_moving_____params0 0 1 0 0 1 0 1", object);
        objects.push_back(object);
    }
    EXPECT_NE(objects[MAX_BEZIER - 1]->pBezierParameter, nullptr);
    // The object that comes too late gets neither record, so code that finds one of the two
    // pointers may expect the other.
    EXPECT_EQ(objects[MAX_BEZIER]->pBezierState, nullptr);
    EXPECT_EQ(objects[MAX_BEZIER]->pBezierParameter, nullptr);
    // Both pools are empty here, and the last line logged names the state pool. The parameter
    // pool's own message needs the separate set-up further down.
    EXPECT_EQ(LastLogLine(), "MAX_BEZIER exceeded for newStrBezierMovingState()");
    // Deleting objects gives their records back.
    Engine.DeleteObject(objects[0]);
    // The same object that was refused gets its records now: a failed attempt does not bar it from
    // a later one.
    WorldMgr.ReadBezierMoving("bezier_moving_____params0 0 1 0 0 1 0 1", objects[MAX_BEZIER]);
    EXPECT_NE(objects[MAX_BEZIER]->pBezierParameter, nullptr);

    // With states left but no parameter record, the parameter pool says so.
    Engine.DeleteObject(objects[1]);
    Engine.DeleteObject(objects[2]);
    // Takes both free parameter records directly, without an object. Two states stay free, so the
    // next object gets past the state pool and fails at the parameters.
    strBezierMovingParameter* taken[2] = {newStrBezierMovingParameter(), newStrBezierMovingParameter()};
    // Nothing is given back between the two calls, so a second record that is there means the
    // first was there too.
    ASSERT_NE(taken[1], nullptr);
    // The old handle in this place belongs to a deleted object, so it is replaced by the new mesh
    // before the checks below use it.
    WorldMgr.ReadBezierMoving("bezier_moving_____params0 0 1 0 0 1 0 1", objects[1] = NewMesh());
    EXPECT_EQ(objects[1]->pBezierParameter, nullptr);
    EXPECT_EQ(LastLogLine(), "MAX_BEZIER exceeded for newStrBezierMovingParameter()");
    // These two records belong to no object, so deleting objects would not release them. Without
    // clearing bInUse the later tests in this process would find a parameter pool two records
    // short.
    taken[0]->bInUse = 0;
    taken[1]->bInUse = 0;
}

// ---- Effects ----

TEST_F(ActionKeywords, SetFxNamesTheEffectWithinItsField)
{
    HOBJECT object = NewMesh();
    WorldMgr.ReadSetFx("set_fx afx_chimney_smoke", object);
    ASSERT_NE(object->pEffectName, nullptr);
    EXPECT_STREQ(object->pEffectName, "afx_chimney_smoke");
    // 63 characters and the terminator make 64, the longest name that is accepted. It also
    // replaces the name set before.
    WorldMgr.ReadSetFx(("set_fx " + std::string(63, 'f')).c_str(), object);
    EXPECT_EQ(std::string(object->pEffectName), std::string(63, 'f'));
    WorldMgr.ReadSetFx(("set_fx " + std::string(64, 'f')).c_str(), object);   // refused: the effect goes
    EXPECT_EQ(object->pEffectName, nullptr);
    // The object has no effect at this point, so the null pointer afterwards shows that a longer
    // word starting with "set_fx" does not create one.
    WorldMgr.ReadSetFx("set_fxx afx_smoke", object);
    EXPECT_EQ(object->pEffectName, nullptr);
}

// The other tests call the readers directly. This one goes through LoadWorld, to see that the
// file's lines are handed to the right reader and the right object.
TEST_F(ActionKeywords, WorldFileSectionsReachTheReaders)
{
    const char* path = "worlds\\keywords.w";
    // The lines end in "\r\n", and the texts compared below hold no "\r", so the line ending must
    // be gone before the readers store a text. The line "world_general_properties" closes the
    // mesh's section. Of the two lines after it, set_fx still reaches the mesh, while
    // action_ladder does not.
    testsupport::WriteWholeFile(plat::NativePath(path),
                                "mesh models\\box.x\r\nname well\r\n"
                                "action_general_opt 1 1\r\naction_console_print Well used\r\n"
                                "mesh_light_control_params 1 0\r\nmesh_light_control_light2 lamp_two\r\n"
                                "bezier_moving_____params0 0 1 0 0 0 0 1\r\n"
                                "world_general_properties\r\nset_fx afx_mist\r\n"
                                "action_ladder 1\r\n");
    ASSERT_TRUE(WorldMgr.LoadWorld(path));
    // The object was created by the loader, so there is no handle to it and it has to be found by
    // the name given in the file.
    HOBJECT well = Engine.FindObjectByName("well", false, false);
    ASSERT_NE(well, nullptr);
    ASSERT_NE(well->pAction, nullptr);
    EXPECT_STREQ(well->pAction->szConsolePrint, "Well used");
    EXPECT_EQ(well->pAction->iLadder, 0);   // the section had ended
    ASSERT_NE(well->pLightControl, nullptr);
    EXPECT_STREQ(well->pLightControl->szLights[2], "lamp_two");
    ASSERT_NE(well->pBezierParameter, nullptr);
    // The second number of the params0 line is the 1 that enables the movement; the first, 0, is
    // the number of laps.
    EXPECT_EQ(well->pBezierParameter->bEnabled, 1);
    ASSERT_NE(well->pEffectName, nullptr);   // after the section, still the last object
    EXPECT_STREQ(well->pEffectName, "afx_mist");
    // The world file lies outside the engine, so TearDown would not remove it.
    plat::RemoveFile(path);
}

} // namespace
