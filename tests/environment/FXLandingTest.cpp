// Particles that carry goods, landing in a physics world of static boxes: a
// ground whose top is y = 0 and a trailer box whose top is y = 2. Grain fills
// a trailer of its kind, a silo, an unloading point (money) or the silage
// place; manure fills a dung trailer or the dung heap; what lands nowhere is
// lost with the HUD's warning. The dung heap is a mesh object whose own box
// takes the manure. The instance update that calls these tests is not
// involved: particles are filled by hand and moved by the test.
#include "environment/FX.h"
#include "farm/AnimalMgr.h"
#include "farm/PlantMgr.h"
#include "farm/SiloMgr.h"
#include "physics/vehicles/Truck.h"
#include "tests/physics/world/PhysicsTestSupport.h"
#include "ui/Menu.h"
#include "world/GameState.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

using namespace physicstest;

constexpr int SLOT = 7;
constexpr float TRAILER_TOP = 2.0f;
constexpr int32_t PEA = 4;           // base price 1100
constexpr uint32_t SILAGE = 10;

// The heap's own box: 4 across (x), 1 high, 4 along (z) around its origin.
constexpr char HEAP_MESH[] = "dung_heap.x";
constexpr float HEAP_HALF = 2.0f;

// No silo is registered, or one ordinary silo with a pea bin, its parking
// point at the place.
strObject g_SiloObject{};

void NoSilo()
{
    for (strSilo& silo : SiloMgr::m_Silos)
        silo = strSilo{};
    SiloMgr::m_dwSilo = 0;
}

void SiloAt(vm::Float3 parking)
{
    NoSilo();
    SiloMgr::m_Silos[0].hSilo = &g_SiloObject;
    SiloMgr::m_Silos[0].vParking = parking;
    SiloMgr::m_Silos[0].fCapacity[PEA] = 100000.0f;
    SiloMgr::m_dwSilo = 1;
}

float SiloPeas() { return SiloMgr::m_Silos[0].fContents[PEA]; }

// The trailer's one cargo heap hangs on a parent number that names nothing:
// each placing of the heaps logs this line once.
constexpr char HEAPS_PLACED[] = "Attach to attachment (instead of machine) out of range for trailer";

class FXLanding : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        PlaceRayTarget(m_Ground, {0.0f, -50.0f, 0.0f}, 50.0f);
        std::snprintf(m_Trailer.szName, sizeof(m_Trailer.szName), "trailer");
        m_Trailer.hTruck = &m_Truck;
        m_Truck.pDsc = &m_Dsc;
        m_Truck.grain = 1;
        m_Dsc.przyczepa = 1;
        m_Truck.dwAttachments = 1;
        m_Truck.hAttachments[0] = &m_Heap;
        m_Truck.bAttachmentGrain[0] = 1;
        m_Truck.iAttachmentParent[0] = 1;
        m_Dsc.grain_capacity = 100.0;
        PlaceRayTarget(m_Trailer, {20.0f, TRAILER_TOP - 1.0f, 0.0f}, 1.0f);

        NoSilo();
        meshes().SetBox(HEAP_MESH, {{-HEAP_HALF, 0.0f, -HEAP_HALF}, {HEAP_HALF, 1.0f, HEAP_HALF}});
        Physics.m_dwUnloadPoints = 0;
        g_GameState.Money = 1000;
        Panel.m_dwWarning = 0;
        Panel.m_fWarningTime = 0.0f;
        m_SavedFactor = PlantMgr.m_fCropPriceFactor[PEA];
        PlantMgr.m_fCropPriceFactor[PEA] = 1.4f;
        CAnimalMgr::m_SilagePlace = CAnimalMgr::strServicePlace{};
        CAnimalMgr::m_DungPlace = CAnimalMgr::strServicePlace{};
        CAnimalMgr::m_fSilage = 0.0f;
        CAnimalMgr::m_fDung = 0.0f;
        Engine.m_FrameNumber = 7;
    }
    void TearDown() override
    {
        Physics.RemoveObjectBody(&m_Trailer);
        Physics.RemoveObjectBody(&m_Ground);
        NoSilo();
        Physics.m_dwUnloadPoints = 0;
        Physics.m_hUnloadPoints[0] = nullptr;
        PlantMgr.m_fCropPriceFactor[PEA] = m_SavedFactor;
        CAnimalMgr::m_SilagePlace = CAnimalMgr::strServicePlace{};
        CAnimalMgr::m_DungPlace = CAnimalMgr::strServicePlace{};
        CAnimalMgr::m_fSilage = 0.0f;
        CAnimalMgr::m_fDung = 0.0f;
        Engine.m_FrameNumber = 0;
        FX.m_Instances[SLOT] = strFXInstance{};
        PhysicsWorld::TearDown();
    }

    // A fresh grain or manure particle at the point, given its first test.
    strFXInstance* Spawn(vm::Float3 position, bool grain, uint32_t kind = 0)
    {
        strFXInstance* p = &FX.m_Instances[SLOT];
        *p = strFXInstance{};
        p->m_bUsed = 1;
        p->m_vPos = position;
        p->m_bTraceDrop = grain ? 1 : 0;
        p->m_bAddsDung = grain ? 0 : 1;
        p->m_dwDropCrop = kind;
        return p;
    }
    static uint8_t Test(strFXInstance* p)
    {
        return p->m_bTraceDrop ? FX.TraceParticleDrop(p) : FX.ParticleAddsDung(p);
    }
    // A grain particle over the trailer, tested once; its landing height.
    float GrainOnTrailer(uint32_t kind)
    {
        strFXInstance* p = Spawn({20.0f, 6.0f, 0.0f}, true, kind);
        EXPECT_EQ(Test(p), 0);
        EXPECT_EQ(p->m_bDropDone, 1);
        return p->m_fDropStopHeight;
    }
    // The dung heap, a mesh object standing at the place.
    static HOBJECT HeapAt(vm::Float3 position)
    {
        HOBJECT heap = Add(HEAP_MESH, position);
        CAnimalMgr::m_DungPlace.hObject = heap;
        return heap;
    }
    void UnloadPointAt(vm::Float3 position)
    {
        m_UnloadPoint.vPosition = position;
        Physics.m_hUnloadPoints[0] = &m_UnloadPoint;
        Physics.m_dwUnloadPoints = 1;
    }

    strObject m_Ground{};
    strObject m_Trailer{};
    strObject m_Heap{};
    strObject m_UnloadPoint{};
    strTruck m_Truck;
    strVehicleDsc m_Dsc{};
    float m_SavedFactor = 1.0f;
};

TEST_F(FXLanding, AnEmptyTrailerTakesTheKindAndThenRefusesAnother)
{
    SiloAt({20.0f, 0.0f, 0.0f});   // under the trailer: the trailer takes the goods first
    EXPECT_NEAR(GrainOnTrailer(PEA), TRAILER_TOP + 0.75f, 1e-3f);
    EXPECT_EQ(m_Truck.iCargoKind, PEA);
    EXPECT_DOUBLE_EQ(m_Truck.CargoMass, 5.0);
    EXPECT_DOUBLE_EQ(m_Truck.CargoFill, 0.05);
    EXPECT_EQ(Panel.m_dwWarning, 0u);

    GrainOnTrailer(2);
    EXPECT_EQ(m_Truck.iCargoKind, PEA);
    EXPECT_DOUBLE_EQ(m_Truck.CargoMass, 5.0);
    EXPECT_EQ(Panel.m_dwWarning, 16u);
    EXPECT_FLOAT_EQ(Panel.m_fWarningTime, 5.0f);
    EXPECT_EQ(CountLogged(HEAPS_PLACED), 2);
    EXPECT_FLOAT_EQ(SiloPeas(), 0.0f);   // a trailer is no silo
    EXPECT_EQ(g_GameState.Money, 1000);
}

TEST_F(FXLanding, TrailerLoads)
{
    struct Case {
        const char* what;
        bool seeder;
        double capacity, mass, fill;
        int32_t kind;
        uint32_t dropped;
        int32_t expectedKind;
        double expectedMass, expectedFill;
        uint32_t warning;
    };
    const Case cases[] = {
        {"fill 0.02 takes another kind", false, 100.0, 2.0, 0.02, 2, PEA, PEA, 7.0, 0.07, 0},
        {"fill 0.021 refuses it", false, 100.0, 2.1, 0.021, 2, PEA, 2, 2.1, 0.021, 16},
        {"the same kind is added", false, 100.0, 50.0, 0.5, PEA, PEA, PEA, 55.0, 0.55, 0},
        {"full: held at the capacity", false, 100.0, 98.0, 0.98, PEA, PEA, PEA, 100.0, 1.0, 13},
        {"capacity 0: share 0, not a NaN", false, 0.0, 0.0, 0.0, PEA, PEA, PEA, 0.0, 0.0, 13},
        {"a seeder takes goods too", true, 100.0, 0.0, 0.0, 0, 3, 3, 5.0, 0.05, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_Dsc.grain_capacity = c.capacity;
        m_Truck.grain = c.seeder ? 0 : 1;
        m_Truck.siewnik = c.seeder ? 1 : 0;
        m_Truck.CargoMass = c.mass;
        m_Truck.CargoFill = c.fill;
        m_Truck.iCargoKind = c.kind;
        Panel.m_dwWarning = 0;
        GrainOnTrailer(c.dropped);
        EXPECT_EQ(m_Truck.iCargoKind, c.expectedKind);
        EXPECT_NEAR(m_Truck.CargoMass, c.expectedMass, 1e-9);
        EXPECT_NEAR(m_Truck.CargoFill, c.expectedFill, 1e-9);
        EXPECT_FALSE(std::isnan(m_Truck.CargoFill));
        EXPECT_EQ(Panel.m_dwWarning, c.warning);
    }
}

TEST_F(FXLanding, GrainOnTheGround)
{
    struct Case {
        const char* what;
        uint32_t kind;
        bool unloadPoint;
        float unloadDistance;   // along x from the particle
        bool siloTakes;
        bool silagePlace;
        float silageDistance;   // along z from the particle
        float silage;           // the stock before
        int32_t money;          // after, from 1000
        float expectedSilage;
        uint32_t warning;
    };
    const Case cases[] = {
        // 1100 x 1.4 x 5 x 0.001 = 7.7
        {"sold 9.9 from an unloading point", PEA, true, 9.9f, false, false, 0.0f, 0.0f, 1007, 0.0f, 0},
        {"lost 10.0 from it", PEA, true, 10.0f, false, false, 0.0f, 0.0f, 1000, 0.0f, 15},
        {"kind 11 sells for nothing", 11, true, 5.0f, false, false, 0.0f, 0.0f, 1000, 0.0f, 0},
        {"a silo takes it before the unloading point", PEA, true, 5.0f, true, false, 0.0f, 0.0f, 1000, 0.0f, 0},
        {"silage into a silo and the silage place", SILAGE, false, 0.0f, true, true, 15.9f, 100.0f, 1000, 105.0f, 0},
        {"silage nobody takes, 16.0 from the place", SILAGE, false, 0.0f, false, true, 16.0f, 100.0f, 1000, 100.0f,
         15},
        {"silage place alone, held at its capacity", SILAGE, false, 0.0f, false, true, 3.0f, 79998.0f, 1000, 80000.0f,
         0},
        {"nowhere", PEA, false, 0.0f, false, false, 0.0f, 0.0f, 1000, 0.0f, 15},
    };
    const vm::Float3 at{-30.0f, 4.0f, 10.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_GameState.Money = 1000;
        Panel.m_dwWarning = 0;
        if (c.siloTakes)
            SiloAt({at.x, 0.0f, at.z});
        else
            NoSilo();
        Physics.m_dwUnloadPoints = 0;
        if (c.unloadPoint)
            UnloadPointAt({at.x + c.unloadDistance, 0.0f, at.z});
        CAnimalMgr::m_SilagePlace = CAnimalMgr::strServicePlace{};
        if (c.silagePlace)
            CAnimalMgr::m_SilagePlace.vPosition = vm::Float3{at.x, 0.0f, at.z + c.silageDistance};
        CAnimalMgr::m_SilagePlace.bExists = c.silagePlace ? 1 : 0;
        CAnimalMgr::m_fSilage = c.silage;

        strFXInstance* p = Spawn(at, true, c.kind);
        EXPECT_EQ(Test(p), 0);
        EXPECT_EQ(g_GameState.Money, c.money);
        EXPECT_FLOAT_EQ(CAnimalMgr::m_fSilage, c.expectedSilage);
        EXPECT_EQ(Panel.m_dwWarning, c.warning);
        // The silo keeps the peas; silage it absorbs, keeping nothing.
        const float peas = c.siloTakes && c.kind == PEA ? 5.0f : 0.0f;
        EXPECT_FLOAT_EQ(SiloPeas(), peas);
        // Handed over once: later tests only watch the fall.
        p->m_vPos.y = 1.0f;
        EXPECT_EQ(Test(p), 0);
        p->m_vPos.y = 0.7f;
        EXPECT_EQ(Test(p), 1);
        EXPECT_FLOAT_EQ(SiloPeas(), peas);
        EXPECT_EQ(g_GameState.Money, c.money);
    }
}

TEST_F(FXLanding, TheRayPassesThePlayersOwnObject)
{
    Player.m_hObject = &m_Trailer;
    strFXInstance* p = Spawn({20.0f, 6.0f, 0.0f}, true, PEA);
    EXPECT_EQ(Test(p), 0);
    Player.m_hObject = nullptr;
    EXPECT_NEAR(p->m_fDropStopHeight, 0.75f, 1e-3f);
    EXPECT_DOUBLE_EQ(m_Truck.CargoMass, 0.0);
    EXPECT_EQ(Panel.m_dwWarning, 15u);
}

TEST_F(FXLanding, MoreThan80AboveTheGroundNothingLandsAndTheFallEndsAfter80)
{
    SiloAt({0.0f, 0.0f, 0.0f});
    UnloadPointAt({0.0f, 0.0f, 0.0f});
    HeapAt({0.0f, 0.0f, 0.0f});   // its box holds the landing point: nothing may reach it
    for (bool grain : {true, false}) {
        SCOPED_TRACE(grain ? "grain" : "manure");
        strFXInstance* p = Spawn({0.0f, 80.5f, 0.0f}, grain, PEA);
        EXPECT_EQ(Test(p), 0);
        EXPECT_NEAR(p->m_fDropStopHeight, 0.5f, 1e-4f);
        p->m_vPos.y = 0.6f;
        EXPECT_EQ(Test(p), 0);
        p->m_vPos.y = 0.4f;
        EXPECT_EQ(Test(p), 1);
    }
    EXPECT_FLOAT_EQ(SiloPeas(), 0.0f);
    EXPECT_EQ(g_GameState.Money, 1000);
    EXPECT_FLOAT_EQ(CAnimalMgr::m_fDung, 0.0f);
    EXPECT_EQ(Panel.m_dwWarning, 0u);
}

TEST_F(FXLanding, ADungTrailerFills)
{
    m_Dsc.dung = 1;
    m_Dsc.grain_capacity = 1000.0;
    m_Truck.dTankContent = 0.0;
    m_Truck.dFillFactor = 0.0;
    m_Truck.CargoMass = 3.0;
    HeapAt({20.0f, 0.0f, 0.0f});   // under the trailer: the trailer takes the manure first
    strFXInstance* p = Spawn({20.0f, 6.0f, 0.0f}, false);
    EXPECT_EQ(Test(p), 0);
    EXPECT_NEAR(p->m_fDropStopHeight, TRAILER_TOP + 0.75f, 1e-3f);
    EXPECT_DOUBLE_EQ(m_Truck.dTankContent, 100.0);
    EXPECT_DOUBLE_EQ(m_Truck.dFillFactor, 0.1);
    EXPECT_DOUBLE_EQ(m_Truck.CargoMass, 3.0);
    EXPECT_EQ(Panel.m_dwWarning, 0u);
    // The line names the trailer's goods load, as the game logs it.
    EXPECT_TRUE(Logged("Klatka 7, dodaje dung 100.00, na przyczepie mam 3.00 z 1000.00"));
    EXPECT_EQ(CountLogged(HEAPS_PLACED), 1);
    EXPECT_FLOAT_EQ(CAnimalMgr::m_fDung, 0.0f);
}

TEST_F(FXLanding, ManureLoads)
{
    struct Case {
        const char* what;
        bool dungTrailer;
        double capacity, tank;
        double expectedTank, expectedFill;
        uint32_t warning;
    };
    const Case cases[] = {
        {"over the capacity", true, 1000.0, 950.0, 1000.0, 1.0, 25},
        {"capacity 0: share 0, not a NaN", true, 0.0, 0.0, 0.0, 0.0, 25},
        {"a grain trailer is no dung trailer", false, 1000.0, 0.0, 0.0, 0.0, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_Dsc.dung = c.dungTrailer ? 1 : 0;
        m_Dsc.grain_capacity = c.capacity;
        m_Truck.dTankContent = c.tank;
        m_Truck.dFillFactor = 0.0;
        Panel.m_dwWarning = 0;
        Test(Spawn({20.0f, 6.0f, 0.0f}, false));
        EXPECT_DOUBLE_EQ(m_Truck.dTankContent, c.expectedTank);
        EXPECT_DOUBLE_EQ(m_Truck.dFillFactor, c.expectedFill);
        EXPECT_FALSE(std::isnan(m_Truck.dFillFactor));
        EXPECT_EQ(Panel.m_dwWarning, c.warning);
    }
    EXPECT_FLOAT_EQ(CAnimalMgr::m_fDung, 0.0f);
}

TEST_F(FXLanding, ManureOnTheGround)
{
    // The manure lands on the ground at (-5, 0, 8); the heap's box is tested
    // flat and full there: in x and z, whatever its height.
    struct Case {
        const char* what;
        bool heap;
        vm::Float3 heapAt;
        float expectedDung;
        uint32_t warning;
    };
    const Case cases[] = {
        {"into the heap's box", true, {-5.0f, 0.0f, 8.0f}, 100.0f, 0},
        {"inside its x and z, far above", true, {-5.0f, 30.0f, 8.0f}, 100.0f, 0},
        {"just inside its edge", true, {-5.0f + HEAP_HALF - 0.05f, 0.0f, 8.0f}, 100.0f, 0},
        {"just beside the heap", true, {-5.0f + HEAP_HALF + 0.05f, 0.0f, 8.0f}, 0.0f, 24},
        {"no heap", false, {}, 0.0f, 24},
    };
    const vm::Float3 at{-5.0f, 3.0f, 8.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CAnimalMgr::m_fDung = 0.0f;
        Panel.m_dwWarning = 0;
        CAnimalMgr::m_DungPlace.hObject = nullptr;
        HOBJECT heap = c.heap ? HeapAt(c.heapAt) : nullptr;
        EXPECT_EQ(Test(Spawn(at, false)), 0);
        EXPECT_FLOAT_EQ(CAnimalMgr::m_fDung, c.expectedDung);
        EXPECT_EQ(Panel.m_dwWarning, c.warning);
        if (heap)
            Engine.DeleteObject(heap);
    }
    CAnimalMgr::m_DungPlace.hObject = nullptr;
}

} // namespace
