/*
 * Turns values into fixed byte layouts and back, so that a stream does not depend on how the
 * structures lie in memory. Multi-byte values are encoded into a small local array that goes to
 * WriteRaw in one piece; their readers fill such an array through ReadRaw and decode it only once
 * it is whole. The stream carries no type marks, so items must be read in the order and with the
 * types they were written in.
 */
#include "core/base/SaveStream.h"

#include "core/base/LittleEndian.h"
#include "core/base/Log.h"
#include "core/base/Orientation.h"
#include "platform/math/VMath.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

// Both totals are 32-bit and wrap past 4 GiB. A call refused for a null argument returns before it
// is counted.
uint32_t SaveBytesWritten = 0;
uint32_t SaveBytesRead = 0;

namespace {

bool WriteRaw(FILE* file, const void* data, size_t n)
{
    SaveBytesWritten += static_cast<uint32_t>(n);
    // The test for 0 comes first so that a null pointer with no bytes, as WriteString passes for a
    // null text, never reaches fwrite.
    return n == 0 || std::fwrite(data, 1, n, file) == n;
}

bool ReadRaw(void* data, FILE* file, size_t n)
{
    SaveBytesRead += static_cast<uint32_t>(n);
    return n == 0 || std::fread(data, 1, n, file) == n;
}

// Byte offsets inside the 116-byte orientation record.
constexpr size_t kOrientQuat = 0;
// The quaternion takes 16 bytes and the matrix 64, so the axes start at 80 and follow each other
// 12 bytes apart; 104 + 12 gives the record's 116.
constexpr size_t kOrientMatrix = 16;
constexpr size_t kOrientForward = 80;
constexpr size_t kOrientRight = 92;
constexpr size_t kOrientUp = 104;
static_assert(kOrientUp + 12 == SAVE_ORIENTATION_BYTES, "orientation record size");

void PutVector3(uint8_t* p, const vm::Float3& v)
{
    PutFloat(p, v.x);
    PutFloat(p + 4, v.y);
    PutFloat(p + 8, v.z);
}

vm::Float3 GetVector3(const uint8_t* p)
{
    return vm::Float3{GetFloat(p), GetFloat(p + 4), GetFloat(p + 8)};
}

} // namespace

bool WriteBool(FILE* file, bool flag)
{
    if (!file)
        return false;
    const uint8_t byte = flag ? 1 : 0;
    return WriteRaw(file, &byte, 1);
}

bool WriteFloat(FILE* file, float value)
{
    if (!file)
        return false;
    uint8_t bytes[4];
    PutFloat(bytes, value);
    return WriteRaw(file, bytes, 4);
}

bool WriteByte(FILE* file, uint8_t value)
{
    return file && WriteRaw(file, &value, 1);
}

bool WriteDouble(FILE* file, double value)
{
    if (!file)
        return false;
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    uint8_t bytes[8];
    // The low half goes first, which makes the eight bytes little-endian as a whole: 1.0 has the
    // bits 0x3FF0000000000000 and ends with the bytes F0 3F. ReadDouble joins the halves in the
    // same order.
    PutU32(bytes, static_cast<uint32_t>(bits));
    PutU32(bytes + 4, static_cast<uint32_t>(bits >> 32));
    return WriteRaw(file, bytes, 8);
}

bool WriteInt32(FILE* file, int32_t value)
{
    if (!file)
        return false;
    uint8_t bytes[4];
    PutU32(bytes, static_cast<uint32_t>(value));
    return WriteRaw(file, bytes, 4);
}

bool WriteInt32s(FILE* file, const int32_t* values, size_t n)
{
    bool ok = true;
    for (size_t i = 0; i < n; ++i)
        ok = WriteInt32(file, values[i]) && ok;
    return ok;
}

bool WriteVector3(const vm::Float3* vector, FILE* file)
{
    if (!vector || !file)
        return false;
    uint8_t bytes[12];
    PutVector3(bytes, *vector);
    return WriteRaw(file, bytes, 12);
}

bool WriteString(FILE* file, const char* text)
{
    if (!file)
        return false;
    // strnlen looks at no more than SAVE_STRING_CHARS characters, so a 300-character text is
    // stored with length 255 and the stored length always matches the characters that follow.
    const size_t length = text ? strnlen(text, SAVE_STRING_CHARS) : 0;
    const bool lengthOk = WriteInt32(file, static_cast<int32_t>(length));
    // The characters are tried even when the length failed, so the byte count is the same either
    // way.
    const bool textOk = WriteRaw(file, text, length);
    return lengthOk && textOk;
}

bool WriteBytes(FILE* file, const void* data, size_t n)
{
    if (!file || !data)
        return false;
    return WriteRaw(file, data, n);
}

bool WriteOrientation(FILE* file, const strOrientation* orientation)
{
    if (!file || !orientation)
        return false;
    uint8_t bytes[SAVE_ORIENTATION_BYTES];
    // The fields are placed one by one because the record holds only part of the block: the
    // 4-component axes, qLastRotation and mRotation are left out.
    const vm::Float4& q = orientation->qRotation;
    PutFloat(bytes + kOrientQuat, q.x);
    PutFloat(bytes + kOrientQuat + 4, q.y);
    PutFloat(bytes + kOrientQuat + 8, q.z);
    PutFloat(bytes + kOrientQuat + 12, q.w);
    // Row by row, four bytes an element: row 1, column 2 lands at 16 + (1 * 4 + 2) * 4 = 40.
    // ReadOrientation uses the same formula, so both must change together.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            PutFloat(bytes + kOrientMatrix + (row * 4 + col) * 4, orientation->mRotationCopy.m[row][col]);
    PutVector3(bytes + kOrientForward, orientation->vForward);
    PutVector3(bytes + kOrientRight, orientation->vRight);
    PutVector3(bytes + kOrientUp, orientation->vUp);
    return WriteRaw(file, bytes, sizeof(bytes));
}

bool ReadBytes(void* buffer, FILE* file, size_t n)
{
    if (!buffer || !file)
        return false;
    return ReadRaw(buffer, file, n);
}

bool ReadInt32(int32_t* buffer, FILE* file)
{
    if (!buffer || !file)
        return false;
    uint8_t bytes[4];
    if (!ReadRaw(bytes, file, 4))
        return false;
    *buffer = static_cast<int32_t>(GetU32(bytes));
    return true;
}

bool ReadInt32s(int32_t* values, FILE* file, size_t n)
{
    if (!values || !file)
        return false;
    // The values are gathered here first, because a failure halfway would otherwise leave the
    // caller with a mix of new and old ones.
    std::vector<int32_t> read(n);
    for (int32_t& value : read)
        if (!ReadInt32(&value, file))
            return false;
    std::copy(read.begin(), read.end(), values);
    return true;
}

bool ReadByte(uint8_t* buffer, FILE* file)
{
    return buffer && file && ReadRaw(buffer, file, 1);
}

bool ReadDouble(double* buffer, FILE* file)
{
    if (!buffer || !file)
        return false;
    uint8_t bytes[8];
    if (!ReadRaw(bytes, file, 8))
        return false;
    *buffer = std::bit_cast<double>(static_cast<uint64_t>(GetU32(bytes)) | static_cast<uint64_t>(GetU32(bytes + 4)) << 32);
    return true;
}

bool ReadFloat(float* buffer, FILE* file)
{
    if (!buffer || !file)
        return false;
    uint8_t bytes[4];
    if (!ReadRaw(bytes, file, 4))
        return false;
    *buffer = GetFloat(bytes);
    return true;
}

bool ReadBool(bool* buffer, FILE* file)
{
    if (!buffer || !file)
        return false;
    uint8_t byte = 0;
    if (!ReadRaw(&byte, file, 1))
        return false;
    *buffer = byte != 0;
    return true;
}

bool ReadVector3(vm::Float3* vector, FILE* file)
{
    if (!vector || !file)
        return false;
    uint8_t bytes[12];
    if (!ReadRaw(bytes, file, 12))
        return false;
    *vector = GetVector3(bytes);
    return true;
}

bool ReadString(FILE* file, char* buffer, size_t capacity)
{
    if (!file || !buffer || capacity == 0)
        return false;
    // Emptied before the first read, so that a missing or refused length also leaves a terminated
    // text.
    buffer[0] = 0;
    int32_t length = 0;
    if (!ReadInt32(&length, file))
        return false;
    // The stored length is checked against the caller's buffer before any
    // character is read: a bad one refuses the read instead of overrunning.
    if (length < 0 || static_cast<size_t>(length) >= capacity) {
        // The last place belongs to the terminator: a 256-character buffer accepts length 255 and
        // refuses 256. The stream now stands just behind the length, so the caller cannot simply
        // read the next item.
        LogInt("Bad string length in save stream: ", length);
        return false;
    }
    if (length == 0)
        return true;
    if (!ReadRaw(buffer, file, static_cast<size_t>(length))) {
        // A short read may already have put characters into the buffer without a terminator, so
        // the text is emptied again.
        buffer[0] = 0;
        return false;
    }
    buffer[length] = 0;
    return true;
}

bool ReadOrientation(FILE* file, strOrientation* orientation)
{
    if (!file || !orientation)
        return false;
    uint8_t bytes[SAVE_ORIENTATION_BYTES];
    // The whole record is read before the first field is assigned, which keeps a short read from
    // leaving a half-loaded orientation.
    if (!ReadRaw(bytes, file, sizeof(bytes)))
        return false;
    orientation->qRotation = vm::Float4{GetFloat(bytes + kOrientQuat), GetFloat(bytes + kOrientQuat + 4),
                                        GetFloat(bytes + kOrientQuat + 8), GetFloat(bytes + kOrientQuat + 12)};
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            orientation->mRotationCopy.m[row][col] = GetFloat(bytes + kOrientMatrix + (row * 4 + col) * 4);
    orientation->vForward = GetVector3(bytes + kOrientForward);
    orientation->vRight = GetVector3(bytes + kOrientRight);
    orientation->vUp = GetVector3(bytes + kOrientUp);
    // The stored matrix and axes follow from the quaternion; rebuilding keeps
    // every cached field (the rotation matrix and 4-component axes too) in
    // step with it instead of leaving them from before the load.
    UpdateOrientation(orientation);
    return true;
}
