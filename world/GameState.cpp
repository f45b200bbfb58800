/*
 * Converts the running game's record to and from a fixed 84-byte image and moves that image
 * through a save file. Writing encodes first and then writes the whole block; reading fetches the
 * whole block before decoding any of it. The encoder and the decoder repeat the same literal
 * offsets, so a field moved in one must move in the other.
 */
#include "world/GameState.h"

#include "core/base/LittleEndian.h"
#include "core/base/SaveStream.h"

#include <cstring>

// Plain data: usable before the global objects are built.
strGameState g_GameState;

void EncodeGameState(const strGameState& s, uint8_t out[GAME_STATE_BYTES])
{
    // Bytes 17 to 19, 37 to 39 and 69 to 71 belong to no field; without this they would carry
    // leftover stack contents into the file.
    std::memset(out, 0, GAME_STATE_BYTES);
    PutI32(out + 0, s.SpeedRange);
    out[4] = s.OldManual;
    out[5] = s.Cvt;
    out[6] = s.CvtValue;
    out[7] = s.CvtSwitch2;
    PutI32(out + 8, s.ManualGears);
    PutI32(out + 12, s.ManualRanges);
    out[16] = s.GameFailed;
    PutI32(out + 20, s.FailText);
    PutI32(out + 24, s.RadishCount);
    std::memcpy(out + 28, s.Unused, sizeof(s.Unused));
    out[36] = s.Byte36;
    PutFloat(out + 40, s.PlayTime);
    PutFloat(out + 44, s.SteeringSpeedOption);
    PutFloat(out + 48, s.SteeringReturnOption);
    PutFloat(out + 52, s.ControllerSteeringOption);
    PutI32(out + 56, s.FreePlayFlag);
    PutI32(out + 60, s.Money);
    PutI32(out + 64, s.Loan);
    out[68] = s.WeatherStationOwned;
    // The three floats start at 72, 76 and 80, so the last one ends exactly at byte 84.
    for (int i = 0; i < 3; ++i)
        PutFloat(out + 72 + 4 * i, s.Forecast[i]);
}

void DecodeGameState(const uint8_t in[GAME_STATE_BYTES], strGameState* s)
{
    s->SpeedRange = GetI32(in + 0);
    s->OldManual = in[4];
    s->Cvt = in[5];
    s->CvtValue = in[6];
    s->CvtSwitch2 = in[7];
    s->ManualGears = GetI32(in + 8);
    s->ManualRanges = GetI32(in + 12);
    s->GameFailed = in[16];
    s->FailText = GetI32(in + 20);
    s->RadishCount = GetI32(in + 24);
    std::memcpy(s->Unused, in + 28, sizeof(s->Unused));
    s->Byte36 = in[36];
    s->PlayTime = GetFloat(in + 40);
    s->SteeringSpeedOption = GetFloat(in + 44);
    s->SteeringReturnOption = GetFloat(in + 48);
    s->ControllerSteeringOption = GetFloat(in + 52);
    s->FreePlayFlag = GetI32(in + 56);
    s->Money = GetI32(in + 60);
    s->Loan = GetI32(in + 64);
    s->WeatherStationOwned = in[68];
    for (int i = 0; i < 3; ++i)
        s->Forecast[i] = GetFloat(in + 72 + 4 * i);
}

bool WriteGameState(FILE* file, const strGameState& state)
{
    uint8_t bytes[GAME_STATE_BYTES];
    EncodeGameState(state, bytes);
    return WriteBytes(file, bytes, sizeof(bytes));
}

bool ReadGameState(FILE* file, strGameState* state)
{
    uint8_t bytes[GAME_STATE_BYTES];
    // A null record is tested first, so the file position does not move for it.
    if (!state || !ReadBytes(bytes, file, sizeof(bytes)))
        return false;
    DecodeGameState(bytes, state);
    return true;
}
