// The environment: time of day, calendar, weather, sky, light and fog.
//
// Stand-in until the environment is built (environment and world effects):
// time does not pass and the weather does not change; only the value the
// engine clears every frame is kept. The environment subsystem replaces this
// unit.
#pragma once

class EEnv {
public:
    EEnv();
    virtual ~EEnv();
    EEnv(const EEnv&) = delete;
    EEnv& operator=(const EEnv&) = delete;

    // The time of day of a frame; the engine passes 0.
    void Update(int mode);
    void UpdateWeather();

    // Cleared by the engine every frame and by the wind randomiser; saved
    // with the environment.
    float m_fWindValue = 0.0f;
};

extern EEnv& Env;
