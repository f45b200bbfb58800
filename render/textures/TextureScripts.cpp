// The texture scripts, which give the descriptions their material
// attributes, and the substitute lists.
#include "render/textures/TextureScripts.h"

#include "core/base/CNumber.h"
#include "core/base/ScriptLine.h"
#include "core/base/TextCase.h"
#include "core/base/TextMgr.h"
#include "core/console/Console.h"
#include "platform/os/Os.h"
#include "render/textures/TextureScan.h"
#include "render/textures/TextureTable.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Reads the script files line by line and stores what they say in the table's two lists. In a
// texture script a "texture" line selects a description, and the lines after it are matched
// against ATTRIBUTES, whose member pointers tell ApplyAttribute which field to write. The
// descriptions must be registered before the scripts are read, since an unknown name ends the
// reading of its script. The substitutes file makes records of its own and needs no descriptions.
// Both readers share ReadTextureScriptLine, but treat a last line without a line end differently.
constexpr char TEXTURE_SCRIPT[] = "scripts\\textures.txt";
constexpr char TEXTURE_SCRIPT_FOLDER[] = "scripts\\textures";
constexpr char SUBSTITUTES_SCRIPT[] = "scripts\\texture_substitutes.txt";

// Selects the case in ApplyAttribute. Name, Number and Flag write the one field a row points to;
// Frame and Specular write more than one field and need no pointer.
enum class EAttribute : uint8_t { Name, Number, Flag, Frame, Specular };

// One row of the keyword table. The member pointer that belongs to `kind` must be set, because
// ApplyAttribute uses it without a test; the others are null.
struct strAttributeKeyword {
    const char* keyword;
    EAttribute kind;
    char (strTextureDesc::*name)[TEXTURE_DESC_NAME_CHARS];
    float strTextureDesc::*number;
    uint8_t strTextureDesc::*flag;
};

constexpr strAttributeKeyword Name(const char* k, char (strTextureDesc::*field)[TEXTURE_DESC_NAME_CHARS])
{
    return {k, EAttribute::Name, field, nullptr, nullptr};
}
constexpr strAttributeKeyword Number(const char* k, float strTextureDesc::*field)
{
    return {k, EAttribute::Number, nullptr, field, nullptr};
}
constexpr strAttributeKeyword Flag(const char* k, uint8_t strTextureDesc::*field)
{
    return {k, EAttribute::Flag, nullptr, nullptr, field};
}

// The keywords after "texture", in the order each line is tested.
constexpr strAttributeKeyword ATTRIBUTES[] = {
    {"animation_frame", EAttribute::Frame, nullptr, nullptr, nullptr},
    Number("animation_speed", &strTextureDesc::animationSpeed),
    Flag("ray_of_light", &strTextureDesc::rayOfLight),
    Number("appear_distance", &strTextureDesc::appearDistance),
    Name("normal", &strTextureDesc::normal),
    Flag("bdisplace", &strTextureDesc::bdisplace),
    Number("detail_density", &strTextureDesc::detailDensity),
    Flag("detail_as_normal", &strTextureDesc::detailAsNormal),
    Number("normal_density", &strTextureDesc::normalDensity),
    Flag("fully_bright_in_normal_mask", &strTextureDesc::fullyBrightInNormalMask),
    Name("add_water", &strTextureDesc::addWater),
    Number("add_water_height", &strTextureDesc::addWaterHeight),
    Number("add_water_density", &strTextureDesc::addWaterDensity),
    Number("add_water_param", &strTextureDesc::addWaterHeight),
    Flag("transparent", &strTextureDesc::transparent),
    Flag("translucent", &strTextureDesc::translucent),
    Flag("additive", &strTextureDesc::additive),
    Flag("2sided", &strTextureDesc::twoSided),
    Flag("2_sided", &strTextureDesc::twoSided),
    Name("environmental", &strTextureDesc::environmental),
    {"specular", EAttribute::Specular, nullptr, nullptr, nullptr},
    Flag("Specular_In_Detail_Mask", &strTextureDesc::specularInDetailMask),
    Flag("do_not_render", &strTextureDesc::doNotRender),
    Flag("do_not_cast_shadow", &strTextureDesc::doNotCastShadow),
    Name("detail", &strTextureDesc::detail),
};

// Copies a name into a field of `size` characters, cut to fit.
void StoreName(char* field, size_t size, const char* name)
{
    // One place is kept for the terminator: a 300-character name in a 256-character field leaves
    // 255. `size` must not be 0, or size - 1 wraps round.
    const size_t n = std::min(std::strlen(name), size - 1);
    std::memcpy(field, name, n);
    field[n] = 0;
}

void ApplyAttribute(const strAttributeKeyword& a, const char* line, strTextureDesc* d)
{
    switch (a.kind) {
    case EAttribute::Name:
        StoreName(d->*a.name, TEXTURE_DESC_NAME_CHARS, GetLineRest(line));
        break;
    case EAttribute::Number:
        d->*a.number = static_cast<float>(CStrToDouble(GetLineRest(line)));
        break;
    case EAttribute::Flag:
        // The keyword alone sets the flag: the rest of the line is not read, and no keyword sets a
        // flag back to 0.
        d->*a.flag = 1;
        break;
    case EAttribute::Frame:
        if (d->frameCount >= MAX_DESC_ANIMATION_FRAMES)
            break;   // the 128th and later frames are ignored
        if (!d->pAnimationFrames)
            d->pAnimationFrames = new strAnimationFrames{};
        // frameCount is the next free row: the first frame goes to row 0, the 127th to row 126.
        StoreName(d->pAnimationFrames->names[d->frameCount], ANIMATION_FRAME_CHARS, GetLineRest(line));
        ++d->frameCount;
        break;
    case EAttribute::Specular:
        // "specular 1 32": the second value is the power; the first is not used.
        d->specular = 1;
        // Tokens count from 0, so token 2 of "specular 1 32" is "32". Without it the power keeps
        // its value, 24.0 from NewTextureDescription unless an earlier line changed it.
        if (GetToken(line, 2)[0])
            d->specularPower = static_cast<float>(CStrToDouble(GetToken(line, 2)));
        break;
    }
}

// The name less its last four characters when it is longer than four, cut to fit.
void StoreSubstituteListName(char* field, const char* name)
{
    const size_t n = std::strlen(name);
    // "bialy.tga" is stored as "bialy", while a name of four characters or fewer stays whole. The
    // limit leaves room for the terminator in 64 characters.
    const size_t keep = std::min(n > 4 ? n - 4 : n, static_cast<size_t>(SUBSTITUTE_NAME_CHARS - 1));
    std::memcpy(field, name, keep);
    field[keep] = 0;
}

} // namespace

ETextureLineEnd ReadTextureScriptLine(FILE* file, char* buffer, int maxChars)
{
    int n = 0;
    // Full stands unless the loop leaves early. With maxChars 256 a 300-character line comes back
    // as 256 characters and then 44; a line of exactly 256 is followed by an empty one, since its
    // line end is still unread.
    ETextureLineEnd end = ETextureLineEnd::Full;
    while (n < maxChars) {
        int c = std::getc(file);
        if (c == EOF) {
            end = ETextureLineEnd::EndOfFile;
            break;
        }
        if (c == '\n') {
            end = ETextureLineEnd::Newline;
            break;
        }
        if (c == '\r') {
            // A CR ends the line only when LF follows. After a lone CR the character read ahead
            // goes back to the file and the CR is stored like an ordinary character.
            const int next = std::getc(file);
            if (next == '\n') {
                end = ETextureLineEnd::Newline;
                break;
            }
            if (next != EOF)
                std::ungetc(next, file);
        }
        buffer[n++] = c == '\t' ? ' ' : static_cast<char>(c);
    }
    buffer[n] = 0;
    return end;
}

void ETextureTable::ReadTextureScripts()
{
    // textures.txt comes first, so a file of the folder that describes the same texture again
    // overwrites the names and numbers it gives and adds to the frames.
    ReadTextureScript(TEXTURE_SCRIPT);
    for (const plat::FolderEntry& entry : plat::ListFolder(TEXTURE_SCRIPT_FOLDER, "*.txt")) {
        if (entry.isFolder || entry.name.empty() || entry.name[0] == '.')
            continue;
        ReadTextureScript((std::string(TEXTURE_SCRIPT_FOLDER) + "\\" + entry.name).c_str());
    }
}

void ETextureTable::ReadTextureScript(const char* fileName)
{
    FILE* f = plat::OpenFile(fileName, "rt");
    if (!f)
        return;
    strTextureDesc* current = nullptr;
    char line[TEXTURE_SCRIPT_LINE_CHARS + 1];
    // The line at which the end of the file is reached is not used: the last
    // line counts only when a line end follows it.
    while (ReadTextureScriptLine(f, line, TEXTURE_SCRIPT_LINE_CHARS) != ETextureLineEnd::EndOfFile) {
        // Expanded before the keyword tests, so a key can supply the keyword as well as the value.
        TextMgr.ExpandKeys(line, sizeof(line));
        if (IsKeyword(line, "texture")) {
            const char* name = GetLineRest(line);
            strTextureDesc* d = FindTextureDescription(name);
            if (!d) {
                // The rest of this script describes textures that may not be
                // the ones meant: it is not read.
                LogStr2(name, " - tekstury nie ma, a jest opis!");
                break;
            }
            if (d->defined)
                LogStr4(d->fileName, " - Kolejny wpis (", fileName, ")");
            d->defined = 1;
            current = d;
            continue;
        }
        if (!current)
            continue;
        // The loop does not stop at a match: each row whose keyword IsKeyword accepts is applied.
        for (const strAttributeKeyword& a : ATTRIBUTES)
            if (IsKeyword(line, a.keyword))
                ApplyAttribute(a, line, current);
    }
    std::fclose(f);
}

void ETextureTable::ReadTextureSubstitutes()
{
    // Lists already held are not freed here; the new ones go in front of them and are therefore
    // found first.
    ReadSubstitutesFile(true);
}

void ETextureTable::ReadSubstitutesFile(bool expandKeys)
{
    FILE* f = plat::OpenFile(SUBSTITUTES_SCRIPT, "rt");
    if (!f)
        return;
    strTextureSubstitutes* current = nullptr;   // the newest list
    char line[SUBSTITUTES_LINE_CHARS + 1];
    for (;;) {
        // Unlike the texture scripts, the last line counts without a line end.
        const ETextureLineEnd end = ReadTextureScriptLine(f, line, SUBSTITUTES_LINE_CHARS);
        if (expandKeys)
            TextMgr.ExpandKeys(line, sizeof(line));
        if (IsKeyword(line, "texture")) {
            strTextureSubstitutes* list = new strTextureSubstitutes{};
            StoreSubstituteListName(list->name, GetLineRest(line));
            list->next = m_pSubstitutes;
            if (m_pSubstitutes)
                m_pSubstitutes->prev = list;
            m_pSubstitutes = list;
            current = list;
        } else if (IsKeyword(line, "substitute") && current && current->count < MAX_TEXTURE_SUBSTITUTES) {
            // The 32nd and later substitutes of a texture are ignored.
            StoreName(current->substitutes[current->count++], SUBSTITUTE_NAME_CHARS, GetLineRest(line));
        }
        if (end == ETextureLineEnd::EndOfFile)
            break;
    }
    std::fclose(f);
}

strTextureSubstitutes* ETextureTable::FindTextureSubstitutes(const char* name) const
{
    const size_t n = name ? std::strlen(name) : 0;
    if (n < 4)
        return nullptr;
    char wanted[TEXTURE_NAME_CHARS];
    std::snprintf(wanted, sizeof(wanted), "%.*s", static_cast<int>(n - 4), name);
    // Two lists for one texture are not joined: the one read later is nearer the head and wins.
    for (strTextureSubstitutes* list = m_pSubstitutes; list; list = list->next)
        if (StrCmpNoCase(list->name, wanted) == 0)
            return list;
    return nullptr;
}

void ETextureTable::FreeTextureSubstitutes()
{
    while (m_pSubstitutes) {
        strTextureSubstitutes* next = m_pSubstitutes->next;
        delete m_pSubstitutes;
        m_pSubstitutes = next;
    }
}
