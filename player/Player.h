// The player on foot and in vehicles.
//
// Stand-in until the player and machine work subsystem is built: the player
// stands still at the origin on foot; what the engine reads of him (position,
// driving state and speed, current object, the tracked object) and the
// on-foot mouse look are kept as plain fields. The player subsystem replaces
// this unit.
#pragma once

#include "core/ObjectHandle.h"
#include "platform/math/VMath.h"

#include <cstdint>
#include <cstdio>

struct strTexture;

constexpr int32_t PLAYER_STANCE_CROUCHED = 3;

class CPlayer {
public:
    CPlayer();
    virtual ~CPlayer();
    CPlayer(const CPlayer&) = delete;
    CPlayer& operator=(const CPlayer&) = delete;

    // The on-foot camera (stand-in: the camera stands at the world's "home"
    // object, when there is one).
    void UpdateFootCamera();
    // The player's frame: only the physics step until the player exists.
    void Update();
    // The player's world set-up and clean-up; nothing until the player exists.
    void OnEnterWorld();
    void OnLeaveWorld();
    // The player section of a saved game (stand-in: moves no bytes until the
    // player subsystem adds its section); false when it cannot be read.
    bool Save(FILE* file);
    bool Load(FILE* file);

    vm::Float3 m_vPosition{0.0f, 0.0f, 0.0f};
    uint8_t m_bJazda = 0;                   // set while the player drives
    // Set while the player sleeps (the clock runs at sleep speed); the
    // environment clears it at 6:00. Nothing sets it until the player exists.
    uint8_t m_bSleeping = 0;
    float m_fSpeed = 0.0f;                  // m/s
    HOBJECT m_hCurrentObject = nullptr;     // his figure on foot or the vehicle he drives
    HOBJECT m_hTrackedObject = nullptr;     // the object the player tracks, or null
    // The object under the player's feet, found by his downward ray test;
    // the stand-in's test finds nothing below.
    HOBJECT m_hGroundObject = nullptr;
    HOBJECT m_hHome = nullptr;              // the player's home object, null when the world has none
    vm::Float3 m_vFreeCameraPosition{0.0f, 0.0f, 0.0f};   // the free camera ("Mucha"), set by "goto"
    strTexture* m_pPaletteTexture = nullptr;   // "palette_texture.dds", handed over at world entry
    uint8_t m_bTrackedObjectMoved = 0;      // raised when that object moves
    uint8_t m_bTransition = 0;              // a get-in, get-out or hitching sequence runs
    uint8_t m_bGettingIn = 0;
    int32_t m_iStance = 0;                  // crouch or stance value (PLAYER_STANCE_CROUCHED: crouched)
    // Mouse-look deltas of the frame, cleared before the look runs.
    float m_fLookDeltaX = 0.0f;
    float m_fLookDeltaY = 0.0f;

    // What world actions set (stand-ins: recorded, nothing moves the player).
    // Moves the player, on foot or with his vehicle, to the position.
    void TeleportTo(const vm::Float3* position);
    // The walking player stays within the radius of where he stands now.
    void SetMovementRadius(float radius);
    // Walks the player along the named bezier path.
    void StartBezierMove(const char* bezierName, bool running);
    void StopBezierMove();
    // The player rides on the named object with the named animation, or stops.
    void StartMovingOnObject(const char* objectName, const char* animation);
    void StopMovingOnObject();
    uint8_t m_bMovingOnObject = 0;
    float m_fMouseInertia = 0.0f;
    uint8_t m_bMovementRadius = 0;          // the movement-radius limit is on
    vm::Float3 m_vMovementCentre{0.0f, 0.0f, 0.0f};
    float m_fMovementRadius = 0.0f;
    uint8_t m_bBezierWalk = 0;
    float m_fHeightValue = 0.0f;
    float m_fCameraYaw = 0.0f;              // radians about the vertical axis
};

extern CPlayer& Player;
