// The silos: registration near "home", buying bins, the goods that reach a
// silo (harvests, falling units, the starting stock), the loading spout and
// the saved game's section 12, whose images are written out by hand below.
// Silo meshes are boxes of the test's mesh manager with the sockets of the
// sample silo: "parking" 8.5 m west of the origin, the spout "wsyp" 8.5 m
// east at 4 m, the bins' sockets "1"-"6" in two rows around the origin.
#include "tests/farm/FarmTestSupport.h"
#include "farm/SiloMgr.h"

#include "core/base/SaveStream.h"
#include "core/objects/Object.h"
#include "core/objects/ObjectOps.h"
#include "physics/vehicles/Truck.h"
#include "tests/physics/world/PhysicsTestSupport.h"
#include "ui/Menu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace physicstest;

constexpr char SILO_FILE[] = "prefabs\\world\\buildings\\silo_base_nocenter.x";
constexpr char STORE_FILE[] = "prefabs\\world\\buildings\\beets_storage_nocenter.x";
// Left out of the socket table that SetUp loads, so reading "parking" from this mesh fails; the
// registration test's last case needs that failure.
constexpr char NO_PARKING_FILE[] = "prefabs\\world\\buildings\\silo_base_noparking.x";
constexpr char MARKER_FILE[] = "prefabs\\special\\marker.x";
// The value Panel.m_dwWarning is expected to hold once goods run over a bin's capacity.
constexpr uint32_t SILO_FULL = 17;

// Socket lines: x, forward (z), up (y).
constexpr char SILO_SOCKETS[] = "socket parking -8.5 0 0\r\n"
                                "socket wsyp 8.5 0 4\r\n"
                                "socket 1 -3.6 1.8 0\r\nsocket 2 0 1.8 0\r\nsocket 3 3.6 1.8 0\r\n"
                                "socket 4 -3.6 -1.8 0\r\nsocket 5 0 -1.8 0\r\nsocket 6 3.6 -1.8 0\r\n";

// The section's little-endian fields, appended one by one.
void Int32(std::vector<uint8_t>* image, uint32_t value)
{
    // Lowest byte first. The parameter is unsigned, so a level of -1 goes in as NONE and a float
    // as its bit pattern: F_7 comes out as 00 00 E0 40.
    for (int i = 0; i < 4; ++i)
        image->push_back(static_cast<uint8_t>(value >> (8 * i)));
}
// A name is its length, then its characters without a terminator: "silo" takes 4 + 4 = 8 bytes.
void Name(std::vector<uint8_t>* image, const char* name)
{
    Int32(image, static_cast<uint32_t>(std::strlen(name)));
    for (const char* c = name; *c; ++c)
        image->push_back(static_cast<uint8_t>(*c));
}

// Float bit patterns.
constexpr uint32_t F_0 = 0x00000000;        // 0.0
// IEEE 754 single precision: the exponent field here is 129 (a factor of 4) and the fraction 0.75,
// so 1.75 x 4 = 7. The patterns below read the same way.
constexpr uint32_t F_7 = 0x40E00000;        // 7.0
constexpr uint32_t F_333 = 0x43A68000;      // 333.0
constexpr uint32_t F_5000 = 0x459C4000;     // 5000.0
constexpr uint32_t F_150000 = 0x48127C00;   // 150000.0
constexpr uint32_t F_12 = 0x41400000;       // 12.0
// The same 32 bits read as unsigned give 4294967295, the number the save test looks for in the
// log.
constexpr uint32_t NONE = 0xFFFFFFFF;       // level -1

// The silo table, Panel and Player are globals that outlive a test, so both ends of the fixture
// reset them. Vehicle records belong to the test bodies; the fixture keeps the objects that point
// at them so that TearDown can cut the link.
class SiloMgrTest : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        SiloMgr::ReleaseAll();
        SiloMgr::ClearUnloading();
        SiloMgr::m_iMainSilo = 0;
        Panel.m_dwWarning = 0;
        Panel.m_fWarningTime = 0.0f;
        // The store gets the same sockets as the silo, so what the tests see differ between the
        // two comes from the file name and not from the geometry.
        LoadSocketFiles("silo", {{SILO_FILE, SILO_SOCKETS}, {STORE_FILE, SILO_SOCKETS}});
        // Placed at the origin, so a silo's own x and z give its distance from home in the cases
        // below.
        m_hHome = Named(Add(MARKER_FILE, {0.0f, 0.0f, 0.0f}), "home");
    }
    void TearDown() override
    {
        // The records are locals of the test body and are already destroyed when this runs. The
        // pointers have to go before PhysicsWorld::TearDown handles the objects.
        for (HOBJECT vehicle : m_Vehicles)
            vehicle->hTruck = nullptr;
        // Player would otherwise carry an object of this world, and the driving flag, into the
        // next test.
        Player.m_hObject = nullptr;
        Player.m_bJazda = 0;
        Player.m_vPosition = vm::Float3{0.0f, 0.0f, 0.0f};
        SiloMgr::ReleaseAll();
        SiloMgr::ClearUnloading();
        PhysicsWorld::TearDown();
    }

    // Returns the object so that calls can be nested around Add. A name longer than the buffer is
    // cut, not overrun.
    static HOBJECT Named(HOBJECT object, const char* name)
    {
        std::snprintf(object->szName, sizeof(object->szName), "%s", name);
        return object;
    }
    // A world mesh as the world file makes it, with its range, offered to
    // the silos.
    static HOBJECT Offer(const char* file, const char* name, vm::Float3 at, int32_t range = 600, bool tree = false)
    {
        // Name, range and vegetation flag are set before RegisterSilo, because registration
        // decides by them and logs the name. The object is returned whether or not it was taken,
        // so callers check m_dwSilo.
        HOBJECT object = Named(Add(file, at), name);
        object->iLightRange = range;
        object->bVegetation = tree ? 1 : 0;
        SiloMgr::RegisterSilo(object);
        return object;
    }
    // A vehicle record on a box mesh; the test owns the record.
    HOBJECT Vehicle(strTruck* truck, const char* file, vm::Float3 at)
    {
        // The object is noted in m_Vehicles for TearDown. The record must stay alive for as long
        // as the test uses the object, so declare it in the test body ahead of this call.
        HOBJECT object = Add(file, at);
        object->hTruck = truck;
        m_Vehicles.push_back(object);
        return object;
    }

    static void MoveTo(HOBJECT object, vm::Float3 at)
    {
        // Position first, then the matrix built from it; without the second step the matrix would
        // still describe the old place when the spout check runs.
        SetObjectPosition(&at, object, false);
        UpdateObjectMatrix(object);
    }

    static std::vector<uint8_t> Saved() { return farmtest::SectionBytes<std::vector<uint8_t>>(SiloMgr::Save); }
    // Loads the image followed by a marker of the next section; the bytes
    // left unread (the marker's 4 when the section was read exactly).
    static long Load(const std::vector<uint8_t>& image, bool* loaded)
    {
        // Successful loads are compared with 4: a larger result means the loader stopped short of
        // the section's end, a smaller one that it ate into the next section.
        return farmtest::ReadSectionImage(image, SiloMgr::Load, loaded);
    }

    HOBJECT m_hHome = nullptr;
    std::vector<HOBJECT> m_Vehicles;
};

// ---- Registration ---------------------------------------------------------------

TEST_F(SiloMgrTest, RegistrationTakesSiloMeshesNearHomeWithAParkingPoint)
{
    // A null line means the log is not checked for that case, not that the log must stay silent.
    struct Case {
        const char* what;
        const char* file;
        vm::Float3 at;
        int32_t range;
        bool tree;
        bool registered;
        const char* line;
    };
    // The cases sit on both sides of each limit: 180 is taken and 181 refused, range 10 is taken
    // and 9 refused. The first one is also 5 up, a straight-line distance of 180.07, and must
    // still be accepted.
    const Case cases[] = {
        {"180 from home", SILO_FILE, {180.0f, 5.0f, 0.0f}, 600, false, true, "Rejestruje silos \"silo\"."},
        {"181 from home", SILO_FILE, {0.0f, 0.0f, -181.0f}, 600, false, false,
         "Za daleko od home - odrzucam rejestracje silo silo"},
        {"range 9", SILO_FILE, {10.0f, 0.0f, 0.0f}, 9, false, false, nullptr},
        {"range 10", SILO_FILE, {10.0f, 0.0f, 0.0f}, 10, false, true, nullptr},
        {"a tree", SILO_FILE, {10.0f, 0.0f, 0.0f}, 600, true, false, nullptr},
        {"another mesh", MARKER_FILE, {10.0f, 0.0f, 0.0f}, 600, false, false, nullptr},
        {"no parking socket", NO_PARKING_FILE, {10.0f, 0.0f, 0.0f}, 600, false, false,
         "prefabs\\world\\buildings\\silo_base_noparking.x - Silo failed to read socket parking"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SiloMgr::ReleaseAll();
        // The log is removed for each case, since a line written by an earlier one would satisfy
        // Logged.
        plat::RemoveFile("!console.txt");
        const HOBJECT silo = Offer(c.file, "silo", c.at, c.range, c.tree);
        EXPECT_EQ(SiloMgr::m_dwSilo, c.registered ? 1u : 0u);
        EXPECT_EQ(SiloMgr::m_Silos[0].hSilo, c.registered ? silo : nullptr);
        // A registered silo's object is marked to be kept; a refused one must stay unmarked.
        EXPECT_EQ(silo->bKeep, c.registered ? 1 : 0);
        if (c.line) {
            EXPECT_TRUE(Logged(c.line));
        }
        if (c.registered) {
            // The silo is not turned, so its parking point is its position plus the socket: 180 -
            // 8.5 = 171.5 in the first case.
            EXPECT_NEAR(SiloMgr::m_Silos[0].vParking.x, c.at.x - 8.5f, 1e-4f);
            EXPECT_NEAR(SiloMgr::m_Silos[0].vParking.z, c.at.z, 1e-4f);
            EXPECT_EQ(SiloMgr::m_Silos[0].iLevel[0], -1);
            EXPECT_EQ(SiloMgr::m_Silos[0].fCapacity[0], 0.0f);
            // Kinds 8 and 9 have room from registration on, while bin 0 starts at level -1 with
            // capacity 0 until an upgrade is bought.
            EXPECT_EQ(SiloMgr::m_Silos[0].fCapacity[8], 100000.0f);
            EXPECT_EQ(SiloMgr::m_Silos[0].fCapacity[9], 100000.0f);
        }
        Engine.DeleteObject(silo);
    }
}

// Registration order fixes the indices here: the store is entry 0 and the ordinary silo entry 1.
// SetUp left m_iMainSilo at 0, so the expected 1 shows that registering the silo moved it past the
// store.
TEST_F(SiloMgrTest, TheStoreTheMainSiloTwiceRegisteredAndTheTableLimit)
{
    const HOBJECT store = Offer(STORE_FILE, "store", {20.0f, 0.0f, 0.0f});
    const HOBJECT silo = Offer(SILO_FILE, "silo", {-20.0f, 0.0f, 0.0f});
    ASSERT_EQ(SiloMgr::m_dwSilo, 2u);
    EXPECT_TRUE(SiloMgr::IsRootCropStore(0));
    EXPECT_FALSE(SiloMgr::IsRootCropStore(1));
    EXPECT_FALSE(SiloMgr::IsRootCropStore(2));   // not registered
    EXPECT_EQ(SiloMgr::m_iMainSilo, 1);
    SiloMgr::RegisterSilo(silo);
    EXPECT_EQ(SiloMgr::m_dwSilo, 2u);
    EXPECT_TRUE(Logged("Juz zarejestrowany - odrzucam rejestracje silo silo"));
    EXPECT_NE(store, nullptr);

    // Two entries are taken already, so 14 more fill the table to 16. They stand at x 2 to 15 and
    // z 30, well inside the home limit, which leaves the full table as the reason the next one is
    // refused.
    for (int i = 2; i < MAX_SILO; ++i)
        Offer(SILO_FILE, ("silo" + std::to_string(i)).c_str(), {static_cast<float>(i), 0.0f, 30.0f});
    EXPECT_EQ(SiloMgr::m_dwSilo, 16u);
    Offer(SILO_FILE, "one_too_many", {0.0f, 0.0f, 40.0f});
    EXPECT_EQ(SiloMgr::m_dwSilo, 16u);
    EXPECT_TRUE(Logged("MAX_SILO exceeded!"));
}

// ---- Buying bins ------------------------------------------------------------------

TEST_F(SiloMgrTest, DokupAnswersWhetherItBuiltTheUpgrade)
{
    const HOBJECT silo = Offer(SILO_FILE, "silo", {10.0f, 0.0f, 20.0f});
    const HOBJECT store = Offer(STORE_FILE, "store", {-10.0f, 0.0f, 20.0f});
    // The right mesh close to home, but never offered to RegisterSilo, so it has no entry in the
    // table.
    const HOBJECT stranger = Named(Add(SILO_FILE, {0.0f, 0.0f, 5.0f}), "stranger");
    struct Case {
        const char* what;
        HOBJECT object;
        int32_t bin, upgrade;
        const char* line;
    };
    // Each row spoils one thing about an otherwise valid order, so the logged line tells which
    // check refused it. Bin -1 and upgrade -1 are expected to log the same lines as the values
    // that are too large.
    const Case refused[] = {
        {"bin 6", silo, 6, 0, "SiloMgr.Dokup - wychodze bo dwJaki>5"},
        {"bin -1 (the host's sync)", silo, -1, 0, "SiloMgr.Dokup - wychodze bo dwJaki>5"},
        {"upgrade 4", silo, 0, 4, "SiloMgr.Dokup - wychodze bo dwUpgrade>3"},
        {"upgrade -1 (the host's sync)", silo, 0, -1, "SiloMgr.Dokup - wychodze bo dwUpgrade>3"},
        {"no silo", nullptr, 0, 0, "SiloMgr.Dokup - wychodze bo !hSilo"},
        {"not registered", stranger, 0, 0, "SiloMgr.Dokup - wychodze bo dw>=m_dwSilo"},
        {"the potato and beet store", store, 0, 0, "SiloMgr.Dokup - wychodze bo ziemniaczany"},
    };
    // Taken before the refused orders and compared after them: a refusal must not leave a mesh
    // behind.
    const uint32_t objects = Engine.m_TotalObjects;
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        plat::RemoveFile("!console.txt");
        EXPECT_FALSE(SiloMgr::Dokup(c.object, c.bin, c.upgrade));
        EXPECT_TRUE(Logged(c.line));
    }
    // The entries in this list are copies, which is enough for reading; a write through them would
    // not reach m_Silos.
    for (const strSilo& entry : {SiloMgr::m_Silos[0], SiloMgr::m_Silos[1]})
        for (int b = 0; b < SILO_BINS; ++b) {
            EXPECT_EQ(entry.iLevel[b], -1);
            EXPECT_EQ(entry.fCapacity[b], 0.0f);
            EXPECT_EQ(entry.hUpgradeMesh[b], nullptr);
        }
    EXPECT_EQ(Engine.m_TotalObjects, objects);

    // Upgrade 2 of bin 3: the rape mesh with the digit 3 at socket "4".
    SiloMgr::m_Silos[0].fContents[3] = 600000.0f;
    // Upgrade 1 is bought first so that upgrade 2 has a mesh to replace. The contents were set to
    // 600000 beforehand, more than either level holds.
    EXPECT_TRUE(SiloMgr::Dokup(silo, 3, 1));
    const HOBJECT first = SiloMgr::m_Silos[0].hUpgradeMesh[3];
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(SiloMgr::Dokup(silo, 3, 2));
    const HOBJECT mesh = SiloMgr::m_Silos[0].hUpgradeMesh[3];
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(Logged("Silo dokupuje rape, upgrade 2."));
    EXPECT_TRUE(Logged("Stworzono prefabs\\world\\buildings\\silo_rape_3_nocenter.x"));
    // The digit in the file name is the upgrade plus one: upgrade 2 gives 3 here, and upgrade 0
    // gives 1 for bin 2 below.
    EXPECT_STREQ(mesh->szFileName, "prefabs\\world\\buildings\\silo_rape_3_nocenter.x");
    EXPECT_EQ(Engine.m_TotalObjects, objects + 1);   // the earlier rape mesh is gone
    // Bin 3 uses socket "4", the bin number plus one. Its offset (-3.6, -1.8) from the silo at
    // (10, 20) gives (6.4, 18.2), the place the log line below prints.
    EXPECT_NEAR(mesh->vPosition.x, 10.0f - 3.6f, 1e-4f);
    EXPECT_NEAR(mesh->vPosition.z, 20.0f - 1.8f, 1e-4f);
    EXPECT_TRUE(Logged("Dodany upgrade umieszczono w (6.40, 0.00, 18.20)"));
    EXPECT_NEAR(mesh->Orientation.vForward.z, 1.0f, 1e-5f);   // bins 3-5 keep the silo's turn
    // Across these tests the levels 0, 1, 2 and 3 give capacities of 100000, 250000, 500000 and
    // 1500000.
    EXPECT_EQ(SiloMgr::m_Silos[0].fCapacity[3], 500000.0f);
    EXPECT_EQ(SiloMgr::m_Silos[0].iLevel[3], 2);
    EXPECT_EQ(SiloMgr::m_Silos[0].iUpgrade[3], 2);
    EXPECT_EQ(SiloMgr::m_Silos[0].fContents[3], 600000.0f);   // not capped

    // Bin 2 at upgrade 0: the barley mesh at socket "3", turned round like
    // bins 0 and 1.
    EXPECT_TRUE(SiloMgr::Dokup(silo, 2, 0));
    const HOBJECT wheat = SiloMgr::m_Silos[0].hUpgradeMesh[2];
    ASSERT_NE(wheat, nullptr);
    EXPECT_STREQ(wheat->szFileName, "prefabs\\world\\buildings\\silo_barley_1_nocenter.x");
    EXPECT_NEAR(wheat->vPosition.x, 10.0f + 3.6f, 1e-4f);
    EXPECT_NEAR(wheat->vPosition.z, 20.0f + 1.8f, 1e-4f);
    // Forward reversed with up unchanged is a half turn about the vertical axis. A mesh tipped
    // over end to end would also face -z, but its up would point down, which the next check rules
    // out.
    EXPECT_NEAR(wheat->Orientation.vForward.z, -1.0f, 1e-5f);
    EXPECT_NEAR(wheat->Orientation.vUp.y, 1.0f, 1e-5f);
    EXPECT_EQ(SiloMgr::m_Silos[0].fCapacity[2], 100000.0f);

    // A silo without the bin's socket: the line, the silo's place.
    SiloMgr::m_Silos[1].bRootCropStore = 0;
    // With the store flag cleared, Dokup no longer refuses entry 1, and the new file name has no
    // sockets loaded, so reading "6" fails. The upgrade must still be built and its capacity set.
    std::snprintf(store->szFileName, sizeof(store->szFileName), "%s", "silo_base_without_sockets.x");
    EXPECT_TRUE(SiloMgr::Dokup(store, 5, 3));
    EXPECT_TRUE(Logged("FAILED to read socket \"6\" from silo_base_without_sockets.x"));
    EXPECT_EQ(SiloMgr::m_Silos[1].fCapacity[5], 1500000.0f);

    // Leaving the world deletes the meshes.
    SiloMgr::ReleaseAll();
    // ReleaseAll has to remove the bin meshes as well as the entries, since they were created by
    // Dokup and not by the world.
    EXPECT_FALSE(mesh->bActive);
    EXPECT_FALSE(wheat->bActive);
    EXPECT_EQ(SiloMgr::m_dwSilo, 0u);
    EXPECT_EQ(SiloMgr::m_Silos[0].hSilo, nullptr);
}

// ---- Goods --------------------------------------------------------------------------

TEST_F(SiloMgrTest, HarvestsGoToEverySiloOfTheirKindUpToItsCapacity)
{
    const HOBJECT a = Offer(SILO_FILE, "silo_a", {20.0f, 0.0f, 0.0f});
    const HOBJECT b = Offer(SILO_FILE, "silo_b", {-20.0f, 0.0f, 0.0f});
    Offer(STORE_FILE, "store", {0.0f, 0.0f, 30.0f});
    // The two silos get bins of different size, 100000 and 1500000, so that one harvest can
    // overfill the first while the second still has room.
    ASSERT_TRUE(SiloMgr::Dokup(a, 0, 0));
    ASSERT_TRUE(SiloMgr::Dokup(b, 0, 3));
    strSilo& first = SiloMgr::m_Silos[0];
    strSilo& second = SiloMgr::m_Silos[1];
    strSilo& store = SiloMgr::m_Silos[2];

    // Two ordinary silos each take the whole harvest; the store none.
    SiloMgr::AddHarvest(1000.0, 0);
    // The harvest is not divided between the silos: each ordinary one gains the full 1000.
    EXPECT_EQ(first.fContents[0], 1000.0f);
    EXPECT_EQ(second.fContents[0], 1000.0f);
    EXPECT_EQ(store.fContents[0], 0.0f);
    EXPECT_EQ(Panel.m_dwWarning, 0u);
    // Potatoes to the store only; kinds 6, 7 and 10 nowhere.
    SiloMgr::AddHarvest(250.0, 8);
    SiloMgr::AddHarvest(250.0, 6);
    SiloMgr::AddHarvest(250.0, 7);
    SiloMgr::AddHarvest(250.0, 10);
    SiloMgr::AddHarvest(250.0, -1);
    EXPECT_EQ(store.fContents[8], 250.0f);
    EXPECT_EQ(first.fContents[8], 0.0f);
    // A sum over the three silos catches goods put in the wrong place. Kinds 10 and -1 are not
    // read back; for them the check is the warning below, which must stay clear.
    for (int k : {6, 7})
        EXPECT_EQ(first.fContents[k] + second.fContents[k] + store.fContents[k], 0.0f);
    EXPECT_EQ(Panel.m_dwWarning, 0u);
    // 99500 + 1000 of 100000: held at the capacity, with the warning.
    first.fContents[0] = 99500.0f;
    // What the first silo cannot hold is dropped and not passed on: the second goes from 1000 to
    // 2000, not 2500.
    SiloMgr::AddHarvest(1000.0, 0);
    EXPECT_EQ(first.fContents[0], 100000.0f);
    EXPECT_EQ(second.fContents[0], 2000.0f);
    EXPECT_EQ(Panel.m_dwWarning, SILO_FULL);
    EXPECT_EQ(Panel.m_fWarningTime, 5.0f);

    // A bin not bought: capacity 0 holds nothing and its share is 0.
    Panel.m_dwWarning = 0;
    SiloMgr::AddHarvest(40.0, 4);
    EXPECT_EQ(first.fContents[4], 0.0f);
    EXPECT_EQ(Panel.m_dwWarning, SILO_FULL);
    // Dividing by this bin's capacity of 0 would give no number, so the share has to be answered
    // as 0.
    EXPECT_EQ(SiloMgr::FillShare(0, 4), 0.0);
    EXPECT_EQ(SiloMgr::FillShare(0, 6), 0.0);
    EXPECT_EQ(SiloMgr::FillShare(2, 0), 0.0);
    EXPECT_DOUBLE_EQ(SiloMgr::FillShare(0, 0), 1.0);
    // The 250 potatoes from above in a capacity of 100000.
    EXPECT_DOUBLE_EQ(SiloMgr::FillShare(2, 8), 0.0025);
    EXPECT_EQ(SiloMgr::FillShare(MAX_SILO, 0), 0.0);
    EXPECT_EQ(SiloMgr::FillShare(0, -1), 0.0);

    // The starting stock: 5000, not capped.
    SiloMgr::SetStartingStock(a, 5);
    // Bin 5 was not bought and has capacity 0, so the 5000 shows that the starting stock skips the
    // limit AddHarvest applies.
    EXPECT_EQ(first.fContents[5], 5000.0f);
    SiloMgr::SetStartingStock(m_hHome, 5);   // no silo: nothing
}

TEST_F(SiloMgrTest, FallingGoodsPourIntoTheFirstSiloWhoseParkingPointTheyHit)
{
    const HOBJECT silo = Offer(SILO_FILE, "silo", {8.5f, 0.0f, 0.0f});   // parking at the origin
    Offer(STORE_FILE, "store", {108.5f, 0.0f, 0.0f});                   // parking at x 100
    ASSERT_TRUE(SiloMgr::Dokup(silo, 0, 0));
    struct Case {
        const char* what;
        float x, z;
        int32_t kind;
        bool taken;
        int silo;            // whose contents change
        float contents;      // of the kind, after, from `before`
        float before;
        uint32_t warning;
    };
    // Ordinary goods are taken below 9 from the parking point (8.9 yes, 9.0 no), while kinds -1
    // and 11 are absorbed below 10 (9.9 yes, 10.0 no). One pour adds 5, so 99998 would become
    // 100003 and is held at 100000 with the warning. Being taken and being stored are separate:
    // kind 7 disappears without a warning, kind 6 with one.
    const Case cases[] = {
        {"wheat 8.9 away", 0.0f, 8.9f, 0, true, 0, 5.0f, 0.0f, 0},
        {"wheat 9.0 away", 9.0f, 0.0f, 0, false, 0, 0.0f, 0.0f, 0},
        {"wheat, full bin", 3.0f, 3.0f, 0, true, 0, 100000.0f, 99998.0f, SILO_FULL},
        {"kind 6: capacity 0", 0.0f, 0.0f, 6, true, 0, 0.0f, 0.0f, SILO_FULL},
        {"kind 7: absorbed", 0.0f, 0.0f, 7, true, 0, 0.0f, 0.0f, 0},
        {"no goods kind (-1) 9.5 away: absorbed", 0.0f, 9.5f, -1, true, 0, 0.0f, 0.0f, 0},
        {"no goods kind (-1) 10.0 away", 10.0f, 0.0f, -1, false, 0, 0.0f, 0.0f, 0},
        {"kind 11 9.9 away: absorbed", 0.0f, 9.9f, 11, true, 0, 0.0f, 0.0f, 0},
        {"silage 9.5 away", 0.0f, 9.5f, 10, false, 0, 0.0f, 0.0f, 0},
        {"potatoes at the silo", 0.0f, 0.0f, 8, false, 0, 0.0f, 0.0f, 0},
        {"potatoes at the store", 100.0f, 1.0f, 8, true, 1, 5.0f, 0.0f, 0},
        {"beets at the store, full", 100.0f, 0.0f, 9, true, 1, 100000.0f, 99999.0f, SILO_FULL},
        {"wheat at the store", 100.0f, 0.0f, 0, false, 1, 0.0f, 0.0f, 0},
        {"kind 6 at the store", 100.0f, 0.0f, 6, false, 1, 0.0f, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both silos are emptied for each case, so the total further down counts this pour alone.
        for (int i : {0, 1})
            for (float& v : SiloMgr::m_Silos[i].fContents)
                v = 0.0f;
        Panel.m_dwWarning = 0;
        // Kinds outside the contents array, such as -1 and 11, become -1 here and are not used as
        // an index; for them the test requires both silos to stay empty.
        const int kind = c.kind >= 0 && c.kind < SILO_GOODS ? c.kind : -1;
        if (kind >= 0)
            SiloMgr::m_Silos[c.silo].fContents[kind] = c.before;
        // The point is 7 above the ground. At 8.9 out that is about 11.3 in a straight line, yet
        // the pour is taken, so the distance counts in x and z alone.
        EXPECT_EQ(SiloMgr::PourAt({c.x, 7.0f, c.z}, c.kind), c.taken);
        float total = 0.0f;
        for (const strSilo& s : {SiloMgr::m_Silos[0], SiloMgr::m_Silos[1]})
            for (float v : s.fContents)
                total += v;
        if (kind >= 0) {
            EXPECT_EQ(SiloMgr::m_Silos[c.silo].fContents[kind], c.contents);
        }
        // The total over both silos shows that nothing landed in another bin or in the other silo.
        EXPECT_EQ(total, kind >= 0 ? c.contents : 0.0f);
        EXPECT_EQ(Panel.m_dwWarning, c.warning);
    }
    // A tighter limit than pouring: 2.9 is near and 3.0 is not. The flag picks the kind of silo:
    // false looks at ordinary ones, true at the store, whose parking point is at x 100.
    EXPECT_TRUE(SiloMgr::IsNearParking({2.9f, 0.0f, 0.0f}, false));
    EXPECT_FALSE(SiloMgr::IsNearParking({3.0f, 0.0f, 0.0f}, false));
    EXPECT_FALSE(SiloMgr::IsNearParking({0.0f, 0.0f, 0.0f}, true));
    EXPECT_TRUE(SiloMgr::IsNearParking({100.0f, 0.0f, 2.0f}, true));
}

// ---- The spout ------------------------------------------------------------------------

TEST_F(SiloMgrTest, TheLoadingSiloServesThePlayerOnFootTheVehicleOrItsTrailerAtRest)
{
    // Registered first on purpose of the index: the silo at the origin becomes entry 1, so a
    // search that just answered with the first entry would fail.
    Offer(SILO_FILE, "far", {-100.0f, 0.0f, 0.0f});
    Offer(SILO_FILE, "silo", {0.0f, 0.0f, 0.0f});   // spout at (8.5, 4, 0)
    strTruck tractorRecord, trailerRecord;
    meshes().SetBox("tractor.x", {{-1.0f, 0.0f, -2.0f}, {1.0f, 3.0f, 2.0f}});
    meshes().SetBox("trailer.x", {{-1.2f, 0.0f, -3.0f}, {1.2f, 2.5f, 3.0f}});
    const HOBJECT hero = Add(MARKER_FILE, {0.0f, 0.0f, 0.0f});
    const HOBJECT tractor = Vehicle(&tractorRecord, "tractor.x", {8.5f, 0.0f, -10.0f});
    const HOBJECT trailer = Vehicle(&trailerRecord, "trailer.x", {8.5f, 0.0f, 1.0f});
    trailerRecord.grain = 1;
    trailerRecord.iTrolleyState = 1;
    // A value no silo has, so a later 1 must have been written by the call.
    uint32_t index = 99;

    EXPECT_FALSE(SiloMgr::FindLoadingSilo(&index));   // no current object
    Player.m_hObject = hero;
    // On foot the limit is 3 in x and z: 2.9 from the spout is served, and the 3.0 of the next
    // position is not. The height is left out, as the spout is 3 above this point.
    Player.m_vPosition = vm::Float3{8.5f, 1.0f, 2.9f};
    EXPECT_TRUE(SiloMgr::FindLoadingSilo(&index));
    EXPECT_EQ(index, 1u);
    EXPECT_TRUE(SiloMgr::FindLoadingSilo(nullptr));
    Player.m_vPosition = vm::Float3{5.5f, 1.0f, 0.0f};
    EXPECT_FALSE(SiloMgr::FindLoadingSilo(&index));

    // Driving: the tractor's box away from the spout, its trailer's under it.
    Player.m_hObject = tractor;
    Player.m_bJazda = 1;
    // The tractor's box covers z -12 to -8 and the spout is at z 0. The trailer's covers z -2 to
    // 4, but it is not coupled yet, so it does not count.
    EXPECT_FALSE(SiloMgr::FindLoadingSilo(&index));
    tractorRecord.hRearPartner = trailer;
    index = 99;
    EXPECT_TRUE(SiloMgr::FindLoadingSilo(&index));
    EXPECT_EQ(index, 1u);
    // The trailer has not moved; its state alone must end the service.
    trailerRecord.iTrolleyState = 2;   // tipping
    EXPECT_FALSE(SiloMgr::FindLoadingSilo(&index));
    trailerRecord.iTrolleyState = 1;
    trailerRecord.grain = 0;           // not a grain trailer: the tractor's own box counts
    EXPECT_FALSE(SiloMgr::FindLoadingSilo(&index));
    // The tractor's box now covers z -1.5 to 2.5, with the spout inside. The trailer is still
    // coupled but carries no grain flag, so the answer comes from the tractor.
    MoveTo(tractor, {8.5f, 0.0f, 0.5f});
    EXPECT_TRUE(SiloMgr::FindLoadingSilo(&index));
}

TEST_F(SiloMgrTest, LoadingPoursThirtyAPourUntilTheTrailerDrivesOffOrTheBinIsEmpty)
{
    const HOBJECT silo = Offer(SILO_FILE, "silo", {0.0f, 0.0f, 0.0f});
    Offer(SILO_FILE, "far", {-100.0f, 0.0f, 0.0f});
    ASSERT_TRUE(SiloMgr::Dokup(silo, 0, 0));
    SiloMgr::m_Silos[0].fContents[0] = 100.0f;
    // Bin 4 has not been bought, yet what it holds can be loaded: taking goods out does not depend
    // on the capacity.
    SiloMgr::m_Silos[0].fContents[4] = 50.0f;
    strTruck tractorRecord, trailerRecord;
    meshes().SetBox("trailer.x", {{-1.2f, 0.0f, -3.0f}, {1.2f, 2.5f, 3.0f}});
    const HOBJECT tractor = Vehicle(&tractorRecord, "tractor.x", {8.5f, 0.0f, -10.0f});
    const HOBJECT trailer = Vehicle(&trailerRecord, "trailer.x", {8.5f, 0.0f, 1.0f});
    trailerRecord.grain = 1;
    tractorRecord.hRearPartner = trailer;
    Player.m_hObject = tractor;
    Player.m_bJazda = 1;
    Player.m_vPosition = vm::Float3{8.5f, 2.0f, -10.0f};
    // With 0.05 between pours, a frame of 0.03 leaves 0.02 on the timer, and the next one takes it
    // below 0; hence a pour on every second frame.
    Engine.m_FrameTime = 0.03f;

    SiloMgr::StartLoading(12);   // held at 9: no beets
    SiloMgr::Update();
    EXPECT_EQ(SiloMgr::m_bLoading, 0);
    EXPECT_EQ(SiloMgr::m_iLoadingKind, 9);

    // A pour each 0.05 s: the first at once, then every second frame.
    SiloMgr::StartLoading(0);
    // Each pour takes 30: 100, 70, 40, 10. The last finds 10, takes that and leaves 0, not -20,
    // which also ends the loading.
    const float expected[] = {70.0f, 70.0f, 40.0f, 40.0f, 10.0f, 10.0f, 0.0f};
    for (float contents : expected) {
        SiloMgr::Update();
        EXPECT_EQ(SiloMgr::m_Silos[0].fContents[0], contents);
    }
    EXPECT_EQ(SiloMgr::m_bLoading, 0);   // emptied: never below 0
    EXPECT_EQ(SiloMgr::m_dwCurrentSilo, 0u);
    EXPECT_FLOAT_EQ(SiloMgr::m_fLoadingTimer, 0.05f);   // set again at the last pour

    // The trailer drives off: the line, and loading stops.
    SiloMgr::StartLoading(4);
    // The last pour left 0.05 on the timer. Clearing it makes the next Update pour at once, 50 -
    // 30 = 20.
    SiloMgr::m_fLoadingTimer = 0.0f;
    SiloMgr::Update();
    EXPECT_EQ(SiloMgr::m_Silos[0].fContents[4], 20.0f);
    // The trailer's box now covers z 7 to 13, clear of the spout.
    MoveTo(trailer, {8.5f, 0.0f, 10.0f});
    plat::RemoveFile("!console.txt");
    // Two frames make 0.06, more than the 0.05 set by the last pour, so a pour falls due; the bin
    // staying at 20 shows that none was made.
    SiloMgr::Update();
    SiloMgr::Update();
    EXPECT_TRUE(Logged("Przyczepa odjechala"));
    EXPECT_EQ(SiloMgr::m_bLoading, 0);
    EXPECT_EQ(SiloMgr::m_Silos[0].fContents[4], 20.0f);

    // A full trailer, or the player on foot, stops it at once.
    MoveTo(trailer, {8.5f, 0.0f, 1.0f});
    trailerRecord.CargoFill = 1.0;
    SiloMgr::StartLoading(4);
    SiloMgr::Update();
    EXPECT_EQ(SiloMgr::m_bLoading, 0);
    // Room in the trailer again, so that being on foot is the one reason left to stop.
    trailerRecord.CargoFill = 0.5;
    Player.m_bJazda = 0;
    SiloMgr::StartLoading(4);
    SiloMgr::Update();
    EXPECT_EQ(SiloMgr::m_bLoading, 0);
    EXPECT_EQ(SiloMgr::m_Silos[0].fContents[4], 20.0f);

    // The current silo is the nearest one.
    Player.m_vPosition = vm::Float3{-90.0f, 0.0f, 0.0f};
    // The player is 10 from the silo at x -100 and 90 from the one at the origin. The current silo
    // follows the player even though nothing is being loaded.
    SiloMgr::Update();
    EXPECT_EQ(SiloMgr::m_dwCurrentSilo, 1u);
}

// ---- Section 12 -----------------------------------------------------------------------

TEST_F(SiloMgrTest, WithoutSilosTheSectionIsTheCountZeroAlone)
{
    EXPECT_EQ(Saved(), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(SaveBytesWritten, 4u);
    // A table whose first entry has no object saves no silo either.
    SiloMgr::m_dwSilo = 1;
    EXPECT_EQ(Saved(), (std::vector<uint8_t>{0, 0, 0, 0}));
    // Back to an empty table, so that the silo offered next takes entry 0.
    SiloMgr::m_dwSilo = 0;

    const HOBJECT silo = Offer(SILO_FILE, "silo", {0.0f, 0.0f, 0.0f});
    bool loaded = false;
    EXPECT_EQ(Load({0, 0, 0, 0}, &loaded), 4);   // the next section stays unread
    EXPECT_TRUE(loaded);
    EXPECT_EQ(SaveBytesRead, 4u);
    // A section without silos is valid and leaves the registered silo as it was.
    EXPECT_EQ(SiloMgr::m_Silos[0].hSilo, silo);
    EXPECT_EQ(SiloMgr::m_Silos[0].iLevel[0], -1);
}

// One saved silo: count 1, then entry 0 with bins 0 (level 0, 150000:
// above its capacity) and 3 (level 2, 7), bin 1 at level -1 holding 333,
// potatoes 12, then 15 free entries.
std::vector<uint8_t> OneSiloImage()
{
    // Layout: the count (4 bytes), a flag (1), the name (8), six bins (48), four more kinds (16),
    // then 15 flags, 92 bytes in all. Without the 16 flag bytes that is the 76 which the save
    // counters report.
    std::vector<uint8_t> image;
    Int32(&image, 1);
    image.push_back(1);
    Name(&image, "silo");
    // Pairs of level and contents for bins 0 to 5.
    for (uint32_t v : {0u, F_150000, NONE, F_333, NONE, F_0, 2u, F_7, NONE, F_0, NONE, F_0})
        Int32(&image, v);
    // Kinds 6 to 9 have contents but no level; the third value is kind 8, the potatoes.
    for (uint32_t v : {F_0, F_0, F_12, F_0})
        Int32(&image, v);
    // A free entry is a single 0 byte. With the one used, the flags cover all 16 places of the
    // table.
    image.insert(image.end(), 15, 0);
    return image;
}

TEST_F(SiloMgrTest, ASiloIsSavedAndReadFieldByField)
{
    const HOBJECT silo = Offer(SILO_FILE, "silo", {0.0f, 0.0f, 0.0f});
    // Bought in the order 3, then 0, while the image lists bins by number: the order of buying
    // must not show in the file.
    ASSERT_TRUE(SiloMgr::Dokup(silo, 3, 2));
    ASSERT_TRUE(SiloMgr::Dokup(silo, 0, 0));
    strSilo& entry = SiloMgr::m_Silos[0];
    entry.fContents[0] = 150000.0f;
    entry.fContents[1] = 333.0f;
    entry.fContents[3] = 7.0f;
    entry.fContents[8] = 12.0f;
    const std::vector<uint8_t> image = OneSiloImage();
    EXPECT_EQ(Saved(), image);
    EXPECT_EQ(SaveBytesWritten, 76u);   // the flag bytes are not counted
    EXPECT_TRUE(Logged("Zapisuje silo silo"));
    EXPECT_TRUE(Logged("upgrade 4294967295"));
    EXPECT_TRUE(Logged("Zawartosc 150000.000000"));

    // Read into a new world's silo: bins bought, contents as saved (above
    // the capacity too), a bin without an upgrade keeps what it holds.
    SiloMgr::ReleaseAll();
    // ReleaseAll took the bin meshes and the entry but left the silo's own object, so it can be
    // registered again with nothing bought.
    SiloMgr::RegisterSilo(silo);
    // Different from the 333 saved for this bin. Its saved level is -1, so after loading the 5000
    // must remain and the 333 must be read and dropped.
    SiloMgr::m_Silos[0].fContents[1] = 5000.0f;
    plat::RemoveFile("!console.txt");
    bool loaded = false;
    EXPECT_EQ(Load(image, &loaded), 4);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(SaveBytesRead, 76u);
    const int32_t levels[SILO_BINS] = {0, -1, -1, 2, -1, -1};
    const float capacities[SILO_BINS] = {100000.0f, 0.0f, 0.0f, 500000.0f, 0.0f, 0.0f};
    const float contents[SILO_GOODS] = {150000.0f, 5000.0f, 0, 7.0f, 0, 0, 0, 0, 12.0f, 0};
    for (int b = 0; b < SILO_BINS; ++b) {
        EXPECT_EQ(SiloMgr::m_Silos[0].iLevel[b], levels[b]) << b;
        EXPECT_EQ(SiloMgr::m_Silos[0].fCapacity[b], capacities[b]) << b;
        EXPECT_EQ(SiloMgr::m_Silos[0].hUpgradeMesh[b] != nullptr, levels[b] >= 0) << b;
    }
    for (int k = 0; k < SILO_GOODS; ++k)
        EXPECT_EQ(SiloMgr::m_Silos[0].fContents[k], contents[k]) << k;
    // The "Juz zarejestrowany" line belongs here: loading offers the named object for registration
    // again, and as it has an entry already, that entry is filled in.
    for (const char* line : {"SiloMgr.Load", "Odczytano nazwe obiektu silosa \"silo\"", "Jest hObject",
                             "Juz zarejestrowany - odrzucam rejestracje silo silo", "Po first update",
                             "odczytalem silo silo", "Znalazlem silo, ustawiam.", "Upgrade 2", "exit SiloMgr.Load"})
        EXPECT_TRUE(Logged(line)) << line;
}

TEST_F(SiloMgrTest, ASavedSiloWhoseObjectIsMissingIsSkipped)
{
    const HOBJECT silo = Offer(SILO_FILE, "silo", {0.0f, 0.0f, 0.0f});
    std::vector<uint8_t> image;
    Int32(&image, 2);
    image.push_back(1);
    Name(&image, "gone");
    // The missing silo carries real-looking levels and contents. They must be read to reach the
    // next entry, but must not end up in the silo that exists.
    for (int b = 0; b < SILO_BINS; ++b) {
        Int32(&image, 3);
        Int32(&image, F_5000);
    }
    for (int k = 0; k < 4; ++k)
        Int32(&image, F_5000);
    image.push_back(0);   // a free entry between two
    image.push_back(1);
    Name(&image, "SILO");   // names match ignoring case
    // Level 1 with contents 7, which has to come back as capacity 250000 and 7 in bin 0.
    Int32(&image, 1);
    Int32(&image, F_7);
    for (int b = 1; b < SILO_BINS; ++b) {
        Int32(&image, NONE);
        Int32(&image, F_0);
    }
    for (int k = 0; k < 4; ++k)
        Int32(&image, F_0);
    // Two used entries, the free one between them and these 13 make the 16 places of the table.
    image.insert(image.end(), 13, 0);

    bool loaded = false;
    EXPECT_EQ(Load(image, &loaded), 4);
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(Logged("Brak hObject"));
    EXPECT_TRUE(Logged("Nie znalazlem zarejestrowanego"));
    EXPECT_EQ(SiloMgr::m_dwSilo, 1u);
    EXPECT_EQ(SiloMgr::m_Silos[0].hSilo, silo);
    EXPECT_EQ(SiloMgr::m_Silos[0].iLevel[0], 1);
    EXPECT_EQ(SiloMgr::m_Silos[0].fCapacity[0], 250000.0f);
    EXPECT_EQ(SiloMgr::m_Silos[0].fContents[0], 7.0f);
    for (int b = 1; b < SILO_BINS; ++b)
        EXPECT_EQ(SiloMgr::m_Silos[0].iLevel[b], -1);

    // Cut short, or a name longer than any, the section is refused.
    const std::vector<uint8_t> full = OneSiloImage();
    // The cuts fall inside the count, before the first flag, between the name's length and its
    // characters, among the bins, and one byte before the end of the last contents value (76 of
    // the 77 bytes ahead of the free entries).
    for (size_t cut : {size_t(3), size_t(4), size_t(9), size_t(40), full.size() - 16}) {
        Load(std::vector<uint8_t>(full.begin(), full.begin() + static_cast<long>(cut)), &loaded);
        EXPECT_FALSE(loaded) << cut;
    }
    // Count 1 and a used entry, then a name length of 2147483647 with no characters after it. The
    // loader must refuse it and not try to read that much.
    std::vector<uint8_t> longName = {1, 0, 0, 0, 1};
    Int32(&longName, 0x7FFFFFFF);
    Load(longName, &loaded);
    EXPECT_FALSE(loaded);
}

} // namespace
