// The stored forms of the field records: the 11,192-byte field image and the
// 20-byte cells of the field-cell file, and the records of the fields section
// of a saved game (84 bytes per field, the 72-byte progress block, the 20-byte
// orchard and the 44-byte tree). Every value is little-endian at a fixed
// offset, whatever the in-memory layout; ranges nothing reads are carried
// through as bytes. Used by FieldFile.cpp only.
#pragma once

#include "core/base/LittleEndian.h"
#include "farm/PlantMgr.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace fieldfile {

// ---- The field image -------------------------------------------------------------
constexpr size_t IMG_GROWS = 0;
constexpr size_t IMG_BOUGHT = 4;
constexpr size_t IMG_NO_OWNER = 5;
constexpr size_t IMG_POSITION = 8;
constexpr size_t IMG_UNREAD20 = 20;
constexpr size_t IMG_SZER = 44;
constexpr size_t IMG_WYS = 48;
constexpr size_t IMG_UNREAD52 = 52;
constexpr size_t IMG_MESHES = 56;
constexpr size_t IMG_DWMESHES = 10296;
constexpr size_t IMG_WIDTH = 10300;
constexpr size_t IMG_HEIGHT = 10304;
constexpr size_t IMG_SOIL = 10308;
constexpr size_t IMG_RANDOM = 10312;
constexpr size_t IMG_ENABLED = 10316;
constexpr size_t IMG_IENABLED = 10320;
constexpr size_t IMG_UNREAD10324 = 10324;
constexpr size_t IMG_VERTICES = 10332;       // pointer slot
constexpr size_t IMG_INDICES = 10336;        // pointer slot
constexpr size_t IMG_DWVERTICES = 10340;
constexpr size_t IMG_DWINDICES = 10344;
constexpr size_t IMG_PLANTS = 10348;         // pointer slot
constexpr size_t IMG_DWPLANTS = 10352;
constexpr size_t IMG_CUTLISTS = 10356;       // 8 pointer slots
constexpr size_t IMG_COMBINES = 10388;       // 8 pointer slots
constexpr size_t IMG_SCIETE_LIST = 10420;
constexpr size_t IMG_SCIETE = 11188;
static_assert(IMG_SCIETE + 4 == FIELD_IMAGE_BYTES, "the field image is 11,192 bytes");
static_assert(IMG_MESHES + sizeof(strField::szMeshes) == IMG_DWMESHES, "160 names of 64 characters");
static_assert(IMG_UNREAD20 + sizeof(strField::Unread20) == IMG_SZER, "24 bytes after the position");
static_assert(IMG_UNREAD52 + sizeof(strField::Unread52) == IMG_MESHES, "4 bytes before the names");
static_assert(IMG_UNREAD10324 + sizeof(strField::Unread10324) == IMG_VERTICES, "8 bytes before the arrays");
static_assert(IMG_SCIETE_LIST + sizeof(strField::dwScieteList) == IMG_SCIETE, "192 cut cells");

constexpr size_t PLANT_BYTES = 20;
constexpr size_t STATE_BYTES = 84;           // one field of the section
constexpr size_t BLOCK_BYTES = 72;           // FieldStatesBlock
constexpr size_t ORCHARD_BYTES = 20;
constexpr size_t TREE_BYTES = 44;
constexpr uint32_t RECORD_CHUNK = 1024;      // records converted per read or write
constexpr uint64_t UNKNOWN_END = UINT64_MAX;

// The stream's end offset; UNKNOWN_END when it cannot seek.
inline uint64_t StreamEnd(FILE* file)
{
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return UNKNOWN_END;
    const long end = std::ftell(file);
    std::fseek(file, here, SEEK_SET);
    return end < 0 ? UNKNOWN_END : static_cast<uint64_t>(end);
}

// Bytes from the stream's position to `end`: an array that claims more is
// refused before anything is allocated for it.
inline uint64_t BytesLeft(FILE* file, uint64_t end)
{
    const long here = std::ftell(file);
    if (end == UNKNOWN_END || here < 0)
        return UNKNOWN_END;
    return end > static_cast<uint64_t>(here) ? end - static_cast<uint64_t>(here) : 0;
}

inline bool ReadExactly(FILE* file, void* buffer, size_t bytes)
{
    return bytes == 0 || std::fread(buffer, 1, bytes, file) == bytes;
}

// The image into a record: every stored member; the arrays, their counts and
// the combine slots stay clear (the record is cleared first).
inline void DecodeFieldImage(const uint8_t* img, strField* f)
{
    *f = strField{};
    f->iGrows = GetI32(img + IMG_GROWS);
    f->bBought = img[IMG_BOUGHT];
    f->bNoOwnerNeeded = img[IMG_NO_OWNER];
    f->vPosition = vm::Float3{GetFloat(img + IMG_POSITION), GetFloat(img + IMG_POSITION + 4),
                              GetFloat(img + IMG_POSITION + 8)};
    std::memcpy(f->Unread20, img + IMG_UNREAD20, sizeof(f->Unread20));
    f->dwSzer = GetU32(img + IMG_SZER);
    f->dwWys = GetU32(img + IMG_WYS);
    std::memcpy(f->Unread52, img + IMG_UNREAD52, sizeof(f->Unread52));
    std::memcpy(f->szMeshes, img + IMG_MESHES, sizeof(f->szMeshes));
    // A name without its end mark is cut to 63 characters.
    for (auto& name : f->szMeshes)
        if (!std::memchr(name, 0, FIELD_NAME_CHARS))
            name[FIELD_NAME_CHARS - 1] = 0;
    f->dwMeshes = GetU32(img + IMG_DWMESHES);
    f->fWidth = GetFloat(img + IMG_WIDTH);
    f->fHeight = GetFloat(img + IMG_HEIGHT);
    f->bySoilClass = img[IMG_SOIL];
    f->fRandom = GetFloat(img + IMG_RANDOM);
    f->bEnabled = img[IMG_ENABLED];
    f->iEnabled = GetI32(img + IMG_IENABLED);
    std::memcpy(f->Unread10324, img + IMG_UNREAD10324, sizeof(f->Unread10324));
}

// The record into its image: padding and pointer slots 0.
inline void EncodeFieldImage(const strField& f, uint8_t* img)
{
    std::memset(img, 0, FIELD_IMAGE_BYTES);
    PutI32(img + IMG_GROWS, f.iGrows);
    img[IMG_BOUGHT] = f.bBought;
    img[IMG_NO_OWNER] = f.bNoOwnerNeeded;
    PutFloat(img + IMG_POSITION, f.vPosition.x);
    PutFloat(img + IMG_POSITION + 4, f.vPosition.y);
    PutFloat(img + IMG_POSITION + 8, f.vPosition.z);
    std::memcpy(img + IMG_UNREAD20, f.Unread20, sizeof(f.Unread20));
    PutU32(img + IMG_SZER, f.dwSzer);
    PutU32(img + IMG_WYS, f.dwWys);
    std::memcpy(img + IMG_UNREAD52, f.Unread52, sizeof(f.Unread52));
    std::memcpy(img + IMG_MESHES, f.szMeshes, sizeof(f.szMeshes));
    PutU32(img + IMG_DWMESHES, f.dwMeshes);
    PutFloat(img + IMG_WIDTH, f.fWidth);
    PutFloat(img + IMG_HEIGHT, f.fHeight);
    img[IMG_SOIL] = f.bySoilClass;
    PutFloat(img + IMG_RANDOM, f.fRandom);
    img[IMG_ENABLED] = f.bEnabled;
    PutI32(img + IMG_IENABLED, f.iEnabled);
    std::memcpy(img + IMG_UNREAD10324, f.Unread10324, sizeof(f.Unread10324));
    PutU32(img + IMG_DWVERTICES, f.dwVertices);
    PutU32(img + IMG_DWINDICES, f.dwIndices);
    PutU32(img + IMG_DWPLANTS, f.dwPlants);
    for (int k = 0; k < MAX_SCIETYCH_ROSLIN; ++k)
        PutI32(img + IMG_SCIETE_LIST + 4 * k, f.dwScieteList[k]);
    PutU32(img + IMG_SCIETE, f.dwSciete);
}

// `count` cells from the stream: the bytes in one read into the array, then
// each cell decoded in place from its own 20 bytes (on a big-endian machine;
// on a little-endian one the bytes already are the cells).
inline bool ReadPlants(FILE* file, strPlant* cells, uint32_t count)
{
    static_assert(sizeof(strPlant) == PLANT_BYTES, "cells are read in place");
    uint8_t* bytes = reinterpret_cast<uint8_t*>(cells);
    if (!ReadExactly(file, bytes, static_cast<size_t>(count) * PLANT_BYTES))
        return false;
    if constexpr (std::endian::native != std::endian::little)
        for (uint32_t k = 0; k < count; ++k) {
            const uint8_t* p = bytes + static_cast<size_t>(k) * PLANT_BYTES;
            const strPlant cell{GetFloat(p), GetFloat(p + 4), GetFloat(p + 8), GetU32(p + 12), GetI32(p + 16)};
            cells[k] = cell;
        }
    return true;
}

inline bool WritePlants(FILE* file, const strPlant* cells, uint32_t count)
{
    uint8_t buffer[RECORD_CHUNK * PLANT_BYTES];
    for (uint32_t done = 0; done < count;) {
        const uint32_t n = std::min(count - done, RECORD_CHUNK);
        uint8_t* p = buffer;
        for (uint32_t k = 0; k < n; ++k, p += PLANT_BYTES) {
            const strPlant& cell = cells[done + k];
            PutFloat(p, cell.fX);
            PutFloat(p + 4, cell.fY);
            PutFloat(p + 8, cell.fZ);
            PutU32(p + 12, PlantFlagsOf(cell));
            PutI32(p + 16, cell.iCellTag);
        }
        if (std::fwrite(buffer, 1, n * PLANT_BYTES, file) != n * PLANT_BYTES)
            return false;
        done += n;
    }
    return true;
}

// ---- The fields section ------------------------------------------------------------

// What the section stores of one field.
struct strStoredField {
    uint8_t bMarked, bWorkAllowed, bBought, bNoOwnerNeeded;
    float fRipe, fRand1, fTreated, fAreaHa, fRand2;
    float fCrop[FIELD_STAT_CROPS];
    float fCut, fCultivated, fPloughed, fSown;
    int32_t iGrowsCopy;
};

inline void EncodeStoredField(const strStoredField& s, uint8_t* p)
{
    p[0] = s.bMarked ? 1 : 0;
    p[1] = s.bWorkAllowed ? 1 : 0;
    p[2] = s.bBought ? 1 : 0;
    p[3] = s.bNoOwnerNeeded ? 1 : 0;
    const float head[5] = {s.fRipe, s.fRand1, s.fTreated, s.fAreaHa, s.fRand2};
    const float tail[4] = {s.fCut, s.fCultivated, s.fPloughed, s.fSown};
    size_t at = 4;
    for (float v : head)
        PutFloat(p + at, v), at += 4;
    for (float v : s.fCrop)
        PutFloat(p + at, v), at += 4;
    for (float v : tail)
        PutFloat(p + at, v), at += 4;
    PutI32(p + at, s.iGrowsCopy);
}

inline void DecodeStoredField(const uint8_t* p, strStoredField* s)
{
    s->bMarked = p[0] ? 1 : 0;
    s->bWorkAllowed = p[1] ? 1 : 0;
    s->bBought = p[2] ? 1 : 0;
    s->bNoOwnerNeeded = p[3] ? 1 : 0;
    float* head[5] = {&s->fRipe, &s->fRand1, &s->fTreated, &s->fAreaHa, &s->fRand2};
    float* tail[4] = {&s->fCut, &s->fCultivated, &s->fPloughed, &s->fSown};
    size_t at = 4;
    for (float* v : head)
        *v = GetFloat(p + at), at += 4;
    for (float& v : s->fCrop)
        v = GetFloat(p + at), at += 4;
    for (float* v : tail)
        *v = GetFloat(p + at), at += 4;
    s->iGrowsCopy = GetI32(p + at);
}

inline void EncodeBlock(const strFieldStatesBlock& b, uint8_t* p)
{
    for (int k = 0; k < FIELD_STATE_COUNTERS; ++k)
        PutI32(p + 4 * k, b.iCounters[k]);
    for (int k = 0; k < FIELD_STATE_VALUES; ++k)
        PutFloat(p + 4 * (FIELD_STATE_COUNTERS + k), b.fValues[k]);
}

inline void DecodeBlock(const uint8_t* p, strFieldStatesBlock* b)
{
    for (int k = 0; k < FIELD_STATE_COUNTERS; ++k)
        b->iCounters[k] = GetI32(p + 4 * k);
    for (int k = 0; k < FIELD_STATE_VALUES; ++k)
        b->fValues[k] = GetFloat(p + 4 * (FIELD_STATE_COUNTERS + k));
}

// The orchard record: is-orchard byte, three padding bytes, width, depth,
// tree count, the tree-array word (written 0, meaningless when read).
inline void EncodeOrchard(const strOrchard& o, uint8_t* p)
{
    std::memset(p, 0, ORCHARD_BYTES);
    p[0] = o.bIsOrchard;
    PutU32(p + 4, o.dwSzer);
    PutU32(p + 8, o.dwWys);
    PutU32(p + 12, o.dwTrees);
}

inline void DecodeOrchard(const uint8_t* p, strOrchard* o)
{
    *o = strOrchard{};
    o->bIsOrchard = p[0];
    o->dwSzer = GetU32(p + 4);
    o->dwWys = GetU32(p + 8);
    o->dwTrees = GetU32(p + 12);
}

inline void EncodeTree(const strDrzewko& t, uint8_t* p)
{
    const uint8_t head[8] = {t.byKind, t.bTreeSlot, t.byPlantDay, t.byPlantYear,
                             t.byModel, t.byPickYear, t.Unused6[0], t.Unused6[1]};
    std::memcpy(p, head, sizeof(head));
    PutFloat(p + 8, t.vPosition.x);
    PutFloat(p + 12, t.vPosition.y);
    PutFloat(p + 16, t.vPosition.z);
    p[20] = t.byFruit;
    p[21] = t.byFruitStage;
    p[22] = t.Unused22[0];
    p[23] = t.Unused22[1];
    // The shown tree and fruit objects mean nothing in a saved game.
    PutU32(p + 24, 0);
    PutU32(p + 28, 0);
    PutFloat(p + 32, t.fAngle);
    PutFloat(p + 36, t.fDistance);
    PutI32(p + 40, t.iCell);
}

// The tree and fruit objects are made again by the orchard update: their
// handles are not read.
inline void DecodeTree(const uint8_t* p, strDrzewko* t)
{
    *t = strDrzewko{};
    t->byKind = p[0];
    t->bTreeSlot = p[1];
    t->byPlantDay = p[2];
    t->byPlantYear = p[3];
    t->byModel = p[4];
    t->byPickYear = p[5];
    t->Unused6[0] = p[6];
    t->Unused6[1] = p[7];
    t->vPosition = vm::Float3{GetFloat(p + 8), GetFloat(p + 12), GetFloat(p + 16)};
    t->byFruit = p[20];
    t->byFruitStage = p[21];
    t->Unused22[0] = p[22];
    t->Unused22[1] = p[23];
    t->fAngle = GetFloat(p + 32);
    t->fDistance = GetFloat(p + 36);
    t->iCell = GetI32(p + 40);
}

} // namespace fieldfile
