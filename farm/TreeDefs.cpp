/*
 * Reads the orchard script into the table Defs and keeps the seedling stock that goes into a saved
 * game. In Read a "tree" line opens a definition and the value lines after it fill the newest one,
 * so the order of lines matters. Faulty lines are noted in a CFileDamage and reading goes on,
 * except that one tree too many ends it. SeedlingStock is separate from the definitions: Reset and
 * Read leave it alone, while Save and Load handle nothing else.
 */
#include "farm/TreeDefs.h"

#include "core/base/CNumber.h"
#include "core/base/FileDamage.h"
#include "core/base/Log.h"
#include "core/base/SaveStream.h"
#include "core/base/ScriptLine.h"
#include "platform/os/Os.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* SCRIPT = "scripts\\orchard.txt";
constexpr const char* MODEL_FOLDER = "prefabs\\orchard\\";

// Copies the text into a field of `capacity` characters with its end mark;
// a longer text is cut there, with a line naming what was cut.
void CopyCut(char* field, size_t capacity, const char* text, const char* what, CFileDamage* damage)
{
    const size_t length = std::strlen(text);
    // One place is kept for the end mark: a field of 8 keeps "plum_tr" of "plum_tree". The
    // capacity must be at least 1, since 0 - 1 would wrap to a huge unsigned number.
    const size_t kept = std::min(length, capacity - 1);
    std::memcpy(field, text, kept);
    field[kept] = 0;
    if (kept < length) {
        LogStr4("TreeDefs: ", what, " cut: ", field);
        damage->Note("names cut to their field");
    }
}

// Appends "prefabs\orchard\" and the value to a model list of `count`
// entries; a missing file is reported and stays in the list.
void AddModel(char (*list)[TREE_DEF_PATH_CHARS], uint32_t* count, const char* value, CFileDamage* damage)
{
    if (*count >= static_cast<uint32_t>(TREE_DEF_MODELS)) {
        damage->Note("models past the 8th of a list left out");
        return;
    }
    // Larger than the list's field on purpose of the cut check: a path too long for the field
    // reaches CopyCut still too long, so the cut is logged and noted there.
    char path[TREE_DEF_PATH_CHARS + SCRIPT_LINE_CHARS];
    std::snprintf(path, sizeof(path), "%s%s", MODEL_FOLDER, value);
    char* model = list[*count];
    CopyCut(model, TREE_DEF_PATH_CHARS, path, "model path", damage);
    ++*count;
    // Tests the path as stored, so one that was cut to its field is looked up in its cut form.
    if (!plat::FileExists(model)) {
        LogStr2(model, " DOES NOT exist!");
        damage->Note("models not found");
    }
}

// Must name each value keyword that Read handles; one left out here would be treated as an unknown
// line and skipped before its branch is reached.
constexpr const char* VALUE_KEYWORDS[] = {"price", "plonek", "bush", "seedling_name", "seedling",
                                          "small_tree", "grown_tree", "fruits"};

bool IsValueLine(const char* line)
{
    for (const char* keyword : VALUE_KEYWORDS)
        if (IsKeyword(line, keyword))
            return true;
    return false;
}

// A definition without a grown-tree model has nothing to show when grown
// (a file cut short ends this way).
void CheckGrown(const strTreeDef& def, CFileDamage* damage)
{
    if (def.dwGrownTrees == 0)
        damage->Note("trees without a grown_tree line");
}

} // namespace

int32_t TreeDefs::SeedlingStock[MAX_TREE_DEFS] = {};
strTreeDef TreeDefs::Defs[MAX_TREE_DEFS] = {};
uint32_t TreeDefs::dwDefs = 0;

void TreeDefs::ClearDef(strTreeDef* def)
{
    if (def)
        *def = strTreeDef{};
}

void TreeDefs::Reset()
{
    // Entries past the count need no clearing, because Read clears each entry as it takes it into
    // use.
    const uint32_t used = std::min<uint32_t>(dwDefs, MAX_TREE_DEFS);
    for (uint32_t i = 0; i < used; ++i)
        ClearDef(&Defs[i]);
    dwDefs = 0;
}

void TreeDefs::Read()
{
    // Done before the script is opened, so a missing script leaves no definitions instead of the
    // previous ones.
    Reset();
    CScriptFile file;
    if (!file.Open(SCRIPT)) {
        LogLine("NO TreeDefs script!");
        return;
    }
    CFileDamage damage(SCRIPT);
    char line[SCRIPT_LINE_CHARS + 1];
    while (file.ReadNextLine(line, SCRIPT_LINE_CHARS)) {
        const char* value = GetLineRest(line);
        if (IsKeyword(line, "tree")) {
            if (dwDefs >= static_cast<uint32_t>(MAX_TREE_DEFS)) {
                LogLine("MAX_TREE_DEFS EXCEEDED!");
                damage.Note("trees past the 16th left out");
                break;
            }
            // A definition is complete only when the next one begins. The check stands after the
            // full-table test, so on that break the last definition is still unchecked and gets
            // its one check after the loop.
            if (dwDefs > 0)
                CheckGrown(Defs[dwDefs - 1], &damage);
            strTreeDef& def = Defs[dwDefs++];
            ClearDef(&def);
            CopyCut(def.szName, sizeof(def.szName), value, "tree name", &damage);
            continue;
        }
        if (!IsValueLine(line)) {
            damage.SkippedLine(line);
            continue;
        }
        // Until the first "tree" line the other keywords are ignored.
        if (dwDefs == 0) {
            damage.Note("value lines before the first tree skipped");
            continue;
        }
        strTreeDef& def = Defs[dwDefs - 1];
        if (IsKeyword(line, "price"))
            def.fPrice = static_cast<float>(CStrToDouble(value));
        if (IsKeyword(line, "plonek"))
            def.fPlonek = static_cast<float>(CStrToDouble(value));
        // The negative value is noted but stays in the definition as read.
        if ((IsKeyword(line, "price") || IsKeyword(line, "plonek")) && CStrToDouble(value) < 0.0)
            damage.Note("negative prices or yields");
        if (IsKeyword(line, "bush"))
            def.bBush = CStrToLong(value) != 0 ? 1 : 0;
        if (IsKeyword(line, "seedling_name"))
            CopyCut(def.szSeedlingName, sizeof(def.szSeedlingName), value, "seedling name", &damage);
        // These are separate tests, not an else chain, so the code relies on IsKeyword telling
        // "seedling" from "seedling_name".
        if (IsKeyword(line, "seedling"))
            AddModel(def.szSeedlings, &def.dwSeedlings, value, &damage);
        if (IsKeyword(line, "small_tree"))
            AddModel(def.szSmallTrees, &def.dwSmallTrees, value, &damage);
        if (IsKeyword(line, "grown_tree"))
            AddModel(def.szGrownTrees, &def.dwGrownTrees, value, &damage);
        if (IsKeyword(line, "fruits")) {
            // Fruit belongs to a grown-tree model: before the first one of
            // the definition there is nothing to attach it to.
            if (def.dwGrownTrees == 0) {
                LogStr4("TreeDefs: fruits before any grown_tree ignored: ", def.szName, " ", value);
                damage.Note("fruits lines before any grown_tree skipped");
                continue;
            }
            // Fruit goes to the newest grown tree: after two grown_tree lines the index is 1, the
            // second model's own fruit list.
            const uint32_t grown = def.dwGrownTrees - 1;
            AddModel(def.szFruits[grown], &def.dwFruits[grown], value, &damage);
        }
    }
    if (dwDefs > 0 && dwDefs <= static_cast<uint32_t>(MAX_TREE_DEFS))
        CheckGrown(Defs[dwDefs - 1], &damage);
    damage.CheckEnd(file);
    damage.Report();
    LogLine("TreeDefs read ok");
}

// Writes the full MAX_TREE_DEFS numbers whatever dwDefs is, so the amount of data does not depend
// on how many trees the script has.
bool TreeDefs::Save(FILE* file) { return WriteInt32s(file, SeedlingStock, MAX_TREE_DEFS); }
bool TreeDefs::Load(FILE* file) { return ReadInt32s(SeedlingStock, file, MAX_TREE_DEFS); }
