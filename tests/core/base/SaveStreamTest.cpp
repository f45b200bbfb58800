// Save-stream primitives: the exact little-endian bytes, round trips with the
// byte counters, refused string lengths, short reads and the 116-byte
// orientation record.
#include "core/base/Orientation.h"
#include "core/base/SaveStream.h"
#include "core/console/Console.h"
#include "platform/math/VMath.h"
#include "tests/platform/MathExpect.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Each test works on its own temporary file and on the global counters SaveBytesWritten and
// SaveBytesRead, which the fixture zeroes beforehand. Bytes go one of two ways: the writers fill
// the file and Contents hands back the image, or Load plants hand-made bytes for the readers. Both
// helpers leave the file at its start, so reads can follow at once. Neither resets the counters,
// so a test that checks a count after several loads zeroes them itself. The later tests apply the
// same scheme to the orientation record, whose derived fields are rebuilt on reading.
class SaveStream : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_File = std::tmpfile();
        ASSERT_NE(m_File, nullptr);
        // The counters are globals that outlive a test, so without this the exact totals checked
        // below would depend on which tests ran before.
        SaveBytesWritten = 0;
        SaveBytesRead = 0;
    }
    void TearDown() override
    {
        // A fatal assertion in SetUp or Load can leave the pointer null, and TearDown still runs
        // then; fclose must not be given a null stream.
        if (m_File)
            std::fclose(m_File);
    }

    // Everything written so far; the file is then positioned at its start.
    Bytes Contents()
    {
        // The stream is used for writing and reading, and C requires a flush or a reposition
        // between the two directions.
        std::fflush(m_File);
        std::rewind(m_File);
        Bytes out;
        // An int keeps the byte 0xFF (255) apart from EOF; a char could end the loop at the first
        // 0xFF, such as those in the stored -2.
        int c;
        while ((c = std::fgetc(m_File)) != EOF)
            out.push_back(static_cast<uint8_t>(c));
        // Clears the end-of-file state left by the loop, so that readers called next start at byte
        // 0.
        std::rewind(m_File);
        return out;
    }

    // Replaces the file's contents and positions it at the start.
    void Load(const Bytes& bytes)
    {
        // A new file is opened instead of overwriting the old one, so no tail of longer earlier
        // contents can remain. The byte counters are left as they are.
        std::fclose(m_File);
        m_File = std::tmpfile();
        ASSERT_NE(m_File, nullptr);
        // An empty vector may return a null data pointer, so the write is skipped.
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), m_File);
        std::rewind(m_File);
    }

    // Shows how many bytes a reader consumed, independently of what it added to SaveBytesRead.
    long Position() { return std::ftell(m_File); }

    FILE* m_File = nullptr;
};

float FloatAt(const Bytes& b, size_t offset)
{
    // Builds the word low byte first by shifts, so the result does not depend on the host's byte
    // order: 00 00 80 3F becomes 0x3F800000, which is 1.0f.
    const uint32_t bits = static_cast<uint32_t>(b[offset]) | static_cast<uint32_t>(b[offset + 1]) << 8 |
                          static_cast<uint32_t>(b[offset + 2]) << 16 | static_cast<uint32_t>(b[offset + 3]) << 24;
    float f;
    // Copying the bytes reinterprets the bits without breaking the aliasing rules, as a pointer
    // cast would.
    std::memcpy(&f, &bits, 4);
    return f;
}

TEST_F(SaveStream, WritesLittleEndianFieldByField)
{
    const vm::Float3 v{1.0f, -2.0f, 0.5f};
    EXPECT_TRUE(WriteInt32(m_File, 0x01020304));
    EXPECT_TRUE(WriteInt32(m_File, -2));
    EXPECT_TRUE(WriteFloat(m_File, 1.0f));
    EXPECT_TRUE(WriteBool(m_File, true));
    EXPECT_TRUE(WriteBool(m_File, false));
    EXPECT_TRUE(WriteVector3(&v, m_File));
    EXPECT_TRUE(WriteString(m_File, "abc"));
    EXPECT_TRUE(WriteByte(m_File, 0xA5));
    EXPECT_TRUE(WriteDouble(m_File, -2.5));
    // The items add up to 4+4+4+1+1+12+7+1+8 = 42 bytes with no padding between them; the string
    // is stored as a length and its characters, without a terminator.
    const Bytes expected = {
        0x04, 0x03, 0x02, 0x01,              // int32
        0xFE, 0xFF, 0xFF, 0xFF,              // -2
        0x00, 0x00, 0x80, 0x3F,              // 1.0f
        0x01, 0x00,                          // booleans
        0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x3F,   // 1, -2, 0.5
        0x03, 0x00, 0x00, 0x00, 'a', 'b', 'c',                                     // string
        0xA5,                                                                      // byte
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0xC0,                            // -2.5 as a double
    };
    // Contents also rewinds the file, which the reads further down rely on.
    EXPECT_EQ(Contents(), expected);
    EXPECT_EQ(SaveBytesWritten, expected.size());

    // The start values differ from the expected results, so a reader that returned true without
    // storing anything would be caught. The text buffer is full of 'z', so a missing terminator
    // would show as "abczzzz".
    int32_t i1 = 0, i2 = 0;
    float f = 0.0f;
    bool b1 = false, b2 = true;
    vm::Float3 r{};
    char text[8] = "zzzzzzz";
    uint8_t byte = 0;
    double d = 0.0;
    // The stream carries no type marks, so the reads must follow the order of the writes exactly.
    EXPECT_TRUE(ReadInt32(&i1, m_File));
    EXPECT_TRUE(ReadInt32(&i2, m_File));
    EXPECT_TRUE(ReadFloat(&f, m_File));
    EXPECT_TRUE(ReadBool(&b1, m_File));
    EXPECT_TRUE(ReadBool(&b2, m_File));
    EXPECT_TRUE(ReadVector3(&r, m_File));
    EXPECT_TRUE(ReadString(m_File, text, sizeof(text)));
    EXPECT_TRUE(ReadByte(&byte, m_File));
    EXPECT_TRUE(ReadDouble(&d, m_File));
    EXPECT_EQ(i1, 0x01020304);
    EXPECT_EQ(i2, -2);
    EXPECT_EQ(f, 1.0f);
    EXPECT_TRUE(b1);
    EXPECT_FALSE(b2);
    ExpectNear3(r, 1.0f, -2.0f, 0.5f, 0.0f);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(byte, 0xA5);
    EXPECT_EQ(d, -2.5);
    EXPECT_EQ(SaveBytesRead, expected.size());
}

TEST_F(SaveStream, AnyNonZeroByteReadsAsTrue)
{
    Load({0x07});
    bool flag = false;
    EXPECT_TRUE(ReadBool(&flag, m_File));
    EXPECT_TRUE(flag);
}

TEST_F(SaveStream, EmptyAndNullTextsAreFourZeroBytes)
{
    // The cast gives both list elements the type const char*; a bare nullptr would have a type of
    // its own and the list would not compile.
    for (const char* text : {"", static_cast<const char*>(nullptr)}) {
        // A fresh file for each round keeps the bytes of the first text out of the second check;
        // the counter needs its own reset.
        Load({});
        SaveBytesWritten = 0;
        EXPECT_TRUE(WriteString(m_File, text));
        EXPECT_EQ(Contents(), (Bytes{0, 0, 0, 0}));
        EXPECT_EQ(SaveBytesWritten, 4u);
    }
}

// A text longer than a stream string may be is cut, so that it reads back
// into the 256-character buffers the readers use.
TEST_F(SaveStream, LongTextsAreCutToTheStringLimit)
{
    const std::string text(300, 'q');
    EXPECT_TRUE(WriteString(m_File, text.c_str()));
    EXPECT_EQ(SaveBytesWritten, 4u + SAVE_STRING_CHARS);
    // Called only for its rewind; the returned bytes are not needed.
    Contents();
    // One more than the limit, because ReadString refuses a length that leaves no room for the
    // terminator.
    char back[SAVE_STRING_CHARS + 1];
    EXPECT_TRUE(ReadString(m_File, back, sizeof(back)));
    EXPECT_EQ(std::string(back), text.substr(0, SAVE_STRING_CHARS));
}

TEST_F(SaveStream, StoredLengthZeroReadsNoCharacters)
{
    // The 'x' after the length is bait: a reader that fetched a character anyway would move the
    // position to 5.
    Load({0, 0, 0, 0, 'x'});
    char text[4] = "abc";
    EXPECT_TRUE(ReadString(m_File, text, sizeof(text)));
    EXPECT_STREQ(text, "");
    EXPECT_EQ(Position(), 4);
    EXPECT_EQ(SaveBytesRead, 4u);
}

TEST_F(SaveStream, LengthThatFitsExactlyIsRead)
{
    // Three characters and the terminator fill the four-byte buffer exactly. Length 4 in the same
    // buffer is the nearest refused case, in the next test.
    Load({3, 0, 0, 0, 'a', 'b', 'c'});
    char text[4];
    EXPECT_TRUE(ReadString(m_File, text, sizeof(text)));
    EXPECT_STREQ(text, "abc");
}

TEST_F(SaveStream, BadStringLengthsAreRefusedAndLogged)
{
    // The length column is the stored little-endian word as a signed number, which the log line
    // must print: FF FF FF 7F is 0x7FFFFFFF.
    const struct {
        const char* name;
        Bytes bytes;
        int32_t length;
    } cases[] = {
        {"negative", {0xFF, 0xFF, 0xFF, 0xFF, 'a'}, -1},
        {"no room for the terminator", {4, 0, 0, 0, 'a', 'b', 'c', 'd'}, 4},
        {"far beyond the buffer", {0xFF, 0xFF, 0xFF, 0x7F, 'a'}, 0x7FFFFFFF},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        Load(tc.bytes);
        SaveBytesRead = 0;
        // A refused string must still leave the output empty, so the buffer starts with text that
        // has to disappear.
        char text[4] = "old";
        EXPECT_FALSE(ReadString(m_File, text, sizeof(text)));
        EXPECT_STREQ(text, "");
        EXPECT_EQ(Position(), 4);   // no character read
        EXPECT_EQ(SaveBytesRead, 4u);
        const std::string line = "Bad string length in save stream: " + std::to_string(tc.length);
        // The newest console line is expected in the last slot of the ring, so each round checks
        // the message it has just caused.
        EXPECT_STREQ(Console.RingLine(CONSOLE_RING_LINES - 1), line.c_str());
    }
}

TEST_F(SaveStream, ShortReadsFail)
{
    // Each reader on a file that ends inside its item: false, output kept,
    // the counter still grows by what was asked.
    Load({1, 2});
    // Two of four bytes are present: the 7 must survive and the counter must show 4, not 2.
    int32_t i = 7;
    EXPECT_FALSE(ReadInt32(&i, m_File));
    EXPECT_EQ(i, 7);
    EXPECT_EQ(SaveBytesRead, 4u);

    Load({1, 2, 3});
    float f = 7.0f;
    EXPECT_FALSE(ReadFloat(&f, m_File));
    EXPECT_EQ(f, 7.0f);

    Load({});
    bool b = true;
    EXPECT_FALSE(ReadBool(&b, m_File));
    EXPECT_TRUE(b);

    // Eight bytes would be enough for x and y, but a failed vector read must not store even those.
    Load(Bytes(8, 0));
    vm::Float3 v{7.0f, 7.0f, 7.0f};
    EXPECT_FALSE(ReadVector3(&v, m_File));
    ExpectNear3(v, 7.0f, 7.0f, 7.0f, 0.0f);

    // The length 5 is acceptable for a 16-byte buffer, but only two characters follow. Unlike the
    // number readers, ReadString empties its output on failure instead of keeping it.
    Load({5, 0, 0, 0, 'a', 'b'});
    char text[16] = "old";
    EXPECT_FALSE(ReadString(m_File, text, sizeof(text)));
    EXPECT_STREQ(text, "");

    Load({1, 2, 3});
    uint8_t raw[4] = {9, 9, 9, 9};
    SaveBytesRead = 0;
    EXPECT_FALSE(ReadBytes(raw, m_File, 4));
    EXPECT_EQ(SaveBytesRead, 4u);
    EXPECT_TRUE(ReadBytes(raw, m_File, 0));   // nothing asked, nothing counted
    EXPECT_EQ(SaveBytesRead, 4u);

    // One byte short of a full record, so a reader that stored fields as it went would already
    // have changed nearly all of them.
    Load(Bytes(SAVE_ORIENTATION_BYTES - 1, 0));
    strOrientation o;
    // A rotation other than the identity lets the comparison tell an untouched block from one
    // reset to its defaults.
    SetOrientationEuler(&o, 1.0f, 0.0f, 0.0f);
    const strOrientation before = o;
    EXPECT_FALSE(ReadOrientation(m_File, &o));
    ExpectOrientationNear(o, before);
}

TEST_F(SaveStream, NullFileOrDataDoesNothing)
{
    const vm::Float3 v{};
    strOrientation o;
    int32_t i = 0;
    EXPECT_FALSE(WriteBool(nullptr, true));
    EXPECT_FALSE(WriteFloat(nullptr, 1.0f));
    EXPECT_FALSE(WriteInt32(nullptr, 1));
    EXPECT_FALSE(WriteVector3(&v, nullptr));
    EXPECT_FALSE(WriteVector3(nullptr, m_File));
    EXPECT_FALSE(WriteString(nullptr, "abc"));
    EXPECT_FALSE(WriteOrientation(nullptr, &o));
    EXPECT_FALSE(WriteOrientation(m_File, nullptr));
    EXPECT_FALSE(ReadInt32(&i, nullptr));
    EXPECT_FALSE(ReadInt32(nullptr, m_File));
    EXPECT_FALSE(ReadBytes(nullptr, m_File, 4));
    EXPECT_FALSE(ReadString(m_File, nullptr, 4));
    EXPECT_FALSE(ReadOrientation(m_File, nullptr));
    // A refused call counts nothing, in contrast to a short read, which counts the full request.
    EXPECT_EQ(SaveBytesWritten, 0u);
    EXPECT_EQ(SaveBytesRead, 0u);
    // Calls with a valid file but null data must fail before any byte is written, including a
    // length or part of a record.
    EXPECT_TRUE(Contents().empty());
}

TEST_F(SaveStream, OrientationRecordLayout)
{
    strOrientation o;
    // Three different non-zero angles give a general rotation, so that swapped components are
    // likely to differ in value.
    SetOrientationEuler(&o, 0.7f, -0.3f, 1.1f);
    EXPECT_TRUE(WriteOrientation(m_File, &o));
    const Bytes b = Contents();
    ASSERT_EQ(b.size(), 116u);
    EXPECT_EQ(SaveBytesWritten, 116u);
    // The offsets follow from 16 bytes of quaternion, 64 of matrix and 36 for three axes, 116 in
    // all. Matrix element [2][1], for example, lies at 16 + (2*4+1)*4 = 52.
    EXPECT_EQ(FloatAt(b, 0), o.qRotation.x);
    EXPECT_EQ(FloatAt(b, 12), o.qRotation.w);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(FloatAt(b, 16 + (row * 4 + col) * 4), o.mRotationCopy.m[row][col]);
    EXPECT_EQ(FloatAt(b, 80), o.vForward.x);
    EXPECT_EQ(FloatAt(b, 92), o.vRight.x);
    EXPECT_EQ(FloatAt(b, 104), o.vUp.x);
    EXPECT_EQ(FloatAt(b, 112), o.vUp.z);
}

// The record written out by hand: each field holds its own small whole
// numbers, so a moved or swapped field shows at its offset.
TEST_F(SaveStream, OrientationRecordIsTheHandWrittenImage)
{
    strOrientation o;
    o.qRotation = {1, 2, 3, 4};
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            o.mRotationCopy.m[row][col] = static_cast<float>(5 + row * 4 + col);
    o.mRotation = {};   // neither of these is part of the record
    // No word of the expected image is -1, so this field would stand out if it slipped into the
    // record.
    o.vForward4 = {-1, -1, -1, -1};
    o.vForward = {21, 22, 23};
    o.vRight = {24, 25, 26};
    o.vUp = {27, 28, 29};
    EXPECT_TRUE(WriteOrientation(m_File, &o));

    // The 29 words of 4 bytes make the 116-byte record. Whole numbers this small are exact as
    // floats, so the bit patterns can be compared without a tolerance.
    const uint32_t words[29] = {
        0x3F800000, 0x40000000, 0x40400000, 0x40800000,   //   0: quaternion x y z w = 1 2 3 4
        0x40A00000, 0x40C00000, 0x40E00000, 0x41000000,   //  16: matrix copy row 0 = 5 6 7 8
        0x41100000, 0x41200000, 0x41300000, 0x41400000,   //  32: row 1 = 9 10 11 12
        0x41500000, 0x41600000, 0x41700000, 0x41800000,   //  48: row 2 = 13 14 15 16
        0x41880000, 0x41900000, 0x41980000, 0x41A00000,   //  64: row 3 = 17 18 19 20
        0x41A80000, 0x41B00000, 0x41B80000,               //  80: forward = 21 22 23
        0x41C00000, 0x41C80000, 0x41D00000,               //  92: right = 24 25 26
        0x41D80000, 0x41E00000, 0x41E80000,               // 104: up = 27 28 29
    };
    Bytes expected;
    // Splits each word low byte first: 0x40400000 becomes 00 00 40 40.
    for (uint32_t w : words)
        for (int k = 0; k < 4; ++k)
            expected.push_back(static_cast<uint8_t>(w >> (8 * k)));
    EXPECT_EQ(Contents(), expected);
    EXPECT_EQ(SaveBytesWritten, 116u);
}

TEST_F(SaveStream, OrientationRoundTrip)
{
    strOrientation saved;
    SetOrientationEuler(&saved, 0.7f, -0.3f, 1.1f);
    EXPECT_TRUE(WriteOrientation(m_File, &saved));
    std::rewind(m_File);

    strOrientation loaded;   // identity
    EXPECT_TRUE(ReadOrientation(m_File, &loaded));
    EXPECT_EQ(SaveBytesWritten, 116u);
    EXPECT_EQ(SaveBytesRead, 116u);
    // The quaternion is stored as it is and must return exactly. The fields below are recomputed
    // from it and are compared with the helpers' default tolerance; mRotation is not in the record
    // at all and still has to match.
    ExpectNear4(loaded.qRotation, saved.qRotation.x, saved.qRotation.y, saved.qRotation.z, saved.qRotation.w, 0.0f);
    ExpectMatrixNear(loaded.mRotationCopy, saved.mRotationCopy);
    ExpectMatrixNear(loaded.mRotation, saved.mRotation);
    ExpectNear3(loaded.vForward, saved.vForward.x, saved.vForward.y, saved.vForward.z);
    ExpectNear3(loaded.vRight, saved.vRight.x, saved.vRight.y, saved.vRight.z);
    ExpectNear3(loaded.vUp, saved.vUp.x, saved.vUp.y, saved.vUp.z);
}

TEST_F(SaveStream, ReadOrientationRebuildsFromTheQuaternion)
{
    // A record whose matrix and axes disagree with its quaternion (a quarter
    // turn about y): every derived field of the block follows the quaternion.
    Bytes record(SAVE_ORIENTATION_BYTES, 0);
    // A quarter turn has a half angle of 45 degrees, where sine and cosine both equal the square
    // root of 0.5, so y and w share this value.
    const float h = std::sqrt(0.5f);
    uint32_t bits;
    std::memcpy(&bits, &h, 4);
    // Offsets 4 and 12 are the quaternion's y and w; the rest stays zero, including the matrix and
    // axes, which could not pass for a rotation.
    for (size_t offset : {4u, 12u})
        for (int k = 0; k < 4; ++k)
            record[offset + k] = static_cast<uint8_t>(bits >> (8 * k));
    Load(record);

    strOrientation o;
    SetOrientationEuler(&o, 0.0f, 0.5f, 0.0f);   // stale fields from before the load
    EXPECT_TRUE(ReadOrientation(m_File, &o));
    ExpectNear3(o.vForward, 1, 0, 0);
    ExpectNear3(o.vRight, 0, 0, -1);
    ExpectNear3(o.vUp, 0, 1, 0);
    ExpectNear4(o.vForward4, 1, 0, 0, 0);
    ExpectNear4(o.vRight4, 0, 0, -1, 0);
    ExpectMatrixNear(o.mRotation, o.mRotationCopy, 0.0f);
    // The third matrix row carries the forward axis, so it has to agree with vForward4 above.
    ExpectNear4(vm::LoadFloat4x4(o.mRotation).r[2], 1, 0, 0, 0);
    // The previous-rotation field must take the loaded quaternion too, bit for bit, and not keep
    // the one set before the load.
    ExpectNear4(o.qLastRotation, 0, h, 0, h, 0.0f);
}

} // namespace
