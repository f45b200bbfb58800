// The vehicle description scripts: the keyword rules, list limits, the full
// table, over-long tokens, the lookup by prefab, and the three sample
// machines of the game folder.
#include "tests/physics/world/PhysicsTestSupport.h"

#include "core/objects/ObjectOps.h"
#include "farm/RuchAI.h"
#include "physics/vehicles/Truck.h"

#include <functional>
#include <numbers>

namespace {

using namespace physicstest;

// Reads the log from disk anew on each call, so the result holds what has been written up to that
// moment. A caller that counts lines has to remove the file first, or lines of earlier reads are
// counted too.
std::string ConsoleLog() { return testsupport::ReadWholeFile(plat::NativePath("!console.txt")); }

// The tests share the global Physics table: Read appends descriptions to it, and Dsc or
// FindVehicleDsc looks at the result. Since the table outlives a test, the fixture empties it on
// both sides of each one.
class VehicleScripts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A line left by an earlier test would otherwise satisfy or spoil the checks on the log.
        plat::RemoveFile("!console.txt");
        // Zeroing the count is enough to empty the table. The old entries stay in memory, so a new
        // "Vehicle" line has to fill its slot with defaults again, which the default cases below
        // depend on.
        Physics.m_dwVehicleDsc = 0;
    }
    // Leaves no descriptions behind for tests of other fixtures that use the same global Physics.
    void TearDown() override { Physics.m_dwVehicleDsc = 0; }

    // Writes the lines (LF ends) into a script of the test and reads it.
    static void Read(const std::string& text, const char* name = "test.txt")
    {
        // The reader gets the file twice: the path to open and the bare name. The bare name is
        // what ends up in a description's source field.
        const std::string path = std::string("scripts\\vehicles\\fixtures\\") + name;
        // The folder has to exist before the file is written. The files are not removed
        // afterwards, yet TheSampleMachines expects exactly 21 descriptions, so reading the game's
        // scripts must not pick up this subfolder.
        plat::CreateFolder("scripts\\vehicles\\fixtures");
        testsupport::WriteWholeFile(plat::NativePath(path.c_str()), text);
        // The count is not reset here, so a second Read in the same test continues the table of
        // the first. The test of the full table relies on that.
        Physics.ReadVehicleScript(path.c_str(), name);
    }
    // Gives a reference into the table with no check of n against the count. The slot is reused
    // once the count is reset, so a reference kept over that shows the next description's values.
    static const strVehicleDsc& Dsc(uint32_t n) { return Physics.m_VehicleDsc[n]; }
};

// One row of the keyword table: a label for the failure trace, the script lines, and the checks on
// the description they give.
struct strScriptCase {
    const char* what;
    // The lines without their "Vehicle" header, which the loop adds. A nullptr selects the long
    // line built at the top of the test, as that one is not a literal.
    const char* lines;
    std::function<void(const strVehicleDsc&)> check;
};

// Reads each row as a script with the single description "First" in slot 0 and hands that
// description to the row's checks. Because the rows share the slot, a value that a new description
// failed to reset would show up in a later row.
TEST_F(VehicleScripts, KeywordRules)
{
    // Longer than the 249 characters that a 256-character line leaves after "prefab ", so the cut
    // is certain to happen.
    const std::string longName(300, 'm');
    // Longer than the 63 characters a wheel's socket keeps, but short enough that its whole line
    // stays below 256 and only the token is cut.
    const std::string longSocket(100, 's');
    // A line holds 256 characters: the prefab gets what is left of it.
    const std::string longLine = "front_wheel w.x " + longSocket + " 0.005\nprefab " + longName + "\n";
    const strScriptCase cases[] = {
        {"defaults", "", [](const strVehicleDsc& d) {
             // With no lines of its own, the script is just "Vehicle First", so the values checked
             // here are the ones a description starts with.
             EXPECT_STREQ(d.engine_start_sound, "sounds\\engine_start.wav");
             EXPECT_EQ(d.engine_frequency_base, 24000);
             EXPECT_EQ(d.engine_frequency_change, 300);
             EXPECT_FLOAT_EQ(d.width, 10.0f);
             EXPECT_FLOAT_EQ(d.BHP, 100.0f);
             EXPECT_FLOAT_EQ(d.Price, 1000.0f);
             EXPECT_EQ(d.manual[0], 4);
             EXPECT_EQ(d.manual[1], 4);
             // The capacity depends on the order of lines, as two later rows show. Starting from
             // 480, "grain_capacity 0" and then "siewnik" ends at 1000, while "siewnik" and then
             // "grain_capacity 0" ends at 0, because the later line has the last word.
             EXPECT_DOUBLE_EQ(d.grain_capacity, 480.0);
             EXPECT_FLOAT_EQ(d.Mass, 800.0f);
             EXPECT_FLOAT_EQ(d.korekcja_kierownicy, -0.17f);
             EXPECT_FLOAT_EQ(d.przesuniecie_fizyki_gora, 1.5f);
             EXPECT_FLOAT_EQ(d.wskazowka_obrotow[2], 1.0f);
             EXPECT_FLOAT_EQ(d.Wysokosc_Podniesienia3P, 0.34f);
             EXPECT_FLOAT_EQ(d.Wahanie3P3, 0.32f);
             // The stretcher and the trolley start at -1, meaning no attachment. The lift starts
             // at 0, which is also the index of the first attachment, so a 0 there does not tell
             // whether a lift was given.
             EXPECT_EQ(d.wrapper_stretch, -1);
             EXPECT_EQ(d.wrapper_lift, 0);
             EXPECT_EQ(d.trolley_attachment, -1);
             EXPECT_FLOAT_EQ(d.attachment[5].rotate_cmd4_speed, 1.0f);
             EXPECT_FLOAT_EQ(d.attachment_wheel[3].scale, 1.0f);
             EXPECT_STREQ(d.name, "First");
             EXPECT_STREQ(d.source, "test.txt");
         }},
        {"keywords ignore case; a longer word is no keyword", "MASS 120\nprefab A.x\nprefabs B.x\nwheels w.x s 1\n",
         [](const strVehicleDsc& d) {
             // Upper-case MASS is accepted. "prefabs" and "wheels" merely begin with a keyword and
             // must not match: otherwise the prefab would become B.x and the wheel count 1.
             EXPECT_FLOAT_EQ(d.Mass, 120.0f);
             EXPECT_STREQ(d.prefab, "A.x");
             EXPECT_EQ(d.dwWheels, 0u);
         }},
        {"klasa clamped high", "klasa 7\n", [](const strVehicleDsc& d) { EXPECT_EQ(d.klasa, 3); }},
        {"the bale wrapper flags", "bale_wrapper\nside_bale_wrapper\n", [](const strVehicleDsc& d) {
             // These keywords take no value; the line's presence sets the flag.
             EXPECT_EQ(d.bale_wrapper, 1);
             EXPECT_EQ(d.side_bale_wrapper, 1);
         }},
        {"a side wrapper alone", "side_bale_wrapper\n", [](const strVehicleDsc& d) {
             // The side flag does not imply the plain one, so code that asks for a wrapper of
             // either kind has to look at both.
             EXPECT_EQ(d.bale_wrapper, 0);
             EXPECT_EQ(d.side_bale_wrapper, 1);
         }},
        {"klasa clamped low", "klasa -2\n", [](const strVehicleDsc& d) { EXPECT_EQ(d.klasa, 0); }},
        {"load scale clamped", "mnoznik_skali_ladunku 0\nmnoznik_skali_ladunku_x 50\n", [](const strVehicleDsc& d) {
             // The range is 0.1 to 10: the 0 is raised and the 50 lowered. The limits apply to a
             // value read from a script, since the untouched default of mnoznik_skali_ladunku_x is
             // 0 and lies outside them.
             EXPECT_FLOAT_EQ(d.mnoznik_skali_ladunku, 0.1f);
             EXPECT_FLOAT_EQ(d.mnoznik_skali_ladunku_x, 10.0f);
         }},
        {"scroll speed near 0 reads 1; a slot past the table is skipped",
         "move_on_operate 1 2 0\nmove_on_operate 1 32 5\ntrack 2 31 -3\n", [](const strVehicleDsc& d) {
             // Of the two lines, the one with slot 32 is dropped and takes no entry. Slot 31 in
             // the track line is accepted, so the valid slots end there.
             ASSERT_EQ(d.dwMoveOnOperate, 1u);
             EXPECT_EQ(d.move_on_operate[0].attachment, 1);
             EXPECT_EQ(d.move_on_operate[0].slot, 2);
             // A speed of 0 would leave the texture standing still, so it is read as 1. The -3 of
             // the track line is kept, as a negative speed is a direction and not a small value.
             EXPECT_FLOAT_EQ(d.move_on_operate[0].speed, 1.0f);
             ASSERT_EQ(d.dwTrack, 1u);
             EXPECT_FLOAT_EQ(d.track[0].speed, -3.0f);
         }},
        {"seeder after the capacity", "grain_capacity 0\nsiewnik\n",
         [](const strVehicleDsc& d) { EXPECT_DOUBLE_EQ(d.grain_capacity, 1000.0); }},
        {"seeder before the capacity", "siewnik\ngrain_capacity 0\n",
         [](const strVehicleDsc& d) { EXPECT_DOUBLE_EQ(d.grain_capacity, 0.0); }},
        {"cargo kinds", "suitable_for 3 12 1\nsuitable_for -1 9\n", [](const strVehicleDsc& d) {
             // The two lines add up: 3 and 1 come from the first and 9 from the second, each flag
             // holding 1, which makes the sum 3. The -1 in front of the 9 does not stop the rest
             // of its line from being read.
             EXPECT_EQ(d.suitable_for[1] + d.suitable_for[3] + d.suitable_for[9], 3);
             EXPECT_EQ(d.suitable_for[0] + d.suitable_for[2] + d.suitable_for[4], 0);
         }},
        {"door angle in radians", "attachment_door door.x s1 door2 90\n", [](const strVehicleDsc& d) {
             // The script gives degrees and the description holds radians, so 90 becomes pi / 2.
             EXPECT_FLOAT_EQ(d.attachment[0].door_angle, std::numbers::pi_v<float> / 2.0f);
             // The index of the attachment that is the door, replacing the default of -1. It is
             // the first attachment here, hence 0.
             EXPECT_EQ(d.door_attachment, 0);
             EXPECT_STREQ(d.attachment[0].door_second, "door2");
         }},
        {"manual as written, past the gearbox", "manual 12 9\n", [](const strVehicleDsc& d) {
             // The counts are stored without a limit, so code that uses them as gear numbers has
             // to apply its own.
             EXPECT_EQ(d.manual[0], 12);
             EXPECT_EQ(d.manual[1], 9);
         }},
        {"manual 0 stays 0", "manual 0 0\n", [](const strVehicleDsc& d) {
             // An explicit 0 is not taken as "not given": it replaces the default of 4.
             EXPECT_EQ(d.manual[0], 0);
             EXPECT_EQ(d.manual[1], 0);
         }},
        {"manual with a missing count", "manual 3\n", [](const strVehicleDsc& d) {
             EXPECT_EQ(d.manual[0], 3);
             // The line writes both counts even if one is absent. The absent one becomes 0 and
             // does not keep its default of 4.
             EXPECT_EQ(d.manual[1], 0);
         }},
        {"the rest of the defaults", "", [](const strVehicleDsc& d) {
             // Earlier rows changed several of these values in the same slot, for example
             // door_attachment to 0 and the load scale to 0.1. Finding the defaults again shows
             // that a "Vehicle" line clears what the slot held before.
             EXPECT_FLOAT_EQ(d.Tank, 100.0f);
             EXPECT_FLOAT_EQ(d.max_vel, 0.0f);
             EXPECT_STREQ(d.engine_stop_sound, "");
             EXPECT_STREQ(d.engine_sound, "");
             EXPECT_EQ(d.old_manual, 0);
             EXPECT_EQ(d.old_manual_gears[0], 1);
             EXPECT_EQ(d.old_manual_gears[1], 1);
             EXPECT_EQ(d.klasa, 0);
             EXPECT_EQ(d.kombajn_id, 0);
             EXPECT_FLOAT_EQ(d.mnoznik_napelniania, 1.0f);
             EXPECT_FLOAT_EQ(d.mnoznik_podniesienia_na_3p_gora, 1.0f);
             EXPECT_FLOAT_EQ(d.mnoznik_podniesienia_na_3p_dol, 1.0f);
             EXPECT_FLOAT_EQ(d.mnoznik_kata_na_3p_gora, 1.0f);
             EXPECT_FLOAT_EQ(d.mnoznik_kata_na_3p_dol, 1.0f);
             EXPECT_FLOAT_EQ(d.wskazowka_obrotow[0], 0.0f);
             EXPECT_FLOAT_EQ(d.wskazowka_obrotow[1], 0.0f);
             EXPECT_FLOAT_EQ(d.mnoznik_skali_ladunku, 1.0f);
             EXPECT_FLOAT_EQ(d.mnoznik_skali_ladunku_x, 0.0f);
             EXPECT_FLOAT_EQ(d.skala_kierowcy, 1.0f);
             EXPECT_FLOAT_EQ(d.Stiffness, 10.0f);
             EXPECT_FLOAT_EQ(d.mnoznik_fizyki_x, 1.0f);
             EXPECT_FLOAT_EQ(d.mnoznik_fizyki_y, 1.0f);
             EXPECT_FLOAT_EQ(d.mnoznik_fizyki_z, 1.0f);
             EXPECT_FLOAT_EQ(d.przesuniecie_fizyki_prawo, 0.0f);
             EXPECT_FLOAT_EQ(d.przesuniecie_fizyki_przod, 0.0f);
             EXPECT_FLOAT_EQ(d.Wahanie3P1, 0.4f);
             EXPECT_FLOAT_EQ(d.Wahanie3P2, 0.2f);
             EXPECT_FLOAT_EQ(d.Przesuniecie3P2, 0.0f);
             EXPECT_EQ(d.wrapper_backlift, 0);
             EXPECT_EQ(d.wrapper_elevator, 0);
             EXPECT_EQ(d.wrapper_wrapper, 0);
             EXPECT_EQ(d.front3p_attachment, -1);
             EXPECT_EQ(d.door_attachment, -1);
             EXPECT_FLOAT_EQ(d.attachment[0].lift_cmd4[1], 1.0f);
             // The last of the 16 attachments, though the script defines none: the non-zero
             // defaults have to be set over the whole array and not just on entries in use.
             EXPECT_FLOAT_EQ(d.attachment[15].rotate_cmd4_values[1], 1.0f);
             EXPECT_FLOAT_EQ(d.attachment[15].rotate_cmd4_values[0], 0.0f);
             EXPECT_FLOAT_EQ(d.attachment_wheel[15].factor, 1.0f);
             EXPECT_EQ(d.suitable_for[0], 0);
         }},
        {"values land in their places", "engine_frequency_base 22050\nengine_frequency_change 150\nmax_vel 40.5\n"
         "Tank 250\nBHP 80\nPrice 12.5\nwidth 3.7\nklasa 2.9\nkombajn_id 3\nold_manual 5 2\n"
         "piston p.x 2 s1 3 s2\nworking_FX fx sock 3 2\nswiatlo_przod L1 1 7\nswiatlo_tyl T1 3\n"
         "swiatlo_cofania C1 4\nzaczep d.x s1 s2 s3\nthill t.x b1 b2\nattachment_stopka st.x s 0.25 -1.5\n"
         "attachment_wheel aw.x s 0 0.5 -2\nroller r.x 4 rs\nattachment_skinmesh m.x ms an 2\n"
         "rake_rotor 2.5 grass\nlift_cmd4 0.1 0 0.3\n3P_Lift_Angle 0.2 0.4\nrotate_cmd1 0.6 0.7\n"
         "rotate_cmd4_fwd 0.5 0 0.9\nattachment a.x s\nwskazowka_obrotow 10 20 0.5\n",
         [](const strVehicleDsc& d) {
             // This row gives values that differ from the defaults and from their neighbours on
             // the line, so two swapped fields would be noticed.
             EXPECT_EQ(d.engine_frequency_base, 22050);
             EXPECT_EQ(d.engine_frequency_change, 150);
             EXPECT_FLOAT_EQ(d.max_vel, 40.5f);
             EXPECT_FLOAT_EQ(d.Tank, 250.0f);
             EXPECT_FLOAT_EQ(d.BHP, 80.0f);
             EXPECT_FLOAT_EQ(d.Price, 12.5f);
             EXPECT_FLOAT_EQ(d.width, 3.7f);
             EXPECT_EQ(d.klasa, 2);   // read with atoi
             EXPECT_EQ(d.kombajn_id, 3);
             EXPECT_EQ(d.old_manual_gears[0], 5);
             EXPECT_EQ(d.old_manual_gears[1], 2);
             // The piston line reads as prefab, then attachment number and socket for one end,
             // then the same pair for the other end.
             EXPECT_STREQ(d.piston[0].prefab, "p.x");
             EXPECT_EQ(d.piston[0].attachment1, 2);
             EXPECT_STREQ(d.piston[0].socket1, "s1");
             EXPECT_EQ(d.piston[0].attachment2, 3);
             EXPECT_STREQ(d.piston[0].socket2, "s2");
             EXPECT_STREQ(d.working_FX[0].name, "fx");
             EXPECT_STREQ(d.working_FX[0].socket, "sock");
             EXPECT_EQ(d.working_FX[0].attachment, 3);
             // The script says 2 and the field holds 1: the flag is reduced to 0 or 1.
             EXPECT_EQ(d.working_FX[0].flag, 1);
             EXPECT_STREQ(d.swiatlo_przod[0].socket, "L1");
             // A forward light has a flag before its number, so "L1 1 7" gives flag 1 and number
             // 7. The rear and reversing lights below have the number directly after the socket.
             EXPECT_EQ(d.swiatlo_przod[0].flag, 1);
             EXPECT_EQ(d.swiatlo_przod[0].number, 7);
             EXPECT_STREQ(d.swiatlo_tyl[0].socket, "T1");
             EXPECT_EQ(d.swiatlo_tyl[0].number, 3);
             EXPECT_EQ(d.swiatlo_cofania[0].number, 4);
             EXPECT_STREQ(d.zaczep, "d.x");
             // The three sockets follow the drawbar's prefab in a fixed order: the one on the
             // vehicle, then the drawbar's trailer end, then its tractor end.
             EXPECT_STREQ(d.zaczep_socket, "s1");
             EXPECT_STREQ(d.zaczep_trailer_socket, "s2");
             EXPECT_STREQ(d.zaczep_tractor_socket, "s3");
             EXPECT_STREQ(d.thill, "t.x");
             EXPECT_STREQ(d.thill_sockets[0], "b1");
             EXPECT_STREQ(d.thill_sockets[1], "b2");
             // attachment_stopka is an attachment of its own, taking index 0 here, with the stand
             // flag and its two values set from the same line.
             EXPECT_EQ(d.attachment[0].stopka, 1);
             EXPECT_FLOAT_EQ(d.attachment[0].stopka_values[0], 0.25f);
             EXPECT_FLOAT_EQ(d.attachment[0].stopka_values[1], -1.5f);
             // After mesh and socket come parent, scale and factor. A factor of -2 is kept, so
             // negative factors are valid; just those close to 0 are replaced, as a later row
             // shows.
             EXPECT_FLOAT_EQ(d.attachment_wheel[0].scale, 0.5f);
             EXPECT_FLOAT_EQ(d.attachment_wheel[0].factor, -2.0f);
             EXPECT_STREQ(d.roller[0].mesh, "r.x");
             EXPECT_EQ(d.roller[0].attachment, 4);
             EXPECT_STREQ(d.roller[0].socket, "rs");
             EXPECT_STREQ(d.attachment_skinmesh[0].model, "m.x");
             EXPECT_STREQ(d.attachment_skinmesh[0].socket, "ms");
             EXPECT_STREQ(d.attachment_skinmesh[0].animation, "an");
             EXPECT_EQ(d.attachment_skinmesh[0].parent, 2);
             // The modifiers before the second attachment line.
             const strDscAttachment& a = d.attachment[1];
             // These lines stood after attachment_stopka, which already holds index 0, so they
             // were kept until "attachment a.x s" took index 1. The wheel attachment, roller and
             // skinned mesh in between have lists of their own and do not shift that index.
             EXPECT_EQ(a.rake_rotor, 1);
             EXPECT_FLOAT_EQ(a.rake_rotor_speed, 2.5f);
             EXPECT_STREQ(a.rake_rotor_socket, "grass");
             EXPECT_FLOAT_EQ(a.lift_cmd4[0], 0.1f);
             EXPECT_FLOAT_EQ(a.lift_cmd4[1], 1.0f);   // a speed of 0 is the default 1
             EXPECT_FLOAT_EQ(a.lift_cmd4[2], 0.3f);
             EXPECT_FLOAT_EQ(a.lift_angle_3P[0], 0.2f);
             EXPECT_FLOAT_EQ(a.lift_angle_3P[1], 0.4f);
             EXPECT_FLOAT_EQ(a.rotate_cmd1[0], 0.6f);
             EXPECT_FLOAT_EQ(a.rotate_cmd1[1], 0.7f);
             EXPECT_FLOAT_EQ(a.rotate_cmd4_fwd[0], 0.5f);
             // Unlike the speed in lift_cmd4, the middle value of rotate_cmd4_fwd stays 0 when the
             // script says 0.
             EXPECT_FLOAT_EQ(a.rotate_cmd4_fwd[1], 0.0f);
             EXPECT_FLOAT_EQ(a.rotate_cmd4_fwd[2], 0.9f);
             EXPECT_FLOAT_EQ(d.wskazowka_obrotow[0], 10.0f);
             EXPECT_FLOAT_EQ(d.wskazowka_obrotow[1], 20.0f);
             EXPECT_FLOAT_EQ(d.wskazowka_obrotow[2], 0.5f);
         }},
        {"old manual", "old_manual 3 2\n", [](const strVehicleDsc& d) {
             EXPECT_EQ(d.old_manual, 1);
             EXPECT_EQ(d.old_manual_gears[0], 3);
             // An old_manual line also changes the newer pair: manual[1] drops from its default of
             // 4 to 1.
             EXPECT_EQ(d.manual[1], 1);
         }},
        {"modifier before the third attachment",
         "attachment a.x s1\nattachment_physics b.x s2 1\nhide_if_empty\nwobbly\nattachment c.x s3\n",
         [](const strVehicleDsc& d) {
             ASSERT_EQ(d.dwAttachments, 3u);
             // The physics variant shares the list and the numbering of plain attachments, and its
             // flag is what tells them apart.
             EXPECT_EQ(d.attachment[1].physics, 1);
             // Parents are counted from 1, with 0 for the vehicle's own body, so parent 1 is
             // attachment[0]. A line without a parent, such as the third one, gets 0.
             EXPECT_EQ(d.attachment[1].parent, 1);
             EXPECT_EQ(d.attachment[0].hide_if_empty + d.attachment[1].hide_if_empty, 0);
             // A modifier belongs to the next attachment line and not to the one above it. Both
             // modifiers were written after b.x and so land on c.x.
             EXPECT_EQ(d.attachment[2].hide_if_empty, 1);
             EXPECT_EQ(d.attachment[2].wobbly, 1);
             EXPECT_EQ(d.attachment[2].parent, 0);
         }},
        {"the rotations' values", "rotate_cmd3 2 y 1.5\nrotate_cmd4 1.2 0 X 0 3\nattachment a.x s\n",
         [](const strVehicleDsc& d) {
             // The axis letter becomes an index: Z is 0, y is 1 and X is 2. Either case of the
             // letter is accepted, as the two lines show.
             EXPECT_EQ(d.attachment[0].rotate_cmd3_axis, 1);
             EXPECT_FLOAT_EQ(d.attachment[0].rotate_cmd3_limit, 1.5f);
             EXPECT_EQ(d.attachment[0].rotate_cmd4_axis, 2);
             // The 0 after the angle 1.2 is the speed and reads as 1. The 0 after the axis is an
             // ordinary value and stays 0.
             EXPECT_FLOAT_EQ(d.attachment[0].rotate_cmd4_speed, 1.0f);
             EXPECT_FLOAT_EQ(d.attachment[0].rotate_cmd4_values[0], 0.0f);
             EXPECT_FLOAT_EQ(d.attachment[0].rotate_cmd4_values[1], 3.0f);
             // A flag of the whole description besides the attachment's own values, so that the
             // vehicle can be asked without a walk over its parts.
             EXPECT_EQ(d.rotate_cmd4, 1);
         }},
        {"over-long tokens are cut", nullptr, [](const strVehicleDsc& d) {
             // "prefab " takes 7 of the line's 256 characters, so 249 of the 300 are left.
             EXPECT_EQ(std::strlen(d.prefab), 256u - 7u);
             ASSERT_EQ(d.dwWheels, 1u);
             // The socket is cut to 63 characters, and the remainder of the token must not be
             // taken for the next value or a further wheel.
             EXPECT_EQ(std::strlen(d.wheel[0].socket), 63u);
             // The wheel's line has 122 characters and is read whole, so the scale 0.005 does
             // arrive. It is close enough to 0 to be replaced by 1.
             EXPECT_FLOAT_EQ(d.wheel[0].scale, 1.0f);
             EXPECT_EQ(d.wheel[0].kind, WheelKind::Front);
         }},
        {"wheel kinds and the wheel attachment's values",
         "rear_wheel r.x s 2\nwheel_invisible i.x s 1\nwheel p.x s\nreverse\nattachment_wheel aw.x s 2 0.0005 -0.005\n",
         [](const strVehicleDsc& d) {
             // The four wheel keywords feed one list in the order of the script and differ in the
             // kind they store.
             ASSERT_EQ(d.dwWheels, 3u);
             EXPECT_EQ(d.wheel[0].kind, WheelKind::Rear);
             EXPECT_FLOAT_EQ(d.wheel[0].scale, 2.0f);
             EXPECT_EQ(d.wheel[1].kind, WheelKind::Invisible);
             EXPECT_EQ(d.wheel[2].kind, WheelKind::Plain);
             ASSERT_EQ(d.dwWheelAttachments, 1u);
             // reverse works like the attachment modifiers: it waits for the next attachment_wheel
             // line.
             EXPECT_EQ(d.attachment_wheel[0].reverse, 1);
             EXPECT_EQ(d.attachment_wheel[0].parent, 2);
             EXPECT_FLOAT_EQ(d.attachment_wheel[0].scale, 1.0f);
             // The -0.005 is replaced too, so closeness to 0 is judged by size regardless of sign.
             EXPECT_FLOAT_EQ(d.attachment_wheel[0].factor, 1.0f);
         }},
        {"empty hitch sockets switch them off", "hak h\nhak\nzaczep3p z\nhak_gorny g\n", [](const strVehicleDsc& d) {
             // The last line counts: "hak h" turns the hook on, and the bare "hak" after it turns
             // it off and logs a message. The other two hitches are not affected.
             EXPECT_EQ(d.hak, 0);
             EXPECT_EQ(d.zaczep3p, 1);
             EXPECT_STREQ(d.zaczep3p_socket, "z");
             EXPECT_EQ(d.hak_gorny, 1);
             EXPECT_TRUE(Logged("Nie zdefiniowano socketa haka!"));
         }},
        {"a missing steering wheel is named", "steering_wheel\n", [](const strVehicleDsc&) {
             // With both the mesh and the socket absent, two separate messages appear. They carry
             // the vehicle's name, and the description itself is kept.
             EXPECT_TRUE(Logged("ERROR: Niezdefiniowana kierownica dla First"));
             EXPECT_TRUE(Logged("ERROR: Niezdefiniowany socket kierownicy dla First"));
         }},
        {"a second trolley part replaces the first", "attachment_trolley t.x s\nattachment_trolley u.x s\n",
         [](const strVehicleDsc& d) {
             // The index follows the last trolley line, from 0 to 1, and the repeat is reported.
             EXPECT_EQ(d.trolley_attachment, 1);
             EXPECT_TRUE(Logged("ERROR - attachment trolley defined more than once for First"));
         }},
        {"the CVT's second flag", "CVT 0\n", [](const strVehicleDsc& d) {
             // The keyword alone turns the drive on. The number after it goes to the second flag,
             // so "CVT 0" does not mean "no CVT".
             EXPECT_EQ(d.CVT, 1);
             EXPECT_EQ(d.CVT2, 0);
         }},
    };
    for (const strScriptCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Several rows look for messages about "First", so the log has to be cleared for each row
        // and not just once per test.
        plat::RemoveFile("!console.txt");
        Physics.m_dwVehicleDsc = 0;
        // The header comes first because lines before any description are ignored.
        Read(std::string("Vehicle First\n") + (c.lines ? c.lines : longLine.c_str()));
        // Without a description, slot 0 would still hold the previous row's values and the checks
        // would judge those. Failing here ends the whole test, whereas an ASSERT inside a row's
        // lambda leaves just that lambda.
        ASSERT_EQ(Physics.m_dwVehicleDsc, 1u);
        c.check(Dsc(0));
    }
}

// Overfills each list and checks that it stops at its limit and keeps the earliest entries.
TEST_F(VehicleScripts, ListsStopAtTheirLimits)
{
    std::string text = "Vehicle Many\n";
    // 20 rounds for lists of 16. The round number in the wheel and attachment sockets shows
    // afterwards which entries were kept.
    for (int i = 0; i < 20; ++i) {
        text += "front_wheel w.x s" + std::to_string(i) + " 1\n";
        text += "attachment a.x s" + std::to_string(i) + "\n";
        text += "attachment_skinmesh m.x s anim 0\nroller r.x 1 s\nattachment_wheel w.x s\n";
    }
    for (int i = 0; i < 40; ++i)
        text += "piston p.x 1 a 2 b\nworking_FX fx s 0 1\nswiatlo_przod l 1 2\nswiatlo_tyl l 1\nswiatlo_cofania l 1\n";
    for (int i = 0; i < 10; ++i)
        text += "move_on_operate 1 1 1\nmove_on_unload 1 1 1\ntrack 1 1 1\n";
    // With the attachment list full and no attachment line following, these modifiers have nothing
    // to apply to.
    text += "hide_if_empty\nrotate_cmd0 5\nreverse\n";
    Read(text);
    const strVehicleDsc& d = Dsc(0);
    EXPECT_EQ(d.dwWheels, 16u);
    // The 16th wheel still has its own socket, so wheels s16 to s19 were dropped and did not
    // overwrite the last entry.
    EXPECT_STREQ(d.wheel[15].socket, "s15");
    EXPECT_EQ(d.dwAttachments, 16u);
    EXPECT_STREQ(d.attachment[15].socket, "s15");
    EXPECT_EQ(d.dwSkinmeshes, 16u);
    EXPECT_EQ(d.dwRollers, 16u);
    EXPECT_EQ(d.dwWheelAttachments, 16u);
    // Pistons stop at 31, one less than the lists of 32 around them, although 40 were written for
    // each.
    EXPECT_EQ(d.dwPistons, 31u);
    EXPECT_EQ(d.dwWorkingFX, 32u);
    EXPECT_EQ(d.dwSwiatloPrzod, 32u);
    EXPECT_EQ(d.dwSwiatloTyl, 32u);
    EXPECT_EQ(d.dwSwiatloCofania, 32u);
    EXPECT_EQ(d.dwMoveOnOperate, 8u);
    EXPECT_EQ(d.dwMoveOnUnload, 8u);
    EXPECT_EQ(d.dwTrack, 8u);
    // Modifiers after the last attachment apply to none.
    for (const strDscAttachment& a : d.attachment) {
        EXPECT_EQ(a.hide_if_empty, 0);
        EXPECT_FLOAT_EQ(a.rotate_cmd0, 0.0f);
    }
}

TEST_F(VehicleScripts, TheTableHolds194AndLaterFilesFeedTheLastDescription)
{
    std::string text;
    // One description more than fits, numbered V0 to V194, each with a prefab that tells where it
    // landed.
    for (uint32_t i = 0; i < MAX_VEHICLE_DSCS + 1; ++i)
        text += "Vehicle V" + std::to_string(i) + "\nprefab v" + std::to_string(i) + ".x\n";
    Read(text, "full.txt");
    EXPECT_EQ(Physics.m_dwVehicleDsc, MAX_VEHICLE_DSCS);
    // The overflow is reported once for the file and not again for the lines after it.
    EXPECT_EQ(CountLogged("MAX_VEHICLES exceeded!"), 1);
    // "prefab v194.x" comes after the refused description. It must not fall through to V193, whose
    // prefab would otherwise be overwritten.
    EXPECT_STREQ(Dsc(MAX_VEHICLE_DSCS - 1).prefab, "v193.x");

    // A later file that begins a description logs again; its lines before
    // that change the last description.
    Read("Mass 42\nVehicle Extra\nMass 7\n", "more.txt");
    EXPECT_EQ(CountLogged("MAX_VEHICLES exceeded!"), 2);
    // "Mass 42" stands before the "Vehicle" line and reaches the last description, while "Mass 7"
    // belongs to the refused one and is dropped.
    EXPECT_FLOAT_EQ(Dsc(MAX_VEHICLE_DSCS - 1).Mass, 42.0f);
    // The source is set by the "Vehicle" line, so changing a value from another file leaves the
    // first file's name in place.
    EXPECT_STREQ(Dsc(MAX_VEHICLE_DSCS - 1).source, "full.txt");

    // A file that cannot be opened changes nothing.
    Physics.ReadVehicleScript("scripts\\vehicles\\fixtures\\missing.txt", "missing.txt");
    EXPECT_EQ(Physics.m_dwVehicleDsc, MAX_VEHICLE_DSCS);
}

TEST_F(VehicleScripts, LinesBeforeTheFirstDescriptionAreIgnoredAndFindTakesTheFirst)
{
    Read("Mass 5\nVehicle One\nprefab Models\\Same.X\nMass 10\nvehicle Two\nprefab models\\same.x\nMass 20\n"
         "VEHICLE Three\nprefab models\\\xC4.x\n");
    // "Vehicle", "vehicle" and "VEHICLE" each begin a description.
    ASSERT_EQ(Physics.m_dwVehicleDsc, 3u);
    EXPECT_FLOAT_EQ(Dsc(0).Mass, 10.0f);
    // One and Two have the same prefab apart from case. The search goes from the start of the
    // table, so the earlier description wins and Two cannot be reached by prefab.
    EXPECT_EQ(FindVehicleDsc("MODELS\\SAME.x"), &Dsc(0));
    EXPECT_EQ(FindVehicleDsc("models\\\xC4.x"), &Dsc(2));
    EXPECT_EQ(FindVehicleDsc("models\\\xE4.x"), nullptr);   // only A-Z are folded
    // The whole name has to match: neither a longer name nor, in the next line, a shorter one is
    // accepted.
    EXPECT_EQ(FindVehicleDsc("models\\same.x2"), nullptr);
    EXPECT_EQ(FindVehicleDsc("models\\sam"), nullptr);
    EXPECT_EQ(FindVehicleDsc(""), nullptr);
    EXPECT_EQ(FindVehicleDsc(nullptr), nullptr);
}

// A vehicle script cut in the middle, of random bytes, of more descriptions
// or list lines than the tables hold, with a negative texture slot or an
// overlong name: one line names the file. The game's own scripts name none.
TEST_F(VehicleScripts, DamagedScriptIsNamedOnce)
{
    Physics.ReadVehicleScripts();
    // The undamaged scripts are the control: if they produced such lines, the counts below would
    // prove nothing.
    EXPECT_EQ(testsupport::LinesStarting(ConsoleLog(), "scripts\\vehicles\\"), 0) << ConsoleLog();

    const std::string tractor = testsupport::ReadWholeFile(plat::NativePath("scripts\\vehicles\\tractor.txt"));
    // Half of an empty text is empty as well, and the "cut in the middle" variant would then test
    // no cut at all.
    ASSERT_FALSE(tractor.empty());
    std::string vehicles, wheels = "Vehicle v\n";
    // The <= makes one description more than the table holds; the wheel loop below does the same
    // for the wheel list.
    for (uint32_t i = 0; i <= MAX_VEHICLE_DSCS; ++i)
        vehicles += "Vehicle v" + std::to_string(i) + "\n";
    for (int i = 0; i <= DSC_WHEELS; ++i)
        wheels += "front_wheel w.x s 1\n";
    const struct {
        const char* name;
        std::string text;
    } variants[] = {
        {"cut in the middle", tractor.substr(0, tractor.size() / 2)},
        {"random bytes", testsupport::NoiseBytes(2048, 7)},
        {"a huge count of descriptions", vehicles},
        {"a huge count of wheels", wheels},
        {"a negative number", "Vehicle v\nmove_on_operate 0 -1 1\n"},
        {"an overlong name", "Vehicle v\nprefab " + std::string(300, 'n') + "\n"},
    };
    for (const auto& v : variants) {
        SCOPED_TRACE(v.name);
        // Both the scripts read above and the previous variant leave entries in the table, which
        // would make this variant overflow or change a foreign description.
        Physics.m_dwVehicleDsc = 0;
        plat::RemoveFile("!console.txt");
        Read(v.text, "damaged.txt");
        // Exactly one line is wanted however many faults a file has: the random bytes may break
        // many rules, yet the file is to be named a single time.
        EXPECT_EQ(testsupport::LinesStarting(ConsoleLog(), "scripts\\vehicles\\fixtures\\damaged.txt: "), 1)
            << ConsoleLog();
    }
}

// Ties the code to the scripts of the game folder: which machines there are, their order in the
// table, and the values that make each one work. Adding, renaming or removing a script there
// shifts the indices checked here.
TEST_F(VehicleScripts, TheSampleMachines)
{
    Physics.ReadVehicleScripts();
    // The thirteen sample machines, the traffic's pickup, the hired
    // workers' six ("worker_*"), then the wrapper.
    ASSERT_EQ(Physics.m_dwVehicleDsc, 21u);
    const strVehicleDsc* tractor = FindVehicleDsc("prefabs\\pojazdy\\tractor01\\tractor_nocenter.x");
    const strVehicleDsc* trailer = FindVehicleDsc("prefabs\\pojazdy\\trailer01\\trailer_nocenter.x");
    const strVehicleDsc* plough = FindVehicleDsc("prefabs\\pojazdy\\plough01\\plough_nocenter.x");
    const strVehicleDsc* grain = FindVehicleDsc("prefabs\\pojazdy\\graintrailer01\\graintrailer_nocenter.x");
    const strVehicleDsc* cultivator = FindVehicleDsc("prefabs\\pojazdy\\cultivator01\\cultivator_nocenter.x");
    const strVehicleDsc* combine = FindVehicleDsc("prefabs\\pojazdy\\combine01\\combine_nocenter.x");
    const strVehicleDsc* header = FindVehicleDsc("prefabs\\pojazdy\\header01\\header_nocenter.x");
    const strVehicleDsc* seeder = FindVehicleDsc("prefabs\\pojazdy\\seeder01\\seeder_nocenter.x");
    const strVehicleDsc* rake = FindVehicleDsc("prefabs\\pojazdy\\rake01\\rake_nocenter.x");
    const strVehicleDsc* wrapper = FindVehicleDsc("prefabs\\pojazdy\\wrapper01\\wrapper_nocenter.x");
    const strVehicleDsc* loader = FindVehicleDsc("prefabs\\pojazdy\\loader01\\loader_nocenter.x");
    // The pointers are dereferenced from here on, so a prefab that is not found has to end the
    // test now.
    ASSERT_TRUE(tractor && trailer && plough && grain && cultivator && combine && header && seeder && rake && wrapper);
    ASSERT_TRUE(loader);
    const strVehicleDsc* harvester = FindVehicleDsc("prefabs\\pojazdy\\bushharvester01\\bushharvester_nocenter.x");
    const strVehicleDsc* planter = FindVehicleDsc("prefabs\\pojazdy\\planter01\\planter_nocenter.x");
    const strVehicleDsc* platform = FindVehicleDsc("prefabs\\pojazdy\\platform01\\platform_nocenter.x");
    ASSERT_TRUE(harvester && planter && platform);
    // Name order of the files.
    EXPECT_EQ(combine, &Dsc(0));
    EXPECT_EQ(cultivator, &Dsc(1));
    EXPECT_EQ(grain, &Dsc(2));
    EXPECT_EQ(header, &Dsc(3));
    EXPECT_EQ(loader, &Dsc(4));
    EXPECT_EQ(harvester, &Dsc(5));
    EXPECT_EQ(planter, &Dsc(6));
    EXPECT_EQ(platform, &Dsc(7));
    EXPECT_EQ(plough, &Dsc(8));
    EXPECT_EQ(rake, &Dsc(9));
    EXPECT_EQ(seeder, &Dsc(10));
    EXPECT_EQ(tractor, &Dsc(11));
    EXPECT_EQ(trailer, &Dsc(13));
    // The six "worker_*" descriptions fill 14 to 19, since "worker_" sorts before "wrapper".
    EXPECT_EQ(wrapper, &Dsc(20));
    EXPECT_EQ(FindVehicleDsc("prefabs\\pojazdy\\cars\\pickup01\\pickup01_nocenter.x"), &Dsc(12));

    EXPECT_STREQ(tractor->name, "Tractor T-40");
    EXPECT_STREQ(tractor->source, "tractor.txt");
    EXPECT_EQ(tractor->traktor, 1);
    EXPECT_EQ(tractor->player_can_drive, 1);
    EXPECT_LE(tractor->Mass, 2000.0f);
    EXPECT_EQ(tractor->dwWheels, 4u);
    EXPECT_EQ(tractor->wheel[0].kind, WheelKind::Front);
    EXPECT_EQ(tractor->wheel[3].kind, WheelKind::Rear);
    EXPECT_STREQ(tractor->steering_wheel_socket, "kierownica");
    EXPECT_EQ(tractor->hak, 1);
    EXPECT_STREQ(tractor->hak_socket, "hak");
    EXPECT_EQ(tractor->zaczep3p, 1);
    EXPECT_EQ(tractor->manual[0], 4);
    EXPECT_EQ(tractor->manual[1], 2);
    // Three forward lines on the tractor itself, each with a projector: two
    // at the bonnet's front and the work light behind the cab.
    ASSERT_EQ(tractor->dwSwiatloPrzod, 3u);
    EXPECT_STREQ(tractor->swiatlo_przod[2].socket, "light_work");
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(tractor->swiatlo_przod[i].flag, 1) << i;
        EXPECT_EQ(tractor->swiatlo_przod[i].number, 0) << i;
    }

    EXPECT_EQ(trailer->przyczepa, 1);
    EXPECT_EQ(trailer->bale, 1);
    EXPECT_EQ(trailer->player_can_drive, 0);
    EXPECT_EQ(trailer->dwWheels, 4u);
    EXPECT_EQ(trailer->wheel[0].kind, WheelKind::Plain);
    EXPECT_LE(trailer->Mass, 2000.0f);

    EXPECT_EQ(plough->przyczepa, 1);
    EXPECT_EQ(plough->plug, 1);
    EXPECT_EQ(plough->zaczep3p, 1);
    EXPECT_EQ(plough->dwWheels, 0u);
    // Compares the two fields with each other, so the plough's size may be changed in the script
    // as long as the upward shift still equals the y factor.
    EXPECT_FLOAT_EQ(plough->przesuniecie_fizyki_gora, plough->mnoznik_fizyki_y);
    // Soil thrown up on either side: one entry per side byte.
    ASSERT_EQ(plough->dwWorkingFX, 2u);
    EXPECT_STREQ(plough->working_FX[0].socket, "plow1");
    EXPECT_EQ(plough->working_FX[0].flag, 1);
    EXPECT_EQ(plough->working_FX[1].flag, 0);

    // The cultivator: light enough for the tractor's linkage, two folding
    // wings, the stand and a fold piston from the frame to each wing.
    EXPECT_EQ(cultivator->przyczepa, 1);
    EXPECT_EQ(cultivator->kultywator, 1);
    EXPECT_EQ(cultivator->plug, 0);
    EXPECT_EQ(cultivator->zaczep3p, 1);
    EXPECT_STREQ(cultivator->Zaczep3PGora, "zaczep3p_gora");
    EXPECT_LE(cultivator->Mass, 100.0f);
    EXPECT_EQ(cultivator->rotate_cmd4, 1);
    // Protects the indexing below, where attachments 0 to 2 are read.
    ASSERT_EQ(cultivator->dwAttachments, 3u);
    const struct {
        const char* mesh;
        const char* socket;
        float angle;
    } wings[] = {
        {"prefabs\\pojazdy\\cultivator01\\wing_l_nocenter.x", "wing_l", -1.6f},
        {"prefabs\\pojazdy\\cultivator01\\wing_r_nocenter.x", "wing_r", 1.6f},
    };
    for (int i = 0; i < 2; ++i) {
        const strDscAttachment& a = cultivator->attachment[i];
        EXPECT_STREQ(a.mesh, wings[i].mesh) << i;
        EXPECT_STREQ(a.socket, wings[i].socket) << i;
        EXPECT_EQ(a.parent, 0) << i;
        // The wings have opposite signs so that they fold as mirror images.
        EXPECT_FLOAT_EQ(a.rotate_cmd4_angle, wings[i].angle) << i;
        EXPECT_FLOAT_EQ(a.rotate_cmd4_speed, 0.5f) << i;
        EXPECT_EQ(a.rotate_cmd4_axis, 0) << i;   // Z
        EXPECT_FLOAT_EQ(a.rotate_cmd4_values[0], 0.0f) << i;
        EXPECT_FLOAT_EQ(a.rotate_cmd4_values[1], 1.0f) << i;
        EXPECT_EQ(a.stopka, 0) << i;
    }
    const strDscAttachment& stand = cultivator->attachment[2];
    EXPECT_STREQ(stand.mesh, "prefabs\\pojazdy\\cultivator01\\stand_nocenter.x");
    EXPECT_STREQ(stand.socket, "stopka");
    EXPECT_EQ(stand.stopka, 1);
    EXPECT_FLOAT_EQ(stand.stopka_values[0], -0.3f);
    EXPECT_FLOAT_EQ(stand.stopka_values[1], 0.0f);
    // The stand moves by its own two values and must not also take part in the folding.
    EXPECT_FLOAT_EQ(stand.rotate_cmd4_angle, 0.0f);
    ASSERT_EQ(cultivator->dwPistons, 2u);
    for (uint32_t i = 0; i < 2; ++i) {
        const strDscPiston& p = cultivator->piston[i];
        EXPECT_STREQ(p.prefab, "prefabs\\pojazdy\\cultivator01\\piston_nocenter.x") << i;
        EXPECT_EQ(p.attachment1, 0) << i;
        EXPECT_STREQ(p.socket1, i == 0 ? "piston_l" : "piston_r") << i;
        // Piston ends use the same numbering as parents: 0 is the frame, 1 the left wing at
        // attachment[0] and 2 the right wing at attachment[1].
        EXPECT_EQ(p.attachment2, static_cast<int32_t>(i) + 1) << i;
        EXPECT_STREQ(p.socket2, "piston") << i;
    }

    // The grain trailer hangs on its drawbar: the prefab, the trailer's
    // socket and the drawbar's two ends.
    EXPECT_EQ(grain->przyczepa, 1);
    EXPECT_EQ(grain->grain, 1);
    EXPECT_GT(grain->grain_capacity, 0.0);
    EXPECT_EQ(grain->dwWheels, 4u);
    EXPECT_STREQ(grain->zaczep, "prefabs\\pojazdy\\graintrailer01\\drawbar_nocenter.x");
    EXPECT_STREQ(grain->zaczep_socket, "zaczep");
    EXPECT_STREQ(grain->zaczep_trailer_socket, "przyczepa");
    EXPECT_STREQ(grain->zaczep_tractor_socket, "traktor");

    // The combine: drivable, a tank, the header lift (its first turning
    // part) and the grain pipe; the header that mounts on it with its two
    // bar parts; the three-point seed drill.
    EXPECT_EQ(combine->kombajn, 1);
    EXPECT_EQ(combine->kombajn_id, 1);
    EXPECT_EQ(combine->player_can_drive, 1);
    EXPECT_DOUBLE_EQ(combine->grain_capacity, 4000.0);
    EXPECT_EQ(combine->dwWheels, 4u);
    ASSERT_EQ(combine->dwAttachments, 2u);
    EXPECT_STREQ(combine->attachment[0].socket, "lift");
    // A real turning angle is needed, not just the presence of the part, because a rotate_cmd0 of
    // 0 is the default of a part that does not turn.
    EXPECT_GT(combine->attachment[0].rotate_cmd0, 0.01f);
    EXPECT_EQ(combine->attachment[1].zboze, 1);
    // The pipe key swings a pipe only with the continuously variable drive:
    // a geared combine could never unload by keys.
    EXPECT_EQ(combine->CVT, 1);
    ASSERT_EQ(combine->dwWorkingFX, 1u);
    EXPECT_STREQ(combine->working_FX[0].socket, "wysyp");
    EXPECT_EQ(header->heder, 1);
    // The same kombajn_id as the combine's above; change one and the other has to follow.
    EXPECT_EQ(header->kombajn_id, 1);
    EXPECT_EQ(header->heder_V2, 1);
    EXPECT_STREQ(header->heder_V2_prefab, "prefabs\\pojazdy\\header01\\bar_part.x");
    EXPECT_EQ(header->dwWorkingFX, 2u);
    EXPECT_EQ(seeder->siewnik, 1);
    EXPECT_EQ(seeder->zaczep3p, 1);
    EXPECT_DOUBLE_EQ(seeder->grain_capacity, 1500.0);
    EXPECT_EQ(seeder->dwWorkingFX, 2u);
    EXPECT_EQ(cultivator->dwWorkingFX, 2u);
    // The rake's two rotors and their grass targets; the wrapper's lift,
    // elevator, table and stretcher in that order.
    EXPECT_EQ(rake->przyczepa, 1);
    EXPECT_EQ(rake->rake, 1);
    ASSERT_EQ(rake->dwAttachments, 2u);
    EXPECT_EQ(rake->attachment[0].rake_rotor, 1);
    EXPECT_STREQ(rake->attachment[0].rake_rotor_socket, "grass_l");
    EXPECT_STREQ(rake->attachment[1].rake_rotor_socket, "grass_r");
    EXPECT_EQ(wrapper->przyczepa, 1);
    EXPECT_EQ(wrapper->bale_wrapper, 1);
    EXPECT_EQ(wrapper->side_bale_wrapper, 0);
    ASSERT_EQ(wrapper->dwAttachments, 4u);
    // The four fields are indices into the attachment list, so reordering the parts in the script
    // changes them.
    EXPECT_EQ(wrapper->wrapper_lift, 0);
    EXPECT_EQ(wrapper->wrapper_elevator, 1);
    EXPECT_EQ(wrapper->wrapper_wrapper, 2);
    EXPECT_EQ(wrapper->wrapper_stretch, 3);
    // The loader tractor: a tractor with the three-point linkage, its arm
    // on the body's pivot, the grab on the arm's "tool" socket (parent 1,
    // the arm), the loader worked with the mouse.
    EXPECT_EQ(loader->traktor, 1);
    EXPECT_EQ(loader->zaczep3p, 1);
    EXPECT_EQ(loader->movable_ext, 1);
    EXPECT_EQ(loader->frontloader_limited, 0);
    ASSERT_EQ(loader->dwAttachments, 2u);
    EXPECT_EQ(loader->attachment[0].frontloader, 1);
    EXPECT_EQ(loader->attachment[0].frontloader_ext, 0);
    EXPECT_STREQ(loader->attachment[0].socket, "frontloader");
    EXPECT_EQ(loader->attachment[1].frontloader, 0);
    EXPECT_EQ(loader->attachment[1].frontloader_ext, 1);
    EXPECT_STREQ(loader->attachment[1].socket, "tool");
    EXPECT_EQ(loader->attachment[1].parent, 1);
    // The orchard machines: each an orchard machine of its own kind; the
    // planter on the three-point linkage with room for 20 saplings, the
    // platform towed on its hook, the bush harvester driven.
    for (const strVehicleDsc* d : {planter, platform, harvester})
        EXPECT_EQ(d->orchard, 1) << d->name;
    EXPECT_EQ(planter->sadzi_drzewka, 1);
    // A sum of 0 shows in one check that neither of the other two kinds is set.
    EXPECT_EQ(planter->tree_platform + planter->bush_harvester, 0);
    EXPECT_EQ(planter->przyczepa, 1);
    EXPECT_EQ(planter->zaczep3p, 1);
    EXPECT_DOUBLE_EQ(planter->grain_capacity, 20.0);
    EXPECT_EQ(platform->tree_platform, 1);
    EXPECT_EQ(platform->sadzi_drzewka + platform->bush_harvester, 0);
    EXPECT_EQ(platform->przyczepa, 1);
    EXPECT_EQ(platform->hak, 1);
    EXPECT_EQ(platform->dwWheels, 4u);
    EXPECT_EQ(harvester->bush_harvester, 1);
    EXPECT_EQ(harvester->sadzi_drzewka + harvester->tree_platform, 0);
    EXPECT_EQ(harvester->player_can_drive, 1);
    EXPECT_EQ(harvester->przyczepa, 0);
    EXPECT_EQ(harvester->dwWheels, 4u);
    EXPECT_FALSE(Logged("MAX_VEHICLES exceeded!"));
}

// The hired workers' machines of the game folder: each description read
// from its own "worker_*" script, each built as a vehicle from its mesh
// with the sockets the workers use.
class HiredMachines : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        Physics.ReadVehicleScripts();
        MeshSocketsMgr::LoadAll();
    }
    void TearDown() override
    {
        // The world goes first: its vehicles point into the description table through pDsc, so the
        // count is cleared after them.
        PhysicsWorld::TearDown();
        Physics.m_dwVehicleDsc = 0;
    }
};

// For each machine the path is followed from script to vehicle: the description is found by mesh,
// its values are checked, an object is added and turned into a truck, and then the sockets are
// looked up on that object.
TEST_F(HiredMachines, EachIsBuiltAsAVehicleWithItsWorkingSockets)
{
    const struct {
        const char* mesh;
        // The lookup returns the first description with the mesh. Checking the file as well shows
        // that no other script with the same prefab came earlier in the table.
        const char* source;
        std::function<void(const strVehicleDsc&)> check;
        std::vector<const char*> sockets;
    } cases[] = {
        {RUCHAI_TRACTOR_MESH, "worker_tractor.txt",
         [](const strVehicleDsc& d) {
             EXPECT_EQ(d.traktor, 1);
             EXPECT_EQ(d.zaczep3p, 1);
             EXPECT_STREQ(d.Zaczep3PGora, "zaczep3p_gora");
             EXPECT_EQ(d.dwWheels, 4u);
         },
         {"zaczep3p", "zaczep3p_gora", "kierowca", "hak"}},
        {RUCHAI_COMBINE_MESH, "worker_combine.txt",
         [](const strVehicleDsc& d) {
             EXPECT_EQ(d.kombajn, 1);
             EXPECT_EQ(d.kombajn_id, 1);
             EXPECT_GT(d.grain_capacity, 0.0);
             ASSERT_EQ(d.dwAttachments, 2u);
             // The workers' combine has a body mesh of its own but borrows the lift part from the
             // sample combine's folder, so moving that part affects both.
             EXPECT_STREQ(d.attachment[0].mesh, "prefabs\\pojazdy\\combine01\\lift_nocenter.x");
             EXPECT_STREQ(d.attachment[0].socket, "lift");
         },
         {"lift", "pipe", "wysyp", "kierowca"}},
        {RUCHAI_HEADER_MESH, "worker_header.txt",
         [](const strVehicleDsc& d) {
             EXPECT_EQ(d.heder, 1);
             EXPECT_EQ(d.kombajn_id, 1);
             EXPECT_EQ(d.heder_V2, 1);
             EXPECT_STREQ(d.heder_V2_prefab, "prefabs\\pojazdy\\header01\\bar_part.x");
         },
         {"heder", "bar_start", "bar_end", "s0", "s1"}},
        {RUCHAI_PLOUGH_MESH, "worker_plough.txt",
         [](const strVehicleDsc& d) {
             EXPECT_EQ(d.plug, 1);
             EXPECT_EQ(d.przyczepa, 1);
             EXPECT_EQ(d.zaczep3p, 1);
         },
         {"zaczep3p", "zaczep3p_gora", "plow0", "plow1"}},
        {RUCHAI_CULTIVATOR_MESH, "worker_cultivator.txt",
         [](const strVehicleDsc& d) {
             EXPECT_EQ(d.kultywator, 1);
             EXPECT_EQ(d.zaczep3p, 1);
             EXPECT_EQ(d.dwAttachments, 3u);
         },
         {"zaczep3p", "zaczep3p_gora", "s0", "s1"}},
        {RUCHAI_SEEDER_MESH, "worker_seeder.txt",
         [](const strVehicleDsc& d) {
             EXPECT_EQ(d.siewnik, 1);
             EXPECT_EQ(d.zaczep3p, 1);
             EXPECT_GT(d.grain_capacity, 0.0);
         },
         {"zaczep3p", "zaczep3p_gora", "s0", "s1"}},
    };
    float x = 0.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mesh);
        const strVehicleDsc* d = FindVehicleDsc(c.mesh);
        ASSERT_NE(d, nullptr);
        EXPECT_STREQ(d->source, c.source);
        c.check(*d);
        HOBJECT object = Add(c.mesh, {x, 2.0f, 0.0f}, OBJECT_DEFAULT_FLAGS);
        // Sets the machines 20 apart along x so that they do not stand inside one another.
        x += 20.0f;
        ASSERT_NE(object, nullptr);
        Physics.CreateTruckForObject(object);
        ASSERT_NE(object->hTruck, nullptr);
        // Compares addresses: the vehicle refers to the table entry itself and has no copy of it.
        EXPECT_EQ(object->hTruck->pDsc, d);
        EXPECT_EQ(object->bVehicle, 1);
        for (const char* socket : c.sockets) {
            vm::Float3 at{};
            // Just the socket's existence is checked here; its position is left open.
            EXPECT_TRUE(GetObjectSocket(object, socket, &at, nullptr)) << socket;
        }
    }
    // The plane and its rotors are plain objects; the plane's propeller hub
    // is its socket "rotor".
    for (const char* mesh : {RUCHAI_PLANE_MESH, RUCHAI_ROTOR_MESH, RUCHAI_ROTOR_ECHO_MESH})
        EXPECT_EQ(FindVehicleDsc(mesh), nullptr) << mesh;
    HOBJECT plane = Add(RUCHAI_PLANE_MESH, {0.0f, 100.0f, 50.0f}, OBJECT_DEFAULT_FLAGS);
    Physics.CreateTruckForObject(plane);
    // An object whose mesh has no description is left without a truck, and the call can be made on
    // it all the same.
    EXPECT_EQ(plane->hTruck, nullptr);
    vm::Float3 rotor{};
    EXPECT_TRUE(GetObjectSocket(plane, "rotor", &rotor, nullptr));
    // The position comes back in world coordinates. The plane was placed at z = 50, so a larger z
    // means the hub lies in front of its origin.
    EXPECT_GT(rotor.z, 50.0f);   // at the nose, ahead of the plane's origin
}

} // namespace
