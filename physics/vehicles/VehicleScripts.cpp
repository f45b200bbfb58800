// The reader of the vehicle description scripts "scripts\vehicles\*.txt" and
// the description lookup.
//
// A script is a list of lines, each starting with a keyword; "Vehicle"
// begins a description and every other keyword changes the description last
// begun. Keywords are compared ignoring case, in the order of the table
// below; a first token that is no keyword changes nothing.
#include "physics/Physics.h"
#include "physics/vehicles/VehicleDsc.h"

#include "core/base/CNumber.h"
#include "core/base/FileDamage.h"
#include "core/base/ScriptLine.h"
#include "core/console/Console.h"
#include "platform/os/Os.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numbers>

namespace {

constexpr char kScriptFolder[] = "scripts\\vehicles";

// What the script being read had wrong (set while ReadVehicleScript runs).
CFileDamage* s_pDamage = nullptr;

// The keyword functions receive just a record and a line, so they report damage through s_pDamage.
// Outside a script reading the pointer is null and the note is dropped.
void Noted(const char* what)
{
    if (s_pDamage)
        s_pDamage->Note(what);
}

constexpr const char* LIST_FULL = "list lines past their table's end skipped";

// ---- Tokens ----------------------------------------------------------------

int32_t Int(const char* line, int n)
{
    // A long can be wider than 32 bits; clamping before the cast makes 3000000000 end as
    // 2147483647 there instead of wrapping to a negative number.
    const long v = CStrToLong(GetToken(line, n));
    return static_cast<int32_t>(std::clamp<long>(v, INT32_MIN, INT32_MAX));
}

// A 32-bit float as atof would give it: out of range becomes infinite.
float Float(const char* line, int n)
{
    // Converting a double beyond the float range is undefined in C++, so both bounds are tested
    // before the cast: 1e40 gives infinity.
    const double v = CStrToDouble(GetToken(line, n));
    if (v > FLT_MAX)
        return std::numeric_limits<float>::infinity();
    if (v < -FLT_MAX)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

// snprintf returns the length it wanted to write, so a result of N or more means the text was cut.
// A 64-character token in a 64-byte field keeps 63 characters and its terminator. Token 1 is the
// first after the keyword.
template <size_t N>
void Text(char (&field)[N], const char* line, int n)
{
    if (std::snprintf(field, N, "%s", GetToken(line, n)) >= static_cast<int>(N))
        Noted("names cut to their field");
}

// Takes the rest of the line instead of one token, for texts such as a vehicle's name or tag that
// may hold several words.
template <size_t N>
void Rest(char (&field)[N], const char* line)
{
    if (std::snprintf(field, N, "%s", GetLineRest(line)) >= static_cast<int>(N))
        Noted("names cut to their field");
}

// The array's size decides how many values are read, so wskazowka_obrotow takes three. Every
// element is written, so a default in the array lasts until its keyword is met.
template <size_t N>
void Float2(float (&field)[N], const char* line)
{
    for (size_t i = 0; i < N; ++i)
        field[i] = Float(line, static_cast<int>(i) + 1);
}

// ---- Lists -----------------------------------------------------------------

// The next attachment (the one the next attachment line defines); null
// after the last one.
strDscAttachment* NextAttachment(strVehicleDsc& d)
{
    // The count is not advanced here. Modifier lines thus keep filling the same waiting record
    // until Attachment() claims it, and modifiers after the last attachment line stay in a record
    // outside the count.
    if (d.dwAttachments < static_cast<uint32_t>(DSC_ATTACHMENTS))
        return &d.attachment[d.dwAttachments];
    Noted(LIST_FULL);
    return nullptr;
}

// Works like NextAttachment: modifiers such as "reverse" fill the waiting record, and the
// "attachment_wheel" line is what moves the count on.
strDscWheelAttachment* NextWheelAttachment(strVehicleDsc& d)
{
    if (d.dwWheelAttachments < static_cast<uint32_t>(DSC_WHEEL_ATTACHMENTS))
        return &d.attachment_wheel[d.dwWheelAttachments];
    Noted(LIST_FULL);
    return nullptr;
}

void MovingTexture(strDscMovingTexture* list, uint32_t* count, const char* line)
{
    // Tested before the slot, and the record is taken after both tests, so a skipped line leaves
    // no half-filled entry in the list.
    if (*count >= static_cast<uint32_t>(DSC_MOVING_TEXTURES)) {
        Noted(LIST_FULL);
        return;
    }
    const int32_t slot = Int(line, 2);
    // The slot indexes the attachment's texture slots: any other is skipped.
    if (slot < 0 || slot >= DSC_TEXTURE_SLOTS) {
        Noted("moving textures with a slot out of range skipped");
        return;
    }
    strDscMovingTexture& e = list[(*count)++];
    e.attachment = Int(line, 1);
    e.slot = slot;
    e.speed = Float(line, 3);
    // A speed of 0 or 0.005 becomes 1, while -0.5 is kept and scrolls the other way.
    if (std::fabs(e.speed) <= 0.01f)
        e.speed = 1.0f;
}

void Wheel(strVehicleDsc& d, const char* line, WheelKind kind)
{
    // All wheel keywords share one list, so the limit of 16 holds for front, rear, invisible and
    // plain wheels together, and their order in the script is their order in the table.
    if (d.dwWheels >= static_cast<uint32_t>(DSC_WHEELS)) {
        Noted(LIST_FULL);
        return;
    }
    strDscWheel& w = d.wheel[d.dwWheels++];
    Text(w.mesh, line, 1);
    Text(w.socket, line, 2);
    w.scale = Float(line, 3);
    // Catches zero and negative scales as well as tiny ones: 0.005 and -2 both become 1.
    if (w.scale < 0.01f)
        w.scale = 1.0f;
    w.kind = kind;
}

void Light(strDscLight* list, uint32_t* count, const char* line, bool withFlag)
{
    if (*count >= static_cast<uint32_t>(DSC_LIGHTS)) {
        Noted(LIST_FULL);
        return;
    }
    strDscLight& l = list[(*count)++];
    Text(l.socket, line, 1);
    // The flag pushes the number one token further: with it the tokens are socket, flag, number;
    // without it socket, number, and the flag stays 0.
    if (withFlag) {
        l.flag = Int(line, 2) != 0;
        l.number = Int(line, 3);
    } else {
        l.number = Int(line, 2);
    }
}

void Mirror(strDscMirror& m, const char* line)
{
    m.on = 1;
    Text(m.names[0], line, 1);
    Text(m.names[1], line, 2);
}

void TrolleyPart(strDscTrolleyPart& p, const char* line)
{
    Text(p.prefab, line, 1);
    Text(p.socket, line, 2);
}

// An attachment line: mesh and socket, the kind flag of its keyword and the
// values that kind takes.
enum class AttachmentKind {
    Plain, Physics, PhysicsFull, Stabilny, Zboze, Mudguard, Trolley, Atomizer, Stopka, AlarmLamp, BalerFlap,
    Door, Front3p
};

// Claims the waiting record without clearing it, because the modifier lines before it have already
// written there. A parent is read for the plain, physics and zboze kinds; the others keep 0,
// meaning none.
void Attachment(strVehicleDsc& d, const char* line, AttachmentKind kind)
{
    strDscAttachment* a = NextAttachment(d);
    if (!a)
        return;
    // Counted from 0, unlike the parent numbers, which count from 1: the third attachment has
    // index 2 but is named as parent 3.
    const int32_t index = static_cast<int32_t>(d.dwAttachments++);
    Text(a->mesh, line, 1);
    Text(a->socket, line, 2);
    switch (kind) {
    case AttachmentKind::Plain: a->parent = Int(line, 3); break;
    case AttachmentKind::Physics: a->physics = 1; a->parent = Int(line, 3); break;
    // Sets both flags, so code that tests physics alone also finds the full kind.
    case AttachmentKind::PhysicsFull: a->physics_full = 1; a->physics = 1; break;
    case AttachmentKind::Stabilny: a->stabilny = 1; break;
    case AttachmentKind::Zboze: a->zboze = 1; a->parent = Int(line, 3); break;
    case AttachmentKind::Mudguard: a->mudguard = 1; break;
    case AttachmentKind::Trolley:
        a->trolley = 1;
        // A second trolley is logged and then replaces the first as the vehicle's
        // trolley_attachment; the first record still keeps its trolley flag.
        if (d.trolley_attachment >= 0)
            LogStr2("ERROR - attachment trolley defined more than once for ", d.name);
        d.trolley_attachment = index;
        break;
    case AttachmentKind::Atomizer: a->atomizer = 1; break;
    case AttachmentKind::Stopka:
        a->stopka = 1;
        a->stopka_values[0] = Float(line, 3);
        a->stopka_values[1] = Float(line, 4);
        break;
    case AttachmentKind::AlarmLamp: a->alarm_lamp = 1; break;
    case AttachmentKind::BalerFlap: a->baler_flap = 1; break;
    case AttachmentKind::Door:
        a->door = 1;
        // A later door line replaces this number without a message.
        d.door_attachment = index;
        Text(a->door_second, line, 3);
        // The script gives degrees and the record holds radians: 90 becomes about 1.571.
        a->door_angle = Float(line, 4) * std::numbers::pi_v<float> / 180.0f;
        // A missing second door or a zero angle is just logged; the attachment stays a door.
        if (!a->door_second[0])
            LogStr2("NO 2nd door attachment for ", d.source);
        if (std::fabs(Float(line, 4)) <= 0.001f)
            LogStr2("Zero door rotation for ", d.source);
        break;
    case AttachmentKind::Front3p:
        a->front3p = 1;
        d.front3p_attachment = index;
        break;
    }
}

// A socket keyword that switches a hitch on; an empty socket logs and
// switches it off.
template <size_t N>
void Hitch(uint8_t* on, char (&socket)[N], const char* line, const char* emptyLog)
{
    // The socket is stored first and the switch follows from it, so a later line of the same
    // keyword with no socket turns off a hitch that an earlier line had turned on.
    Text(socket, line, 1);
    *on = socket[0] != 0;
    if (!*on)
        Console.Print(emptyLog);
}

// Looks at the first character alone, and whatever is not y or z gives 0. A digit is not read as
// an axis number here, so "1" also means X.
int32_t AxisXYZ(const char* token)
{
    switch (token[0]) {
    case 'y': case 'Y': return 1;
    case 'z': case 'Z': return 2;
    default: return 0;
    }
}

// "rotate_cmd4"'s axis: a number, or a letter with Z 0, Y 1, X 2.
int32_t AxisZYX(const char* token)
{
    // The letters run the other way from AxisXYZ: Z is 0 here and 2 there, so the two must not be
    // exchanged. A token that starts with none of the letters is read as a number and is not held
    // to 0..2.
    switch (token[0]) {
    case 'z': case 'Z': return 0;
    case 'y': case 'Y': return 1;
    case 'x': case 'X': return 2;
    default: return static_cast<int32_t>(std::clamp<long>(CStrToLong(token), INT32_MIN, INT32_MAX));
    }
}

// ---- The keyword table -----------------------------------------------------

using ApplyFn = void (*)(strVehicleDsc&, const char*);
// Pairs a script word with the function that applies its line. The function gets the whole line,
// keyword included, and picks its own tokens.
struct strKeyword {
    const char* keyword;
    ApplyFn apply;
};

// The lambda captures nothing, so it converts to a plain function pointer. A "return" in a body
// leaves that keyword's function, not the reader. Braces do not shield commas from the
// preprocessor, so a body may hold commas only inside parentheses.
#define KW(word, body) {word, [](strVehicleDsc& d, const char* line) { (void)line; body; }}
// The field's name is also the script word, so renaming a field changes the script language. The
// line's values are not looked at: "car 0" still sets the flag. A word such as "1st_season" cannot
// be a field name and needs KW.
#define FLAG(field) KW(#field, d.field = 1)

// A new keyword is a new row here. The reader does not stop at the first match, so two rows
// matching the same word would both be applied, in table order.
const strKeyword kKeywords[] = {
    // Identity, shop, sounds and look.
    KW("prefab", Text(d.prefab, line, 1)),
    KW("tag", Rest(d.tag, line)),
    KW("engine_start_sound", Text(d.engine_start_sound, line, 1)),
    KW("engine_stop_sound", Text(d.engine_stop_sound, line, 1)),
    KW("engine_sound", Text(d.engine_sound, line, 1)),
    KW("engine_frequency_base", d.engine_frequency_base = Int(line, 1)),
    KW("engine_frequency_change", d.engine_frequency_change = Int(line, 1)),
    KW("mirror_left", Mirror(d.mirror_left, line)),
    KW("mirror_right", Mirror(d.mirror_right, line)),
    KW("mirror_cam", Mirror(d.mirror_cam, line)),
    KW("icon", Text(d.icon, line, 1)),
    KW("width", d.width = Float(line, 1)),
    KW("max_vel", d.max_vel = Float(line, 1)),
    KW("BHP", d.BHP = Float(line, 1)),
    KW("Tank", d.Tank = Float(line, 1)),
    KW("Price", d.Price = Float(line, 1)),
    KW("suitable_for", {
        for (int t = 1; t <= DSC_SUITABLE_FOR_TOKENS && GetToken(line, t)[0]; ++t) {
            // Kinds outside 0..9 are dropped and the rest still count: "3 12 5" sets kinds 3 and
            // 5. Flags are added to those of earlier lines, and reading ends at the first empty
            // token.
            const int32_t kind = Int(line, t);
            if (kind >= 0 && kind < DSC_CARGO_KINDS)
                d.suitable_for[kind] = 1;
        }
    }),
    // Chassis, engine and driving.
    FLAG(soften_suspension),
    FLAG(soften_suspension1),
    FLAG(automatic),
    FLAG(car),
    KW("CVT", {
        d.CVT = 1;
        d.CVT2 = static_cast<int32_t>(std::clamp<long>(CStrToLong(GetLineRest(line)), INT32_MIN, INT32_MAX)) != 0;
    }),
    KW("old_manual", {
        d.old_manual = 1;
        d.old_manual_gears[0] = Int(line, 1);
        d.old_manual_gears[1] = Int(line, 2);
        d.manual[1] = 1;
    }),
    FLAG(old_tractors_can_attach),
    FLAG(invisible),
    FLAG(no_camera_1),
    KW("heder_V2", { d.heder_V2 = 1; Text(d.heder_V2_prefab, line, 1); }),
    KW("heder_V3", { d.heder_V3 = 1; Text(d.heder_V3_prefab, line, 1); }),
    KW("PTO", Text(d.PTO, line, 1)),
    KW("1st_season", d._1st_season = 1),
    // Stored as written (0 and counts past the gearbox's tables too): the
    // gearbox holds them to its 8 gears and 4 ranges where it uses them.
    KW("manual", {
        d.manual[0] = Int(line, 1);
        d.manual[1] = Int(line, 2);
    }),
    FLAG(trolley_classic),
    FLAG(trolley_side),
    FLAG(frontloader_limited),
    FLAG(movable_ext),
    KW("frontloader_manure", { d.frontloader_manure = 1; Text(d.frontloader_manure_prefab, line, 1); }),
    // Effects, moving parts and pistons.
    KW("working_FX", {
        if (d.dwWorkingFX >= static_cast<uint32_t>(DSC_WORKING_FX))
            return;
        strDscWorkingFX& fx = d.working_FX[d.dwWorkingFX++];
        Text(fx.name, line, 1);
        Text(fx.socket, line, 2);
        if (const int32_t a = Int(line, 3))
            fx.attachment = a;
        fx.flag = Int(line, 4) != 0;
    }),
    KW("move_on_operate", MovingTexture(d.move_on_operate, &d.dwMoveOnOperate, line)),
    KW("move_on_unload", MovingTexture(d.move_on_unload, &d.dwMoveOnUnload, line)),
    KW("track", MovingTexture(d.track, &d.dwTrack, line)),
    KW("lift_hydraulics", Text(d.lift_hydraulics, line, 1)),
    KW("trolley_hook", TrolleyPart(d.trolley_hook, line)),
    KW("trolley_gate", TrolleyPart(d.trolley_gate, line)),
    KW("trolley_piston_hook", TrolleyPart(d.trolley_piston_hook, line)),
    KW("trolley_piston_gate", TrolleyPart(d.trolley_piston_gate, line)),
    KW("trolley_piston1", TrolleyPart(d.trolley_piston1, line)),
    KW("trolley_piston2", Text(d.trolley_piston2, line, 1)),
    KW("trolley_piston3", Text(d.trolley_piston3, line, 1)),
    KW("trolley_piston4", Text(d.trolley_piston4, line, 1)),
    KW("piston", {
        if (d.dwPistons >= static_cast<uint32_t>(DSC_PISTONS))
            return;
        strDscPiston& p = d.piston[d.dwPistons++];
        Text(p.prefab, line, 1);
        p.attachment1 = Int(line, 2);
        Text(p.socket1, line, 3);
        p.attachment2 = Int(line, 4);
        Text(p.socket2, line, 5);
    }),
    // Kind flags and machine settings.
    KW("klasa", d.klasa = std::clamp(Int(line, 1), 0, 3)),
    FLAG(rake),
    FLAG(bale_wrapper),
    FLAG(side_bale_wrapper),
    FLAG(kombajn),
    KW("kombajn_id", d.kombajn_id = Int(line, 1)),
    FLAG(traktor),
    FLAG(bush_harvester),
    FLAG(tree_platform),
    FLAG(heder),
    FLAG(corn),
    FLAG(standard_heder),
    FLAG(special1),
    FLAG(tur),
    FLAG(przyczepa),
    FLAG(prasa),
    FLAG(samozbierajaca),
    KW("kostkujaca", { d.kostkujaca = 1; Text(d.kostkujaca_prefab, line, 1); }),
    FLAG(plug),
    FLAG(kultywator),
    FLAG(sadzarka),
    KW("siewnik", {
        d.siewnik = 1;
        if (d.grain_capacity < 1.0)
            d.grain_capacity = 1000.0;
    }),
    FLAG(cultivate_as_well),
    FLAG(siewnik_duzy),
    FLAG(kosiarka),
    FLAG(tree_cutter),
    FLAG(grain),
    FLAG(bale),
    FLAG(header_trolley),
    FLAG(staly),
    FLAG(nawoz),
    FLAG(dung),
    FLAG(plynny),
    FLAG(potatoes_harvester),
    FLAG(potatoes_only),
    FLAG(beets_only),
    FLAG(traffic),
    FLAG(old_car),
    FLAG(no_back_beep),
    FLAG(sprayer),
    FLAG(bez_spryskiwaczy),
    FLAG(plant_on_unfold),
    FLAG(reverse_fold),
    FLAG(reverse_fold_panel_info),
    FLAG(do_not_rotate),
    FLAG(rotate_plough_on_lift),
    FLAG(deviate_plough),
    FLAG(deviate_other_side),
    KW("grain_capacity", d.grain_capacity = CStrToDouble(GetToken(line, 1))),
    FLAG(orchard),
    FLAG(sadzi_drzewka),
    FLAG(invert_groove),
    FLAG(truck_only),
    FLAG(force_WOM),
    FLAG(loose_3p),
    KW("mnoznik_napelniania", d.mnoznik_napelniania = Float(line, 1)),
    KW("mnoznik_podniesienia_na_3p_gora", d.mnoznik_podniesienia_na_3p_gora = Float(line, 1)),
    KW("mnoznik_podniesienia_na_3p_dol", d.mnoznik_podniesienia_na_3p_dol = Float(line, 1)),
    KW("mnoznik_kata_na_3p_gora", d.mnoznik_kata_na_3p_gora = Float(line, 1)),
    KW("mnoznik_kata_na_3p_dol", d.mnoznik_kata_na_3p_dol = Float(line, 1)),
    // Dashboard panel.
    KW("panel", Rest(d.panel, line)),
    KW("wskazowka_obrotow", Float2(d.wskazowka_obrotow, line)),
    KW("wskazowka_predkosc", Float2(d.wskazowka_predkosc, line)),
    KW("wskazowka_temp", Float2(d.wskazowka_temp, line)),
    KW("wskazowka_paliwo", Float2(d.wskazowka_paliwo, line)),
    KW("napis_obroty", Float2(d.napis_obroty, line)),
    KW("napis_predkosc", Float2(d.napis_predkosc, line)),
    KW("napis_bieg0", Float2(d.napis_bieg0, line)),
    KW("napis_bieg1", Float2(d.napis_bieg1, line)),
    KW("napis_czas", Float2(d.napis_czas, line)),
    KW("ikona_heder_wlaczony", Float2(d.ikona_heder_wlaczony, line)),
    KW("ikona_swiatla", Float2(d.ikona_swiatla, line)),
    KW("ikona_heder_podniesiony", Float2(d.ikona_heder_podniesiony, line)),
    KW("ikona_max_temp", Float2(d.ikona_max_temp, line)),
    KW("ikona_3P", Float2(d.ikona_3P, line)),
    KW("ikona_WOM", Float2(d.ikona_WOM, line)),
    KW("graf_wypelnienie", Float2(d.graf_wypelnienie, line)),
    KW("graf_pole", Float2(d.graf_pole, line)),
    // Load display, country variant and lights.
    KW("mnoznik_skali_ladunku", d.mnoznik_skali_ladunku = std::clamp(Float(line, 1), 0.1f, 10.0f)),
    KW("mnoznik_skali_ladunku_x", d.mnoznik_skali_ladunku_x = std::clamp(Float(line, 1), 0.1f, 10.0f)),
    FLAG(UK),
    FLAG(FR),
    FLAG(DE),
    FLAG(US),
    KW("swiatlo_przod", Light(d.swiatlo_przod, &d.dwSwiatloPrzod, line, true)),
    KW("swiatlo_tyl", Light(d.swiatlo_tyl, &d.dwSwiatloTyl, line, false)),
    KW("swiatlo_cofania", Light(d.swiatlo_cofania, &d.dwSwiatloCofania, line, false)),
    // Physics body and steering.
    KW("skala_kierowcy", d.skala_kierowcy = Float(line, 1)),
    KW("korekcja_kierownicy", d.korekcja_kierownicy = Float(line, 1)),
    KW("Mass", d.Mass = Float(line, 1)),
    KW("Stiffness", d.Stiffness = Float(line, 1)),
    FLAG(player_can_drive),
    FLAG(reverse_wheels),
    KW("mnoznik_fizyki_x", d.mnoznik_fizyki_x = Float(line, 1)),
    KW("mnoznik_fizyki_y", d.mnoznik_fizyki_y = Float(line, 1)),
    KW("mnoznik_fizyki_z", d.mnoznik_fizyki_z = Float(line, 1)),
    KW("przesuniecie_fizyki_gora", d.przesuniecie_fizyki_gora = Float(line, 1)),
    KW("przesuniecie_fizyki_prawo", d.przesuniecie_fizyki_prawo = Float(line, 1)),
    KW("przesuniecie_fizyki_przod", d.przesuniecie_fizyki_przod = Float(line, 1)),
    KW("steering_wheel", {
        Text(d.steering_wheel, line, 1);
        Text(d.steering_wheel_socket, line, 2);
        if (!d.steering_wheel[0])
            LogStr2("ERROR: Niezdefiniowana kierownica dla ", d.name);
        if (!d.steering_wheel_socket[0])
            LogStr2("ERROR: Niezdefiniowany socket kierownicy dla ", d.name);
    }),
    KW("furrows_attachment", d.furrows_attachment = Int(line, 1)),
    KW("furrows_attachment_s", d.furrows_attachment_s = Int(line, 1)),
    // Attachments and their modifiers.
    KW("hide_if_empty", if (strDscAttachment* a = NextAttachment(d)) a->hide_if_empty = 1),
    KW("visible_when_attached", if (strDscAttachment* a = NextAttachment(d)) a->visible_when_attached = 1),
    KW("frontloader", if (strDscAttachment* a = NextAttachment(d)) a->frontloader = 1),
    KW("frontloader_ext", if (strDscAttachment* a = NextAttachment(d)) a->frontloader_ext = 1),
    KW("wobbly", if (strDscAttachment* a = NextAttachment(d)) a->wobbly = 1),
    KW("static_rotation", if (strDscAttachment* a = NextAttachment(d)) a->static_rotation = 1),
    KW("rake_rotor", if (strDscAttachment* a = NextAttachment(d)) {
        // Written to the attachment still to come, so this line must stand before the attachment
        // it describes.
        a->rake_rotor = 1;
        a->rake_rotor_speed = Float(line, 1);
        Text(a->rake_rotor_socket, line, 2);
    }),
    KW("wrapper_lift", d.wrapper_lift = static_cast<int32_t>(d.dwAttachments)),
    KW("wrapper_backlift", d.wrapper_backlift = static_cast<int32_t>(d.dwAttachments)),
    KW("wrapper_elevator", d.wrapper_elevator = static_cast<int32_t>(d.dwAttachments)),
    KW("wrapper_wrapper", d.wrapper_wrapper = static_cast<int32_t>(d.dwAttachments)),
    KW("wrapper_stretch", d.wrapper_stretch = static_cast<int32_t>(d.dwAttachments)),
    KW("3P_Lift_Angle", if (strDscAttachment* a = NextAttachment(d)) Float2(a->lift_angle_3P, line)),
    KW("attachment", Attachment(d, line, AttachmentKind::Plain)),
    KW("attachment_physics", Attachment(d, line, AttachmentKind::Physics)),
    KW("attachment_physics_full", Attachment(d, line, AttachmentKind::PhysicsFull)),
    KW("attachment_stabilny", Attachment(d, line, AttachmentKind::Stabilny)),
    KW("attachment_zboze", Attachment(d, line, AttachmentKind::Zboze)),
    KW("attachment_mudguard", Attachment(d, line, AttachmentKind::Mudguard)),
    KW("attachment_trolley", Attachment(d, line, AttachmentKind::Trolley)),
    KW("attachment_atomizer", Attachment(d, line, AttachmentKind::Atomizer)),
    KW("attachment_stopka", Attachment(d, line, AttachmentKind::Stopka)),
    KW("attachment_alarm_lamp", Attachment(d, line, AttachmentKind::AlarmLamp)),
    KW("attachment_baler_flap", Attachment(d, line, AttachmentKind::BalerFlap)),
    KW("attachment_door", Attachment(d, line, AttachmentKind::Door)),
    KW("attachment_front3p", Attachment(d, line, AttachmentKind::Front3p)),
    KW("rotate_on_fill", if (strDscAttachment* a = NextAttachment(d)) a->rotate_on_fill = Float(line, 1)),
    KW("rotate_cmd0", if (strDscAttachment* a = NextAttachment(d)) a->rotate_cmd0 = Float(line, 1)),
    KW("rotate_cmd1", if (strDscAttachment* a = NextAttachment(d)) Float2(a->rotate_cmd1, line)),
    KW("rotate_cmd3", if (strDscAttachment* a = NextAttachment(d)) {
        a->rotate_cmd3_speed = Float(line, 1);
        // The axis letters are those of AxisXYZ, with Z as 2, unlike the axis of "rotate_cmd4"
        // below.
        a->rotate_cmd3_axis = AxisXYZ(GetToken(line, 2));
        a->rotate_cmd3_limit = Float(line, 3);
    }),
    KW("rotate_cmd4_fwd", if (strDscAttachment* a = NextAttachment(d)) {
        // The first value is written whatever it is; the other two replace what is there only when
        // not zero. On a fresh record "0.5 0 0" gives 0.5, 0, 1, because the third starts at 1.
        a->rotate_cmd4_fwd[0] = Float(line, 1);
        for (int i = 1; i < 3; ++i)
            if (const float v = Float(line, i + 1); v != 0.0f)
                a->rotate_cmd4_fwd[i] = v;
    }),
    KW("lift_cmd4", if (strDscAttachment* a = NextAttachment(d)) {
        a->lift_cmd4[0] = Float(line, 1);
        // A speed of 0 keeps the default, so "20 0 5" is stored as 20, 1, 5.
        if (const float speed = Float(line, 2); speed != 0.0f)
            a->lift_cmd4[1] = speed;
        a->lift_cmd4[2] = Float(line, 3);
    }),
    KW("rotate_cmd4", if (strDscAttachment* a = NextAttachment(d)) {
        // Set on the vehicle as well as through the attachment's own values, so one test tells
        // whether an attachment uses this command without walking the list.
        d.rotate_cmd4 = 1;
        a->rotate_cmd4_angle = Float(line, 1);
        // Zero keeps the speed already in the record, which starts at 1.
        if (const float v = Float(line, 2); v != 0.0f)
            a->rotate_cmd4_speed = v;
        a->rotate_cmd4_axis = AxisZYX(GetToken(line, 3));
        // Takes tokens 4 and 5, after the axis. A zero leaves the element alone, so the second
        // keeps its default of 1 unless another value is given.
        for (int i = 0; i < 2; ++i)
            if (const float v = Float(line, i + 4); v != 0.0f)
                a->rotate_cmd4_values[i] = v;
    }),
    FLAG(high_3P),
    KW("attachment_skinmesh", {
        if (d.dwSkinmeshes >= static_cast<uint32_t>(DSC_SKINMESHES))
            return;
        strDscSkinmesh& s = d.attachment_skinmesh[d.dwSkinmeshes++];
        Text(s.model, line, 1);
        Text(s.socket, line, 2);
        Text(s.animation, line, 3);
        s.parent = Int(line, 4);
    }),
    // Wheel attachments, rollers and their modifiers.
    KW("reverse", if (strDscWheelAttachment* w = NextWheelAttachment(d)) w->reverse = 1),
    KW("always_rotate", if (strDscWheelAttachment* w = NextWheelAttachment(d)) w->always_rotate = 1),
    KW("rotate_on_work", if (strDscWheelAttachment* w = NextWheelAttachment(d)) w->rotate_on_work = 1),
    KW("rotate_on_3p_down", if (strDscWheelAttachment* w = NextWheelAttachment(d)) w->rotate_on_3p_down = 1),
    KW("Rotate_Y", if (strDscWheelAttachment* w = NextWheelAttachment(d)) w->Rotate_Y = 1),
    KW("additional_rotation_f",
       if (strDscWheelAttachment* w = NextWheelAttachment(d)) w->additional_rotation_f = Float(line, 1)),
    KW("attachment_wheel", if (strDscWheelAttachment* w = NextWheelAttachment(d)) {
        // The count moves on at once, but w still points at the record just claimed, together with
        // the modifiers already written to it.
        ++d.dwWheelAttachments;
        Text(w->mesh, line, 1);
        Text(w->socket, line, 2);
        w->parent = Int(line, 3);
        // Zero, tiny and negative scales keep the default of 1.
        if (const float scale = Float(line, 4); scale > 0.001f)
            w->scale = scale;
        // Unlike the scale, the factor may be negative: -1 is kept, while 0.005 leaves the default
        // of 1.
        if (const float factor = Float(line, 5); std::fabs(factor) > 0.01f)
            w->factor = factor;
    }),
    KW("roller", {
        if (d.dwRollers >= static_cast<uint32_t>(DSC_ROLLERS))
            return;
        strDscRoller& r = d.roller[d.dwRollers++];
        Text(r.mesh, line, 1);
        r.attachment = Int(line, 2);
        Text(r.socket, line, 3);
    }),
    // Wheels.
    KW("front_wheel", Wheel(d, line, WheelKind::Front)),
    KW("rear_wheel", Wheel(d, line, WheelKind::Rear)),
    KW("wheel_invisible", Wheel(d, line, WheelKind::Invisible)),
    KW("wheel", Wheel(d, line, WheelKind::Plain)),
    FLAG(limited_wheel_turn),
    FLAG(tight_wheel_turn),
    KW("thill", {
        Text(d.thill, line, 1);
        Text(d.thill_sockets[0], line, 2);
        Text(d.thill_sockets[1], line, 3);
    }),
    // Hitches and three-point linkage.
    KW("zaczep", {
        Text(d.zaczep, line, 1);
        Text(d.zaczep_socket, line, 2);
        Text(d.zaczep_trailer_socket, line, 3);
        Text(d.zaczep_tractor_socket, line, 4);
        if (!d.zaczep[0])
            Console.Print("Nie zdefiniowano prefaba zaczepu!");
        if (!d.zaczep_socket[0])
            Console.Print("Nie zdefiniowano socketa zaczepu!");
        if (!d.zaczep_trailer_socket[0])
            Console.Print("Nie zdefiniowano socketa przyczepy w zaczepie!");
        if (!d.zaczep_tractor_socket[0])
            Console.Print("Nie zdefiniowano socketa traktora w zaczepie!");
    }),
    KW("zaczep3p", Hitch(&d.zaczep3p, d.zaczep3p_socket, line, "Nie zdefiniowano socketa zaczepu 3P!")),
    FLAG(front3p),
    KW("zaczep_front3p",
       Hitch(&d.zaczep_front3p, d.zaczep_front3p_socket, line, "Nie zdefiniowano socketa zaczepu 3P!")),
    KW("zaczep_front3p_gora", Text(d.zaczep_front3p_gora, line, 1)),
    KW("zaczep_front3p_pto", Text(d.zaczep_front3p_pto, line, 1)),
    KW("z3p1", Text(d.z3p1, line, 1)),
    KW("z3p2", Text(d.z3p2, line, 1)),
    KW("z3p3", Text(d.z3p3, line, 1)),
    KW("shaft1", Text(d.shaft1, line, 1)),
    KW("shaft2", Text(d.shaft2, line, 1)),
    KW("shaft1s", Text(d.shaft1s, line, 1)),
    KW("shaft2s", Text(d.shaft2s, line, 1)),
    KW("piston1", Text(d.piston1, line, 1)),
    KW("piston2", Text(d.piston2, line, 1)),
    KW("Wysokosc_Podniesienia3P", d.Wysokosc_Podniesienia3P = Float(line, 1)),
    KW("Wahanie3P1", d.Wahanie3P1 = Float(line, 1)),
    KW("Wahanie3P2", d.Wahanie3P2 = Float(line, 1)),
    KW("Wahanie3P3", d.Wahanie3P3 = Float(line, 1)),
    KW("Przesuniecie3P2", d.Przesuniecie3P2 = Float(line, 1)),
    KW("Zaczep3PGora", Text(d.Zaczep3PGora, line, 1)),
    KW("Zaczep3Pshaft", Text(d.Zaczep3Pshaft, line, 1)),
    FLAG(Zaczep_do_hak_gorny),
    KW("hak", Hitch(&d.hak, d.hak_socket, line, "Nie zdefiniowano socketa haka!")),
    KW("hak_gorny", Hitch(&d.hak_gorny, d.hak_gorny_socket, line, "Nie zdefiniowano socketa haka gora!")),
    KW("hak_siewnik", Hitch(&d.hak_siewnik, d.hak_siewnik_socket, line, "Nie zdefiniowano socketa haka siewnik!")),
};

#undef FLAG
#undef KW

} // namespace

// Writes just the defaults that differ from zero, so the record must have been cleared beforehand,
// as ReadVehicleScript does. On a used record the fields not named here would keep their old
// values.
void EPhysics::InitVehicleDsc(strVehicleDsc* dsc)
{
    if (!dsc)
        return;
    strVehicleDsc& d = *dsc;
    std::snprintf(d.engine_start_sound, sizeof(d.engine_start_sound), "%s", "sounds\\engine_start.wav");
    d.engine_frequency_base = 24000;
    d.engine_frequency_change = 300;
    d.width = 10.0f;
    d.BHP = 100.0f;
    d.Tank = 100.0f;
    d.Price = 1000.0f;
    d.old_manual_gears[0] = d.old_manual_gears[1] = 1;
    // Four gears and four ranges until a "manual" line says otherwise; an "old_manual" line sets
    // the ranges to 1.
    d.manual[0] = d.manual[1] = 4;
    // Because of this default a "siewnik" line alone leaves the capacity at 480. Its 1000 applies
    // when an earlier "grain_capacity" line has put the value below 1.
    d.grain_capacity = 480.0;
    d.mnoznik_napelniania = 1.0f;
    d.mnoznik_podniesienia_na_3p_gora = d.mnoznik_podniesienia_na_3p_dol = 1.0f;
    d.mnoznik_kata_na_3p_gora = d.mnoznik_kata_na_3p_dol = 1.0f;
    d.wskazowka_obrotow[2] = 1.0f;
    // mnoznik_skali_ladunku_x is left at 0, a value its clamped keyword cannot produce, so 0 shows
    // that the script gave none.
    d.mnoznik_skali_ladunku = 1.0f;
    d.skala_kierowcy = 1.0f;
    d.korekcja_kierownicy = -0.17f;
    d.Mass = 800.0f;
    d.Stiffness = 10.0f;
    d.mnoznik_fizyki_x = d.mnoznik_fizyki_y = d.mnoznik_fizyki_z = 1.0f;
    d.przesuniecie_fizyki_gora = 1.5f;
    // Attachment indexes start at 0, so "none" has to be -1; a cleared record would otherwise
    // point at the first attachment.
    d.wrapper_stretch = -1;
    d.door_attachment = -1;
    d.trolley_attachment = -1;
    d.front3p_attachment = -1;
    // All the records get their defaults now, not when an attachment line claims one, because
    // modifier lines may write to a record before that and must not be overwritten.
    for (strDscAttachment& a : d.attachment) {
        a.lift_cmd4[1] = 1.0f;
        a.rotate_cmd4_fwd[2] = 1.0f;
        a.rotate_cmd4_speed = 1.0f;
        a.rotate_cmd4_values[1] = 1.0f;
    }
    // Set in advance for the same reason: the "attachment_wheel" line replaces these values only
    // when the script's own are usable.
    for (strDscWheelAttachment& w : d.attachment_wheel) {
        w.scale = 1.0f;
        w.factor = 1.0f;
    }
    d.Wysokosc_Podniesienia3P = 0.34f;
    d.Wahanie3P1 = 0.4f;
    d.Wahanie3P2 = 0.2f;
    d.Wahanie3P3 = 0.32f;
}

// Appends the file's descriptions to the table. Each line is matched against the keywords and
// applied to the record begun last; whatever could not be used is gathered in the damage record.
void EPhysics::ReadVehicleScript(const char* path, const char* sourceName)
{
    // A file that cannot be opened adds nothing to the table and leaves no note.
    FILE* file = plat::OpenFile(path, "rt");
    if (!file)
        return;
    // Starts from the last description of the file read before, so lines ahead of this file's
    // first "Vehicle" still change that one. With an empty table there is none, and such lines are
    // noted and skipped.
    strVehicleDsc* current = m_dwVehicleDsc > 0 ? &m_VehicleDsc[m_dwVehicleDsc - 1] : nullptr;
    CFileDamage damage(path);
    // Points at a local object, so it must be cleared before the function returns.
    s_pDamage = &damage;
    char line[SCRIPT_LINE_CHARS + 1];
    // The end of the file is tested after the line is handled, so a last line without a line break
    // still counts. A read error also ends the loop.
    do {
        ReadScriptLine(line, file, SCRIPT_LINE_CHARS);
        // Handled apart from the table because it changes which record is current, which a keyword
        // function cannot do.
        if (IsKeyword(line, "Vehicle")) {
            // Tested before the record is taken, as index 194 would lie past the array. The rest
            // of the file is then left unread, but the closing steps below the loop still run.
            if (m_dwVehicleDsc >= MAX_VEHICLE_DSCS) {
                Console.Print("MAX_VEHICLES exceeded!");
                damage.Note("vehicles past the table's end left out");
                break;
            }
            // The order matters: clear the record, write the defaults, then store the names.
            // Clearing later would wipe the defaults.
            current = &m_VehicleDsc[m_dwVehicleDsc++];
            *current = strVehicleDsc{};
            InitVehicleDsc(current);
            Rest(current->name, line);
            std::snprintf(current->source, sizeof(current->source), "%s", sourceName ? sourceName : "");
            continue;
        }
        bool known = false;
        for (const strKeyword& k : kKeywords)
            if (IsKeyword(line, k.keyword)) {
                known = true;
                if (current)
                    k.apply(*current, line);
            }
        // A known keyword without a description is noted differently from an unknown word, so the
        // damage record tells a misplaced line from a misspelt one.
        if (!known)
            damage.SkippedLine(line);
        else if (!current)
            damage.Note("lines before the first Vehicle skipped");
    } while (!std::feof(file) && !std::ferror(file));
    // Needs the file still open, so it comes before fclose.
    damage.CheckEnd(file);
    std::fclose(file);
    s_pDamage = nullptr;
}

// Rebuilds the table from index 0. Old records are not wiped here but when a new "Vehicle" takes
// their place, so a pointer kept from before may come to describe another vehicle.
void EPhysics::ReadVehicleScripts()
{
    m_dwVehicleDsc = 0;
    // The listing comes back sorted, so every run builds the same table.
    for (const plat::FolderEntry& entry : plat::ListFolder(kScriptFolder, "*.txt")) {
        // Subfolders are not entered, and names starting with a dot are passed over.
        if (entry.isFolder || entry.name.empty() || entry.name[0] == '.')
            continue;
        char path[DSC_NAME * 2];
        // snprintf keeps the path within its 512 bytes; a longer one would be cut.
        std::snprintf(path, sizeof(path), "%s\\%s", kScriptFolder, entry.name.c_str());
        ReadVehicleScript(path, entry.name.c_str());
    }
}

// Compares the whole name with each prefab in table order and returns the first match, so of two
// descriptions with the same prefab the earlier one wins. The pointer leads into the table itself,
// not to a copy.
strVehicleDsc* FindVehicleDsc(const char* meshFileName)
{
    if (!meshFileName || !meshFileName[0])
        return nullptr;
    // Folds the letters A to Z alone and does not depend on the locale. Other bytes must match
    // exactly, and the casts to unsigned char keep those above 127 from turning negative.
    const auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    for (uint32_t i = 0; i < Physics.m_dwVehicleDsc; ++i) {
        const char* a = Physics.m_VehicleDsc[i].prefab;
        const char* b = meshFileName;
        // Stops at the first difference or at the prefab's end. It cannot run past the mesh name,
        // because that name's terminator differs from any character left in the prefab.
        while (*a && fold(static_cast<unsigned char>(*a)) == fold(static_cast<unsigned char>(*b))) {
            ++a;
            ++b;
        }
        // Both texts must end together, so prefab "trac" does not match "tractor". A description
        // without a prefab matches nothing, since the empty mesh name was turned away above.
        if (!*a && !*b)
            return &Physics.m_VehicleDsc[i];
    }
    return nullptr;
}

// Gives the start of the whole array; the records in use are those below VehicleDscCount().
strVehicleDsc* VehicleDscTable() { return Physics.m_VehicleDsc; }
uint32_t VehicleDscCount() { return Physics.m_dwVehicleDsc; }

void SetVehicleDscCount(uint32_t count)
{
    // Holds the count to the array's size: 200 becomes 194. The records themselves are neither
    // cleared nor given defaults, so the caller has to fill them.
    Physics.m_dwVehicleDsc = std::min(count, MAX_VEHICLE_DSCS);
}
