// Names and identities of engine objects: the name-prefix file, unique names,
// finding objects by name, `Pesel` and file, and the identity and orientation
// of an object through the save stream.
#include "core/base/SaveStream.h"
#include "tests/core/base/TempStartFolder.h"
#include "tests/core/objects/ObjectTestSupport.h"
#include "tests/platform/MathExpect.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Checks how the engine names its objects and finds them again: the prefixes it takes up while an
// EEngine is constructed, the numbered names built from them, the lookups by name, identity and
// file, and an orientation and identity written to a stream and read back. The prefix tests build
// their own engines inside a temporary folder; the others work on the fixture's engine. The bytes
// here are the default file, four NUL-padded fields of four bytes, and the explicit length is
// needed because a C string would end at the first NUL.
const std::string DEFAULT_PREFIX_BYTES("m\0\0\0sm\0\0l\0\0\0spr\0", 16);

TEST(NamePrefixes, AMissingFileIsMadeWithTheDefaults)
{
    TempStartFolder folder;
    // Any file under save/ will do: it makes the save folder exist, without which the constructor
    // writes no prefix file, as the second half shows.
    folder.Write("save/keep.txt", "");
    auto engine = std::make_unique<EEngine>();
    EXPECT_EQ(folder.Read("save/NamePrefixes.cfg"), DEFAULT_PREFIX_BYTES);
    EXPECT_STREQ(engine->m_NamePrefixes[3], "spr");

    // Without a save folder the defaults stay in memory only.
    TempStartFolder bare;
    // The new engine is constructed before the assignment destroys the old one, so for a moment
    // two exist.
    engine = std::make_unique<EEngine>();
    EXPECT_FALSE(bare.Exists("save/NamePrefixes.cfg"));
    EXPECT_STREQ(engine->m_NamePrefixes[0], "m");
    EXPECT_STREQ(engine->m_NamePrefixes[1], "sm");
}

// The file has to be in place before the engine is made, since the constructor reads it. Each case
// then compares all four prefixes and the bytes left on disk.
TEST(NamePrefixes, ReadWithTheirBound)
{
    struct Case {
        std::string bytes;
        const char* prefixes[4];
    };
    // The first case splits every four bytes into "ab", "cde", "f" and "ghi", each with at least
    // one NUL of padding.
    const Case cases[] = {
        {std::string("ab\0\0cde\0f\0\0\0ghi\0", 16), {"ab", "cde", "f", "ghi"}},
        // Four characters in a 4-byte field: cut to three, never run on.
        {std::string("obj1skinlamp\0\0\0\0", 16), {"obj", "ski", "lam", ""}},
        {std::string("MESH", 4), {"m", "sm", "l", "spr"}},   // too short: defaults
    };
    for (const Case& c : cases) {
        TempStartFolder folder;
        folder.Write("save/NamePrefixes.cfg", c.bytes);
        const auto engine = std::make_unique<EEngine>();
        for (int i = 0; i < 4; ++i)
            EXPECT_STREQ(engine->m_NamePrefixes[i], c.prefixes[i]) << i;
        // This holds for the four-byte file too: the defaults are used in memory while the short
        // file stays as it was.
        EXPECT_EQ(folder.Read("save/NamePrefixes.cfg"), c.bytes);   // never rewritten
    }
}

// The number passed in is where the search starts. The name is the kind's prefix and the number
// with at least four digits, and the number goes up until no other object holds that name.
TEST_F(EngineObjects, MakeObjectNameGivesEachKindItsPrefixAndAFreeNumber)
{
    HOBJECT meshes[8];
    for (HOBJECT& mesh : meshes)
        mesh = Add(OBJECT_MESH);
    HOBJECT man = Add(OBJECT_SKINMESH, "models\\man.x");
    HOBJECT light = Add(OBJECT_LIGHT);
    HOBJECT projector = Add(OBJECT_PROJECTOR);

    struct Case {
        HOBJECT object;
        int32_t number;
        const char* name;
    };
    // The order matters, because the names given by earlier cases stay: the second case asks for 7
    // after meshes[7] has become m0007, and so gets 8.
    const Case cases[] = {
        {meshes[7], 7, "m0007"},
        {meshes[6], 7, "m0008"},          // m0007 is taken
        {meshes[5], 42, "m0042"},
        {man, man->iSlot, "sm16200"},     // five digits are written whole
        {light, 3, "l0003"},
        {projector, 5, "0005"},           // projectors have no prefix
    };
    for (const Case& c : cases) {
        engine().MakeObjectName(c.object, c.number);
        EXPECT_STREQ(c.object->szName, c.name);
    }
    // Names are compared ignoring case, and an object's old name does not count.
    std::strcpy(meshes[0]->szName, "M0100");
    // "M0100" blocks m0100, so the search moves on to 101.
    engine().MakeObjectName(meshes[1], 100);
    EXPECT_STREQ(meshes[1]->szName, "m0101");
    // The object already holds m0101 itself. If it were compared with its own name, the result
    // would be m0102.
    engine().MakeObjectName(meshes[1], 101);
    EXPECT_STREQ(meshes[1]->szName, "m0101");
    engine().MakeObjectName(nullptr, 1);
}

TEST_F(EngineObjects, FindObjectByNameGivesTheFirstMatchInSlotOrder)
{
    HOBJECT barn = Add(OBJECT_MESH);
    HOBJECT silo = Add(OBJECT_MESH);
    HOBJECT twin = Add(OBJECT_MESH);
    HOBJECT man = Add(OBJECT_SKINMESH, "models\\man.x");
    HOBJECT lamp = Add(OBJECT_LIGHT);
    HOBJECT spot = Add(OBJECT_PROJECTOR);
    HOBJECT unnamed = Add(OBJECT_MESH);
    std::strcpy(barn->szName, "Barn");
    std::strcpy(silo->szName, "Silo_1");
    std::strcpy(twin->szName, "SILO_1");
    std::strcpy(man->szName, "Farmer");
    std::strcpy(lamp->szName, "lamp");
    std::strcpy(spot->szName, "Spot");
    // OBJECT_NAME includes the closing NUL, so this is the longest name that fits. A name one
    // character longer must not match it through a comparison that stops at the field's length.
    const std::string longest(OBJECT_NAME - 1, 'x');
    const std::string tooLong = longest + "x";
    std::strcpy(unnamed->szName, longest.c_str());

    struct Case {
        const char* name;
        bool onlyDrawable;
        bool onlyVehicles;
        HOBJECT found;
    };
    // "Bar" and "Barn " show that the whole name has to match, neither a beginning of it nor the
    // name with a trailing space.
    const Case cases[] = {
        {"barn", false, false, barn},
        {"BARN", true, false, barn},
        {"silo_1", false, false, silo},          // first of two in slot order
        {"farmer", true, false, man},
        {"LAMP", true, false, lamp},
        {"spot", false, false, spot},
        {"spot", true, false, nullptr},          // projectors are not drawable
        {"barn", false, true, nullptr},          // no vehicle descriptions are known
        {longest.c_str(), false, false, unnamed},
        {tooLong.c_str(), false, false, nullptr},
        {"Bar", false, false, nullptr},
        {"Barn ", false, false, nullptr},
        {"", false, false, nullptr},
        {nullptr, false, false, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine().FindObjectByName(c.name, c.onlyDrawable, c.onlyVehicles), c.found)
            << (c.name ? c.name : "(null)") << c.onlyDrawable << c.onlyVehicles;

    // Names written directly are found at once; a deleted object no more.
    std::strcpy(barn->szName, "Stable");
    EXPECT_EQ(engine().FindObjectByName("barn", false, false), nullptr);
    EXPECT_EQ(engine().FindObjectByName("stable", false, false), barn);
    // There are now three objects of this name. With silo gone, twin has the lowest slot and must
    // be found before unnamed.
    std::strcpy(unnamed->szName, "silo_1");
    engine().DeleteObject(silo);
    EXPECT_EQ(engine().FindObjectByName("Silo_1", false, false), twin);
    // Only A-Z fold: other letters of the code page are compared as they are.
    std::strcpy(twin->szName, "\xA5ka");
    // In Windows-1250 the bytes A5 and B9 are the capital and small form of one letter, yet they
    // do not match, while "ka" and "KA" do.
    EXPECT_EQ(engine().FindObjectByName("\xB9ka", false, false), nullptr);
    EXPECT_EQ(engine().FindObjectByName("\xA5KA", false, false), twin);
    // An empty name is never found.
    twin->szName[0] = 0;
    EXPECT_EQ(engine().FindObjectByName("", false, false), nullptr);
}

TEST_F(EngineObjects, FindObjectByPeselGivesTheFirstMatchInSlotOrder)
{
    HOBJECT a = Add(OBJECT_MESH);
    HOBJECT b = Add(OBJECT_LIGHT);
    HOBJECT c = Add(OBJECT_PROJECTOR);
    // AddObject has already given each object its own numbers, so these are found before the test
    // writes any.
    EXPECT_EQ(engine().FindObjectByPesel(&b->Pesel), b);
    EXPECT_EQ(engine().FindObjectByPesel(&c->Pesel), c);
    EXPECT_EQ(engine().FindObjectByPesel(nullptr), nullptr);

    // A world file or saved game writes the numbers directly.
    const strPesel given{7, 8, 9};
    c->Pesel = given;
    EXPECT_EQ(engine().FindObjectByPesel(&given), c);
    // b and c now carry the same numbers. The light's slot comes before the projector's, so b is
    // found until it is deleted.
    b->Pesel = given;
    EXPECT_EQ(engine().FindObjectByPesel(&given), b);
    // Differs from the given identity in the last number alone, so a comparison of fewer than
    // three would wrongly match.
    const strPesel nearly{7, 8, 10};
    EXPECT_EQ(engine().FindObjectByPesel(&nearly), nullptr);
    engine().DeleteObject(b);
    EXPECT_EQ(engine().FindObjectByPesel(&given), c);
    EXPECT_EQ(engine().FindObjectByPesel(&a->Pesel), a);
}

// The first call adds a mesh object for the file, and a later call with the same name in any case
// returns that object. A file that cannot be loaded gives null and leaves the count of objects at
// 1.
TEST_F(EngineObjects, FindOrAddMeshByFileSharesOneObjectPerFile)
{
    HOBJECT made = engine().FindOrAddMeshByFile("models\\Crate.x");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ObjectType, OBJECT_MESH);
    EXPECT_EQ(made->dwFlags, 0u);
    EXPECT_EQ(made->dwFlags2, OBJFLAGS2_FILE_MESH);
    EXPECT_EQ(made->vPosition.y, -99.0f);
    EXPECT_EQ(made->bFinished, 1);
    EXPECT_EQ(engine().FindOrAddMeshByFile("MODELS\\crate.x"), made);
    EXPECT_EQ(engine().m_TotalObjects, 1u);
    EXPECT_EQ(engine().FindOrAddMeshByFile("models\\missing.x"), nullptr);
    EXPECT_EQ(engine().FindOrAddMeshByFile(""), nullptr);
    EXPECT_EQ(engine().FindOrAddMeshByFile(nullptr), nullptr);
    EXPECT_EQ(engine().m_TotalObjects, 1u);
}

TEST_F(EngineObjects, OrientationAndIdentityRoundTripThroughTheSaveStream)
{
    HOBJECT tractor = Add(OBJECT_MESH, "models\\tractor.x");
    strOrientation turned;
    SetOrientationEuler(&turned, 0.7f, -0.2f, 0.1f);
    SetObjectOrientation(tractor, &turned);

    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    // The counters are running totals shared by all stream calls, so they start from zero here to
    // count this test's bytes alone.
    SaveBytesWritten = 0;
    SaveBytesRead = 0;
    EXPECT_TRUE(WriteOrientation(file, &tractor->Orientation));
    EXPECT_TRUE(WritePesel(file, &tractor->Pesel));
    // The 12 bytes are the three numbers of the identity at four bytes each.
    EXPECT_EQ(SaveBytesWritten, static_cast<uint32_t>(SAVE_ORIENTATION_BYTES + 12));
    // C requires a repositioning between writing and reading the same stream; this one also
    // returns to the first record.
    std::rewind(file);

    strOrientation orientation;
    strPesel pesel{};
    EXPECT_TRUE(ReadOrientation(file, &orientation));
    EXPECT_TRUE(ReadPesel(file, &pesel));
    EXPECT_EQ(SaveBytesRead, static_cast<uint32_t>(SAVE_ORIENTATION_BYTES + 12));
    EXPECT_EQ(engine().FindObjectByPesel(&pesel), tractor);
    ExpectNear4(orientation.qRotation, turned.qRotation.x, turned.qRotation.y, turned.qRotation.z,
                turned.qRotation.w);
    ExpectNear3(orientation.vForward, turned.vForward.x, turned.vForward.y, turned.vForward.z);

    // A short read leaves the identity as it was.
    const strPesel before = pesel;
    // Both records have been read, so the stream is at its end and nothing is left for a third
    // read.
    EXPECT_FALSE(ReadPesel(file, &pesel));
    EXPECT_EQ(pesel, before);
    // Closing a file made by tmpfile also removes it.
    std::fclose(file);
}

} // namespace
