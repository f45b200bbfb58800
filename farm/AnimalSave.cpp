// The saved game's section 9, the animals, and its side file.
//
// Section 9 (24 + 13,680 bytes):
//   6 floats: grass, its capacity, poultry feed, its capacity, liquid
//             manure, its capacity
//   the tables, cows (50), ducks (100), hens (100), goats (50), horses (30),
//   sheep (50), 36 bytes an animal:
//     byte in use, 3 zero bytes, uint32 0 (the object, never stored),
//     int32 phase, int32 age in months, int32 spare, int32 hunger days,
//     3 floats position x, y, z
// Side file "%s\save\save%i%i.sav.ans" (16 bytes): floats dung, its
// capacity, silage, its capacity.
//
// Every item adds its size to the stream's byte counter, the side file's too.
// A load keeps the grass and silage capacities that were saved, within
// 30,000 and a new game's 80,000, and cuts silage to 0 and its capacity; a
// missing side file keeps the four values.
#include "farm/AnimalMgr.h"

#include "core/app/App.h"
#include "core/base/Log.h"
#include "core/base/SaveStream.h"
#include "core/engine/Engine.h"
#include "platform/os/Os.h"
#include "world/SaveMgr.h"

#include <cstring>

namespace {

constexpr char SIDE_SUFFIX[] = ".sav.ans";
// The tables' order in the section.
constexpr int SAVED_ORDER[ANIMAL_SPECIES] = {ANIMAL_COW, ANIMAL_DUCK, ANIMAL_HEN, ANIMAL_GOAT, ANIMAL_HORSE,
                                              ANIMAL_SHEEP};

bool WriteAnimal(FILE* file, const strAnimal& a)
{
    const uint8_t head[4] = {a.bInUse, 0, 0, 0};
    bool ok = WriteBytes(file, head, sizeof(head));
    ok = WriteInt32(file, 0) && ok;   // the object handle
    ok = WriteInt32(file, a.AnimalPhase) && ok;
    ok = WriteInt32(file, a.iAge) && ok;
    ok = WriteInt32(file, a.iSpare) && ok;
    ok = WriteInt32(file, a.iHunger) && ok;
    return WriteVector3(&a.vPosition, file) && ok;
}

bool ReadAnimal(FILE* file, strAnimal* a)
{
    uint8_t head[4] = {};
    int32_t handle = 0;
    strAnimal read;
    if (!ReadBytes(head, file, sizeof(head)) || !ReadInt32(&handle, file) || !ReadInt32(&read.AnimalPhase, file) ||
        !ReadInt32(&read.iAge, file) || !ReadInt32(&read.iSpare, file) || !ReadInt32(&read.iHunger, file) ||
        !ReadVector3(&read.vPosition, file))
        return false;
    read.bInUse = head[0];
    read.hObject = nullptr;   // made again by the update
    *a = read;
    return true;
}

// A feed store's capacity after a load. Only a new game's stores hold more
// than 30,000, so a capacity saved above it is kept (silage stored beyond
// 30,000 is not lost at the load); below 30,000 or unreadable it is 30,000,
// above a new game's it is a new game's.
float LoadedFeedCapacity(float saved)
{
    if (!(saved >= ANIMAL_LOADED_CAPACITY))
        return ANIMAL_LOADED_CAPACITY;
    return saved > ANIMAL_START_FEED_CAPACITY ? ANIMAL_START_FEED_CAPACITY : saved;
}

bool WriteSideBody(FILE* file)
{
    bool ok = WriteFloat(file, CAnimalMgr::m_fDung);
    ok = WriteFloat(file, CAnimalMgr::m_fDungCapacity) && ok;
    ok = WriteFloat(file, CAnimalMgr::m_fSilage) && ok;
    return WriteFloat(file, CAnimalMgr::m_fSilageCapacity) && ok;
}

void MakeUserSaveFolder()
{
    plat::CreateFolder(g_UserFolder);
    char folder[SAVE_PATH_CHARS];
    std::snprintf(folder, sizeof(folder), "%s\\save", g_UserFolder);
    plat::CreateFolder(folder);
}

// The side file beside the stream: during a save one of its side files
// (renamed with the stream), otherwise written on its own.
bool WriteSideFile()
{
    char path[SAVE_PATH_CHARS];
    if (!SaveMgr.GetUserSlotPath(SIDE_SUFFIX, path, sizeof(path))) {
        LogStr2("Can't write ", path);
        return false;
    }
    MakeUserSaveFolder();
    if (!WriteSaveFile(path, WriteSideBody)) {
        LogStr2("Can't write ", path);
        return false;
    }
    return true;
}

// The per-user side file when it is there, else the game folder's; a missing
// or short file keeps the four values.
void ReadSideFile()
{
    char path[SAVE_PATH_CHARS];
    FILE* file = SaveMgr.OpenSlotFileForReading(SIDE_SUFFIX, path, sizeof(path));
    if (!file)
        return;
    float values[4] = {};
    bool ok = true;
    for (float& v : values)
        ok = ok && ReadFloat(&v, file);
    std::fclose(file);
    if (!ok) {
        LogStr2("Short file ", path);
        return;
    }
    CAnimalMgr::m_fDung = values[0];
    CAnimalMgr::m_fDungCapacity = values[1];
    CAnimalMgr::m_fSilage = values[2];
    CAnimalMgr::m_fSilageCapacity = values[3];
}

} // namespace

bool CAnimalMgr::Save(FILE* file)
{
    if (!file)
        return false;
    bool ok = WriteFloat(file, m_fGrass);
    ok = WriteFloat(file, m_fGrassCapacity) && ok;
    ok = WriteFloat(file, m_fPoultryFeed) && ok;
    ok = WriteFloat(file, m_fPoultryFeedCapacity) && ok;
    ok = WriteFloat(file, m_fManure) && ok;
    ok = WriteFloat(file, m_fManureCapacity) && ok;
    for (int species : SAVED_ORDER)
        for (int i = 0; i < TableSize(species); ++i)
            ok = WriteAnimal(file, Table(species)[i]) && ok;
    return WriteSideFile() && ok;
}

bool CAnimalMgr::Load(FILE* file)
{
    // The running world's figures go first: the update makes them again
    // for the loaded herd.
    for (int s = 0; s < ANIMAL_SPECIES; ++s)
        for (int i = 0; i < TableSize(s); ++i) {
            strAnimal& a = Table(s)[i];
            if (a.hObject)
                Engine.DeleteObject(a.hObject);
            a.hObject = nullptr;
        }
    float stocks[6] = {};
    for (float& v : stocks)
        if (!ReadFloat(&v, file))
            return false;
    m_fGrass = stocks[0];
    m_fGrassCapacity = stocks[1];
    m_fPoultryFeed = stocks[2];
    m_fPoultryFeedCapacity = stocks[3];
    m_fManure = stocks[4];
    m_fManureCapacity = stocks[5];
    for (int species : SAVED_ORDER)
        for (int i = 0; i < TableSize(species); ++i)
            if (!ReadAnimal(file, &Table(species)[i]))
                return false;
    CountAnimals();
    m_fGrassCapacity = LoadedFeedCapacity(m_fGrassCapacity);
    ReadSideFile();
    m_fSilageCapacity = LoadedFeedCapacity(m_fSilageCapacity);
    if (!(m_fSilage >= 0.0f))
        m_fSilage = 0.0f;
    if (m_fSilage > m_fSilageCapacity)
        m_fSilage = m_fSilageCapacity;
    return true;
}
