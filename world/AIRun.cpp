// Running the AI scripts: the per-frame update of the selected level, the
// chain of an action's condition and command steps, actions run by name, and
// the scripts' hiding and showing of objects.
#include "world/GameAI.h"

#include "core/base/MathUtil.h"
#include "core/base/TextCase.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/objects/ObjectOps.h"
#include "render/frame/Camera.h"
#include "world/GameAIState.h"
#include "world/MainGame.h"

#include <cmath>
#include <cstdio>

namespace {

// The world scripts start at this start-up frame; actions run by name after
// the other.
constexpr uint32_t SCRIPTS_FIRST_FRAME = 15;
// The test is "at or below", so actions can be run by name from frame 12 on, while the per-frame
// scripts wait for frame 15.
constexpr uint32_t ACTIVATE_AFTER_FRAME = 11;
// Distances at or below this and counter times at or below the other make
// their conditions pass without a test.
constexpr float DISTANCE_TESTED_ABOVE = 1.0f;
constexpr float COUNTER_TESTED_ABOVE = 0.001f;
constexpr uint32_t DEACTIVATED_FLAGS = 128;

HOBJECT FindNamed(const char* name) { return Engine.FindObjectByName(name, false, false); }

// Measured in three dimensions from the camera, not from the player's body. Callers must pass an
// existing object.
float CameraDistance(HOBJECT object)
{
    vm::Float3 p{};
    GetObjectPosition(object, &p);
    const vm::Float3& c = g_Camera.vPosition;
    const float dx = p.x - c.x, dy = p.y - c.y, dz = p.z - c.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// NotACondition covers commands and also conditions let through untested. RunAction hands both to
// RunCommand, where a condition kind has no case and does nothing, so the chain goes on just as
// after Holds.
enum class ETest { Fails, Holds, NotACondition };

// The condition tests of a step, in the order they are tried.
ETest TestCondition(const strAIAction* step)
{
    switch (step->kind) {
    case EAIStep::IfSet:
        return GameAI::TestVariable(step->text) ? ETest::Holds : ETest::Fails;
    case EAIStep::IfNotSet:
        return GameAI::TestVariable(step->text) ? ETest::Fails : ETest::Holds;
    case EAIStep::IfActionHostile:
    case EAIStep::IfSeenByHostile:
        return ETest::Fails;
    case EAIStep::IfHostileNearer:
        return step->number > DISTANCE_TESTED_ABOVE ? ETest::Fails : ETest::NotACondition;
    // A missing object fails both tests, so "farther" does not hold for something that is gone.
    // Both comparisons are strict: at a distance of exactly 20, neither "nearer than 20" nor
    // "farther than 20" holds.
    case EAIStep::IfMeshNearer:
    case EAIStep::IfMeshFarther: {
        if (step->number <= DISTANCE_TESTED_ABOVE)
            return ETest::NotACondition;
        const HOBJECT object = FindNamed(step->text);
        if (!object)
            return ETest::Fails;
        const float distance = CameraDistance(object);
        const bool holds = step->kind == EAIStep::IfMeshNearer ? distance < step->number : distance > step->number;
        return holds ? ETest::Holds : ETest::Fails;
    }
    case EAIStep::IfIntGreater:
    case EAIStep::IfIntLess: {
        if (step->number == 0.0f)
            return ETest::Holds;
        // An int variable that does not exist fails the test, whereas the counter tests below let
        // the chain pass in that case.
        const strVariable* variable = GameAI::FindVariable(step->text);
        if (!variable)
            return ETest::Fails;
        const float value = static_cast<float>(variable->value);
        const bool holds = step->kind == EAIStep::IfIntGreater ? value > step->number : value < step->number;
        return holds ? ETest::Holds : ETest::Fails;
    }
    case EAIStep::IfCounterGreater:
    case EAIStep::IfCounterLess: {
        const strVariable* variable = GameAI::FindVariable(step->text);
        // The lookup comes first but a missing counter is no error: the step counts as no
        // condition and the chain continues.
        if (step->number <= COUNTER_TESTED_ABOVE || !variable)
            return ETest::NotACondition;
        const bool holds = step->kind == EAIStep::IfCounterGreater ? variable->counter > step->number
                                                                   : variable->counter < step->number;
        return holds ? ETest::Holds : ETest::Fails;
    }
    case EAIStep::IfPlayerSeenBy:
    case EAIStep::IfPlayerHas:
        return ETest::Fails;
    case EAIStep::IfHit: {
        if (!GameAI::WasShot(step->text))
            return ETest::Fails;
        if (g_Settings.Debug > 2)
            LogStr3("Sprawdzono postrzal obiektu ", step->text, " - TRUE!");
        return ETest::Holds;
    }
    case EAIStep::IfAction:
        return ETest::Fails;
    // Kinds without a case of their own arrive here, commands above all, and do not stop the
    // chain.
    default:
        return ETest::NotACondition;
    }
}

// Needs an object of the skinned mesh type with the name in text; word2 names the animation. A
// failure is logged and the chain still continues, because RunCommand does not look at the
// outcome.
void PlayStepAnimation(const strAIAction* step)
{
    const HOBJECT object = FindNamed(step->text);
    if (!object) {
        LogStr3("Object to set anim ", step->text, " NOT found!");
        return;
    }
    if (object->ObjectType != OBJECT_SKINMESH) {
        LogStr3("Object to set anim ", step->text, " is NOT a skinmesh!");
        return;
    }
    PlayObjectAnimation(object, step->word2, step->kind == EAIStep::SetAnimLoop ? 1 : 0, 1.0f);
    if (g_Settings.Debug > 1)
        LogStr4("Anim ", step->text, " set to ", step->word2);
}

void AttachStepObject(const strAIAction* step)
{
    if (g_Settings.Debug) {
        // The fixed words take 26 characters, so the 32 leave room for them and the terminator.
        // snprintf cuts whatever would still be too long.
        char line[3 * AI_WORD_CHARS + AI_TEXT_CHARS + 32];
        std::snprintf(line, sizeof(line), "Attachuje %s do %s na sokecie %s", step->text, step->word2, step->word3);
        Console.Print(line);
    }
    const HOBJECT object = FindNamed(step->text);
    if (!object) {
        Console.Print("Nie znaleziono obiektu do attachowania!");
        return;
    }
    Engine.TieObject(object, true, step->word2, step->word3);
}

// The int variable's value grows (inc) or shrinks (dec) by the amount.
void StepIntVariable(const strAIAction* step)
{
    // The variable is looked up by name alone. This changes its value field; the time that Update
    // adds goes to the separate counter field.
    strVariable* variable = GameAI::FindVariable(step->text);
    if (!variable)
        return;
    // A script's amount and the sum are held to the int32 range.
    const int32_t amount = TruncateToInt32(step->number);
    // Dec adds the negated amount: a value of 5 less 8 gives -3. INT32_MIN has no positive
    // counterpart in 32 bits, and negating it would overflow, so INT32_MAX stands in for it.
    variable->value = step->kind == EAIStep::Inc ? AddClamped(variable->value, amount)
                                                 : AddClamped(variable->value, amount == INT32_MIN ? INT32_MAX : -amount);
}

// Runs a command step; false when the run ends there (a world start).
bool RunCommand(const strAIAction* step)
{
    switch (step->kind) {
    case EAIStep::StartWorld:
        // The run ends here whether or not the name was accepted, so steps placed after a world
        // start have no effect.
        if (IsWorldNameAccepted(step->text))
            Engine.SetWorldToStart(step->text);
        return false;
    case EAIStep::Set: GameAI::Set(step->text, nullptr); break;
    case EAIStep::Unset: GameAI::Unset(step->text, nullptr); break;
    case EAIStep::Deactivate: GameAI::Deactivate(step->text); break;
    case EAIStep::Activate: GameAI::Activate(step->text); break;
    case EAIStep::SetAnim:
    case EAIStep::SetAnimLoop: PlayStepAnimation(step); break;
    case EAIStep::Inc:
    case EAIStep::Dec: StepIntVariable(step); break;
    case EAIStep::Print: Console.Print(step->text); break;
    case EAIStep::AttachObject: AttachStepObject(step); break;
    default: break;   // the other commands pass without effect
    }
    return true;
}

} // namespace

// Conditions are tested as they are reached, not beforehand. In a chain "if a, print, if b" with a
// set and b not set, the print has already happened when the run returns false. True means that
// the chain ran to its end or reached a world start; Update takes it as done.
bool GameAI::RunAction(strAIAction* action)
{
    for (const strAIAction* step = action; step; step = step->pChain) {
        switch (TestCondition(step)) {
        case ETest::Fails: return false;
        // This continue goes to the next step of the loop, while the break below leaves just the
        // switch and lets the step run as a command.
        case ETest::Holds: continue;
        case ETest::NotACondition: break;
        }
        if (!RunCommand(step))
            return true;
    }
    return true;
}

void GameAI::Update()
{
    strGameAIState& s = g_GameAIState;
    // While the scripts are held back, counters stand still and recorded hits are not cleared
    // here.
    if (!s_bActive || !s.pSelected || MainGame.m_StartupFrames < SCRIPTS_FIRST_FRAME)
        return;
    const float frameTime = Engine.m_FrameTime;
    // Counters advance before the actions run, so their conditions see the time of this frame
    // included.
    for (strVariable* variable = s.pVariables; variable; variable = variable->next)
        if (variable->type == VARIABLE_COUNTER)
            variable->counter += frameTime;
    // The level's list also holds the later steps of each chain, which have no name; the name test
    // keeps them from being started as actions. New records go to the front of the list, so the
    // action read last runs first.
    for (strAIAction* action = s.pSelected->pSteps; action; action = action->next) {
        if (!action->name[0] || action->bEditorOnly || (action->bOnce && action->bDone))
            continue;
        // A once-action whose condition failed gets false and is tried again next frame. For the
        // other actions the mark is written but does not hold them back.
        action->bDone = RunAction(action);
    }
    // Hits are cleared after the whole pass, so two actions testing the same object both see the
    // hit.
    ClearHitEvents();
}

void ActivateAIAction(const char* name)
{
    strAILevel* level = g_GameAIState.pSelected;
    if (!name || !level || MainGame.m_StartupFrames <= ACTIVATE_AFTER_FRAME)
        return;
    // Runs all actions of that name in the selected level, ignoring case. The once and editor
    // marks are not looked at and bDone is not written, so a once-action can be repeated this way
    // and still run in Update.
    for (strAIAction* action = level->pSteps; action; action = action->next)
        if (action->name[0] && StrCmpNoCase(action->name, name) == 0)
            GameAI::RunAction(action);
}

void GameAI::Deactivate(const char* objectName)
{
    const HOBJECT object = FindNamed(objectName);
    if (!object) {
        LogStr2("GameAI.Deactivate can't find object ", objectName ? objectName : "");
        return;
    }
    // A second call must stop here: it would save the hidden state's flags over the real ones, and
    // Activate could no longer bring them back.
    if (object->bAIDeactivated)
        return;
    object->dwAISavedFlags = object->dwFlags;
    object->bVisible = 0;
    object->dwFlags = DEACTIVATED_FLAGS;
    object->bAIDeactivated = 1;
}

void GameAI::Activate(const char* objectName)
{
    const HOBJECT object = FindNamed(objectName);
    if (!object) {
        LogStr2("GameAI.Activate can't find object ", objectName ? objectName : "");
        return;
    }
    // Objects that the scripts have not hidden are left alone, since their saved flags have no
    // meaning.
    if (!object->bAIDeactivated)
        return;
    SetObjectFlags(object->dwAISavedFlags, object, 0xFFFFFFFFu);
    object->bVisible = 1;
    object->bAIDeactivated = 0;
}
