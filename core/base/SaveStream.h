// Save-stream primitives: raw little-endian values written to and read from
// an open binary file (saved games, the mesh and shader caches). Integers and
// floats are 4 bytes, a boolean 1 byte (0 or 1), a string an int32 length and
// that many characters without terminator, a 3-vector three floats x, y, z.
//
// Every primitive adds the number of bytes it asked to write or read to
// SaveBytesWritten / SaveBytesRead, whatever the file did; their users reset
// and log them. A null file or data pointer makes a primitive do nothing
// (and return false). Each returns true when the whole item was written or
// read; a reader that fails leaves its output as it was, except ReadString,
// which leaves an empty text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace vm { struct Float3; }
struct strOrientation;

constexpr int32_t SAVE_ORIENTATION_BYTES = 116;
// Characters of a stream string: writers cut longer texts to this, so that
// every string they write reads back into a 256-character buffer.
constexpr size_t SAVE_STRING_CHARS = 255;

extern uint32_t SaveBytesWritten;
extern uint32_t SaveBytesRead;

bool WriteBool(FILE* file, bool flag);
bool WriteByte(FILE* file, uint8_t value);
// 8 bytes, IEEE double.
bool WriteDouble(FILE* file, double value);
bool WriteFloat(FILE* file, float value);
bool WriteInt32(FILE* file, int32_t value);
// n int32 values one after another (every one is tried; false when any fails).
bool WriteInt32s(FILE* file, const int32_t* values, size_t n);
bool WriteVector3(const vm::Float3* vector, FILE* file);
// Null text is written as the empty text (length 0); a longer text is cut
// to SAVE_STRING_CHARS characters.
bool WriteString(FILE* file, const char* text);
// n raw bytes (nothing, and true, when n is 0).
bool WriteBytes(FILE* file, const void* data, size_t n);
// Quaternion, rotation matrix copy, forward, right and up axes: 116 bytes.
bool WriteOrientation(FILE* file, const strOrientation* orientation);

// n raw bytes (nothing, and true, when n is 0).
bool ReadBytes(void* buffer, FILE* file, size_t n);
bool ReadInt32(int32_t* buffer, FILE* file);
// n int32 values, all or nothing: on a short read the values are left as they
// were.
bool ReadInt32s(int32_t* values, FILE* file, size_t n);
bool ReadFloat(float* buffer, FILE* file);
bool ReadByte(uint8_t* buffer, FILE* file);
bool ReadDouble(double* buffer, FILE* file);
// Any non-zero byte reads as true.
bool ReadBool(bool* buffer, FILE* file);
bool ReadVector3(vm::Float3* vector, FILE* file);
// A stored length that is negative or does not fit `capacity` with its
// terminator is logged and refused: the buffer gets the empty text, the
// characters are not read, and false tells the caller to refuse the file.
bool ReadString(FILE* file, char* buffer, size_t capacity);
// Reads what WriteOrientation wrote, then rebuilds every derived field from
// the quaternion. On a short read the orientation is left as it was.
bool ReadOrientation(FILE* file, strOrientation* orientation);
