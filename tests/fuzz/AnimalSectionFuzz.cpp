// The animals' section of a saved game (section 9, 24 + 13,680 bytes) and
// its side file ".sav.ans": the input's first 13,704 bytes are the section,
// whatever follows is the side file (none when nothing follows). Loaded into
// a world whose herd has figures: a section either loads or is refused, the
// figures go either way, a loaded game has feed capacities of 30,000 and
// silage within them, saves again at full size, and its animals live through
// a day and a month.
#include "tests/fuzz/FuzzTarget.h"

#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "farm/AnimalMgr.h"
#include "platform/os/Os.h"
#include "tests/fuzz/UserFolder.h"
#include "tests/physics/world/BoxMeshes.h"
#include "world/SaveMgr.h"

#include <cstdio>

namespace {

constexpr size_t SECTION_BYTES = 24 + 13680;

void InstallMeshes()
{
    static physicstest::BoxMeshMgr meshes;
    static bool installed = false;
    if (!installed)
        InstallMeshMgr(&meshes);
    installed = true;
}

// Figures for the first three cows and hens, as a running world has them.
void GiveFigures()
{
    for (int species : {ANIMAL_COW, ANIMAL_HEN})
        for (int i = 0; i < 3; ++i) {
            strAnimal& a = CAnimalMgr::Table(species)[i];
            a.bInUse = 1;
            a.hObject = Engine.AddObjectFromFile(OBJECT_MESH, "models\\fuzz_animal.x", 1, 0, nullptr, nullptr, nullptr);
            FUZZ_CHECK(a.hObject != nullptr);
        }
}

} // namespace

FUZZ_TARGET(animal_section)(const uint8_t* data, size_t size)
{
    fuzz::UseUserFolder();
    InstallMeshes();
    const uint32_t objects = Engine.m_TotalObjects;
    CAnimalMgr::Reset();
    GiveFigures();
    FUZZ_CHECK(Engine.m_TotalObjects == objects + 6);

    char side[SAVE_PATH_CHARS];
    FUZZ_CHECK(SaveMgr.GetUserSlotPath(".sav.ans", side, sizeof(side)));
    plat::RemoveFile(side);
    const size_t sectionSize = size < SECTION_BYTES ? size : SECTION_BYTES;
    if (size > SECTION_BYTES) {
        FILE* out = plat::OpenFile(side, "wb");
        FUZZ_CHECK(out != nullptr);
        FUZZ_CHECK(std::fwrite(data + SECTION_BYTES, 1, size - SECTION_BYTES, out) == size - SECTION_BYTES);
        std::fclose(out);
    }

    FILE* file = fuzz::OpenInput(data, sectionSize);
    const bool loaded = CAnimalMgr::Load(file);
    std::fclose(file);
    FUZZ_CHECK(!loaded || sectionSize == SECTION_BYTES);
    // The running herd's figures are gone, loaded or not.
    FUZZ_CHECK(Engine.m_TotalObjects == objects);
    for (int s = 0; s < ANIMAL_SPECIES; ++s)
        for (int i = 0; i < CAnimalMgr::TableSize(s); ++i)
            FUZZ_CHECK(CAnimalMgr::Table(s)[i].hObject == nullptr);
    if (loaded) {
        for (float capacity : {CAnimalMgr::m_fGrassCapacity, CAnimalMgr::m_fSilageCapacity})
            FUZZ_CHECK(capacity >= ANIMAL_LOADED_CAPACITY && capacity <= ANIMAL_START_FEED_CAPACITY);
        FUZZ_CHECK(CAnimalMgr::m_fSilage >= 0.0f && CAnimalMgr::m_fSilage <= CAnimalMgr::m_fSilageCapacity);
        for (int s = 0; s < ANIMAL_SPECIES; ++s)
            FUZZ_CHECK(CAnimalMgr::m_iCount[s] >= 0 && CAnimalMgr::m_iCount[s] <= CAnimalMgr::TableSize(s));

        FILE* again = std::tmpfile();
        FUZZ_CHECK(again != nullptr);
        FUZZ_CHECK(CAnimalMgr::Save(again));
        FUZZ_CHECK(std::ftell(again) == static_cast<long>(SECTION_BYTES));
        std::fclose(again);

        CAnimalMgr::HandleNowyDzien(1);
        CAnimalMgr::HandleNewMonth();
        CAnimalMgr::Update();   // no pens: nobody is spawned
        FUZZ_CHECK(Engine.m_TotalObjects == objects);
    }
    CAnimalMgr::OnLeaveWorld();
    plat::RemoveFile(side);
}
