// The record of the running game (84 bytes, saved whole): money, loan, play
// time, the failed-mission flag and the player's stored states.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct strGameState {
    // The driven vehicle's gearbox, set by getting in and changed by the
    // driving keys; the vehicle keeps its gear, range and direction itself.
    int32_t SpeedRange = 0;            // cruise speed range 0 (none) .. 4
    uint8_t OldManual = 0;             // the "old_manual" gearbox
    uint8_t Cvt = 0;                   // the CVT drive ("CVT"); cleared by a new game and a join
    uint8_t CvtValue = 0;              // the "CVT" line's number is non-zero; cleared likewise
    uint8_t CvtSwitch2 = 0;            // the second CVT switch; cleared likewise
    int32_t ManualGears = 0;           // the "manual" gear count
    int32_t ManualRanges = 0;          // the "manual" range count
    uint8_t GameFailed = 0;            // blocks saving and the player's mouse look
    int32_t FailText = 0;              // failure text number (0 none)
    // The console's "rzodkiew" counter (0 or more). It takes the first of the
    // record's unused words, so it is saved with the record while every
    // other field keeps its place.
    int32_t RadishCount = 0;
    uint8_t Unused[8] = {};
    uint8_t Byte36 = 0;                // cleared by a new game and a join
    float PlayTime = 0.0f;             // seconds, grown in every in-game frame
    // Handling options of the options page (sliders 0..1).
    float SteeringSpeedOption = 0.5f;
    float SteeringReturnOption = 0.5f;
    float ControllerSteeringOption = 0.5f;
    int32_t FreePlayFlag = 0;          // 0 career, 1 free play
    int32_t Money = 20000;
    int32_t Loan = 0;
    uint8_t WeatherStationOwned = 0;
    float Forecast[3] = {};
};

static_assert(sizeof(strGameState) == 84, "game state record is 84 bytes");
static_assert(offsetof(strGameState, OldManual) == 4 && offsetof(strGameState, CvtSwitch2) == 7 &&
                  offsetof(strGameState, ManualGears) == 8 && offsetof(strGameState, ManualRanges) == 12 &&
                  offsetof(strGameState, SteeringSpeedOption) == 44 &&
                  offsetof(strGameState, ControllerSteeringOption) == 52,
              "player fields of the game state");
static_assert(offsetof(strGameState, GameFailed) == 16 && offsetof(strGameState, RadishCount) == 24 &&
                  offsetof(strGameState, Byte36) == 36 && offsetof(strGameState, PlayTime) == 40 &&
                  offsetof(strGameState, Money) == 60 && offsetof(strGameState, WeatherStationOwned) == 68,
              "game state field offsets");

extern strGameState g_GameState;

// The record as saved games store it: 84 bytes, field by field at the
// offsets above, little-endian, the gaps zero.
constexpr size_t GAME_STATE_BYTES = 84;
void EncodeGameState(const strGameState& state, uint8_t out[GAME_STATE_BYTES]);
void DecodeGameState(const uint8_t in[GAME_STATE_BYTES], strGameState* state);
// Through the save-stream primitives (byte counters included); false on a
// failed write or a short read (the record is then left as it was).
bool WriteGameState(FILE* file, const strGameState& state);
bool ReadGameState(FILE* file, strGameState* state);
