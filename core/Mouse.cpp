/*
 * Tracks whether the mouse is created and converts its state to and from a fixed byte block. Bytes
 * are placed by explicit offsets and shifts, so the block depends neither on struct padding nor on
 * the host's byte order.
 */
#include "core/Mouse.h"

#include <bit>
#include <cstring>

EMouse::EMouse() = default;
EMouse::~EMouse() = default;

void EMouse::Create() { m_bCreated = 1; }

void EMouse::Release() { m_bCreated = 0; }

namespace {

constexpr size_t BLOCK_DOUBLES = 8;   // offset of the first double

void PutDouble(uint8_t* p, double value)
{
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<uint8_t>(bits >> (8 * i));
}

double GetDouble(const uint8_t* p)
{
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<uint64_t>(p[i]) << (8 * i);
    return std::bit_cast<double>(bits);
}

} // namespace

void WriteMouseBlock(const strMouseState& state, uint8_t out[MOUSE_BLOCK_BYTES])
{
    // Clears bytes 4-7 and 56-79, which nothing below writes.
    std::memset(out, 0, MOUSE_BLOCK_BYTES);
    std::memcpy(out, state.buttons, MOUSE_BUTTONS);
    // This order fixes each double's place: pitch, at index 1, starts at byte 16. ReadMouseBlock
    // must list the fields in the same order.
    const double values[] = {state.yaw, state.pitch, state.wheel, state.moveX, state.moveY, state.moveWheel};
    for (size_t i = 0; i < 6; ++i)
        PutDouble(out + BLOCK_DOUBLES + 8 * i, values[i]);
}

void ReadMouseBlock(const uint8_t in[MOUSE_BLOCK_BYTES], strMouseState* state)
{
    std::memcpy(state->buttons, in, MOUSE_BUTTONS);
    double* values[] = {&state->yaw, &state->pitch, &state->wheel, &state->moveX, &state->moveY, &state->moveWheel};
    for (size_t i = 0; i < 6; ++i)
        *values[i] = GetDouble(in + BLOCK_DOUBLES + 8 * i);
}
