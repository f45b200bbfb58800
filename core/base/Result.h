// The game's own result codes for the functions that report success or a
// failure kind as a signed 32-bit value (0 or more is success).
#pragma once

#include <cstdint>

using GResult = int32_t;

constexpr GResult G_OK = 0;
constexpr GResult G_FALSE = 1;
constexpr GResult G_FAIL = static_cast<GResult>(0x80004005u);
constexpr GResult G_INVALIDARG = static_cast<GResult>(0x80070057u);
constexpr GResult G_OUTOFMEMORY = static_cast<GResult>(0x8007000Eu);
constexpr GResult G_NOTIMPL = static_cast<GResult>(0x80004001u);
// Failure kinds named after system errors (Windows error numbers with the
// 0x8007 prefix): files, data and support.
constexpr GResult G_FILE_NOT_FOUND = static_cast<GResult>(0x80070002u);
constexpr GResult G_ACCESS_DENIED = static_cast<GResult>(0x80070005u);
constexpr GResult G_INVALID_DATA = static_cast<GResult>(0x8007000Du);
constexpr GResult G_HANDLE_EOF = static_cast<GResult>(0x80070026u);
constexpr GResult G_NOT_SUPPORTED = static_cast<GResult>(0x80070032u);

constexpr bool Succeeded(GResult r) { return r >= 0; }
constexpr bool Failed(GResult r) { return r < 0; }
