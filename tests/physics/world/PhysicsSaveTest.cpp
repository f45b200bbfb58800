// The physics section of a saved game and its side files, on fixture
// vehicles built from box meshes: a stream written out by hand from the
// record tables (vehicles with a bale grid, round, small and grass bales, a
// loose pallet box) and both side files read, then written back and compared
// byte for byte; damaged streams; hitch records; vehicles the save does not
// know; a load into a world that already has goods.
#include "tests/physics/world/PhysicsTestSupport.h"

#include "core/app/App.h"
#include "core/base/SaveStream.h"
#include "farm/PlantMgr.h"
#include "physics/vehicles/Truck.h"
#include "physics/world/PhysicsSave.h"
#include "world/GameState.h"
#include "world/ProfileMgr.h"

#include <filesystem>
#include <tuple>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace physicstest;

constexpr char kRoundBale[] = "prefabs\\pojazdy\\baller01_A\\hay.X";
constexpr char kOtherRoundBale[] = "models\\ps_round.x";   // a round bale of a mesh of its own
constexpr char kSmallBale[] = "models\\ps_small.x";
constexpr char kBox[] = "models\\ps_box.x";
constexpr char kTrailerMesh[] = "models\\ps_bales.x";
constexpr char kTractorMesh[] = "models\\ps_tractor.x";
constexpr char kLorryMesh[] = "models\\ps_lorry.x";

constexpr char kWheels[] = "front_wheel models\\ps_wheel.x hak 1\nrear_wheel models\\ps_wheel.x hak 1\n";
const std::pair<const char*, const char*> kVehicles[] = {
    {"Belowka", "prefab models\\ps_bales.x\nprzyczepa\nbale\nMass 1000\nhak hak\n"},
    {"Ciagnik", "prefab models\\ps_tractor.x\ntraktor\nplayer_can_drive\nMass 3000\nhak hak\nzaczep3p z3p\n"},
    {"Ciezarowka", "prefab models\\ps_lorry.x\nplayer_can_drive\ntruck_only\nMass 5000\nhak hak\n"},
    {"Kombajn", "prefab models\\ps_combine.x\nkombajn\nplayer_can_drive\nMass 6000\nhak hak\n"},
    {"Heder", "prefab models\\ps_header.x\nheder\nMass 900\nhak hak\n"},
    {"Plug", "prefab models\\ps_plough.x\nprzyczepa\nplug\nMass 400\nzaczep3p z3p\n"},
};

// The stream's encoding, by hand: little-endian bytes.
class Bytes {
public:
    Bytes& U8(uint8_t v)
    {
        m_Data.push_back(static_cast<char>(v));
        return *this;
    }
    Bytes& I32(int32_t v) { return Raw(&v, 4); }
    Bytes& F32(float v) { return Raw(&v, 4); }
    Bytes& F64(double v) { return Raw(&v, 8); }
    Bytes& Str(const std::string& s)
    {
        I32(static_cast<int32_t>(s.size()));
        m_Data += s;
        return *this;
    }
    // Position, then the identity orientation block: quaternion (0, 0, 0, 1),
    // the identity matrix, forward (0, 0, 1), right (1, 0, 0), up (0, 1, 0).
    Bytes& Pose(float x, float y, float z)
    {
        F32(x).F32(y).F32(z);
        for (float q : {0.0f, 0.0f, 0.0f, 1.0f})
            F32(q);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                F32(r == c ? 1.0f : 0.0f);
        for (float v : {0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f})
            F32(v);
        return *this;
    }
    const std::string& str() const { return m_Data; }
    size_t size() const { return m_Data.size(); }

private:
    Bytes& Raw(const void* p, size_t n)
    {
        m_Data.append(static_cast<const char*>(p), n);
        return *this;
    }
    std::string m_Data;
};

// A vehicle record up to and including its grid's bale length; the slot
// records follow.
void VehicleHead(Bytes& b, const char* name, const char* mesh, float y, uint32_t loaded, uint32_t capacity,
                 const char* baleKind, uint8_t owned = 1)
{
    b.U8(1).Str(name).Str(mesh).Pose(10.0f, y, -4.0f);
    b.F64(55.5).F64(0.5).F64(0.25).F64(1500.75).F64(0.125);   // tank, share, baler, cargo mass, share
    b.F32(77.5f).I32(2).I32(3).U8(owned);                      // fuel, gear, kind, owned
    b.I32(static_cast<int32_t>(loaded)).I32(static_cast<int32_t>(capacity));
    for (int s = 0; s < TRUCK_BALE_SLOTS; ++s)
        for (int k = 0; k < 3; ++k)
            b.F32(s < static_cast<int>(capacity) ? static_cast<float>(s) + 0.25f * static_cast<float>(k) : 0.0f);
    b.Str(baleKind).F32(capacity ? 1.5f : 0.0f);
}

// The test's whole stream: the bale trailer with a grid of three (a bale, a
// pallet box, a bale), the tractor, the lorry; no hitches; round bales
// wrapped 0.05 (grass) and 0.3 and one of another mesh; a small bale and a grass one; a loose box.
// Written back, the vehicles stand 0.1 higher and the 0.3 wrap is whole.
std::string Stream(bool writtenBack)
{
    const float raise = writtenBack ? 0.1f : 0.0f;
    Bytes b;
    VehicleHead(b, "Przyczepa01", kTrailerMesh, 1.0f + raise, 3, 6, kRoundBale);
    b.U8(0);
    for (int k = 0; k < 8; ++k)
        b.I32(0);
    b.U8(1);
    for (int k = 0; k < 8; ++k)
        b.I32(k + 1);
    b.U8(0);
    for (int k = 0; k < 8; ++k)
        b.I32(0);
    VehicleHead(b, "Ciagnik01", kTractorMesh, 2.0f + raise, 0, 0, "");
    VehicleHead(b, "Lorry01", kLorryMesh, 3.0f + raise, 0, 0, "");
    b.U8(0);
    b.U8(0);   // hitches
    b.U8(2).Str(kRoundBale).Pose(-5.0f, 0.6f, 7.0f).F32(0.05f);
    b.U8(1).Str(kRoundBale).Pose(-8.0f, 0.6f, 7.0f).F32(writtenBack ? 1.0f : 0.3f);
    b.U8(1).Str(kOtherRoundBale).Pose(-11.0f, 0.6f, 7.0f).F32(0.0f);
    b.U8(0);
    b.U8(1).Str(kSmallBale).Pose(3.0f, 0.25f, 12.0f);
    b.U8(2).Str(kSmallBale).Pose(4.0f, 0.25f, 12.0f);
    b.U8(0);
    b.U8(1).Str(kBox).Pose(6.0f, 0.5f, 15.0f);
    for (int32_t k : {10, 0, 20, 0, 0, 0, 0, 5})
        b.I32(k);
    b.I32(35).U8(0);
    return b.str();
}

// ".sav.drt": the three vehicles, then the eight factors.
std::string DirtFile(const float (&factors)[8])
{
    Bytes b;
    b.U8(1).Str("Przyczepa01").F32(0.125f).F32(0.25f);
    b.U8(1).Str("Ciagnik01").F32(0.5f).F32(0.75f);
    b.U8(1).Str("Lorry01").F32(0.0f).F32(1.0f);
    b.U8(0);
    for (float f : factors)
        b.F32(f);
    b.U8(0);
    return b.str();
}

std::string CratesFile()
{
    Bytes b;
    b.U8(1).Str("Lorry01").I32(4).I32(0).I32(7).I32(1).U8(0);
    return b.str();
}

FILE* s_SectionFile = nullptr;

class PhysicsSave : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        m_Root = testsupport::MakeTempFolder("physics_save");
        fs::create_directories(m_Root + "/save");
        std::memcpy(m_SavedUser, g_UserFolder, sizeof(g_UserFolder));
        std::snprintf(g_UserFolder, sizeof(g_UserFolder), "%s", m_Root.c_str());
        m_SavedProfile = ProfileMgr.m_CurrentIndex;
        m_SavedMode = g_GameState.FreePlayFlag;
        ProfileMgr.m_CurrentIndex = 0;   // slot "save00"
        g_GameState.FreePlayFlag = 0;
        meshes().SetBox("models\\ps_wheel.x", {{-0.15f, -0.4f, -0.4f}, {0.15f, 0.4f, 0.4f}});
        meshes().SetBox(kTrailerMesh, {{-1.25f, 0.0f, -3.0f}, {1.25f, 1.0f, 3.0f}});
        meshes().SetBox(kRoundBale, {{-0.6f, -0.6f, -0.6f}, {0.6f, 0.6f, 0.6f}});
        const char* sockets = "socket hak 0 -2.2 0.5\r\nsocket z3p 0 -2.3 0.4\r\n";
        LoadSocketFiles("physsave", {{kTrailerMesh, "socket hak 0 3 0.7\r\nsocket phys0 -1.3 0 1\r\nsocket phys1 1.3 0 1\r\n"},
                                     {kTractorMesh, sockets},
                                     {kLorryMesh, sockets},
                                     {"models\\ps_combine.x", sockets},
                                     {"models\\ps_header.x", "socket hak 0 1 0.5\r\n"},
                                     {"models\\ps_plough.x", "socket z3p 0 1.5 0.3\r\n"}});
        std::string script;
        for (const auto& [name, lines] : kVehicles)
            script += std::string("Vehicle ") + name + "\n" + lines + kWheels;
        LoadFixtureVehicles("physsave.txt", script);
        for (int i = 0; i < CROP_TABLE_SIZE; ++i)
            PlantMgr.m_fCropPriceFactor[i] = 1.0f;
    }
    void TearDown() override
    {
        ResetSaveOwnerSections();
        PhysicsWorld::TearDown();
        Physics.m_dwVehicleDsc = 0;
        std::memcpy(g_UserFolder, m_SavedUser, sizeof(g_UserFolder));
        ProfileMgr.m_CurrentIndex = m_SavedProfile;
        g_GameState.FreePlayFlag = m_SavedMode;
        testsupport::RemoveTree(m_Root);
    }

    std::string SavePath(const char* suffix) const { return m_Root + "/save/save00" + suffix; }

    // Loads the stream bytes as the physics section; the result and how many
    // bytes were read.
    static bool LoadBytes(const std::string& bytes, long* consumed = nullptr)
    {
        FILE* file = std::tmpfile();
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::rewind(file);
        const bool loaded = Physics.Load(file);
        if (consumed)
            *consumed = std::ftell(file);
        std::fclose(file);
        return loaded;
    }

    // Saves through the save manager (so the side files are written and
    // renamed), the physics section going to a file of its own; its bytes.
    static std::string SaveSection()
    {
        for (int i = 0; i < SAVE_OWNER_SECTIONS; ++i)
            SaveOwnerSections()[i].write = [](FILE*) { return true; };
        for (int i = 0; i < SAVE_OWNER_SECTIONS; ++i)
            if (SaveOwnerSections()[i].number == 10)
                SaveOwnerSections()[i].write = [](FILE*) { return Physics.Save(s_SectionFile); };
        s_SectionFile = std::tmpfile();
        EXPECT_TRUE(SaveMgr.Save());
        std::string bytes;
        std::rewind(s_SectionFile);
        char chunk[4096];
        size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof(chunk), s_SectionFile)) > 0)
            bytes.append(chunk, n);
        std::fclose(s_SectionFile);
        s_SectionFile = nullptr;
        return bytes;
    }

    static int Count(bool (*what)(const strObject&))
    {
        int n = 0;
        for (int32_t slot = FIRST_MESH; slot < Engine.m_MeshMark; ++slot)
            if (Engine.m_hObjects[slot].bActive && what(Engine.m_hObjects[slot]))
                ++n;
        return n;
    }
    static HOBJECT Named(const char* name) { return Engine.FindObjectByName(name, false, false); }

    std::string m_Root;
    char m_SavedUser[sizeof(g_UserFolder)] = {};
    int32_t m_SavedProfile = 0;
    int32_t m_SavedMode = 0;
};

// Finds the first difference for a readable failure.
void ExpectSameBytes(const std::string& got, const std::string& want, const char* what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i)
        if (got[i] != want[i]) {
            ADD_FAILURE() << what << ": first difference at byte " << i;
            return;
        }
}

TEST_F(PhysicsSave, HandWrittenStreamLoadsAndIsWrittenBackTheSame)
{
    const float factors[8] = {1.0f, 0.7f, 1.4f, 0.9f, 1.1f, 1.2f, 0.8f, 1.3f};
    testsupport::WriteWholeFile(SavePath(".sav.drt"), DirtFile(factors));
    testsupport::WriteWholeFile(SavePath(".sav.frt"), CratesFile());
    PlantMgr.m_fCropPriceFactor[8] = 0.75f;
    PlantMgr.m_fCropPriceFactor[9] = 1.25f;
    const std::string stream = Stream(false);
    long consumed = 0;
    ASSERT_TRUE(LoadBytes(stream, &consumed));
    EXPECT_EQ(consumed, static_cast<long>(stream.size()));
    EXPECT_TRUE(Logged("Physics load"));
    EXPECT_TRUE(Logged("exiting Physics.Load"));

    HOBJECT trailer = Named("Przyczepa01");
    HOBJECT tractor = Named("Ciagnik01");
    HOBJECT lorry = Named("Lorry01");
    ASSERT_TRUE(trailer && tractor && lorry);
    ASSERT_TRUE(trailer->hTruck && tractor->hTruck && lorry->hTruck);
    EXPECT_FLOAT_EQ(trailer->vPosition.y, 1.1f);
    const strTruck& t = *trailer->hTruck;
    EXPECT_EQ(t.dTankContent, 55.5);
    EXPECT_EQ(t.CargoMass, 1500.75);
    EXPECT_EQ(t.fFuel, 77.5f);
    EXPECT_EQ(t.dwGear, 2u);
    EXPECT_EQ(t.iCargoKind, 3);
    EXPECT_EQ(t.bOwned, 1);
    // The grid's objects: a round bale, a pallet box, a round bale, all
    // riding in the grid (on-loader) and none of them loose.
    ASSERT_EQ(t.LoadedBales, 3u);
    EXPECT_EQ(t.dwMaxKostek, 6u);
    for (int s = 0; s < 3; ++s) {
        HOBJECT item = t.LoadedBaleObjects[s];
        ASSERT_TRUE(item) << s;
        EXPECT_EQ(item->bOnLoader, 1) << s;
        EXPECT_EQ(item->bSmallBale, 0) << s;
        EXPECT_EQ(item->bBale, s == 1 ? 0 : 1) << s;
        EXPECT_EQ(item->bPalletBox, s == 1 ? 1 : 0) << s;
    }
    EXPECT_EQ(t.LoadedBaleObjects[1]->bLoaded, 1);
    EXPECT_EQ(t.LoadedBaleObjects[1]->iPalletContents[7], 8);
    EXPECT_EQ(t.LoadedBaleObjects[1]->iPalletTotal, 36);
    EXPECT_EQ(t.LoadedBaleObjects[1]->dwFlags & 0x1000001u, 0x1000001u);

    // Loose goods: three round bales (the grass one textured, 0.05 kept, 0.3
    // whole, the third bare), two small bales, one box; each with a body.
    const auto loose = [](const strObject& o) { return !o.bOnLoader && (o.bBale || o.bSmallBale || o.bPalletBox); };
    EXPECT_EQ(Count(loose), 6);
    int grass = 0;
    for (int32_t slot = FIRST_MESH; slot < Engine.m_MeshMark; ++slot) {
        const strObject& o = Engine.m_hObjects[slot];
        if (!o.bActive || !loose(o))
            continue;
        EXPECT_TRUE(o.pBody) << o.szFileName;
        if (o.bBale) {
            EXPECT_EQ(o.fShaderValue, o.bGrass ? 0.05f : std::strcmp(o.szFileName, kRoundBale) == 0 ? 1.0f : 0.0f);
        }
        if (o.bPalletBox) {
            EXPECT_EQ(o.iPalletTotal, 35);
            EXPECT_EQ(o.iPalletContents[7], 5);
        }
        grass += o.bGrass;
    }
    EXPECT_EQ(grass, 2);

    // Side files: dirt and wear of the owned vehicles, the factors, crates;
    // factors 8 and 9 untouched.
    EXPECT_EQ(tractor->fDirt, 0.5f);
    EXPECT_EQ(tractor->fWear, 0.75f);
    EXPECT_EQ(PlantMgr.m_fCropPriceFactor[2], 1.4f);
    EXPECT_EQ(PlantMgr.m_fCropPriceFactor[8], 0.75f);
    EXPECT_EQ(PlantMgr.m_fCropPriceFactor[9], 1.25f);
    EXPECT_EQ(lorry->hTruck->FruitCrateCounts[2], 7);

    // Written back: the same bytes but for the raise and the whole wrap.
    ExpectSameBytes(SaveSection(), Stream(true), "stream");
    ExpectSameBytes(testsupport::ReadWholeFile(SavePath(".sav.drt")), DirtFile(factors), ".sav.drt");
    ExpectSameBytes(testsupport::ReadWholeFile(SavePath(".sav.frt")), CratesFile(), ".sav.frt");
}

TEST_F(PhysicsSave, DamagedStreamsStopTheLoadWithoutReadingPastTheEnd)
{
    // A 40-character name is cut to 31 and the rest of the record is read
    // in step (the tractor's fuel lands where it belongs).
    {
        const std::string longName(40, 'N');
        Bytes b;
        VehicleHead(b, longName.c_str(), kTractorMesh, 1.0f, 0, 0, "");
        b.U8(0).U8(0).U8(0).U8(0).U8(0);
        long consumed = 0;
        ASSERT_TRUE(LoadBytes(b.str(), &consumed));
        EXPECT_EQ(consumed, static_cast<long>(b.size()));
        HOBJECT tractor = Named(std::string(31, 'N').c_str());
        ASSERT_TRUE(tractor && tractor->hTruck);
        EXPECT_EQ(tractor->hTruck->fFuel, 77.5f);
        Engine.DeleteAllObjects();
    }
    // Each case is whole after its damage, so only the damage can stop it;
    // the reader stops where the damage is and reads nothing after it.
    struct strCase {
        const char* what;
        std::string bytes;
        size_t stop;   // bytes read at most
    };
    std::vector<strCase> cases;
    // Where a trailer's counts end: the record less the slot positions, the
    // bale kind and the bale length.
    const size_t countsEnd = [] {
        Bytes head;
        VehicleHead(head, "Przyczepa01", kTrailerMesh, 1.0f, 0, 0, kRoundBale);
        return head.size() - (1536 + 4 + sizeof(kRoundBale) - 1 + 4);
    }();
    for (auto [what, loaded, capacity] : {std::tuple{"count 129", 129u, 128u}, {"capacity 129", 1u, 129u}}) {
        Bytes b;
        VehicleHead(b, "Przyczepa01", kTrailerMesh, 1.0f, loaded, capacity, kRoundBale);
        for (uint32_t s = 0; s < loaded; ++s) {
            b.U8(0);
            for (int k = 0; k < 8; ++k)
                b.I32(0);
        }
        b.U8(0).U8(0).U8(0).U8(0).U8(0);
        cases.push_back({what, b.str(), countsEnd});
    }
    {
        Bytes b;
        b.U8(1).I32(-1).Str(kTractorMesh).Pose(0.0f, 0.0f, 0.0f);
        cases.push_back({"negative length", b.str(), 5});
    }
    {
        Bytes b;
        b.U8(0).U8(0).U8(1).Str(std::string(300, 'x')).Pose(0.0f, 0.0f, 0.0f).F32(0.0f).U8(0).U8(0).U8(0);
        cases.push_back({"300-character string", b.str(), 7});
    }
    {
        const std::string whole = Stream(false);
        cases.push_back({"cut in a vehicle record", whole.substr(0, 2000), 2000});
        cases.push_back({"cut before the last end byte", whole.substr(0, whole.size() - 1), whole.size() - 1});
    }
    for (const strCase& c : cases) {
        long consumed = 0;
        const int exits = CountLogged("exiting Physics.Load");
        EXPECT_FALSE(LoadBytes(c.bytes, &consumed)) << c.what;
        EXPECT_LE(consumed, static_cast<long>(c.stop)) << c.what;
        EXPECT_EQ(CountLogged("exiting Physics.Load"), exits) << c.what;
        Engine.DeleteAllObjects();
    }
    // No file: nothing to do.
    EXPECT_TRUE(Physics.Load(nullptr));
}

TEST_F(PhysicsSave, SideFilesMissingOrFromTheGameFolderAndFactorsClamped)
{
    Bytes b;
    VehicleHead(b, "Ciagnik01", kTractorMesh, 1.0f, 0, 0, "");
    VehicleHead(b, "Obcy01", kLorryMesh, 1.0f, 0, 0, "", 0);   // not owned
    b.U8(0).U8(0).U8(0).U8(0).U8(0);

    // No side files: skipped.
    ASSERT_TRUE(LoadBytes(b.str()));
    EXPECT_EQ(PlantMgr.m_fCropPriceFactor[0], 1.0f);
    Engine.DeleteAllObjects();

    // From the game folder when the per-user folder has none: out-of-range
    // and non-number factors clamped, 8 and 9 kept; the vehicle that is not
    // owned keeps its dirt.
    PlantMgr.m_fCropPriceFactor[8] = 0.5f;
    PlantMgr.m_fCropPriceFactor[9] = 2.0f;
    Bytes dirt;
    dirt.U8(1).Str("Ciagnik01").F32(0.5f).F32(0.25f).U8(1).Str("Obcy01").F32(0.5f).F32(0.25f).U8(1).Str("Brak").F32(1).F32(1).U8(0);
    for (float f : {0.5f, 2.0f, 0.7f, 1.4f, 1.0f, std::nanf(""), -3.0f, 1.39f})
        dirt.F32(f);
    dirt.U8(0);
    plat::CreateFolder("save");
    testsupport::WriteWholeFile(plat::NativePath("save\\save00.sav.drt"), dirt.str());
    ASSERT_TRUE(LoadBytes(b.str()));
    plat::RemoveFile("save\\save00.sav.drt");
    const float want[10] = {0.7f, 1.4f, 0.7f, 1.4f, 1.0f, 0.7f, 0.7f, 1.39f, 0.5f, 2.0f};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(PlantMgr.m_fCropPriceFactor[i], want[i]) << i;
    EXPECT_EQ(Named("Ciagnik01")->fDirt, 0.5f);
    EXPECT_EQ(Named("Obcy01")->fDirt, 0.0f);

    // A file that ends after its records leaves the factors as they were.
    Engine.DeleteAllObjects();
    testsupport::WriteWholeFile(SavePath(".sav.drt"), std::string("\x01\x09\0\0\0Ciagnik01", 14) + std::string(8, '\0') + "\0");
    ASSERT_TRUE(LoadBytes(b.str()));
    EXPECT_EQ(PlantMgr.m_fCropPriceFactor[0], 0.7f);
}

TEST_F(PhysicsSave, VehiclesAreMatchedCreatedOrRemovedAndHitchesBecomePending)
{
    HOBJECT stays = FixtureVehicle("Ciagnik", {0.0f, 0.0f, 0.0f});
    HOBJECT goes = FixtureVehicle("Belowka", {20.0f, 0.0f, 0.0f});
    ASSERT_TRUE(stays && goes);
    std::snprintf(stays->szName, OBJECT_NAME, "%s", "Ciagnik01");
    std::snprintf(goes->szName, OBJECT_NAME, "%s", "Stara01");
    Bytes b;
    VehicleHead(b, "Ciagnik01", kTractorMesh, 1.0f, 0, 0, "");
    VehicleHead(b, "Kombajn01", "models\\ps_combine.x", 1.0f, 0, 0, "");
    VehicleHead(b, "Heder01", "models\\ps_header.x", 1.0f, 0, 0, "");
    VehicleHead(b, "Plug01", "models\\ps_plough.x", 1.0f, 0, 0, "");
    VehicleHead(b, "Zepsuty01", "models\\missing_truck.x", 1.0f, 0, 0, "");   // cannot be made
    VehicleHead(b, "Kamien01", "models\\ps_rock.x", 1.0f, 0, 0, "");        // no vehicle description
    VehicleHead(b, "Przyczepa01", kTrailerMesh, 1.0f, 0, 0, "");
    b.U8(0);
    b.U8(1).Str("ciagnik01").Str("Plug01");        // three-point, names ignoring case
    b.U8(2).Str("Kombajn01").Str("Heder01");       // a header
    b.U8(2).Str("Ciagnik01").Str("Przyczepa01");   // any other
    b.U8(2).Str("Brak01").Str("Plug01");           // no such vehicle: skipped
    b.U8(2).Str("Kombajn01").Str("Stara01");       // a vehicle that goes: no request
    b.U8(0).U8(0).U8(0).U8(0);
    ASSERT_TRUE(LoadBytes(b.str()));

    EXPECT_TRUE(Logged("FATAL! no truck models\\missing_truck.x"));
    EXPECT_TRUE(Logged("Brak HTRUCK dla models\\ps_rock.x"));
    EXPECT_EQ(Named("Zepsuty01"), nullptr);
    EXPECT_EQ(Named("Ciagnik01"), stays);
    EXPECT_EQ(stays->bRestored, 1);
    EXPECT_EQ(goes->bDeleteMe, 1);
    HOBJECT combine = Named("Kombajn01");
    ASSERT_TRUE(combine && combine->hTruck);
    EXPECT_STREQ(combine->szFileName, "models\\ps_combine.x");
    EXPECT_EQ(combine->bRestored, 1);
    const strTruck& t = *stays->hTruck;
    EXPECT_EQ(t.hPending3PPartner, Named("Plug01"));
    EXPECT_EQ(t.hPendingRearPartner, Named("Przyczepa01"));
    EXPECT_EQ(t.iHitchDelay, 8);
    EXPECT_EQ(combine->hTruck->hPendingHeader, Named("Heder01"));
    EXPECT_EQ(combine->hTruck->hPendingRearPartner, nullptr);
    EXPECT_EQ(combine->hTruck->iHitchDelay, 8);
    Engine.DeleteFlaggedObjects();
    EXPECT_EQ(Named("Stara01"), nullptr);
}

TEST_F(PhysicsSave, HitchesAreWrittenRearThenFront)
{
    HOBJECT tractor = FixtureVehicle("Ciagnik", {0.0f, 0.0f, 0.0f});
    HOBJECT plough = FixtureVehicle("Plug", {0.0f, 0.0f, -4.0f});
    HOBJECT combine = FixtureVehicle("Kombajn", {20.0f, 0.0f, 0.0f});
    HOBJECT header = FixtureVehicle("Heder", {20.0f, 0.0f, 4.0f});
    ASSERT_TRUE(tractor && plough && combine && header);
    for (auto [o, name] : {std::pair{tractor, "T1"}, {plough, "P1"}, {combine, "K1"}, {header, "H1"}})
        std::snprintf(o->szName, OBJECT_NAME, "%s", name);
    Physics.Zaczep3P(tractor, plough);
    ASSERT_TRUE(tractor->hTruck->m_p3PJoint);
    // The header rides in front of the combine (a front hitch, kind 2).
    combine->hTruck->hFrontPartner = header;
    const std::string bytes = SaveSection();
    combine->hTruck->hFrontPartner = nullptr;

    Bytes hitches;
    hitches.U8(1).Str("T1").Str("P1").U8(2).Str("K1").Str("H1").U8(0);
    // After the four vehicle records and their end byte.
    const size_t at = bytes.find(std::string("\x02\0\0\0T1", 6) + std::string("\x02\0\0\0P1", 6));
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(bytes.substr(at - 1, hitches.size()), hitches.str());
}

TEST_F(PhysicsSave, LoadIntoAWorldWithGoodsDoesNotDoubleThem)
{
    const std::string stream = Stream(false);
    ASSERT_TRUE(LoadBytes(stream));
    const auto goods = [](const strObject& o) { return IsGoodsObject(&o); };
    const int after = Count(goods);
    ASSERT_EQ(after, 9);   // 6 loose, 3 in the grid
    // A loose bale made since; the trailer driven away.
    HOBJECT extra = Add(kRoundBale, {30.0f, 1.0f, 30.0f}, 0x1000001);
    Physics.AddPhysicsObject(extra, nullptr);
    HOBJECT trailer = Named("Przyczepa01");
    const strTruck& t = *trailer->hTruck;
    ASSERT_TRUE(t.Walls[0].pBody && t.Walls[1].pBody);
    const vm::Float3 away{40.0f, 1.0f, 40.0f};
    Physics.PlaceTruck(&away, trailer, &trailer->Orientation);
    // Placed away, its walls go with it.
    for (const strTruckBody& wall : t.Walls) {
        strBodyInfo body;
        ASSERT_TRUE(GetBodyInfo(wall.pBody, &body));
        EXPECT_LT(std::hypot(body.vPosition.x - away.x, body.vPosition.z - away.z), 2.0f);
    }
    ASSERT_TRUE(LoadBytes(stream));
    EXPECT_EQ(Count(goods), after);
    EXPECT_EQ(t.LoadedBales, 3u);
    // Back where it was saved, its walls with it.
    EXPECT_NEAR(trailer->vPosition.x, 10.0f, 1e-4f);
    for (const strTruckBody& wall : t.Walls) {
        strBodyInfo body;
        ASSERT_TRUE(GetBodyInfo(wall.pBody, &body));
        EXPECT_LT(std::hypot(body.vPosition.x - 10.0f, body.vPosition.z + 4.0f), 2.0f);
    }
}

} // namespace
