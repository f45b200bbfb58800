// Benchmark programs that time the drawn frame while the player drives a
// sample vehicle: the climb into the cab as the game's get-in starts it, and
// the median of the timed frames.
#pragma once

#include "bench/SampleWorldStart.h"
#include "core/objects/Object.h"
#include "physics/Physics.h"
#include "physics/vehicles/PhysicsMirror.h"
#include "player/Player.h"

#include <algorithm>
#include <vector>

namespace drivingbench {

constexpr int CLIMB_FRAMES = 600;   // at most, until the player sits in the cab

inline void Frames(int count)
{
    for (int i = 0; i < count; ++i)
        RunMainLoopFrame();
}

// The player beside the vehicle's left door, then the climb into the cab
// as the game's get-in starts it (the climb, the door, the seat), until he
// sits in it.
inline bool ClimbInto(HOBJECT vehicle)
{
    const vm::Float3 right = vehicle->Orientation.vRight;
    vm::Float3 door{vehicle->vPosition.x - right.x * 2.2f, vehicle->vPosition.y + 1.8f,
                    vehicle->vPosition.z - right.z * 2.2f};
    Player.TeleportTo(&door);
    Frames(15);
    Player.m_hTransitionVehicle = vehicle;
    Player.m_bTransition = 1;
    Player.m_bTransitionIn = 1;
    Player.m_iTransitionPhase = 0;
    Player.m_fTransitionProgress = 0.0f;
    Player.m_fTransitionStepTimer = 0.0f;
    Physics.WarpPlayer(&Player.m_vPosition);
    EPhysicsMirror::Enable(vehicle);
    for (int i = 0; i < CLIMB_FRAMES && !Player.m_bJazda; ++i)
        RunMainLoopFrame();
    return Player.m_bJazda && Player.m_hObject == vehicle;
}

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    const size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + middle, values.end());
    const double upper = values[middle];
    if (values.size() % 2)
        return upper;
    return (upper + *std::max_element(values.begin(), values.begin() + middle)) * 0.5;
}

} // namespace drivingbench
