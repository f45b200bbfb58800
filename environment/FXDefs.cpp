// Effect definitions: the defaults, the effect files "afx\*.afx" read into
// the cache at every world entry, the links between definitions, the two
// blood-drop lists and the report of sprite textures used both additive and
// normal ("!fx_bugs.txt").
#include "environment/FX.h"

#include "core/base/CNumber.h"
#include "core/base/FileDamage.h"
#include "core/base/Log.h"
#include "core/base/ScriptLine.h"
#include "core/base/TextCase.h"
#include "core/base/TextCopy.h"
#include "platform/os/Os.h"
#include "render/Renderer.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* AFX_FOLDER = "afx";
constexpr const char* AFX_PATTERN = "*.afx";
constexpr const char* BLOOD_DROPS_FILE = "scripts\\BloodDrops.txt";
constexpr const char* BLOOD_DROPS_OF_FILE = "scripts\\BloodDropsOF.txt";
constexpr const char* FX_BUGS_FILE = "!fx_bugs.txt";
constexpr size_t NAME_EXTENSION = 4;   // ".afx", cut from a file name longer than that

struct strTypeWord {
    const char* word;
    int32_t type;
};
constexpr strTypeWord kTypeWords[] = {
    {"Sprite", FX_TYPE_SPRITE},
    {"Mesh", FX_TYPE_MESH},
    {"Spark", FX_TYPE_SPARK},
    {"BloodDrop", FX_TYPE_BLOODDROP},
};

struct strVectorKey {
    const char* key;
    vm::Float3 strFXDef::*field;
};
constexpr strVectorKey kVectorKeys[] = {
    {"Pos", &strFXDef::m_vPos},       {"Pos_Rand", &strFXDef::m_vPosRand},
    {"Scale", &strFXDef::m_vScale},   {"Scale_Rand", &strFXDef::m_vScaleRand},
    {"Vel", &strFXDef::m_vVel},       {"Vel_Rand", &strFXDef::m_vVelRand},
};

struct strFloatKey {
    const char* key;
    float strFXDef::*field;
    const char* negativeWarning;   // logged with the definition's name for a value below 0
};
constexpr strFloatKey kFloatKeys[] = {
    {"Hurt_Player", &strFXDef::m_fHurtPlayer, "Ujemny hurt_player dla "},
    {"Explosion_Power", &strFXDef::m_fExplosionPower, "Ujemny explosion_power dla "},
    {"Life_Time", &strFXDef::m_fLifeTime, nullptr},
    {"Life_Time_Rand", &strFXDef::m_fLifeTimeRand, nullptr},
    {"Gravity", &strFXDef::m_fGravity, nullptr},
    {"Grow", &strFXDef::m_fGrow, nullptr},
    {"Disappear_Distance", &strFXDef::m_fDisappearDistance, nullptr},
    {"Spinning_Speed", &strFXDef::m_fSpinSpeed, nullptr},
    {"Spinning_Speed_Rand", &strFXDef::m_fSpinSpeedRand, nullptr},
    {"Accelerate_After", &strFXDef::m_fAccelAfter, nullptr},
    {"Accelerate_Coef", &strFXDef::m_fAccelCoef, nullptr},
    {"Accelerate_For", &strFXDef::m_fAccelFor, nullptr},
    {"Animated_Sprite_FPS", &strFXDef::m_fAnimFPS, nullptr},
};

struct strFlagKey {
    const char* key;
    uint8_t strFXDef::*field;
};
constexpr strFlagKey kFlagKeys[] = {
    {"Spinning_Sprite", &strFXDef::m_bSpinning},
    {"Spin_Left", &strFXDef::m_bSpinLeft},
    {"Spin_Random", &strFXDef::m_bSpinRandom},
    {"Rotation_From_Parent", &strFXDef::m_bRotationFromParent},
    {"Move", &strFXDef::m_bMove},
    {"Additive", &strFXDef::m_bAdditive},
    {"Multiply", &strFXDef::m_bMultiply},
    {"Light_Sprite", &strFXDef::m_bLightSprite},
    {"Use_Rotation", &strFXDef::m_bUseRotation},
    {"Flat_Rotation", &strFXDef::m_bFlatRotation},
    {"Apply_Physics_To_Mesh", &strFXDef::m_bApplyPhysics},
    {"Animated_Sprite_Texture", &strFXDef::m_bAnimated},
};

struct strIntKey {
    const char* key;
    int32_t strFXDef::*field;
};
constexpr strIntKey kIntKeys[] = {
    {"Animated_Sprite_First_Frame", &strFXDef::m_dwFirstFrame},
    {"Animated_Sprite_Num_Frames", &strFXDef::m_dwNumFrames},
};

float TokenFloat(const char* line, int n)
{
    return static_cast<float>(CStrToDouble(GetToken(line, n)));
}

long TokenLong(const char* line, int n)
{
    return CStrToLong(GetToken(line, n));
}

// The definition's name: the part of the path after its last backslash,
// without its last four characters when it is longer than four.
void DefinitionName(const char* path, char (&name)[FX_NAME])
{
    const char* slash = std::strrchr(path, '\\');
    const char* base = slash ? slash + 1 : path;
    size_t length = std::strlen(base);
    if (length > NAME_EXTENSION)
        length -= NAME_EXTENSION;
    const std::string cut(base, length);
    CopyCut(name, cut.c_str());
}

// "dwColor" and "dwAlpha": the key count. Only FX_KEYS keys exist; a larger
// count (a negative one reads as larger) would let the key lines write past
// them, so it is clamped and logged.
uint32_t ReadKeyCount(const strFXDef* def, const char* line, CFileDamage* damage)
{
    const long count = TokenLong(line, 1);
    if (count >= 0 && count <= FX_KEYS)
        return static_cast<uint32_t>(count);
    damage->Note("key counts held to 8");
    char text[SCRIPT_LINE_CHARS + FX_NAME + 64];
    std::snprintf(text, sizeof(text), "%s %s in %s: at most %d keys, %d kept", GetToken(line, 0), GetToken(line, 1),
                  def->m_szName, FX_KEYS, FX_KEYS);
    LogLine(text);
    return FX_KEYS;
}

// The key index of "Color", "Alpha" and their times: -1 unless it is below
// the count read before (never below 0, never FX_KEYS or more).
int32_t KeyIndex(const char* line, uint32_t count, CFileDamage* damage)
{
    const long index = TokenLong(line, 1);
    if (index < 0 || index >= static_cast<long>(count) || index >= FX_KEYS) {
        damage->Note("key lines outside their count skipped");
        return -1;
    }
    return static_cast<int32_t>(index);
}

// Which colour and alpha keys the file gave, to find those it announced
// and never gave (a file cut short ends this way).
struct strKeysGiven {
    uint32_t colours = 0;   // bit i: "Color i"
    uint32_t alphas = 0;    // bit i: "Alpha i"
};

// "After" and "Every": time, name, random addition, while fewer than
// FX_SUBEFFECTS were read.
void ReadSubEffect(const char* line, float* times, float* randoms, char (*names)[FX_NAME], uint32_t* count,
                   CFileDamage* damage)
{
    if (*count >= static_cast<uint32_t>(FX_SUBEFFECTS)) {
        damage->Note("After and Every lines past the table's end skipped");
        return;
    }
    const uint32_t k = (*count)++;
    times[k] = TokenFloat(line, 1);
    CopyCut(names[k], FX_NAME, GetToken(line, 2));
    randoms[k] = TokenFloat(line, 3);
}

bool ReadTableKey(strFXDef* def, const char* line)
{
    for (const strVectorKey& k : kVectorKeys)
        if (IsKeyword(line, k.key)) {
            // A copy: ParseVector3 takes its own tokens from GetLineRest's buffer.
            char rest[SCRIPT_LINE_CHARS + 1];
            CopyCut(rest, GetLineRest(line));
            ParseVector3(rest, &(def->*k.field));
            return true;
        }
    for (const strFloatKey& k : kFloatKeys)
        if (IsKeyword(line, k.key)) {
            def->*k.field = TokenFloat(line, 1);
            if (k.negativeWarning && def->*k.field < 0.0f)
                LogStr2(k.negativeWarning, def->m_szName);
            return true;
        }
    for (const strFlagKey& k : kFlagKeys)
        if (IsKeyword(line, k.key)) {
            def->*k.field = StrCmpNoCase(GetToken(line, 1), "true") == 0 ? 1 : 0;
            return true;
        }
    for (const strIntKey& k : kIntKeys)
        if (IsKeyword(line, k.key)) {
            def->*k.field = static_cast<int32_t>(TokenLong(line, 1));
            return true;
        }
    return false;
}

// One line of an effect file; lines with any other first word are skipped.
void ReadAfxLine(strFXDef* def, const char* line, strKeysGiven* given, CFileDamage* damage)
{
    if (IsKeyword(line, "Type")) {
        const char* word = GetToken(line, 1);
        bool known = false;
        for (const strTypeWord& t : kTypeWords)
            if (StrCmpNoCase(word, t.word) == 0) {
                def->m_dwType = t.type;
                known = true;
            }
        if (!known)
            damage->Note("unknown Type words skipped");
    } else if (IsKeyword(line, "Filename")) {
        if (def->m_dwFiles < static_cast<uint32_t>(FX_FILES_READ))
            CopyCut(def->m_szFiles[def->m_dwFiles++], GetLineRest(line));
        else
            damage->Note("Filename lines past the table's end skipped");
    } else if (IsKeyword(line, "DistortionNormal")) {
        CopyCut(def->m_szDistortionNormal, GetLineRest(line));
    } else if (IsKeyword(line, "dwColor")) {
        def->m_dwColors = ReadKeyCount(def, line, damage);
    } else if (IsKeyword(line, "dwAlpha")) {
        def->m_dwAlphas = ReadKeyCount(def, line, damage);
    } else if (IsKeyword(line, "Color")) {
        const int32_t i = KeyIndex(line, def->m_dwColors, damage);
        if (i >= 0) {
            def->m_vColor[i] = {TokenFloat(line, 2), TokenFloat(line, 3), TokenFloat(line, 4)};
            given->colours |= 1u << i;
        }
    } else if (IsKeyword(line, "Alpha")) {
        const int32_t i = KeyIndex(line, def->m_dwAlphas, damage);
        if (i >= 0) {
            def->m_fAlpha[i] = TokenFloat(line, 2);
            given->alphas |= 1u << i;
        }
    } else if (IsKeyword(line, "Color_Time")) {
        const int32_t i = KeyIndex(line, def->m_dwColors, damage);
        if (i >= 0)
            def->m_fColorTime[i] = TokenFloat(line, 2);
    } else if (IsKeyword(line, "Alpha_Time")) {
        const int32_t i = KeyIndex(line, def->m_dwAlphas, damage);
        if (i >= 0)
            def->m_fAlphaTime[i] = TokenFloat(line, 2);
    } else if (IsKeyword(line, "After")) {
        ReadSubEffect(line, def->m_fAfter, def->m_fAfterRand, def->m_szAfter, &def->m_dwAfter, damage);
    } else if (IsKeyword(line, "Every")) {
        ReadSubEffect(line, def->m_fEvery, def->m_fEveryRand, def->m_szEvery, &def->m_dwEvery, damage);
    } else if (!ReadTableKey(def, line)) {
        damage->SkippedLine(line);
    }
}

// Keys announced by "dwColor" or "dwAlpha" without their "Color" or "Alpha" line.
void CheckKeysGiven(const strFXDef& def, const strKeysGiven& given, CFileDamage* damage)
{
    const uint32_t colours = (1u << def.m_dwColors) - 1u;
    const uint32_t alphas = (1u << def.m_dwAlphas) - 1u;
    if ((given.colours & colours) != colours || (given.alphas & alphas) != alphas)
        damage->Note("announced keys missing");
}

// One blood-drop list: every line with a first token other than "//" is a
// name (cut to its field), until the list is full. A line of blanks counts
// as empty. False when the file cannot be opened.
bool ReadNameList(const char* path, char (*names)[BLOOD_DROP_NAME], uint32_t* count)
{
    CScriptFile file;
    if (!file.Open(path))
        return false;
    char line[SCRIPT_LINE_CHARS + 1];
    while (*count < static_cast<uint32_t>(MAX_BLOOD_DROPS) && file.ReadNextLine(line, SCRIPT_LINE_CHARS)) {
        const char* first = GetToken(line, 0);
        if (!first[0] || std::strcmp(first, "//") == 0)
            continue;
        CopyCut(names[(*count)++], BLOOD_DROP_NAME, line);
    }
    return true;
}

} // namespace

void ClearFxDefinition(strFXDef* def)
{
    *def = strFXDef{};
    def->m_dwTexFlags = 1;
}

void ResetFxDefinition(strFXDef* def)
{
    ClearFxDefinition(def);
    def->m_vScale = {1.0f, 1.0f, 1.0f};
    def->m_fLifeTime = 1.0f;
    def->m_fSpinSpeed = 90.0f;
    def->m_fAnimFPS = 25.0f;
    def->m_dwNumFrames = 64;
    for (int32_t k = 0; k < FX_KEYS; ++k) {
        def->m_vColor[k] = {1.0f, 1.0f, 1.0f};
        def->m_fAlpha[k] = 1.0f;
    }
}

void InitFxDefinition(strFXDef* def)
{
    ResetFxDefinition(def);
}

void CFX::ClearCache()
{
    for (strFXDef& def : m_FXCache)
        ClearFxDefinition(&def);
}

strFXDef* CFX::FindDef(const char* name)
{
    if (!name || !name[0])
        return nullptr;
    for (strFXDef& def : m_FXCache)
        if (def.m_szName[0] && StrCmpNoCase(def.m_szName, name) == 0)
            return &def;
    return nullptr;
}

void CFX::OnEnterWorld()
{
    ClearCache();
    RemoveAllEffects();
    m_dwRecyclable = m_dwSpawned = m_dwFromFreeList = m_dwFromSearch = m_dwDrawn = 0;
    LoadAfxFiles();
    WriteBugReport();
    CreateSparkBuffer();
    CreateTextureParams();
    RebuildFreeList();   // the table is empty: slots 1 to 32
    m_dwSparks = 0;
}

void CFX::LoadAfxFiles()
{
    ClearCache();
    for (const plat::FolderEntry& entry : plat::ListFolder(AFX_FOLDER, AFX_PATTERN)) {
        if (entry.isFolder || entry.name.empty() || entry.name[0] == '.')
            continue;
        const std::string path = std::string(AFX_FOLDER) + "\\" + entry.name;
        ParseAfxFile(path.c_str());
    }
    LinkSubEffects();
    LoadBloodDrops();
}

void CFX::ParseAfxFile(const char* path)
{
    if (!path || !path[0])
        return;
    CScriptFile file;
    if (!file.Open(path))
        return;
    strFXDef* def = nullptr;
    for (strFXDef& entry : m_FXCache)
        if (!entry.m_szName[0]) {
            def = &entry;
            break;
        }
    if (!def) {
        LogLine("MAX_FXCACHE exceeded!");
        LogFileFault(path, "not read, the effect cache is full");
        return;
    }
    ClearFxDefinition(def);
    def->m_bFire = ContainsNoCase(path, "e_ogien") ? 1 : 0;
    DefinitionName(path, def->m_szName);
    CFileDamage damage(path);
    strKeysGiven given;
    char line[SCRIPT_LINE_CHARS + 1];
    while (file.ReadNextLine(line, SCRIPT_LINE_CHARS))
        ReadAfxLine(def, line, &given, &damage);
    CheckKeysGiven(*def, given, &damage);
    damage.CheckEnd(file);
}

void CFX::LinkSubEffects()
{
    // Each count ends as the highest named slot plus one.
    for (strFXDef& def : m_FXCache) {
        def.m_dwAfter = 0;
        def.m_dwEvery = 0;
        for (uint32_t k = 0; k < static_cast<uint32_t>(FX_SUBEFFECTS); ++k) {
            def.m_pAfter[k] = nullptr;
            if (def.m_szAfter[k][0]) {
                def.m_pAfter[k] = FindDef(def.m_szAfter[k]);
                def.m_dwAfter = k + 1;
            }
            def.m_pEvery[k] = nullptr;
            if (def.m_szEvery[k][0]) {
                def.m_pEvery[k] = FindDef(def.m_szEvery[k]);
                def.m_dwEvery = k + 1;
            }
        }
    }
}

void CFX::LoadBloodDrops()
{
    // The lists start empty, so a missing file leaves its list empty.
    std::memset(m_szBloodDrops, 0, sizeof(m_szBloodDrops));
    std::memset(m_szBloodDropsOF, 0, sizeof(m_szBloodDropsOF));
    m_dwBloodDrops = 0;
    m_dwBloodDropsOF = 0;
    if (!ReadNameList(BLOOD_DROPS_FILE, m_szBloodDrops, &m_dwBloodDrops))
        return;   // without the first list the second is not read
    ReadNameList(BLOOD_DROPS_OF_FILE, m_szBloodDropsOF, &m_dwBloodDropsOF);
}

void CFX::CreateTextureParams()
{
    for (int32_t i = 0; i < MAX_BLOOD_DROPS; ++i) {
        // The second list's textures get their parameter buffer made afresh
        // (a failure is logged by the renderer and the texture is used
        // without it).
        if (m_szBloodDropsOF[i][0])
            if (strTexture* texture = Renderer.LoadTexture(m_szBloodDropsOF[i], false, false))
                Renderer.RebuildTextureParams(texture);
        if (m_szBloodDrops[i][0])
            Renderer.GetTexture(m_szBloodDrops[i], false);
    }
}

void CFX::WriteBugReport()
{
    FILE* file = plat::OpenFile(FX_BUGS_FILE, "wt");
    if (!file)
        return;
    bool written = false;
    auto useLine = [file](const strFXDef& def) {
        std::fprintf(file, def.m_bAdditive ? "Jako additive w %s\n" : "Jako normal w %s\n", def.m_szName);
    };
    for (int32_t i = 0; i < MAX_FXCACHE; ++i) {
        const strFXDef& a = m_FXCache[i];
        if (!a.m_szName[0] || a.m_dwType != FX_TYPE_SPRITE)
            continue;
        bool first = true;
        for (int32_t j = i + 1; j < MAX_FXCACHE; ++j) {
            const strFXDef& b = m_FXCache[j];
            if (!b.m_szName[0] || b.m_dwType != FX_TYPE_SPRITE)
                continue;
            if (StrCmpNoCase(a.m_szFiles[0], b.m_szFiles[0]) != 0 || (a.m_bAdditive != 0) == (b.m_bAdditive != 0))
                continue;
            if (first) {
                std::fprintf(file, "*** tekstura %s uzyta jako Additive i Normal!\n", a.m_szFiles[0]);
                useLine(a);
                first = false;
            }
            useLine(b);
            written = true;
        }
    }
    std::fclose(file);
    if (!written)
        plat::RemoveFile(FX_BUGS_FILE);
}
