// The vehicle descriptions of "scripts\vehicles\*.txt": one record per kind
// of vehicle, trailer, implement, header or car. An engine object becomes a
// vehicle when its mesh file equals a description's `prefab`.
//
// Every field is named by the script keyword that sets it (a leading digit
// gets an underscore). Texts are fixed arrays: a token longer than its field
// is cut to the field's width. The table itself (194 records and the count)
// lives in EPhysics and is read again at every world start.
#pragma once

#include <cstdint>

constexpr uint32_t MAX_VEHICLE_DSCS = 194;

constexpr int DSC_WHEELS = 16;
constexpr int DSC_ATTACHMENTS = 16;
constexpr int DSC_SKINMESHES = 16;
constexpr int DSC_WHEEL_ATTACHMENTS = 16;
constexpr int DSC_ROLLERS = 16;
constexpr int DSC_WORKING_FX = 32;
constexpr int DSC_MOVING_TEXTURES = 8;
constexpr int DSC_TEXTURE_SLOTS = 32;
constexpr int DSC_PISTONS = 31;
constexpr int DSC_LIGHTS = 32;
constexpr int DSC_CARGO_KINDS = 10;
constexpr int DSC_SUITABLE_FOR_TOKENS = 31;
// The gearbox's gears and speed ranges: it holds the "manual" counts to them.
constexpr int32_t GEARBOX_GEARS = 8;
constexpr int32_t GEARBOX_RANGES = 4;

constexpr int DSC_NAME = 256;     // 255 characters and the terminator
constexpr int DSC_SOCKET = 64;    // 63 characters
constexpr int DSC_ICON = 128;     // 127 characters
constexpr int DSC_ROTOR_SOCKET = 32;

// What kind of wheel a wheel line made.
enum class WheelKind : int32_t { Front = 0, Rear = 1, Invisible = 2, Plain = 3 };

struct strDscWheel {
    char mesh[DSC_NAME];
    char socket[DSC_SOCKET];
    float scale;        // below 0.01 read as 1
    WheelKind kind;
};

// An attachment with the modifier lines that came before it.
struct strDscAttachment {
    char mesh[DSC_NAME];
    char socket[DSC_SOCKET];
    int32_t parent;     // parent attachment number from 1; 0 none
    // Kind flags (the attachment keyword used).
    uint8_t physics, physics_full, stabilny, zboze, mudguard, trolley, atomizer, stopka, alarm_lamp,
        baler_flap, door, front3p;
    // Modifier flags.
    uint8_t hide_if_empty, visible_when_attached, frontloader, frontloader_ext, wobbly, static_rotation;
    uint8_t rake_rotor;
    float rake_rotor_speed;                 // radians per second
    char rake_rotor_socket[DSC_ROTOR_SOCKET];
    float stopka_values[2];
    char door_second[DSC_SOCKET];
    float door_angle;                       // radians
    float lift_angle_3P[2];
    float rotate_on_fill;
    float rotate_cmd0;
    float rotate_cmd1[2];                   // target, tilt
    float rotate_cmd3_speed;
    int32_t rotate_cmd3_axis;               // X 0, Y 1, Z 2
    float rotate_cmd3_limit;
    float rotate_cmd4_fwd[3];
    float lift_cmd4[3];                     // the second a speed, default 1
    float rotate_cmd4_angle;
    float rotate_cmd4_speed;                // default 1
    int32_t rotate_cmd4_axis;               // a number, or Z 0, Y 1, X 2
    float rotate_cmd4_values[2];            // the last defaults to 1
};

struct strDscSkinmesh {
    char model[DSC_NAME];
    char socket[DSC_SOCKET];
    char animation[DSC_SOCKET];
    int32_t parent;     // from 1; 0 none
};

struct strDscWheelAttachment {
    char mesh[DSC_NAME];
    char socket[DSC_SOCKET];
    int32_t parent;     // from 1; 0 none
    float scale;        // default 1
    float factor;       // default 1
    uint8_t reverse, always_rotate, rotate_on_work, rotate_on_3p_down, Rotate_Y;
    float additional_rotation_f;
};

struct strDscRoller {
    char mesh[DSC_NAME];
    int32_t attachment;
    char socket[DSC_SOCKET];
};

struct strDscWorkingFX {
    char name[DSC_SOCKET];
    char socket[DSC_SOCKET];
    int32_t attachment;
    uint8_t flag;
};

// A scrolling-texture entry of "move_on_operate", "move_on_unload" and "track".
struct strDscMovingTexture {
    int32_t attachment;
    int32_t slot;       // below 32
    float speed;        // within +-0.01 read as 1
};

struct strDscPiston {
    char prefab[DSC_NAME];
    int32_t attachment1;
    char socket1[DSC_SOCKET];
    int32_t attachment2;
    char socket2[DSC_SOCKET];
};

struct strDscLight {
    char socket[DSC_SOCKET];
    uint8_t flag;       // front lights only
    int32_t number;
};

struct strDscMirror {
    uint8_t on;
    char names[2][DSC_SOCKET];
};

struct strDscTrolleyPart {
    char prefab[DSC_NAME];
    char socket[DSC_SOCKET];
};

// One vehicle description. A plain record: cleared by value-initialisation,
// defaults written by EPhysics::InitVehicleDsc.
struct strVehicleDsc {
    char name[DSC_NAME];
    char source[DSC_NAME];      // the script file it came from

    // Identity, shop, sounds and look.
    char prefab[DSC_NAME];
    char tag[64];
    char engine_start_sound[DSC_NAME];
    char engine_stop_sound[DSC_NAME];
    char engine_sound[DSC_NAME];
    int32_t engine_frequency_base;
    int32_t engine_frequency_change;
    strDscMirror mirror_left, mirror_right, mirror_cam;
    char icon[DSC_ICON];
    float width;
    float max_vel;
    float BHP;
    float Tank;
    float Price;
    uint8_t suitable_for[DSC_CARGO_KINDS];

    // Chassis, engine and driving.
    uint8_t soften_suspension, soften_suspension1, automatic, car;
    uint8_t CVT, CVT2;
    uint8_t old_manual;
    int32_t old_manual_gears[2];
    uint8_t old_tractors_can_attach, invisible, no_camera_1;
    uint8_t heder_V2, heder_V3;
    char heder_V2_prefab[DSC_NAME];
    char heder_V3_prefab[DSC_NAME];
    char PTO[DSC_SOCKET];
    uint8_t _1st_season;
    int32_t manual[2];          // gears and ranges as written; the gearbox uses at most 8 and 4
    uint8_t trolley_classic, trolley_side, frontloader_limited, movable_ext;
    uint8_t frontloader_manure;
    char frontloader_manure_prefab[DSC_NAME];

    // Effects, moving parts and pistons.
    strDscWorkingFX working_FX[DSC_WORKING_FX];
    uint32_t dwWorkingFX;
    strDscMovingTexture move_on_operate[DSC_MOVING_TEXTURES];
    uint32_t dwMoveOnOperate;
    strDscMovingTexture move_on_unload[DSC_MOVING_TEXTURES];
    uint32_t dwMoveOnUnload;
    strDscMovingTexture track[DSC_MOVING_TEXTURES];
    uint32_t dwTrack;
    char lift_hydraulics[DSC_NAME];
    strDscTrolleyPart trolley_hook, trolley_gate, trolley_piston_hook, trolley_piston_gate, trolley_piston1;
    char trolley_piston2[DSC_NAME];
    char trolley_piston3[DSC_NAME];
    char trolley_piston4[DSC_NAME];
    strDscPiston piston[DSC_PISTONS];
    uint32_t dwPistons;

    // Kind flags and machine settings.
    int32_t klasa;              // 0..3
    uint8_t rake, kombajn;
    uint8_t bale_wrapper, side_bale_wrapper;
    int32_t kombajn_id;
    uint8_t traktor, bush_harvester, tree_platform, heder, corn, standard_heder, special1, tur, przyczepa,
        prasa, samozbierajaca;
    uint8_t kostkujaca;
    char kostkujaca_prefab[DSC_NAME];
    uint8_t plug, kultywator, sadzarka, siewnik, cultivate_as_well, siewnik_duzy, kosiarka, tree_cutter,
        grain, bale, header_trolley, staly, nawoz, dung, plynny, potatoes_harvester, potatoes_only,
        beets_only, traffic, old_car, no_back_beep, sprayer, bez_spryskiwaczy, plant_on_unfold,
        reverse_fold, reverse_fold_panel_info, do_not_rotate, rotate_plough_on_lift, deviate_plough,
        deviate_other_side, orchard, sadzi_drzewka, invert_groove, truck_only, force_WOM, loose_3p;
    double grain_capacity;
    float mnoznik_napelniania;
    float mnoznik_podniesienia_na_3p_gora, mnoznik_podniesienia_na_3p_dol;
    float mnoznik_kata_na_3p_gora, mnoznik_kata_na_3p_dol;

    // Dashboard panel: screen positions.
    char panel[DSC_NAME];
    float wskazowka_obrotow[3];
    float wskazowka_predkosc[2], wskazowka_temp[2], wskazowka_paliwo[2];
    float napis_obroty[2], napis_predkosc[2], napis_bieg0[2], napis_bieg1[2], napis_czas[2];
    float ikona_heder_wlaczony[2], ikona_swiatla[2], ikona_heder_podniesiony[2], ikona_max_temp[2],
        ikona_3P[2], ikona_WOM[2];
    float graf_wypelnienie[2], graf_pole[2];

    // Load display, country variant and lights.
    float mnoznik_skali_ladunku;    // 0.1..10
    float mnoznik_skali_ladunku_x;  // 0.1..10 when given
    uint8_t UK, FR, DE, US;
    strDscLight swiatlo_przod[DSC_LIGHTS];
    uint32_t dwSwiatloPrzod;
    strDscLight swiatlo_tyl[DSC_LIGHTS];
    uint32_t dwSwiatloTyl;
    strDscLight swiatlo_cofania[DSC_LIGHTS];
    uint32_t dwSwiatloCofania;

    // Physics body and steering.
    float skala_kierowcy;
    float korekcja_kierownicy;
    float Mass;
    float Stiffness;
    uint8_t player_can_drive, reverse_wheels;
    float mnoznik_fizyki_x, mnoznik_fizyki_y, mnoznik_fizyki_z;
    float przesuniecie_fizyki_gora, przesuniecie_fizyki_prawo, przesuniecie_fizyki_przod;
    char steering_wheel[DSC_NAME];
    char steering_wheel_socket[DSC_SOCKET];
    int32_t furrows_attachment, furrows_attachment_s;

    // Attachments; the modifier lines fill the next one (index dwAttachments).
    strDscAttachment attachment[DSC_ATTACHMENTS];
    uint32_t dwAttachments;
    int32_t wrapper_lift, wrapper_backlift, wrapper_elevator, wrapper_wrapper;   // default 0
    int32_t wrapper_stretch;        // -1 none
    int32_t door_attachment;        // -1 none
    int32_t trolley_attachment;     // -1 none
    int32_t front3p_attachment;     // -1 none
    uint8_t rotate_cmd4;            // some attachment has a command-4 rotation
    uint8_t high_3P;
    strDscSkinmesh attachment_skinmesh[DSC_SKINMESHES];
    uint32_t dwSkinmeshes;
    strDscWheelAttachment attachment_wheel[DSC_WHEEL_ATTACHMENTS];
    uint32_t dwWheelAttachments;
    strDscRoller roller[DSC_ROLLERS];
    uint32_t dwRollers;

    // Wheels, in order of definition.
    strDscWheel wheel[DSC_WHEELS];
    uint32_t dwWheels;
    uint8_t limited_wheel_turn, tight_wheel_turn;
    char thill[DSC_NAME];
    char thill_sockets[2][DSC_SOCKET];

    // Hitches and three-point linkage.
    char zaczep[DSC_NAME];                  // drawbar prefab
    char zaczep_socket[DSC_SOCKET];         // the vehicle's drawbar socket
    char zaczep_trailer_socket[DSC_SOCKET]; // in the drawbar
    char zaczep_tractor_socket[DSC_SOCKET]; // in the drawbar
    uint8_t zaczep3p;
    char zaczep3p_socket[DSC_SOCKET];
    uint8_t front3p;
    uint8_t zaczep_front3p;
    char zaczep_front3p_socket[DSC_SOCKET];
    char zaczep_front3p_gora[DSC_SOCKET];
    char zaczep_front3p_pto[DSC_SOCKET];
    char z3p1[DSC_NAME], z3p2[DSC_NAME], z3p3[DSC_NAME];
    char shaft1[DSC_NAME], shaft2[DSC_NAME], shaft1s[DSC_NAME], shaft2s[DSC_NAME];
    char piston1[DSC_NAME], piston2[DSC_NAME];
    float Wysokosc_Podniesienia3P;
    float Wahanie3P1, Wahanie3P2, Wahanie3P3;
    float Przesuniecie3P2;
    char Zaczep3PGora[DSC_SOCKET];
    char Zaczep3Pshaft[DSC_SOCKET];
    uint8_t Zaczep_do_hak_gorny;
    uint8_t hak, hak_gorny, hak_siewnik;
    char hak_socket[DSC_SOCKET];
    char hak_gorny_socket[DSC_SOCKET];
    char hak_siewnik_socket[DSC_SOCKET];
};

// The description table of the physics world (EPhysics's records) and the
// count of filled records.
strVehicleDsc* VehicleDscTable();
uint32_t VehicleDscCount();
// Sets the count (at most MAX_VEHICLE_DSCS); tests fill the table by hand.
void SetVehicleDscCount(uint32_t count);
