// The effect-file reader (CFX::ParseAfxFile, the links, the report) and the
// two blood-drop lists. The input is cut at its zero bytes: the first part is
// an effect file, the second "scripts\BloodDrops.txt", the third
// "scripts\BloodDropsOF.txt" (a missing part: no such file); an input without
// a zero byte is all three. Every count stays within its table, every text is
// terminated, every link points at a cached definition of that name.
#include "tests/fuzz/FuzzTarget.h"

#include "core/base/TextCase.h"
#include "environment/FX.h"
#include "platform/os/Os.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* AFX_FILE = "afx\\fuzz.afx";
constexpr const char* FIRE_FILE = "afx\\e_ogien_fuzz.afx";
constexpr const char* DROPS_FILE = "scripts\\BloodDrops.txt";
constexpr const char* DROPS_OF_FILE = "scripts\\BloodDropsOF.txt";
constexpr int PARTS = 3;

template <size_t N>
bool Terminated(const char (&text)[N])
{
    return fuzz::IsTerminated(text, N);
}

bool InCache(const strFXDef* def)
{
    return def >= &FX.m_FXCache[0] && def < &FX.m_FXCache[MAX_FXCACHE];
}

void CheckDef(const strFXDef& d)
{
    FUZZ_CHECK(Terminated(d.m_szName) && Terminated(d.m_szDistortionNormal));
    FUZZ_CHECK(d.m_dwFiles <= static_cast<uint32_t>(FX_FILES_READ));
    for (const auto& file : d.m_szFiles)
        FUZZ_CHECK(Terminated(file));
    for (uint32_t k = d.m_dwFiles; k < static_cast<uint32_t>(FX_FILES); ++k)
        FUZZ_CHECK(d.m_szFiles[k][0] == 0);
    FUZZ_CHECK(d.m_dwColors <= static_cast<uint32_t>(FX_KEYS) && d.m_dwAlphas <= static_cast<uint32_t>(FX_KEYS));
    FUZZ_CHECK(d.m_dwAfter <= static_cast<uint32_t>(FX_SUBEFFECTS) && d.m_dwEvery <= static_cast<uint32_t>(FX_SUBEFFECTS));
    FUZZ_CHECK(d.m_dwTexFlags == 1 && d.m_dwBlendFlags == 0);
    FUZZ_CHECK(d.m_bFacingLight == 0 && d.m_bFacingBack == 0);
    for (int k = 0; k < FX_SUBEFFECTS; ++k) {
        FUZZ_CHECK(Terminated(d.m_szAfter[k]) && Terminated(d.m_szEvery[k]));
        // After linking, a slot is named exactly when it lies below its count's
        // highest named slot, and a link names its target.
        if (d.m_szAfter[k][0])
            FUZZ_CHECK(static_cast<uint32_t>(k) < d.m_dwAfter);
        if (d.m_szEvery[k][0])
            FUZZ_CHECK(static_cast<uint32_t>(k) < d.m_dwEvery);
        if (d.m_pAfter[k])
            FUZZ_CHECK(InCache(d.m_pAfter[k]) && StrCmpNoCase(d.m_pAfter[k]->m_szName, d.m_szAfter[k]) == 0);
        else if (d.m_szAfter[k][0])
            FUZZ_CHECK(FX.FindDef(d.m_szAfter[k]) == nullptr);
        if (d.m_pEvery[k])
            FUZZ_CHECK(InCache(d.m_pEvery[k]) && StrCmpNoCase(d.m_pEvery[k]->m_szName, d.m_szEvery[k]) == 0);
        else if (d.m_szEvery[k][0])
            FUZZ_CHECK(FX.FindDef(d.m_szEvery[k]) == nullptr);
    }
    FUZZ_CHECK(d.m_dwType == FX_TYPE_NONE || d.m_dwType == FX_TYPE_SPRITE || d.m_dwType == FX_TYPE_MESH ||
               d.m_dwType == FX_TYPE_SPARK || d.m_dwType == FX_TYPE_BLOODDROP);
    FUZZ_CHECK(d.m_Orientation.qRotation.w == 1.0f);
}

void CheckList(const char (*names)[BLOOD_DROP_NAME], uint32_t count)
{
    FUZZ_CHECK(count <= static_cast<uint32_t>(MAX_BLOOD_DROPS));
    for (uint32_t i = 0; i < static_cast<uint32_t>(MAX_BLOOD_DROPS); ++i) {
        FUZZ_CHECK(fuzz::IsTerminated(names[i], BLOOD_DROP_NAME));
        FUZZ_CHECK((i < count) == (names[i][0] != 0));
    }
}

// Part `index` as the file, the whole input when it has one part, no file
// when the input has fewer parts.
void WritePart(const char* path, const std::vector<std::string>& parts, size_t index)
{
    if (parts.size() == 1)
        index = 0;
    if (index >= parts.size()) {
        plat::RemoveFile(path);
        return;
    }
    fuzz::WriteGameFile(path, reinterpret_cast<const uint8_t*>(parts[index].data()), parts[index].size());
}

} // namespace

FUZZ_TARGET(afx_file)(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        plat::CreateFolder("afx");
        plat::CreateFolder("scripts");
        FX.ClearCache();
        return true;
    }();
    (void)ready;

    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && parts.size() < PARTS)
            parts.emplace_back();
        else
            parts.back() += static_cast<char>(data[i]);
    }
    WritePart(AFX_FILE, parts, 0);
    WritePart(FIRE_FILE, parts, 0);
    WritePart(DROPS_FILE, parts, 1);
    WritePart(DROPS_OF_FILE, parts, 2);

    // The file twice, under two names, so that its sub-effects can name
    // either definition. Only the first two entries are ever filled.
    FX.ParseAfxFile(AFX_FILE);
    FX.ParseAfxFile(FIRE_FILE);
    FX.LinkSubEffects();
    FX.LoadBloodDrops();
    FX.WriteBugReport();

    FUZZ_CHECK(std::strcmp(FX.m_FXCache[0].m_szName, "fuzz") == 0 && FX.m_FXCache[0].m_bFire == 0);
    FUZZ_CHECK(std::strcmp(FX.m_FXCache[1].m_szName, "e_ogien_fuzz") == 0 && FX.m_FXCache[1].m_bFire == 1);
    FUZZ_CHECK(FX.m_FXCache[2].m_szName[0] == 0);
    CheckDef(FX.m_FXCache[0]);
    CheckDef(FX.m_FXCache[1]);
    CheckList(FX.m_szBloodDrops, FX.m_dwBloodDrops);
    CheckList(FX.m_szBloodDropsOF, FX.m_dwBloodDropsOF);
    FUZZ_CHECK(parts.size() != 2 || FX.m_dwBloodDropsOF == 0);   // no second list file

    ClearFxDefinition(&FX.m_FXCache[0]);
    ClearFxDefinition(&FX.m_FXCache[1]);
}
