// "scripts\animation_descriptions.txt": per model file, animations to play
// faster, slower or backwards. Read once at engine start, consulted when a
// model's animations are converted.
#include "render/skin/SkinModel.h"

#include "core/base/CNumber.h"
#include "core/base/ScriptLine.h"
#include "core/base/TextCase.h"
#include "core/console/Console.h"
#include "platform/os/Os.h"

#include <cmath>
#include <cstdio>

namespace {

// Keeps a fixed table of speed and direction overrides, keyed by model and animation name.
// LoadAnimationDescriptions remembers the latest model line and has AddDescription append an entry
// for each accepted animation line below it. ConvertAnimation looks entries up through
// FindAnimationDescription, so loading has to come before models are converted. Loading adds to
// what the table already holds; ClearAnimationDescriptions empties it.
constexpr char DESCRIPTION_FILE[] = "scripts\\animation_descriptions.txt";
constexpr float MAX_ANIMATION_SPEED = 100.0f;

strAnimationDescription s_Descriptions[MAX_ANIMATION_DESCRIPTIONS];
uint32_t s_dwDescriptions = 0;

// "animation <name> <speed>": the speed's size is the factor (at most 100),
// its sign the direction.
void AddDescription(const char* model, const char* line)
{
    char name[SCRIPT_TOKEN_BUFFER];
    std::snprintf(name, sizeof(name), "%s", GetToken(line, 1));
    const double speed = CStrToDouble(GetToken(line, 2));
    // A speed of 0 would make the animation last for ever: such an entry is refused.
    if (speed == 0.0) {
        LogStr4("Animation description with speed 0 refused: ", model, " ", name);
        return;
    }
    // There is no bounds check here: the caller makes sure that a slot is free. A speed of -1.5 is
    // stored as 1.5 with bReversed 1, and -250 as 100 with bReversed 1.
    strAnimationDescription& entry = s_Descriptions[s_dwDescriptions++];
    CopySkinName(entry.szModel, sizeof(entry.szModel), model, "Model");
    CopySkinName(entry.szAnimation, sizeof(entry.szAnimation), name, "Animation");
    entry.fSpeed = std::fmin(static_cast<float>(std::fabs(speed)), MAX_ANIMATION_SPEED);
    entry.bReversed = speed < 0.0 ? 1 : 0;
}

} // namespace

void LoadAnimationDescriptions()
{
    CScriptFile file;
    if (!file.Open(DESCRIPTION_FILE))
        return;
    char model[SKIN_NAME] = {};
    // Animation lines before the first model line are skipped, as they have no model to belong to.
    bool haveModel = false;
    char line[SCRIPT_LINE_CHARS + 1];
    for (;;) {
        file.ReadLine(line, SCRIPT_LINE_CHARS);
        if (IsKeyword(line, "model")) {
            CopySkinName(model, sizeof(model), GetLineRest(line), "Model");
            haveModel = true;
        } else if (haveModel && IsKeyword(line, "animation")) {
            if (s_dwDescriptions >= MAX_ANIMATION_DESCRIPTIONS) {
                Console.Print("MAX_ANIMATION_DESCRIPTIONS exceeded!");
                break;
            }
            AddDescription(model, line);
            if (s_dwDescriptions >= MAX_ANIMATION_DESCRIPTIONS) {
                Console.Print("MAX_ANIMATION_DESCRIPTIONS exceeded!");
                break;
            }
        }
        if (file.AtEnd())
            break;
    }
}

void ClearAnimationDescriptions()
{
    // Only the count is reset. Pointers returned earlier by FindAnimationDescription still point
    // into the table, where the next load overwrites the entries.
    s_dwDescriptions = 0;
}

int AnimationDescriptionCount()
{
    return static_cast<int>(s_dwDescriptions);
}

const strAnimationDescription* FindAnimationDescription(const strSkinMesh* model, const char* animation)
{
    if (!model || !animation)
        return nullptr;
    // Both names are compared without regard to case, and the first of several matching entries
    // wins.
    for (uint32_t i = 0; i < s_dwDescriptions; ++i) {
        const strAnimationDescription& entry = s_Descriptions[i];
        if (StrCmpNoCase(entry.szModel, model->szName) == 0 && StrCmpNoCase(entry.szAnimation, animation) == 0)
            return &entry;
    }
    return nullptr;
}
