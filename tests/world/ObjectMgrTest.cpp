// The repeated-object manager: the placement file read from hand-written
// bytes, the wildcards of "scripts\multiple_objects.txt", streaming engine
// objects around the camera and the billboards' vertices and indices.
// Objects come from the stand-in mesh manager (box (-1, -2, -3)..(1, 2, 3);
// files naming "missing" fail to load).
#include "world/ObjectMgr.h"

#include "core/base/LittleEndian.h"
#include "core/base/Random.h"
#include "core/base/SaveStream.h"
#include "core/console/ConsoleTargets.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "platform/os/Os.h"
#include "render/frame/Camera.h"
#include "tests/TestSupport.h"
#include "tests/core/objects/StandInMeshes.h"
#include "ui/Menu.h"
#include "world/MainGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// ---- Placement file bytes, written at the record offsets by hand ----------

struct strInstanceBytes {
    // InstanceRecord copies at most 64 bytes of this, and a name of exactly 64 leaves the field
    // without a terminating zero.
    std::string name;
    vm::Float3 position;
    vm::Float3 forward{0.0f, 0.0f, 1.0f};
    vm::Float3 side{1.0f, 0.0f, 0.0f};
    vm::Float3 up{0.0f, 1.0f, 0.0f};
    // Written to the record but expected to be dropped by the loader, which leaves each checked
    // instance at scale 1.
    vm::Float3 scale{1.0f, 1.0f, 1.0f};
    uint32_t flags = 0x1;
    uint32_t flags2 = 0;
    uint8_t tree = 0;
};

// One kind together with its instances. Tests build it as an aggregate in member order, so
// trailing fields can be left out and keep the defaults above; adding or reordering members
// changes the meaning of those initialisers.
struct strDefBytes {
    std::string name;
    uint8_t flag = 0;
    float distance = 100.0f;
    std::vector<strInstanceBytes> instances;
    uint32_t declaredCount = UINT32_MAX;   // the count field; the instances' number when not set
};

// Writes four bytes in place without checking bounds, so the string must already reach at + 4. The
// record builders below therefore create their full size first.
void PutFloatAt(std::string& s, size_t at, float v) { PutFloat(reinterpret_cast<uint8_t*>(&s[at]), v); }
void PutU32At(std::string& s, size_t at, uint32_t v) { PutU32(reinterpret_cast<uint8_t*>(&s[at]), v); }
// Takes 12 bytes, so vectors written at 160, 172, 184 and 196 lie directly behind one another.
void PutVectorAt(std::string& s, size_t at, const vm::Float3& v)
{
    PutFloatAt(s, at, v.x);
    PutFloatAt(s, at + 4, v.y);
    PutFloatAt(s, at + 8, v.z);
}

// A definition takes 280 bytes, all zero except for the fields set here. The damaged-file cases
// cut files by this size, so it must match what the loader reads.
std::string DefinitionRecord(const strDefBytes& d)
{
    std::string r(280, '\0');
    // The limit of 255 keeps the name out of byte 255, which is the flag. A name of 255 bytes or
    // more runs right up to the flag with no zero between them.
    std::memcpy(&r[0], d.name.data(), std::min<size_t>(d.name.size(), 255));
    r[255] = static_cast<char>(d.flag);
    // Non-zero on purpose: a loader that took the value over would hand out a wild pointer instead
    // of its own instance array.
    PutU32At(r, 256, 0xDEADBEEF);   // the in-memory pointer: ignored
    // UINT32_MAX means "use the real number", so it cannot itself be written as a count. The case
    // of a huge count uses 0xFFFFFFFE for that reason.
    PutU32At(r, 260, d.declaredCount != UINT32_MAX ? d.declaredCount : static_cast<uint32_t>(d.instances.size()));
    PutFloatAt(r, 264, d.distance);
    r[268] = 1;                     // billboard byte: ignored
    return r;
}

// An instance takes 252 bytes. Those from 217 on stay zero, and the name occupies 4 to 67,
// directly before the position at 68.
std::string InstanceRecord(const strInstanceBytes& i)
{
    std::string r(252, '\0');
    PutU32At(r, 0, 0xDEADBEEF);     // the in-memory object: ignored
    std::memcpy(&r[4], i.name.data(), std::min<size_t>(i.name.size(), 64));
    PutVectorAt(r, 68, i.position);
    // The position ends at byte 79 and the forward vector starts at 160. Filling the gap with a
    // non-zero pattern makes a loader that reads a few bytes off pick up wrong values rather than
    // harmless zeros.
    for (size_t k = 80; k < 160; ++k)
        r[k] = static_cast<char>(0x7F);   // unused
    PutVectorAt(r, 160, i.forward);
    PutVectorAt(r, 172, i.side);
    PutVectorAt(r, 184, i.up);
    PutVectorAt(r, 196, i.scale);
    PutU32At(r, 208, i.flags);
    PutU32At(r, 212, i.flags2);
    r[216] = static_cast<char>(i.tree);
    return r;
}

// A 4-byte count, then each definition followed directly by its own instances. One kind with one
// instance gives 4 + 280 + 252 = 536 bytes.
std::string PlacementFile(const std::vector<strDefBytes>& defs, uint32_t declaredDefs = UINT32_MAX)
{
    std::string f(4, '\0');
    PutU32At(f, 0, declaredDefs != UINT32_MAX ? declaredDefs : static_cast<uint32_t>(defs.size()));
    for (const strDefBytes& d : defs) {
        f += DefinitionRecord(d);
        for (const strInstanceBytes& i : d.instances)
            f += InstanceRecord(i);
    }
    return f;
}

void WriteGameFile(const char* gamePath, const std::string& bytes)
{
    testsupport::WriteWholeFile(plat::NativePath(gamePath), bytes);
}

bool Logged(const std::string& line) { return testsupport::Logged(line); }

// The tolerance is absolute and per component, which suits the small, exactly written coordinates
// of these tests.
void ExpectVector(const vm::Float3& v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

constexpr const char* WILDCARDS = "scripts\\multiple_objects.txt";
constexpr const char* OM_WORLD = "worlds\\omtest.w";
// LoadOm is given the world's name and opens that name with ".om" added, so this must stay
// OM_WORLD plus the ending.
constexpr const char* OM_FILE = "worlds\\omtest.w.om";

// A private manager over the global engine table, with the stand-in meshes,
// the game settings it reads and a wildcard file of the test's own.
class ObjectMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log is searched as a whole, so lines left by an earlier test would satisfy or spoil
        // this one's checks.
        plat::RemoveFile("!console.txt");
        // Must come before UseWildcards below, which overwrites the same file. TearDown writes
        // this text back.
        m_SavedWildcards = testsupport::ReadWholeFile(plat::NativePath(WILDCARDS));
        m_Settings = g_Settings;
        m_StartupFrames = MainGame.m_StartupFrames;
        m_FrameTime = Engine.m_FrameTime;
        m_FarZ = GetFarZ();
        // With both levels at 0 a kind is streamed at 1.25 times its visible distance, so the
        // usual 100 reaches to 125. Many positions in the tests rest on that.
        g_Settings.RepeatedObjectsLevel = 0;
        g_Settings.ViewDistanceLevel = 0;
        g_Settings.UpdateOM = 1;
        g_Settings.Debug = 0;
        // Streaming starts at frame 20, so 30 lets each pass through unless a test lowers it.
        MainGame.m_StartupFrames = 30;
        Menu.m_bOn = 0;
        // A pass sets the timer to less than 0.8 s, so one frame of a full second always empties
        // it.
        Engine.m_FrameTime = 1.0f;
        // The far distance bounds which instances get billboards and how much distant ones grow,
        // so tests with worked sizes depend on it.
        SetFarZ(1000.0f);
        MoveCamera({0.0f, 0.0f, 0.0f});
        UseWildcards("");
    }
    void TearDown() override
    {
        if (m_Mgr)
            m_Mgr->Clear();
        m_Mgr.reset();
        // These objects were added past the manager, so Clear does not remove them.
        for (HOBJECT o : m_Extra)
            Engine.DeleteObject(o);
        // Empty text means there was nothing to restore, and the test's own file is removed
        // instead of leaving an empty one behind.
        if (m_SavedWildcards.empty())
            plat::RemoveFile(WILDCARDS);
        else
            WriteGameFile(WILDCARDS, m_SavedWildcards);
        plat::RemoveFile(OM_FILE);
        g_Settings = m_Settings;
        MainGame.m_StartupFrames = m_StartupFrames;
        Menu.m_bOn = 0;
        Engine.m_FrameTime = m_FrameTime;
        SetFarZ(m_FarZ);
    }

    // A new manager reading this wildcard text at construction.
    ObjectMgr& UseWildcards(const std::string& text)
    {
        // The old manager gives up its engine objects before it is replaced. References obtained
        // earlier from mgr(), Inst() or this method dangle after the call.
        if (m_Mgr)
            m_Mgr->Clear();
        // The file has to be on disk before the manager is constructed, because the constructor is
        // what reads it.
        WriteGameFile(WILDCARDS, text);
        m_Mgr = std::make_unique<ObjectMgr>();
        return *m_Mgr;
    }
    ObjectMgr& mgr() { return *m_Mgr; }

    // Goes through a real file, so each test that loads also runs the reader. A new load replaces
    // the table, and instance references from before it must not be used again.
    void Load(const std::vector<strDefBytes>& defs)
    {
        WriteGameFile(OM_FILE, PlacementFile(defs));
        mgr().LoadOm(OM_WORLD);
        // A failed ASSERT leaves only this helper, not the calling test, which then carries on
        // with the wrong table.
        ASSERT_EQ(mgr().m_iNumDefs, static_cast<int32_t>(defs.size()));
    }

    static void MoveCamera(const vm::Float3& p) { SetCameraPosition(&p); }
    // One streaming pass with the camera at p (the frame time empties the timer).
    void UpdateAt(const vm::Float3& p)
    {
        // The camera is moved first so the pass measures from p. Changing the remembered y then
        // makes the move from the last pass look large, so a pass runs even when p is where the
        // camera already was.
        MoveCamera(p);
        mgr().m_vLastUpdatePos.y = OBJECTMGR_FORCE_UPDATE_Y;
        mgr().Update();
    }
    // No bounds check: both indices must lie within what was last loaded.
    strObjectInstance& Inst(int d, uint32_t i) { return mgr().m_Defs[d].pInstances[i]; }
    // Makes an object the manager knows nothing of, as the world file would, and records it for
    // TearDown.
    HOBJECT AddMesh(const char* file)
    {
        strObjectParams params;
        std::snprintf(params.szFileName, sizeof(params.szFileName), "%s", file);
        HOBJECT o = Engine.AddObject(&params);
        m_Extra.push_back(o);
        return o;
    }
    // The wildcard file as the game ships it.
    const std::string& ShippedWildcards() const { return m_SavedWildcards; }

private:
    // Declared first, so it is constructed before the manager and destroyed after it; the manager
    // never outlives the meshes it loads.
    ScopedStandInMeshes m_Meshes;
    std::unique_ptr<ObjectMgr> m_Mgr;
    std::vector<HOBJECT> m_Extra;
    // Text of the wildcard file from before the test, empty when there was none.
    std::string m_SavedWildcards;
    strEngineSettings m_Settings;
    uint32_t m_StartupFrames = 0;
    float m_FrameTime = 0.0f;
    float m_FarZ = 0.0f;
};

// ---- The placement file ------------------------------------------------------

TEST_F(ObjectMgrTest, PlacementFileFieldsAtTheirOffsets)
{
    // "pine" is found inside "PineBig" whatever the case, while the post matches nothing and so
    // shows the values taken from the file.
    UseWildcards("pine 150 1 0.25 0 0.5 0.25\r\n");
    // Flag 1 and distance 40 differ from the 0 and 150 expected after the wildcard, so an override
    // that did not happen would be noticed.
    strDefBytes pine{"prefabs\\trees\\PineBig.x", 1, 40.0f, {}};
    pine.instances.push_back({"pine_a", {10.0f, 2.0f, -3.0f}, {0.0f, 0.0f, -1.0f}, {-1.0f, 0.0f, 0.0f},
                              {0.0f, 1.0f, 0.0f}, {2.0f, 2.0f, 2.0f}, 0x21, 0x40, 1});
    pine.instances.push_back({"pine_b", {500.0f, 0.0f, 500.0f}});
    strDefBytes post{"prefabs\\fences\\post.x", 1, 55.0f, {}};
    post.instances.push_back({"post_a", {-4.0f, 0.5f, 7.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f},
                              {0.0f, 1.0f, 0.0f}, {3.0f, 3.0f, 3.0f}, 0x9, 7, 0});
    // The counter is global and runs on across tests, so only the difference counts.
    const uint32_t readBefore = SaveBytesRead;
    Load({pine, post});

    // The whole file is 4 + 2 x 280 + 3 x 252 = 1320 bytes, yet only the leading count goes
    // through this counter.
    EXPECT_EQ(SaveBytesRead - readBefore, 4u);
    // New instances make the old billboard vertices stale, so a load has to request a rebuild.
    EXPECT_TRUE(mgr().m_bRebuildVB);
    const ObjectDef& d0 = mgr().m_Defs[0];
    EXPECT_STREQ(d0.szName, "prefabs\\trees\\PineBig.x");
    EXPECT_EQ(d0.dwCount, 2u);
    // The wildcard gives distance and billboard and clears the flag byte.
    EXPECT_FLOAT_EQ(d0.fVisibleDistance, 150.0f);
    EXPECT_EQ(d0.bBillboard, 1);
    EXPECT_EQ(d0.bFlag, 0);
    // The rectangle is kept per kind at the definition's index, as left, top, right, bottom in x,
    // y, z, w.
    EXPECT_FLOAT_EQ(mgr().m_AtlasRect[0].x, 0.25f);
    EXPECT_FLOAT_EQ(mgr().m_AtlasRect[0].y, 0.0f);
    EXPECT_FLOAT_EQ(mgr().m_AtlasRect[0].z, 0.5f);
    EXPECT_FLOAT_EQ(mgr().m_AtlasRect[0].w, 0.25f);
    const ObjectDef& d1 = mgr().m_Defs[1];
    EXPECT_STREQ(d1.szName, "prefabs\\fences\\post.x");
    EXPECT_FLOAT_EQ(d1.fVisibleDistance, 55.0f);
    EXPECT_EQ(d1.bBillboard, 0);   // the file's billboard byte is not read
    EXPECT_EQ(d1.bFlag, 1);

    const strObjectInstance& a = Inst(0, 0);
    EXPECT_STREQ(a.szName, "pine_a");
    // Loading fills the table only; an ordinary kind such as this gets its engine objects from a
    // streaming pass.
    EXPECT_EQ(a.hObject, nullptr);
    ExpectVector(a.vPosition, 10.0f, 2.0f, -3.0f);
    ExpectVector(a.vForward, 0.0f, 0.0f, -1.0f);
    ExpectVector(a.vSide, -1.0f, 0.0f, 0.0f);
    ExpectVector(a.vUp, 0.0f, 1.0f, 0.0f);
    ExpectVector(a.vScale, 1.0f, 1.0f, 1.0f);   // the file's 2 is not used
    // Loading keeps the flags as written. They are adjusted to the kind's flag only when the
    // object is made.
    EXPECT_EQ(a.dwFlags, 0x21u);
    EXPECT_EQ(a.dwFlags2, 0x40u);
    EXPECT_EQ(a.bTree, 1);
    EXPECT_STREQ(Inst(0, 1).szName, "pine_b");
    ExpectVector(Inst(0, 1).vPosition, 500.0f, 0.0f, 500.0f);
    const strObjectInstance& p = Inst(1, 0);
    EXPECT_STREQ(p.szName, "post_a");
    ExpectVector(p.vPosition, -4.0f, 0.5f, 7.0f);
    ExpectVector(p.vForward, 1.0f, 0.0f, 0.0f);
    ExpectVector(p.vSide, 0.0f, 0.0f, 1.0f);
    ExpectVector(p.vScale, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(p.dwFlags, 0x9u);
    EXPECT_EQ(p.dwFlags2, 7u);
    EXPECT_EQ(p.bTree, 0);
}

TEST_F(ObjectMgrTest, MissingPlacementFileLeavesNoObjects)
{
    // A valid world is loaded first, so the failed load has something to clear; an empty table
    // would prove nothing.
    Load({{"prefabs\\a.x", 0, 100.0f, {{"a", {0.0f, 0.0f, 0.0f}}}}});
    mgr().LoadOm("worlds\\nothere.w");
    // The Polish text says that the file cannot be opened for reading.
    EXPECT_TRUE(Logged("Nie moge otworzyc pliku do odczytu: worlds\\nothere.w.om"));
    EXPECT_EQ(mgr().m_iNumDefs, 0);
    EXPECT_EQ(mgr().m_Defs[0].dwCount, 0u);
    EXPECT_EQ(mgr().m_Defs[0].szName[0], 0);
}

// A file the table cannot hold, or whose records run past its end, is
// refused whole: the world has no repeated objects, as with a missing file.
TEST_F(ObjectMgrTest, DamagedPlacementFilesAreRefused)
{
    // One more than the table's 512 entries; the same vector cut to 512 is loaded at the end as
    // the largest valid file.
    std::vector<strDefBytes> many(513, strDefBytes{"prefabs\\m.x", 0, 100.0f, {}});
    // Declares three instances but holds two: the loader needs 4 + 280 + 3 x 252 = 1040 bytes and
    // finds 788.
    strDefBytes three{"prefabs\\t.x", 0, 100.0f, {{"a", {}}, {"b", {}}}, 3};
    // A valid file of 536 bytes, from which two cases are cut: one ends a byte short of a full
    // definition, the other a byte short of a full instance.
    const std::string good = PlacementFile({{"prefabs\\g.x", 0, 100.0f, {{"a", {}}}}});
    struct strCase {
        const char* what;
        std::string bytes;
        const char* line;
    } cases[] = {
        {"513 definitions", PlacementFile(many), "Placement file refused (more than 512 definitions): " },
        {"instances past the end", PlacementFile({three}), "Placement file refused (short file): "},
        {"cut in a definition", good.substr(0, 4 + 279), "Placement file refused (short file): "},
        {"cut in an instance", good.substr(0, good.size() - 1), "Placement file refused (short file): "},
        {"no count", std::string(3, '\0'), "Placement file refused (short file): "},
        {"a huge count", PlacementFile({{"prefabs\\h.x", 0, 100.0f, {}, 0xFFFFFFFEu}}),
         "Placement file refused (short file): "},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Five of the six cases expect the same log line, so without this a line from an earlier
        // case would pass for the next.
        plat::RemoveFile("!console.txt");
        // Fills the table before each damaged file, so the checks below also show that a refusal
        // drops the previous world.
        Load({{"prefabs\\before.x", 0, 100.0f, {{"a", {}}}}});
        WriteGameFile(OM_FILE, c.bytes);
        mgr().LoadOm(OM_WORLD);
        EXPECT_TRUE(Logged(std::string(c.line) + OM_FILE));
        EXPECT_EQ(mgr().m_iNumDefs, 0);
        // Goes through the whole table, so records read before the damage was noticed would show
        // up. ASSERT stops at the first bad entry instead of reporting hundreds.
        for (const ObjectDef& d : mgr().m_Defs)
            ASSERT_TRUE(d.dwCount == 0 && d.pInstances == nullptr && d.szName[0] == 0);
    }
    // The table's own size is held.
    many.resize(512);
    // Entry 511 is the last one, so reading its name shows that the limit is not one too low.
    Load(many);
    EXPECT_STREQ(mgr().m_Defs[511].szName, "prefabs\\m.x");
}

TEST_F(ObjectMgrTest, UnterminatedNamesAreCut)
{
    // Both names fill their fields completely, 255 and 64 bytes, so the file holds no terminating
    // zero for either. The loader has to give up the last character for it, leaving 254 and 63.
    const std::string longDef(255, 'd');
    const std::string longInst(64, 'i');
    Load({{longDef, 1, 100.0f, {{longInst, {}}}}});
    EXPECT_EQ(std::strlen(mgr().m_Defs[0].szName), 254u);
    EXPECT_EQ(mgr().m_Defs[0].bFlag, 1);   // the byte after the name stays the flag
    EXPECT_EQ(std::strlen(Inst(0, 0).szName), 63u);
    EXPECT_EQ(std::string(Inst(0, 0).szName), std::string(63, 'i'));
}

// ---- Wildcards -----------------------------------------------------------------

TEST_F(ObjectMgrTest, WildcardLines)
{
    // Mixes both line endings, tabs and spaces, comments, an empty line and one of blanks only.
    // Four lines carry an entry, and skipped lines must not take up a slot.
    ObjectMgr& m = UseWildcards("// trees\r\n"
                                "\r\n"
                                "tree 0.5 1\r\n"
                                "bush\t80 1 0.25 0 0.5 0.25\n"
                                "//\tfences\n"
                                "fence_post 60 0 0.5 0.5 1 1\n"
                                "   \n"
                                "rock 30 0");   // the last line without a newline
    ASSERT_EQ(m.m_iNumWildcards, 4);
    const strObjectWildcard& tree = m.m_Wildcards[0];
    EXPECT_STREQ(tree.szName, "tree");
    // The line gives 0.5, and a distance below 1 is replaced by 100.
    EXPECT_FLOAT_EQ(tree.fVisibleDistance, 100.0f);   // below 1
    EXPECT_EQ(tree.bBillboard, 1);
    // A billboard line without a rectangle gets the one from (0, 0) to (0.25, 0.25).
    EXPECT_FLOAT_EQ(tree.uLeft, 0.0f);
    EXPECT_FLOAT_EQ(tree.vTop, 0.0f);
    EXPECT_FLOAT_EQ(tree.uRight, 0.25f);
    EXPECT_FLOAT_EQ(tree.vBottom, 0.25f);
    const strObjectWildcard& bush = m.m_Wildcards[1];
    EXPECT_STREQ(bush.szName, "bush");
    EXPECT_FLOAT_EQ(bush.fVisibleDistance, 80.0f);
    EXPECT_EQ(bush.bBillboard, 1);
    EXPECT_FLOAT_EQ(bush.uLeft, 0.25f);
    EXPECT_FLOAT_EQ(bush.uRight, 0.5f);
    EXPECT_FLOAT_EQ(bush.vBottom, 0.25f);
    const strObjectWildcard& post = m.m_Wildcards[2];
    EXPECT_STREQ(post.szName, "fence_post");
    EXPECT_FLOAT_EQ(post.fVisibleDistance, 60.0f);
    EXPECT_EQ(post.bBillboard, 0);
    // The line does give 0.5 0.5 1 1, but with the billboard switched off those numbers are not
    // taken.
    EXPECT_FLOAT_EQ(post.uRight, 0.0f);   // no rectangle without billboard
    EXPECT_STREQ(m.m_Wildcards[3].szName, "rock");
    EXPECT_FLOAT_EQ(m.m_Wildcards[3].fVisibleDistance, 30.0f);
}

TEST_F(ObjectMgrTest, WildcardMatching)
{
    // Both pine lines would match, so the result shows which has priority; the fence line in front
    // shows that entries that do not match are passed over.
    ObjectMgr& m = UseWildcards("fence 40 0\nPINE 150 1\npine 20 0\n");
    const strObjectWildcard* w = m.MatchWildcard("prefabs\\trees\\PineBig.x");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w, &m.m_Wildcards[1]);   // the first in table order, both lower case
    // Null is the normal answer for a kind without a wildcard, and such a kind keeps the distance
    // from its placement file.
    EXPECT_EQ(m.MatchWildcard("prefabs\\rocks\\stone.x"), nullptr);
    EXPECT_EQ(m.MatchWildcard(""), nullptr);
    EXPECT_EQ(m.MatchWildcard(nullptr), nullptr);
    // An empty wildcard matches nothing.
    m.m_Wildcards[0].szName[0] = 0;
    // An empty string is found inside any name, so without a special case the emptied first entry
    // would match everything.
    EXPECT_EQ(m.MatchWildcard("prefabs\\rocks\\stone.x"), nullptr);
    EXPECT_EQ(m.MatchWildcard("fence.x"), nullptr);
    ObjectMgr& none = UseWildcards("");
    EXPECT_EQ(none.MatchWildcard("pine"), nullptr);
    // No file: no wildcards.
    plat::RemoveFile(WILDCARDS);
    // A second, temporary manager is needed here because the wildcards are read only at
    // construction.
    EXPECT_EQ(ObjectMgr().m_iNumWildcards, 0);
}

TEST_F(ObjectMgrTest, WildcardTableLimit)
{
    // 512 lines fill the table exactly and must log nothing; with 513 the last line is dropped and
    // the limit logged once.
    for (int lines : {512, 513}) {
        SCOPED_TRACE(lines);
        plat::RemoveFile("!console.txt");
        std::string text;
        for (int i = 0; i < lines; ++i)
            text += "w" + std::to_string(i) + " 50 0\n";
        ObjectMgr& m = UseWildcards(text);
        EXPECT_EQ(m.m_iNumWildcards, 512);
        // The same entry in both rounds: the surplus line "w512" must not overwrite the last slot.
        EXPECT_STREQ(m.m_Wildcards[511].szName, "w511");
        EXPECT_EQ(testsupport::LoggedCount("MAX_OBJECTMGR_WILDCARDS exceeded!"), lines > 512 ? 1 : 0);
    }
}

// The wildcard file cut in the middle, of random bytes, of more lines than
// the table holds, with a negative distance or an overlong name: one line
// names it; the file as shipped leaves none.
TEST_F(ObjectMgrTest, DamagedWildcardFileIsNamedOnce)
{
    const std::string shipped = ShippedWildcards();
    // The shipped file has to be present where the tests run. Without it the first two variants
    // would both be empty text and prove nothing.
    ASSERT_FALSE(shipped.empty());
    std::string many;
    for (int i = 0; i < 600; ++i)
        many += "w" + std::to_string(i) + " 50 0\n";
    const struct {
        const char* name;
        std::string text;
        int lines;
    } variants[] = {
        {"as shipped", shipped, 0},
        {"cut in the middle", shipped.substr(0, shipped.size() / 2), 1},
        {"random bytes", testsupport::NoiseBytes(2048, 7), 1},
        {"a huge count", many, 1},
        {"a negative number", "pine -150 1 0 0 0.25 0.25\n", 1},
        {"an overlong name", std::string(300, 'n') + " 150 0\n", 1},
    };
    for (const auto& v : variants) {
        SCOPED_TRACE(v.name);
        // Set before the manager is built, as the file is read in its constructor; only lines
        // logged after this point are counted.
        const testsupport::CFileMark log("!console.txt");
        UseWildcards(v.text);
        const std::string since = log.Since();
        EXPECT_EQ(testsupport::LinesStarting(since, std::string(WILDCARDS) + ": "), v.lines) << since;
    }
}

// ---- Making engine objects ------------------------------------------------------

TEST_F(ObjectMgrTest, InstanceObjectTakesTheInstance)
{
    Load({{"prefabs\\rock.x", 1, 100.0f,
           {{"rock_01", {3.0f, 1.0f, 4.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f},
             {2.0f, 2.0f, 2.0f}, 0x8 | 0x20, 0x40, 1}}}});
    strObjectInstance& inst = Inst(0, 0);
    // Called directly, so neither distance nor timer plays a part. The last argument is the kind's
    // index, under which the mesh's box is stored.
    mgr().CreateInstanceObject(&inst, &mgr().m_Defs[0], 0);
    HOBJECT o = inst.hObject;
    ASSERT_NE(o, nullptr);
    EXPECT_STREQ(o->szFileName, "prefabs\\rock.x");
    EXPECT_STREQ(o->szName, "rock_01");
    EXPECT_EQ(o->dwFlags, 0x20u | 0x4u | 0x1u);   // the kind's flag: 0x4 on, 0x8 off; 0x1 added
    // 0x28 becomes 0x24 by swapping 0x8 for 0x4 and is stored back in the instance. The extra 0x1
    // goes to the object alone, giving 0x25 there.
    EXPECT_EQ(inst.dwFlags, 0x20u | 0x4u);
    EXPECT_EQ(o->dwFlags2, 0x40u);
    ExpectVector(o->vPosition, 3.0f, 1.0f, 4.0f);
    ExpectVector(o->vScale, 1.0f, 1.0f, 1.0f);
    ExpectVector(o->Orientation.vForward, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(o->bWorldFile, 1);
    EXPECT_EQ(o->bAlwaysVisible, 1);
    // The object points at the instance itself, so the instance array must stay in place for as
    // long as its objects live.
    EXPECT_EQ(o->pRepeatedInstance, &inst);
    EXPECT_EQ(o->bVegetation, 1);
    // A quarter turn about y: 90 degrees in all three angles.
    EXPECT_NEAR(o->vRotationAngles.x, 90.0f, 1e-3f);
    EXPECT_NEAR(o->vRotationAngles.y, 90.0f, 1e-3f);
    EXPECT_NEAR(o->vRotationAngles.z, 90.0f, 1e-3f);
    // The box comes from the mesh the object loaded. WriteBillboard takes its size from it, so a
    // kind has no usable box until one of its objects has been made.
    ExpectVector(mgr().m_BoxMin[0], -1.0f, -2.0f, -3.0f);
    ExpectVector(mgr().m_BoxMax[0], 1.0f, 2.0f, 3.0f);
    // Set only while the object is being made, and it has to be back at 0 on return.
    EXPECT_EQ(mgr().m_bCreating, 0);
    // A second call leaves the object as it is.
    mgr().CreateInstanceObject(&inst, &mgr().m_Defs[0], 0);
    EXPECT_EQ(inst.hObject, o);
}

TEST_F(ObjectMgrTest, ObjectThatCannotBeMadeIsTriedAgain)
{
    // At 5 from the camera the instance is well within range, so only the failing mesh keeps it
    // from getting an object.
    Load({{"prefabs\\missing.x", 0, 100.0f, {{"m", {5.0f, 0.0f, 0.0f}}}}});
    UpdateAt({0.0f, 0.0f, 0.0f});
    EXPECT_EQ(Inst(0, 0).hObject, nullptr);
    // One line for each attempt, so the count of 2 after the next pass shows the instance was
    // tried again and not given up.
    EXPECT_EQ(testsupport::LoggedCount("NIE ma object"), 1);
    UpdateAt({0.0f, 0.0f, 20.0f});
    EXPECT_EQ(testsupport::LoggedCount("NIE ma object"), 2);
    // A failed attempt must also reset the flag.
    EXPECT_EQ(mgr().m_bCreating, 0);
}

TEST_F(ObjectMgrTest, BuildingsAreAlwaysMadeAndKept)
{
    // The case differs from the name in the placement file, so matching the world's own copy to
    // the kind has to ignore it.
    HOBJECT placed = AddMesh("PREFABS\\BUILDINGS\\SHED01.X");   // the world file's own copy
    HOBJECT other = AddMesh("prefabs\\buildings\\barn.x");
    // With the camera at the origin and a distance of 50, streaming would make none of these. The
    // sheds exist because loading makes buildings at once; the pine at the same spot shows that
    // other kinds have to wait.
    Load({{"Prefabs\\Buildings\\Shed01.x", 0, 50.0f, {{"s1", {5000.0f, 0.0f, 0.0f}}, {"s2", {0.0f, 0.0f, 5000.0f}}}},
          {"prefabs\\trees\\pine.x", 0, 50.0f, {{"p", {5000.0f, 0.0f, 0.0f}}}}});
    for (uint32_t i = 0; i < 2; ++i) {
        ASSERT_NE(Inst(0, i).hObject, nullptr);
        EXPECT_EQ(Inst(0, i).hObject->bKeep, 1);
    }
    EXPECT_EQ(Inst(1, 0).hObject, nullptr);
    EXPECT_EQ(placed->bKeep, 1);
    // The barn is a building too, but no kind in the placement file has its name, so it is not
    // marked to be kept.
    EXPECT_EQ(other->bKeep, 0);
    // Far beyond their distance they are not streamed out.
    UpdateAt({-3000.0f, 0.0f, -3000.0f});
    EXPECT_NE(Inst(0, 0).hObject, nullptr);
    EXPECT_NE(Inst(0, 1).hObject, nullptr);
}

// ---- Streaming ---------------------------------------------------------------------

// Instances of a kind with visible distance 100 along x; which have objects
// after a pass from the origin, by the two levels.
TEST_F(ObjectMgrTest, StreamingDistanceByLevels)
{
    // The positions lie in pairs around each limit in the table below, such as 74 and 76 around
    // 75, so a factor that is slightly off changes at least one result.
    const float xs[] = {74.0f, 76.0f, 99.0f, 101.0f, 109.0f, 111.0f, 119.0f, 121.0f, 124.0f, 126.0f, 175.0f, 177.0f,
                        199.0f, 201.0f};
    strDefBytes kind{"prefabs\\rock.x", 0, 100.0f, {}};
    for (float x : xs)
        kind.instances.push_back({"r", {x, 0.0f, 0.0f}});
    Load({kind});
    // The limit is 100 times two factors. Repeated levels 0 to 3 give 1.25, 1.1, 0.75 and 1; view
    // level 2 gives a further 1.6, levels 0 and 1 nothing. Level 1 with view 2 is 100 x 1.1 x 1.6
    // = 176.
    struct strCase {
        int repeated, view;
        float limit;
    } cases[] = {{0, 2, 200.0f}, {0, 0, 125.0f}, {1, 0, 110.0f}, {1, 2, 176.0f},
                 {2, 0, 75.0f},  {2, 2, 120.0f}, {3, 0, 100.0f}, {3, 1, 100.0f}};
    for (const strCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "levels " << c.repeated << " " << c.view);
        g_Settings.RepeatedObjectsLevel = c.repeated;
        g_Settings.ViewDistanceLevel = c.view;
        // Objects carry over from one case to the next, so going from 200 to 125 tests deletion
        // and going from 110 to 176 tests creation, both against the same limit.
        UpdateAt({0.0f, 0.0f, 0.0f});
        for (size_t i = 0; i < std::size(xs); ++i)
            EXPECT_EQ(Inst(0, static_cast<uint32_t>(i)).hObject != nullptr, xs[i] < c.limit) << "x " << xs[i];
    }
}

TEST_F(ObjectMgrTest, NoStreamingBeforeFrame20InTheMenuOrSwitchedOff)
{
    Load({{"prefabs\\rock.x", 0, 100.0f, {{"r", {5.0f, 0.0f, 0.0f}}}}});
    MainGame.m_StartupFrames = 19;
    // A running timer, so that the check for -1 below shows the early return resets it. The first
    // allowed pass then does not have to wait.
    mgr().m_fUpdateTimer = 0.5f;
    UpdateAt({0.0f, 0.0f, 0.0f});
    EXPECT_EQ(Inst(0, 0).hObject, nullptr);
    EXPECT_FLOAT_EQ(mgr().m_vLastUpdatePos.y, -9999999.0f);
    EXPECT_FLOAT_EQ(mgr().m_fUpdateTimer, -1.0f);
    MainGame.m_StartupFrames = 20;
    Menu.m_bOn = 1;
    UpdateAt({0.0f, 0.0f, 0.0f});
    EXPECT_EQ(Inst(0, 0).hObject, nullptr);
    Menu.m_bOn = 0;
    g_Settings.UpdateOM = 0;
    UpdateAt({0.0f, 0.0f, 0.0f});
    EXPECT_EQ(Inst(0, 0).hObject, nullptr);
    g_Settings.UpdateOM = 1;
    // With every condition met the object appears, so it was the conditions that held it back and
    // not its distance.
    UpdateAt({0.0f, 0.0f, 0.0f});
    EXPECT_NE(Inst(0, 0).hObject, nullptr);
}

// A pass needs a move of 10 and an empty timer; the timer restarts at 0.4-0.8 s.
TEST_F(ObjectMgrTest, PassesNeedAMoveAndTheTimer)
{
    // At 130 the instance lies just outside the limit of 125 from the origin and comes within it
    // once the camera is at 30.
    Load({{"prefabs\\rock.x", 0, 100.0f, {{"r", {130.0f, 0.0f, 0.0f}}}}});
    UpdateAt({0.0f, 0.0f, 0.0f});
    EXPECT_EQ(Inst(0, 0).hObject, nullptr);
    EXPECT_GE(mgr().m_fUpdateTimer, 0.4f);
    EXPECT_LE(mgr().m_fUpdateTimer, 0.8f);
    // The timer holds at least 0.4 after the pass, so taking off 0.1 leaves it running.
    Engine.m_FrameTime = 0.1f;
    MoveCamera({30.0f, 0.0f, 0.0f});   // within 125 now, but the timer still runs
    mgr().Update();
    EXPECT_EQ(Inst(0, 0).hObject, nullptr);
    Engine.m_FrameTime = 1.0f;
    mgr().Update();
    ASSERT_NE(Inst(0, 0).hObject, nullptr);
    // A standing camera changes nothing however long the game runs.
    HOBJECT o = Inst(0, 0).hObject;
    // Only 9 from the pass at 30. Two hundred updates of a second each empty the timer many times
    // over, so the distance alone prevents a pass.
    MoveCamera({39.0f, 0.0f, 0.0f});   // not 10 from the last pass
    for (int i = 0; i < 200; ++i)
        mgr().Update();
    EXPECT_EQ(Inst(0, 0).hObject, o);
    // The remembered position moves only when a pass runs. Small steps therefore add up to 10
    // instead of being forgotten one by one.
    EXPECT_FLOAT_EQ(mgr().m_vLastUpdatePos.x, 30.0f);
    // 10.5 from the last pass: the next one runs.
    MoveCamera({40.5f, 0.0f, 0.0f});
    mgr().Update();
    EXPECT_FLOAT_EQ(mgr().m_vLastUpdatePos.x, 40.5f);
}

// The timer a pass leaves is 0.4 + 0.4 r s: over many passes from 0.4 up to
// nearly 0.8.
TEST_F(ObjectMgrTest, PassTimerRunsFrom04To08)
{
    // A fixed seed makes the 300 draws the same in every run, so the narrow bounds below cannot
    // fail by chance. It is released again after the loop.
    FixRandomSeed(11);
    Load({{"prefabs\\rock.x", 0, 100.0f, {{"r", {5000.0f, 0.0f, 0.0f}}}}});
    // The starting values lie on the wrong sides of the range, so the first pass replaces both.
    float least = 1.0f, most = 0.0f;
    for (int i = 0; i < 300; ++i) {
        UpdateAt({(i % 2) * 20.0f, 0.0f, 0.0f});   // the frame time of 1 s empties the timer
        least = std::min(least, mgr().m_fUpdateTimer);
        most = std::max(most, mgr().m_fUpdateTimer);
    }
    ReleaseFixedRandomSeed();
    EXPECT_GE(least, 0.4f);
    // Below 0.42 means a draw r under 0.05, above 0.78 one over 0.95; together they show that the
    // range is used nearly to both ends.
    EXPECT_LT(least, 0.42f);
    EXPECT_GT(most, 0.78f);
    EXPECT_LT(most, 0.8f);
}

TEST_F(ObjectMgrTest, HiddenSectorObjectIsShownAgain)
{
    UseWildcards("pine 100 1\n");
    Load({{"prefabs\\pine.x", 0, 100.0f, {{"p", {5.0f, 0.0f, 0.0f}}}}});
    UpdateAt({0.0f, 0.0f, 0.0f});
    HOBJECT o = Inst(0, 0).hObject;
    ASSERT_NE(o, nullptr);
    // Puts the object into a hidden sector by hand, in the state the next pass has to undo.
    o->bSector = 7;
    o->bSectorHidden = 1;
    o->vPosition = vm::Float3{6.0f, 0.0f, 0.0f};
    // Cleared so that the check at the end sees what the pass itself sets.
    mgr().m_bRebuildVB = 0;
    UpdateAt({0.0f, 0.0f, 20.0f});
    EXPECT_EQ(Inst(0, 0).hObject, o);
    EXPECT_EQ(o->bSector, 255);
    EXPECT_EQ(o->bSectorHidden, 0);
    // The pass also copies the object's present position back to its instance, from 5 to 6 in x.
    ExpectVector(Inst(0, 0).vPosition, 6.0f, 0.0f, 0.0f);
    // A hidden object is drawn as a billboard. Once it is shown again that billboard must go,
    // hence the rebuild.
    EXPECT_EQ(mgr().m_bRebuildVB, 1);
}

// An object moved in the world (by physics) is deleted beyond its distance
// and made again where it was left, with its name and tree byte.
TEST_F(ObjectMgrTest, MovedObjectIsMadeAgainWhereItWasLeft)
{
    UseWildcards("pine 100 1\n");
    Load({{"prefabs\\pine.x", 0, 100.0f, {{"p", {5.0f, 0.0f, 0.0f}}}}});
    UpdateAt({0.0f, 0.0f, 0.0f});
    HOBJECT o = Inst(0, 0).hObject;
    ASSERT_NE(o, nullptr);
    const vm::Float3 moved{8.0f, 1.0f, 3.0f};
    SetObjectPosition(&moved, o, false);
    // Name and tree byte are changed on the object only. They have to be copied to the instance
    // before the object is deleted, or they would be lost.
    o->bVegetation = 1;
    std::snprintf(o->szName, sizeof(o->szName), "%s", "renamed");
    mgr().m_bRebuildVB = 0;
    // The object is now 492 away, far over the limit of 125.
    UpdateAt({500.0f, 0.0f, 0.0f});
    EXPECT_EQ(Inst(0, 0).hObject, nullptr);
    // The handle can still be read because it points to a slot in the engine's table; deletion
    // marks the slot inactive.
    EXPECT_EQ(o->bActive, 0);
    // The instance no longer has an object, so it needs a billboard from now on.
    EXPECT_EQ(mgr().m_bRebuildVB, 1);
    EXPECT_EQ(mgr().m_bDeleting, 0);
    ExpectVector(Inst(0, 0).vPosition, 8.0f, 1.0f, 3.0f);
    EXPECT_STREQ(Inst(0, 0).szName, "renamed");
    EXPECT_EQ(Inst(0, 0).bTree, 1);
    UpdateAt({0.0f, 0.0f, 0.0f});
    ASSERT_NE(Inst(0, 0).hObject, nullptr);
    ExpectVector(Inst(0, 0).hObject->vPosition, 8.0f, 1.0f, 3.0f);
    EXPECT_STREQ(Inst(0, 0).hObject->szName, "renamed");
    EXPECT_EQ(Inst(0, 0).hObject->bVegetation, 1);
}

// An object deleted by anything but the manager (a world action, a quest)
// leaves its instance without an object: it is made again, and the object
// that takes the slot meanwhile is not the manager's.
TEST_F(ObjectMgrTest, ObjectDeletedElsewhereIsMadeAgain)
{
    Load({{"prefabs\\rock.x", 0, 100.0f, {{"r", {5.0f, 0.0f, 0.0f}}}}});
    UpdateAt({0.0f, 0.0f, 0.0f});
    HOBJECT o = Inst(0, 0).hObject;
    ASSERT_NE(o, nullptr);
    Engine.DeleteObject(o);
    // The instance's handle is cleared by the engine's deletion itself, before any pass of the
    // manager.
    EXPECT_EQ(Inst(0, 0).hObject, nullptr);
    HOBJECT stranger = AddMesh("prefabs\\cart.x");
    // The engine gives the freed slot to the next object, so a handle kept by the instance would
    // look valid and point to the cart.
    ASSERT_EQ(stranger, o);   // the same slot
    UpdateAt({0.0f, 0.0f, 20.0f});
    ASSERT_NE(Inst(0, 0).hObject, nullptr);
    EXPECT_NE(Inst(0, 0).hObject, stranger);
    // Clear deletes what the instances point to, so the cart survives only if no instance still
    // refers to its slot.
    mgr().Clear();
    EXPECT_EQ(stranger->bActive, 1);
    EXPECT_STREQ(stranger->szFileName, "prefabs\\cart.x");
}

TEST_F(ObjectMgrTest, ClearDeletesEveryObject)
{
    Load({{"prefabs\\rock.x", 0, 100.0f, {{"r", {5.0f, 0.0f, 0.0f}}, {"s", {6.0f, 0.0f, 0.0f}}}}});
    UpdateAt({0.0f, 0.0f, 0.0f});
    // Kept before Clear, which drops the instance array; afterwards only these handles can show
    // that the slots were freed.
    HOBJECT a = Inst(0, 0).hObject;
    HOBJECT b = Inst(0, 1).hObject;
    ASSERT_TRUE(a && b);
    mgr().Clear();
    EXPECT_EQ(a->bActive, 0);
    EXPECT_EQ(b->bActive, 0);
    EXPECT_EQ(mgr().m_iNumDefs, 0);
    EXPECT_EQ(mgr().m_Defs[0].pInstances, nullptr);
    EXPECT_EQ(mgr().m_bDeleting, 0);
}

TEST_F(ObjectMgrTest, EnterWorldMakesTheFirstBillboardObject)
{
    UseWildcards("pine 100 1\n");
    // All instances are 3000 or more away, so an object found after entering the world was not
    // made for its distance.
    Load({{"prefabs\\pine.x", 0, 100.0f, {{"p1", {3000.0f, 0.0f, 0.0f}}, {"p2", {3010.0f, 0.0f, 0.0f}}}},
          {"prefabs\\rock.x", 0, 100.0f, {{"r", {3000.0f, 0.0f, 0.0f}}}}});
    mgr().OnEnterWorld();
    EXPECT_EQ(mgr().m_bRebuildVB, 0);
    EXPECT_FLOAT_EQ(mgr().m_vLastUpdatePos.y, -9999999.0f);
    EXPECT_NE(Inst(0, 0).hObject, nullptr);
    // The box is stored per kind, so one object is enough to size the billboards of all its
    // instances. The rock has no billboard and needs none.
    EXPECT_EQ(Inst(0, 1).hObject, nullptr);
    EXPECT_EQ(Inst(1, 0).hObject, nullptr);
    ExpectVector(mgr().m_BoxMax[0], 1.0f, 2.0f, 3.0f);
}

TEST_F(ObjectMgrTest, DumpListsKindsAndMadeObjects)
{
    // The instance at 900 gets no object, so the indented line for made objects must appear once
    // and not twice.
    Load({{"prefabs\\rock.x", 0, 100.0f, {{"r", {5.0f, 0.0f, 0.0f}}, {"far", {900.0f, 0.0f, 0.0f}}}},
          {"prefabs\\post.x", 0, 100.0f, {}}});
    UpdateAt({0.0f, 0.0f, 0.0f});
    mgr().Dump();
    EXPECT_TRUE(Logged(" "));
    EXPECT_TRUE(Logged("Dumping OM contents:"));
    EXPECT_TRUE(Logged("ObjectDef: prefabs\\rock.x"));
    EXPECT_TRUE(Logged("ObjectDef: prefabs\\post.x"));
    EXPECT_EQ(testsupport::LoggedCount("           prefabs\\rock.x"), 1);
    // The console command dumps the game's manager.
    plat::RemoveFile("!console.txt");
    ConsoleDumpOm();
    EXPECT_TRUE(Logged("Dumping OM contents:"));
}

// ---- Billboards -----------------------------------------------------------------

struct strExpectedVertex {
    float x, y, z, u, v;
};

// Takes exactly eight vertices, the two crossed upright quads of one billboard. The reference to
// an array lets the compiler reject a table of another length.
void ExpectVertices(const strOMVertex* v, const strExpectedVertex (&e)[8])
{
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(v[i].pos.x, e[i].x, 1e-4f);
        EXPECT_NEAR(v[i].pos.y, e[i].y, 1e-4f);
        EXPECT_NEAR(v[i].pos.z, e[i].z, 1e-4f);
        EXPECT_FLOAT_EQ(v[i].u, e[i].u);
        EXPECT_FLOAT_EQ(v[i].v, e[i].v);
        EXPECT_FLOAT_EQ(v[i].colour.x, 1.0f);
        EXPECT_FLOAT_EQ(v[i].colour.y, 1.0f);
        EXPECT_FLOAT_EQ(v[i].colour.z, 1.0f);
        EXPECT_FLOAT_EQ(v[i].colour.w, 1.0f);
    }
}

TEST_F(ObjectMgrTest, BillboardVerticesAndIndices)
{
    ObjectMgr& m = mgr();
    // The kind is set up by hand at index 2 without loading anything, so the result depends only
    // on the box, the rectangle and the instance.
    m.m_AtlasRect[2] = vm::Float4{0.25f, 0.0f, 0.5f, 0.25f};
    m.m_BoxMin[2] = vm::Float3{-1.0f, 0.0f, -1.0f};
    m.m_BoxMax[2] = vm::Float3{1.0f, 4.0f, 1.0f};
    strObjectInstance inst{};
    inst.vPosition = vm::Float3{10.0f, 0.0f, 20.0f};
    inst.vForward = vm::Float3{0.0f, 0.0f, 1.0f};
    inst.vSide = vm::Float3{1.0f, 0.0f, 0.0f};
    inst.vUp = vm::Float3{0.0f, 1.0f, 0.0f};
    inst.vScale = vm::Float3{1.0f, 1.0f, 1.0f};
    // Near (far distance 1000, 22.4 away): h = max(min(1, 20), min(2, 30)) = 2,
    // centre (10, 2, 20).
    m.WriteBillboard(&inst, 2);
    // Vertices 0 to 3 span the quad along the forward vector, 4 to 7 the one along the side
    // vector, each in the order top left, top right, bottom right, bottom left. Vertex 0 is (10, 2
    // - 0 + 2, 20 - 2) = (10, 4, 18).
    const strExpectedVertex near[8] = {
        {10.0f, 4.0f, 18.0f, 0.25f, 0.0f}, {10.0f, 4.0f, 22.0f, 0.5f, 0.0f},
        {10.0f, 0.0f, 22.0f, 0.5f, 0.25f}, {10.0f, 0.0f, 18.0f, 0.25f, 0.25f},
        {8.0f, 4.0f, 20.0f, 0.25f, 0.0f},  {12.0f, 4.0f, 20.0f, 0.5f, 0.0f},
        {12.0f, 0.0f, 20.0f, 0.5f, 0.25f}, {8.0f, 0.0f, 20.0f, 0.25f, 0.25f}};
    ExpectVertices(&m.m_pVertices[0], near);

    // At the far distance (1600 with far distance 1600): k = 1000 x 2 / 1000 + 1
    // = 3, h = max(min(3, 20), min(6, 30)) = 6, centre (1600, 2, 0).
    SetFarZ(1600.0f);
    inst.vPosition = vm::Float3{1600.0f, 0.0f, 0.0f};
    m.WriteBillboard(&inst, 2);
    // Growth works around the centre, so the billboard also reaches down: 2 + 6 = 8 at the top and
    // 2 - 6 = -4 at the bottom, below the instance's own height of 0.
    const strExpectedVertex far[8] = {
        {1600.0f, 8.0f, -6.0f, 0.25f, 0.0f}, {1600.0f, 8.0f, 6.0f, 0.5f, 0.0f},
        {1600.0f, -4.0f, 6.0f, 0.5f, 0.25f}, {1600.0f, -4.0f, -6.0f, 0.25f, 0.25f},
        {1594.0f, 8.0f, 0.0f, 0.25f, 0.0f},  {1606.0f, 8.0f, 0.0f, 0.5f, 0.0f},
        {1606.0f, -4.0f, 0.0f, 0.5f, 0.25f}, {1594.0f, -4.0f, 0.0f, 0.25f, 0.25f}};
    // The second call appends instead of overwriting, so its vertices start at 8.
    ExpectVertices(&m.m_pVertices[8], far);
    ASSERT_EQ(m.m_dwNumBillboards, 2u);
    ASSERT_EQ(m.m_dwNumIndices, 24u);
    // Each quad is two triangles, 0 2 3 and 0 1 2, and the next quad adds 4. A billboard thus
    // takes 8 vertices and 12 indices, and the second one counts on from 8.
    const uint32_t indices[24] = {0, 2, 3, 0, 1, 2, 4, 6, 7, 4, 5, 6, 8, 10, 11, 8, 9, 10, 12, 14, 15, 12, 13, 14};
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(m.m_pIndices[i], indices[i]) << i;
}

// The half size is capped at 20 across and 30 up, whichever is larger wins.
TEST_F(ObjectMgrTest, BillboardHalfSizeCaps)
{
    // Half sizes for the four boxes: 50 and 50 are cut to 20 and 30, giving 30; 50 and 5 give 20;
    // 5 and 50 give 30; 4 and 3 stay below both caps and give 4.
    struct strCase {
        float width, height, h;
    } cases[] = {{100.0f, 100.0f, 30.0f}, {100.0f, 10.0f, 20.0f}, {10.0f, 100.0f, 30.0f}, {8.0f, 6.0f, 4.0f}};
    for (const strCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        ObjectMgr& m = mgr();
        // Starts the vertices at index 0 again, since each case looks at vertex 0.
        m.ClearCounters();
        m.m_BoxMin[0] = vm::Float3{-c.width * 0.5f, 0.0f, 0.0f};
        m.m_BoxMax[0] = vm::Float3{c.width * 0.5f, c.height, 0.0f};
        // Camera and instance are both at the origin, so no growth with distance comes in. The
        // side vector stays zero because vertex 0 belongs to the forward quad and does not use it.
        strObjectInstance inst{};
        inst.vForward = vm::Float3{0.0f, 0.0f, 1.0f};
        inst.vUp = vm::Float3{0.0f, 1.0f, 0.0f};
        inst.vScale = vm::Float3{1.0f, 1.0f, 1.0f};
        m.WriteBillboard(&inst, 0);
        // Vertex 0 is c - f + u with c = (0, height / 2, 0).
        EXPECT_NEAR(m.m_pVertices[0].pos.z, -c.h, 1e-4f);
        EXPECT_NEAR(m.m_pVertices[0].pos.y, c.height * 0.5f + c.h, 1e-4f);
    }
}

// Beyond 600 from the camera, with a far distance F above 600, a billboard
// grows by k = (d - 600) x 2 / (F - 600) + 1: three times at the far
// distance. An 8 x 6 box has the half size 4 k.
TEST_F(ObjectMgrTest, FarBillboardsGrowToThreeTimes)
{
    // At 800 with F = 1000, k = 200 x 2 / 400 + 1 = 2 and the half size is 8. At exactly 600 k is
    // 1. With F = 600 the divisor would be 0, so growth is left out although the instance is
    // further away.
    struct strCase {
        float farZ, distance, h;
    } cases[] = {{1000.0f, 500.0f, 4.0f}, {1000.0f, 600.0f, 4.0f}, {1000.0f, 800.0f, 8.0f},
                 {1000.0f, 1000.0f, 12.0f}, {600.0f, 800.0f, 4.0f}};
    for (const strCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "far " << c.farZ << " at " << c.distance);
        SetFarZ(c.farZ);
        ObjectMgr& m = mgr();
        m.ClearCounters();
        m.m_BoxMin[0] = vm::Float3{-4.0f, 0.0f, 0.0f};
        m.m_BoxMax[0] = vm::Float3{4.0f, 6.0f, 0.0f};
        strObjectInstance inst{};
        inst.vPosition = vm::Float3{c.distance, 0.0f, 0.0f};
        inst.vForward = vm::Float3{0.0f, 0.0f, 1.0f};
        inst.vUp = vm::Float3{0.0f, 1.0f, 0.0f};
        inst.vScale = vm::Float3{1.0f, 1.0f, 1.0f};
        m.WriteBillboard(&inst, 0);
        // The centre is at height 3, half of the box, so the top edge lies at 3 + h while the
        // forward offset is -h.
        EXPECT_NEAR(m.m_pVertices[0].pos.z, -c.h, 1e-4f);
        EXPECT_NEAR(m.m_pVertices[0].pos.y, 3.0f + c.h, 1e-4f);
    }
}

// Billboards for the instances of billboard kinds without an object (or in a
// hidden sector) within the far distance; 23,999 at most, the limit logged
// once per remaining billboard kind.
TEST_F(ObjectMgrTest, WhichInstancesGetBillboards)
{
    UseWildcards("pine 100 1\n");
    Load({{"prefabs\\pine.x", 0, 100.0f,
           {{"near", {5.0f, 0.0f, 0.0f}}, {"hidden", {6.0f, 0.0f, 0.0f}}, {"far", {500.0f, 0.0f, 0.0f}},
            {"beyond", {1001.0f, 0.0f, 0.0f}}}},
          {"prefabs\\rock.x", 0, 100.0f, {{"rock", {500.0f, 0.0f, 0.0f}}}}});
    // Gives "near" and "hidden" their objects; "far" and "beyond" lie outside the limit of 125 and
    // stay without.
    UpdateAt({0.0f, 0.0f, 0.0f});
    ASSERT_NE(Inst(0, 1).hObject, nullptr);
    // Still has its object, but that is no longer drawn, so the billboard has to take its place.
    Inst(0, 1).hObject->bSectorHidden = 1;
    mgr().WriteBillboards();
    EXPECT_EQ(mgr().m_dwNumBillboards, 2u);   // "hidden" and "far"
    EXPECT_NEAR(mgr().m_pVertices[0].pos.x, 6.0f, 1e-4f);
    // Billboards follow the order of the instances without gaps, so the second starts at vertex 8
    // although "near" was skipped before the first.
    EXPECT_NEAR(mgr().m_pVertices[8].pos.x, 500.0f, 1e-4f);
    // Without a vertex buffer the rebuild does nothing.
    mgr().m_bRebuildVB = 1;
    mgr().RebuildVB(nullptr);
    // The request stays set, so the rebuild is still due once there is a buffer.
    EXPECT_EQ(mgr().m_bRebuildVB, 1);
}

TEST_F(ObjectMgrTest, BillboardLimit)
{
    UseWildcards("pine 100 1\nbush 100 1\n");
    strDefBytes pines{"prefabs\\pine.x", 0, 100.0f, {}};
    // One instance more than the limit, all within the far distance of 1000.
    pines.instances.resize(24000, strInstanceBytes{"p", {500.0f, 0.0f, 0.0f}});
    Load({pines, {"prefabs\\bush.x", 0, 100.0f, {{"b", {400.0f, 0.0f, 0.0f}}}}});
    // No streaming pass has run, so none of the instances has an object and each one asks for a
    // billboard.
    mgr().WriteBillboards();
    EXPECT_EQ(mgr().m_dwNumBillboards, MAX_OBJECTMGR_TREES);
    EXPECT_EQ(mgr().m_dwNumIndices, MAX_OBJECTMGR_TREES * 12u);
    // The pines log it at their last instance and the bush at its first, as the table is already
    // full by then.
    EXPECT_EQ(testsupport::LoggedCount("MAX_OBJECTMGR_TREES EXCEEDED!"), 2);
}

} // namespace
