/*
 * Reads plant descriptions from a script into one shared table, makes a prefab object for each
 * that names a model, and looks records up by name. Record 0 is kept blank as the answer for
 * unknown names, so real plants start at 1 and dwCount includes the blank one. The table must be
 * read before prefabs are created. Prefabs must be released before the table is cleared or read
 * again, since both overwrite records and lose the handles in them.
 */
#include "farm/PlantDsc.h"

#include "core/base/CNumber.h"
#include "core/base/FileDamage.h"
#include "core/base/ScriptLine.h"
#include "core/base/TextCase.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/objects/Object.h"

#include <cstdio>

strPlantDscTable PlantDsc;

namespace {

constexpr const char* PLANTS_FILE = "scripts\\plants.txt";
constexpr const char* HELD = "values held to their range";

// The value of a keyword line held to lo..hi. A value that is no number at
// all ("nan") takes the lower bound, so that no placement reads one.
float ClampedFloat(const char* line, float lo, float hi, CFileDamage* damage)
{
    // With a range of 0 to 1, a value of 1.5 is noted as damage and becomes 1.
    const float v = static_cast<float>(CStrToDouble(GetToken(line, 1)));
    if (v >= lo && v <= hi)
        return v;
    damage->Note(HELD);
    return v > hi ? hi : lo;
}

} // namespace

void ClearPlantDscs()
{
    for (strPlantDsc& dsc : PlantDsc.Records)
        dsc = strPlantDsc{};
    PlantDsc.dwCount = 1;
}

void ReadPlantDscs()
{
    CScriptFile file;
    // If the file cannot be opened, the table stays as it was.
    if (!file.Open(PLANTS_FILE))
        return;
    // Only the blank record is reset here; each other record is cleared when a plant line claims
    // it.
    PlantDsc.Records[0] = strPlantDsc{};
    PlantDsc.dwCount = 1;
    CFileDamage damage(PLANTS_FILE);
    char line[SCRIPT_LINE_CHARS + 1];
    while (file.ReadNextLine(line, SCRIPT_LINE_CHARS)) {
        if (IsKeyword(line, "plant")) {
            // Reading stops altogether, since the value lines that follow would otherwise land on
            // the last plant kept.
            if (PlantDsc.dwCount >= MAX_PLANT_DSC) {
                Console.Print("MAX_PLANT_DSC EXCEEDED!");
                damage.Note("plants past the 254th left out");
                return;
            }
            strPlantDsc& dsc = PlantDsc.Records[PlantDsc.dwCount++];
            dsc = strPlantDsc{};
            std::snprintf(dsc.szName, sizeof(dsc.szName), "%s", GetToken(line, 1));
            continue;
        }
        const bool value = IsKeyword(line, "LOD") || IsKeyword(line, "move") || IsKeyword(line, "random_position") ||
                           IsKeyword(line, "random_rotation") || IsKeyword(line, "random_height");
        if (!value) {
            damage.SkippedLine(line);
            continue;
        }
        // The value lines belong to the last plant: none before the first.
        if (PlantDsc.dwCount < 2) {
            damage.Note("value lines before the first plant skipped");
            continue;
        }
        strPlantDsc& last = PlantDsc.Records[PlantDsc.dwCount - 1];
        if (IsKeyword(line, "LOD"))
            std::snprintf(last.szLOD, sizeof(last.szLOD), "%s", GetToken(line, 1));
        if (IsKeyword(line, "move"))
            last.move = ClampedFloat(line, 0.0f, 1.0f, &damage);
        if (IsKeyword(line, "random_position"))
            last.random_position = ClampedFloat(line, 0.0f, 1.0f, &damage);
        if (IsKeyword(line, "random_rotation")) {
            const long v = CStrToLong(GetToken(line, 1));
            // Compared as a long before the cast, so a huge number is held to 1 or -1 instead of
            // wrapping.
            last.random_rotation = v < -1 ? -1 : (v > 1 ? 1 : static_cast<int32_t>(v));
            if (v < -1 || v > 1)
                damage.Note(HELD);
        }
        if (IsKeyword(line, "random_height"))
            last.random_height = ClampedFloat(line, 0.0f, 1.0f, &damage);
    }
    damage.CheckEnd(file);
}

void CreatePlantDscPrefabs()
{
    for (uint32_t i = 1; i < PlantDsc.dwCount && i < PLANT_DSC_RECORDS; ++i) {
        strPlantDsc& dsc = PlantDsc.Records[i];
        // A plant without a LOD line gets no prefab.
        if (!dsc.szLOD[0])
            continue;
        strObjectParams params;
        params.ObjectType = OBJECT_MESH;
        params.iFlags = 128;
        params.iFlags2 = 0;
        std::snprintf(params.szFileName, sizeof(params.szFileName), "%s", dsc.szLOD);
        params.vPosition = vm::Float3{0.0f, PLANT_DSC_PREFAB_Y, 0.0f};
        dsc.hPrefab = Engine.AddObject(&params);
    }
}

void ReleasePlantDscPrefabs()
{
    for (uint32_t i = 1; i < PlantDsc.dwCount && i < PLANT_DSC_RECORDS; ++i) {
        strPlantDsc& dsc = PlantDsc.Records[i];
        if (dsc.hPrefab)
            Engine.DeleteObject(dsc.hPrefab);
        // Cleared so that a second release does not delete the same object again.
        dsc.hPrefab = nullptr;
    }
}

strPlantDsc* FindPlantDsc(const char* name)
{
    // The result is never null: an empty, null or unknown name gives the blank record.
    if (!name || !name[0])
        return &PlantDsc.Records[0];
    // Case is ignored, and of two plants with the same name the earlier one is found.
    for (uint32_t i = 0; i < PlantDsc.dwCount && i < PLANT_DSC_RECORDS; ++i)
        if (StrCmpNoCase(PlantDsc.Records[i].szName, name) == 0)
            return &PlantDsc.Records[i];
    return &PlantDsc.Records[0];
}
