// The engine steps a world start, leave and enter name to the step recorder,
// in their order, shared by the tests that start worlds. The subsystems
// called may name steps of their own in between: compare with Filter.
#pragma once

#include "core/engine/EngineTrace.h"

#include <initializer_list>
#include <set>
#include <string>

namespace worldsteps {

// A world start up to the engine's enter-world step, nothing loaded before.
inline const EngineTraceList START_HEAD = {
    "ResetAntialiasingVariable", "EMeshMgr::ReleaseAll", "ERenderer::ReleaseTextures", "CSoundCache::Clear",
    "GameAI::SelectLevel", "StartLoadingScreen", "ResetDialogs", "EWorldMgr::LoadWorld", "ObjectMgr::LoadOm",
    "EEngine::OnEnterWorld",
};
// EEngine::OnEnterWorld.
inline const EngineTraceList ENTER = {
    "CreatePlantDscPrefabs", "LoadLampDefs", "ResetLampUpdateState", "EPostProcess::CreateResources",
    "ERenderer::LoadTexture", "EPhysicsPanel::LoadTextures", "EPhysicsMirror::CreateWhiteRect",
    "EPhysicsMirror::CreateResources", "EPhysics::Create", "EWater::CreateBuffers", "EWater::BuildSurface",
    "EWater::CreateReflectionTarget", "EWater::CreatePhysics", "ObjectMgr::OnEnterWorld", "SlupMgr::ResetLimits",
    "SlupMgr::LoadForWorld", "SlupMgr::ReadScript", "SlupMgr::ClearCounters", "EEngine::ResolvePendingTies",
    "CPAutoMap::Init", "ClearBezierEnterValues", "ERenderer::Create", "ResetActionContextForWorld",
    "PGroundMgr::LoadTextures", "EPlantMgr::CreateResources", "EPlantGrassMgr::CreateAll", "EEnv::OnEnterWorld",
    "CMainGame::OnEnterWorld", "EEngine::KeyboardDirectModeOn", "LensFlare::ClearValues", "LensFlare::Load",
    "LensFlare::ResetSpriteHeights",
};
// A world start after the enter-world step.
inline const EngineTraceList START_TAIL = {"EConsole::ReapplyVariables", "StartBezierMovers"};
// A world start with a world loaded begins with these, then leaves it.
inline const EngineTraceList LEAVE_HEAD = {"ResetAntialiasingVariable", "EEngine::LeaveWorld"};
// EEngine::LeaveWorld.
inline const EngineTraceList LEAVE = {
    "ClearLampDefs", "RemoveAllLamps", "ResetLampUpdateState", "CloseUpdateThreads", "ETerrain::Release",
    "LensFlare::Release",
    "EPostProcess::Release", "ObjectMgr::ClearCounters", "ObjectMgr::ReleaseBuffers", "ObjectMgr::Clear",
    "EPhysicsPanel::Release", "EPhysicsMirror::ClearState", "EPhysicsMirror::Release",
    "EPhysicsMirror::ReleaseDeviceObject", "SlupMgr::Clear", "EPlantMgr::ReleaseAll", "EPlantGrassMgr::ReleaseAll",
    "PGroundMgr::Reset", "ClearBezierWorldByte", "EEngine::KeyboardDirectModeOff", "EEnv::ClearHourRecords",
    "EEngine::DeleteObject", "EEngine::ForceCameraToLook", "CMainGame::OnLeaveWorld", "EEngine::DeleteAllObjects",
    "FreeBezierNodes", "ERenderer::ReleaseTempCB", "ESkyProjector::Release", "EWater::Release",
    "CSoundMgr::DeleteAllSounds", "CSoundCache::Clear", "CPAutoMap::Release", "EPhysics::Delete",
    "ReleasePlantDscPrefabs",
};

inline EngineTraceList Concat(std::initializer_list<EngineTraceList> parts)
{
    EngineTraceList all;
    for (const EngineTraceList& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The steps of the trace that are among the expected names, in order.
inline EngineTraceList Filter(const EngineTraceList& trace, const EngineTraceList& expected)
{
    const std::set<std::string> names(expected.begin(), expected.end());
    EngineTraceList kept;
    for (const std::string& step : trace)
        if (names.count(step))
            kept.push_back(step);
    return kept;
}

// The whole start of a world: leaving the loaded one first when there is one.
inline EngineTraceList WorldStartSteps(bool worldLoadedBefore)
{
    if (!worldLoadedBefore)
        return Concat({START_HEAD, ENTER, START_TAIL});
    const EngineTraceList restOfStart(START_HEAD.begin() + 1, START_HEAD.end());
    return Concat({LEAVE_HEAD, LEAVE, restOfStart, ENTER, START_TAIL});
}

} // namespace worldsteps
