// The engine: frame clock, quit request, world-start request, and the
// engine's share of every frame.
#pragma once

#include <cstdint>

constexpr int ENGINE_EXIT_TEXT = 256;
constexpr int ENGINE_WORLD_NAME = 132;

class EEngine {
public:
    EEngine();
    virtual ~EEngine();
    EEngine(const EEngine&) = delete;
    EEngine& operator=(const EEngine&) = delete;

    void Init();
    bool UpdateFrameTime();
    bool Update();
    void Shutdown();

    // Queues a world to start at the end of the frame.
    void SetWorldToStart(const char* worldName);
    // Sets the quit flag with a text to show after shut-down.
    void Quit(const char* exitText);

    uint64_t GetTickMs() const { return m_Tick; }

    // Frame timing
    double m_LastTime = 0.0;
    float m_RateAccumulator = 0.0f;
    float m_LastRates[3] = {};
    float m_AverageRate = 0.0f;
    uint32_t m_FramesInWindow = 0;
    float m_FrameTime = 0.0f;
    uint32_t m_FrameNumber = 0;
    uint64_t m_Tick = 0;
    uint64_t m_PrevTick = 0;
    uint64_t m_CounterTicksPerMs = 0;
    int64_t m_CounterAtConstruction = 0;
    float m_WorldClock = 0.0f;
    uint8_t m_bWorldClockRunning = 0;

    // Requests and state flags
    uint8_t m_bInitialised = 0;
    uint8_t m_bQuit = 0;
    uint8_t m_bExitText = 0;
    char m_ExitText[ENGINE_EXIT_TEXT] = {};
    uint8_t m_bWorldLoading = 0;
    uint8_t m_bWorldLoaded = 0;
    uint8_t m_bWorldReady = 0;
    char m_WorldToStart[ENGINE_WORLD_NAME] = {};
    char m_CurrentWorld[256] = {};
};

extern EEngine& Engine;

// Starts the world named by m_WorldToStart (unloads the previous one).
void StartWorld();
