// The environment's 185-byte section of a saved game: its layout, the round
// trip through the save stream, and the sections that are refused.
#include "tests/environment/EnvFixture.h"

#include "core/base/LittleEndian.h"
#include "core/base/SaveStream.h"
#include "tests/TestSupport.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <vector>

namespace {

// Checks the saved form of the global Env from both sides: the bytes that Save writes and the
// fields that Load sets. FillEnv gives Env known values, SaveBytes and LoadBytes carry the section
// through a temporary file as a byte vector, and the tests compare bytes at fixed offsets, fields
// after a load, or two images of the same state. The section is packed without padding, so the
// fields after the single wind byte at 64 lie off four-byte boundaries. A load is expected to be
// all or nothing: a short or refused section leaves Env as it was.
class EnvSave : public EnvFixture {
protected:
    // A distinct value in every field.
    static void FillEnv()
    {
        Env.m_vAmbient = {0.1f, 0.2f, 0.3f};
        Env.m_vFogColor = {0.4f, 0.5f, 0.6f};
        Env.m_fSkyLightPower = 1.25f;
        Env.m_vSkyLightColor = {0.7f, 0.8f, 0.9f};
        Env.m_vSkyLightDir = {0.0f, -0.6f, 0.8f};
        Env.m_vLensFlareDir = {0.6f, -0.8f, 0.0f};
        Env.m_bWind = 1;
        Env.m_dRainFade = 0.375;
        // The date fits together: month 3 starts at day 91, so day 100 is its day 9.
        Env.m_dwDayOfYear = 100;
        Env.m_dwDayInMonth = 9;
        Env.m_dwMonth = 3;
        Env.m_dwYear = 4;
        Env.m_dwNextPora = 18;
        Env.m_dwCurrentPora = 12;
        Env.m_dwPoraFrames = 777;
        Env.m_fWindSpeed[0] = 0.3f;
        Env.m_fWindSpeed[1] = 0.9f;
        Env.m_fFogMax = 0.55f;
        Env.m_fRain = 0.2f;
        Env.m_fRainTarget = 0.6f;
        Env.m_fRainPrev = 0.1f;
        // The hours fit together as well: 1.5 hours past record 12 is 13.5, and with record 18
        // next the span is 6 and the weight 1.5 / 6 = 0.25.
        Env.m_fPora = 13.5f;
        Env.m_fPoraElapsed = 1.5f;
        Env.m_fPoraBlend = 0.25f;
        Env.m_fPoraSpan = 6.0f;
        Env.m_fPoraTimeMultiplier = 12.0f;
        Env.m_fSkyFogCoef = 0.7f;
        Env.m_fSkyFogHeight = 1.1f;
        Env.m_fWindReserved = 0.0f;
        Env.m_iAmbientKind = 2;
        Env.m_vWindDir[0] = {1.0f, 0.0f, 0.0f};
        Env.m_vWindDir[1] = {0.0f, 0.0f, -1.0f};
    }

    // Returns the section as Save writes it. SaveBytesWritten is a running total, so its growth is
    // what must equal the section size.
    static std::vector<uint8_t> SaveBytes()
    {
        FILE* file = std::tmpfile();
        EXPECT_NE(file, nullptr);
        const uint32_t before = SaveBytesWritten;
        EXPECT_TRUE(Env.Save(file));
        EXPECT_EQ(SaveBytesWritten - before, ENV_SAVE_BYTES);
        // The position after the write is the length, so it has to be taken before the rewind.
        std::vector<uint8_t> bytes(static_cast<size_t>(std::ftell(file)));
        std::rewind(file);
        EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
        std::fclose(file);
        return bytes;
    }

    static bool LoadBytes(const std::vector<uint8_t>& bytes)
    {
        FILE* file = std::tmpfile();
        EXPECT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::rewind(file);
        const uint32_t before = SaveBytesRead;
        const bool ok = Env.Load(file);
        // Checked whether or not the load succeeds: a refused section has still been read in full,
        // which leaves the stream at whatever follows it.
        EXPECT_EQ(SaveBytesRead - before, ENV_SAVE_BYTES);
        std::fclose(file);
        return ok;
    }
};

TEST_F(EnvSave, TheSectionsLayout)
{
    FillEnv();
    const std::vector<uint8_t> b = SaveBytes();
    ASSERT_EQ(b.size(), ENV_SAVE_BYTES);
    EXPECT_FLOAT_EQ(GetFloat(&b[0]), 0.1f);
    EXPECT_FLOAT_EQ(GetFloat(&b[20]), 0.6f);
    EXPECT_FLOAT_EQ(GetFloat(&b[24]), 1.25f);
    EXPECT_FLOAT_EQ(GetFloat(&b[36]), 0.9f);
    EXPECT_FLOAT_EQ(GetFloat(&b[48]), 0.8f);
    EXPECT_FLOAT_EQ(GetFloat(&b[52]), 0.6f);
    EXPECT_EQ(b[64], 1);
    // The double starts at offset 65 and is put together from two little-endian words, the low one
    // first.
    const uint64_t fade = static_cast<uint64_t>(GetU32(&b[65])) | static_cast<uint64_t>(GetU32(&b[69])) << 32;
    EXPECT_DOUBLE_EQ(std::bit_cast<double>(fade), 0.375);
    const uint32_t words[] = {100, 9, 3, 4, 18, 12, 777};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(GetU32(&b[73 + 4 * i]), words[i]) << i;
    // The order is that of the section, not of FillEnv: the fog maximum at 105 sits between the
    // two wind speeds at 101 and 109.
    const float floats[] = {0.3f, 0.55f, 0.9f, 0.2f, 0.6f, 0.1f, 13.5f, 1.5f, 0.25f, 6.0f, 12.0f, 0.7f, 1.1f, 0.0f};
    for (int i = 0; i < 14; ++i)
        EXPECT_FLOAT_EQ(GetFloat(&b[101 + 4 * i]), floats[i]) << 101 + 4 * i;
    EXPECT_EQ(GetI32(&b[157]), 2);
    EXPECT_FLOAT_EQ(GetFloat(&b[161]), 1.0f);
    EXPECT_FLOAT_EQ(GetFloat(&b[181]), -1.0f);
}

// The section put together by hand from its offsets: a value of its own in
// every field. Read, each field lands where it belongs; written back, the
// bytes are the same.
TEST_F(EnvSave, ASectionLaidOutByHand)
{
    // The filler makes a gap visible: a field missed below keeps its 0xAB bytes instead of a
    // plausible zero.
    std::vector<uint8_t> image(ENV_SAVE_BYTES, 0xAB);
    auto f32 = [&image](size_t offset, std::initializer_list<float> values) {
        for (float v : values) {
            std::memcpy(&image[offset], &v, 4);   // little-endian, as the section
            offset += 4;
        }
    };
    // Writes the low byte first: 4242 is 0x1092 and becomes 92 10 00 00.
    auto u32 = [&image](size_t offset, uint32_t v) {
        for (int k = 0; k < 4; ++k)
            image[offset + k] = static_cast<uint8_t>(v >> (8 * k));
    };
    f32(0, {0.11f, 0.12f, 0.13f});      // ambient
    f32(12, {0.21f, 0.22f, 0.23f});     // fog colour
    f32(24, {1.75f});                   // sky-light power
    f32(28, {0.31f, 0.32f, 0.33f});     // sky-light colour
    // Not of unit length (the squares add up to about 0.53), and it must come back unchanged, so a
    // load does not normalise it.
    f32(40, {0.41f, -0.42f, 0.43f});    // sky-light direction
    f32(52, {-0.51f, 0.52f, -0.53f});   // lens-flare direction
    image[64] = 1;                      // wind on
    const double fade = 0.625;
    std::memcpy(&image[65], &fade, 8);
    u32(73, 95);    // day of year
    u32(77, 4);     // day in month
    u32(81, 3);     // month
    u32(85, 7);     // year
    u32(89, 18);    // next hour record
    u32(93, 6);     // current hour record
    u32(97, 4242);  // interpolation passes
    // The weight 0.2917 is a rounded 3.5 / 12. It has to come back exactly, so a load takes it as
    // stored and does not work it out again.
    f32(101, {0.35f, 0.66f, 0.85f, 0.45f, 0.55f, 0.15f, 9.5f, 3.5f, 0.2917f, 12.0f, 4.0f, 0.77f, 1.3f, 0.0f});
    u32(157, 3);    // ambient kind
    f32(161, {0.6f, 0.0f, -0.8f});      // first wind
    f32(173, {-0.28f, 0.0f, 0.96f});    // second wind

    ASSERT_TRUE(LoadBytes(image));
    const struct {
        const char* field;
        float value, expected;
    } floats[] = {
        {"ambient r", Env.m_vAmbient.x, 0.11f},        {"ambient b", Env.m_vAmbient.z, 0.13f},
        {"fog r", Env.m_vFogColor.x, 0.21f},           {"fog g", Env.m_vFogColor.y, 0.22f},
        {"sky-light power", Env.m_fSkyLightPower, 1.75f},
        {"sky-light r", Env.m_vSkyLightColor.x, 0.31f}, {"sky-light b", Env.m_vSkyLightColor.z, 0.33f},
        {"sun x", Env.m_vSkyLightDir.x, 0.41f},        {"sun y", Env.m_vSkyLightDir.y, -0.42f},
        {"lens flare x", Env.m_vLensFlareDir.x, -0.51f}, {"lens flare z", Env.m_vLensFlareDir.z, -0.53f},
        {"first wind speed", Env.m_fWindSpeed[0], 0.35f}, {"FogMax", Env.m_fFogMax, 0.66f},
        {"second wind speed", Env.m_fWindSpeed[1], 0.85f}, {"rain", Env.m_fRain, 0.45f},
        {"rain target", Env.m_fRainTarget, 0.55f},     {"rain before", Env.m_fRainPrev, 0.15f},
        {"hour", Env.m_fPora, 9.5f},                   {"elapsed", Env.m_fPoraElapsed, 3.5f},
        {"weight", Env.m_fPoraBlend, 0.2917f},         {"span", Env.m_fPoraSpan, 12.0f},
        {"multiplier", Env.m_fPoraTimeMultiplier, 4.0f}, {"sky fog coefficient", Env.m_fSkyFogCoef, 0.77f},
        {"sky fog height", Env.m_fSkyFogHeight, 1.3f}, {"first wind x", Env.m_vWindDir[0].x, 0.6f},
        {"first wind z", Env.m_vWindDir[0].z, -0.8f},  {"second wind x", Env.m_vWindDir[1].x, -0.28f},
        {"second wind z", Env.m_vWindDir[1].z, 0.96f},
    };
    for (const auto& f : floats)
        EXPECT_EQ(f.value, f.expected) << f.field;
    EXPECT_EQ(Env.m_bWind, 1);
    EXPECT_EQ(Env.m_dRainFade, 0.625);
    EXPECT_EQ(Env.m_dwDayOfYear, 95u);
    EXPECT_EQ(Env.m_dwDayInMonth, 4u);
    EXPECT_EQ(Env.m_dwMonth, 3u);
    EXPECT_EQ(Env.m_dwYear, 7u);
    EXPECT_EQ(Env.m_dwNextPora, 18u);
    EXPECT_EQ(Env.m_dwCurrentPora, 6u);
    EXPECT_EQ(Env.m_dwPoraFrames, 4242u);
    EXPECT_EQ(Env.m_iAmbientKind, 3);
    // Covers what the table above leaves out, such as the green of the ambient colour: the whole
    // image must come back byte for byte.
    EXPECT_EQ(SaveBytes(), image);
}

TEST_F(EnvSave, ThroughTheStreamAndBack)
{
    FillEnv();
    const std::vector<uint8_t> bytes = SaveBytes();
    const strEnvSection saved = Env.SavedSection();
    // Without this reset Env would still hold the values of FillEnv, and a load that did nothing
    // would pass.
    Clean();
    ASSERT_TRUE(LoadBytes(bytes));
    const std::vector<uint8_t> again = SaveBytes();
    EXPECT_EQ(again, bytes);
    EXPECT_FLOAT_EQ(Env.m_fPora, saved.fPora);
    EXPECT_EQ(Env.m_dwPoraFrames, 777u);
    EXPECT_EQ(Env.m_iAmbientKind, 2);
    // Nothing else is set: the records and the live bloom stay as they were.
    EXPECT_EQ(Env.m_Pory[12].m_bDefined, 0);
    EXPECT_FLOAT_EQ(Env.m_fBloomPower, 0.0f);

    // A null file does nothing; a short section fails.
    EXPECT_TRUE(Env.Save(nullptr));
    EXPECT_TRUE(Env.Load(nullptr));
    FILE* file = std::tmpfile();
    // 100 bytes stop inside the pass counter at 97 to 100, so the hour at 125 is not in the file
    // and the 3.0 set below must stay.
    std::fwrite(bytes.data(), 1, 100, file);
    std::rewind(file);
    Env.m_fPora = 3.0f;
    EXPECT_FALSE(Env.Load(file));
    EXPECT_FLOAT_EQ(Env.m_fPora, 3.0f);
    std::fclose(file);
}

TEST_F(EnvSave, BadSectionsAreRefusedAndTheValuesKept)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
        bool refused;
    };
    // Hour index 23, day of year 182 and hour 24.0 are the last values accepted. The day in the
    // month is measured against the month in the same section: 30 passes in month 3, which has 31
    // days, and fails in month 0, which has 30. It is not compared with the day of the year, so 30
    // is accepted beside day 100. Of the offsets, 125 is the hour, 141 the time multiplier and 177
    // the y of the second wind; the NaN fade is made through the double's high word at 69.
    const Case cases[] = {
        {"current hour 24", [](auto& b) { PutU32(&b[93], 24); }, true},
        {"next hour 99", [](auto& b) { PutU32(&b[89], 99); }, true},
        {"hour index 23", [](auto& b) { PutU32(&b[93], 23); }, false},
        {"month 6", [](auto& b) { PutU32(&b[81], 6); }, true},
        {"day of year 183", [](auto& b) { PutU32(&b[73], 183); }, true},
        {"day of year 182", [](auto& b) { PutU32(&b[73], 182); }, false},
        {"day 31 of a 31-day month", [](auto& b) { PutU32(&b[77], 31); }, true},
        {"day 30 of a 31-day month", [](auto& b) { PutU32(&b[77], 30); }, false},
        {"day 30 of a 30-day month", [](auto& b) { PutU32(&b[81], 0), PutU32(&b[77], 30); }, true},
        {"hour 24.5", [](auto& b) { PutFloat(&b[125], 24.5f); }, true},
        {"hour -0.1", [](auto& b) { PutFloat(&b[125], -0.1f); }, true},
        {"hour 24", [](auto& b) { PutFloat(&b[125], 24.0f); }, false},
        {"hour NaN", [nan](auto& b) { PutFloat(&b[125], nan); }, true},
        {"NaN power", [nan](auto& b) { PutFloat(&b[24], nan); }, true},
        {"infinite wind direction", [inf](auto& b) { PutFloat(&b[177], inf); }, true},
        {"infinite multiplier", [inf](auto& b) { PutFloat(&b[141], -inf); }, true},
        {"NaN fade", [](auto& b) { PutU32(&b[65], 0), PutU32(&b[69], 0x7FF80000u); }, true},
    };
    FillEnv();   // month 3 has 31 days
    const std::vector<uint8_t> good = SaveBytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clean();
        // A fresh copy for each case, so that one spoiled field does not carry over into the next.
        std::vector<uint8_t> bytes = good;
        c.spoil(bytes);
        // Markers that differ from the section's 13.5 and 100. They must outlast a refusal even
        // when the bad value lies behind them, as at 177, so the checks have to come before the
        // first field is set.
        Env.m_fPora = 7.0f;
        Env.m_dwDayOfYear = 5;
        EXPECT_EQ(LoadBytes(bytes), !c.refused);
        if (c.refused) {
            EXPECT_FLOAT_EQ(Env.m_fPora, 7.0f);
            EXPECT_EQ(Env.m_dwDayOfYear, 5u);
            EXPECT_EQ(Env.m_dwCurrentPora, 0u);
            // Exactly one reason may be logged, whichever it is. Clean removed the log before this
            // case, so earlier refusals do not count.
            EXPECT_EQ(testsupport::LoggedCount("Environment section refused: bad hour index") +
                          testsupport::LoggedCount("Environment section refused: bad month") +
                          testsupport::LoggedCount("Environment section refused: bad day of year") +
                          testsupport::LoggedCount("Environment section refused: bad day in month") +
                          testsupport::LoggedCount("Environment section refused: bad hour") +
                          testsupport::LoggedCount("Environment section refused: bad value"),
                      1);
        } else {
            // Clean left month 0 and the accepted sections hold 3, so this shows that the load
            // really took effect.
            EXPECT_EQ(Env.m_dwMonth, GetU32(&bytes[81]));
        }
    }
}

} // namespace
