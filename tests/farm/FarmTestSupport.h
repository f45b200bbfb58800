// Helpers of the farm reader tests: a script of the private game folder
// replaced for one test and restored after it, and the log lines written
// since a mark.
#pragma once

#include "core/base/SaveStream.h"
#include "core/objects/Object.h"
#include "farm/PlantMgr.h"
#include "farm/SiloMgr.h"
#include "platform/os/Os.h"
#include "tests/TestSupport.h"
#include "ui/Menu.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace farmtest {

// A field square object: a unit square scaled to width x depth at the
// centre (its world matrix and inverse only).
struct Square {
    strObject object{};
    Square(float cx, float cz, float width, float depth)
    {
        object.bActive = 1;
        object.bVisible = 1;
        object.ObjectType = OBJECT_MESH;
        const vm::Matrix world =
            vm::MatrixMultiply(vm::MatrixScaling(width, 1.0f, depth), vm::MatrixTranslation(cx, 0.0f, cz));
        vm::StoreFloat4x4(object.mWorld, world);
        vm::StoreFloat4x4(object.mWorldInv, vm::MatrixInverse(world, nullptr));
    }
};

// The harvests' stores: an ordinary silo whose six bins hold 1500000 each,
// and the potato and beet store, as the only silos.
inline void GiveSilos()
{
    static strObject grainSilo{}, rootStore{};
    for (strSilo& silo : SiloMgr::m_Silos)
        silo = strSilo{};
    SiloMgr::m_Silos[0].hSilo = &grainSilo;
    for (int bin = 0; bin < SILO_BINS; ++bin)
        SiloMgr::m_Silos[0].fCapacity[bin] = 1500000.0f;
    SiloMgr::m_Silos[1].hSilo = &rootStore;
    SiloMgr::m_Silos[1].bRootCropStore = 1;
    SiloMgr::m_dwSilo = 2;
}

// What the silos hold of the goods kind (0-9).
inline float Stored(int kind) { return SiloMgr::m_Silos[kind == 8 || kind == 9 ? 1 : 0].fContents[kind]; }

// Frees the cells, vertices and indices tests gave the field records.
inline void FreeFieldArrays()
{
    for (strField& rec : PlantMgr.m_Grass) {
        delete[] rec.pPlants;
        delete[] rec.pVertices;
        delete[] rec.pIndices;
        rec.pPlants = nullptr;
        rec.pVertices = nullptr;
        rec.pIndices = nullptr;
    }
}

// A field's cells, column c and row r at (x0 + 1.3 c, y, z0 + 1.3 r), each
// with the flags flagsAt(c, r) gives; the field counts from then on.
template <typename FlagsAt>
void GiveFieldCells(uint32_t field, uint32_t szer, uint32_t wys, float x0, float y, float z0, FlagsAt flagsAt)
{
    strField& rec = PlantMgr.m_Grass[field];
    delete[] rec.pPlants;
    rec.dwSzer = szer;
    rec.dwWys = wys;
    rec.dwPlants = szer * wys;
    rec.pPlants = new strPlant[rec.dwPlants]();
    for (uint32_t r = 0; r < wys; ++r)
        for (uint32_t c = 0; c < szer; ++c) {
            strPlant& cell = rec.pPlants[c + r * szer];
            cell.fX = x0 + 1.3f * static_cast<float>(c);
            cell.fY = y;
            cell.fZ = z0 + 1.3f * static_cast<float>(r);
            cell.PlantFlags = flagsAt(c, r);
        }
    if (PlantMgr.m_dwGrass <= field)
        PlantMgr.m_dwGrass = field + 1;
}

// Replaces a game file (or removes it, for a null text) until destroyed;
// then the file the game folder held comes back.
class CScriptSwap {
public:
    CScriptSwap(const char* gamePath, const char* text)
        : m_Path(plat::NativePath(gamePath)), m_Kept(testsupport::ReadWholeFile(m_Path)),
          m_bHad(std::filesystem::exists(m_Path))
    {
        Replace(text);
    }
    ~CScriptSwap()
    {
        if (m_bHad)
            testsupport::WriteWholeFile(m_Path, m_Kept);
        else
            std::filesystem::remove(m_Path);
    }
    CScriptSwap(const CScriptSwap&) = delete;
    CScriptSwap& operator=(const CScriptSwap&) = delete;

    void Replace(const char* text)
    {
        std::filesystem::create_directories(std::filesystem::path(m_Path).parent_path());
        if (text)
            testsupport::WriteWholeFile(m_Path, text);
        else
            std::filesystem::remove(m_Path);
    }

private:
    std::string m_Path;
    std::string m_Kept;
    bool m_bHad;
};

using testsupport::CFileMark;

// What a section writer puts into a fresh file, as `Bytes` (a byte vector or
// a string); SaveBytesWritten is reset first.
template <class Bytes, class Writer>
Bytes SectionBytes(Writer write)
{
    FILE* file = std::tmpfile();
    SaveBytesWritten = 0;
    EXPECT_TRUE(write(file));
    Bytes bytes(static_cast<size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
    return bytes;
}

// Reads the image followed by a marker of the next section with the reader
// (SaveBytesRead reset first); the bytes left unread (the marker's 4 when the
// section was read exactly).
template <class Bytes, class Reader>
long ReadSectionImage(const Bytes& image, Reader read, bool* loaded)
{
    FILE* file = std::tmpfile();
    std::fwrite(image.data(), 1, image.size(), file);
    std::fwrite("NEXT", 1, 4, file);
    std::rewind(file);
    SaveBytesRead = 0;
    *loaded = read(file);
    const long left = static_cast<long>(image.size()) + 4 - std::ftell(file);
    std::fclose(file);
    return left;
}

// The sale point's page opened and its offer accepted: the goods valued
// at the station are paid and taken, and the menu closes.
inline void AcceptSalePoint()
{
    Menu.On(PAGE_SALE_POINT);
    ASSERT_EQ(Menu.m_iPage, PAGE_SALE_POINT);
    Menu.m_pHovered = Menu.FindItem(1);
    ASSERT_NE(Menu.m_pHovered, nullptr);
    Menu.DoAction();
    EXPECT_EQ(Menu.m_bOn, 0);
}

} // namespace farmtest
