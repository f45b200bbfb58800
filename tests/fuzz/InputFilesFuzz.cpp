// The input files: "keys.cfg" (the key bindings and options, read from memory
// and through the command manager from its own path) and the force-feedback
// effect files (".ffe").
#include "tests/fuzz/FuzzTarget.h"
#include "tests/fuzz/UserFolder.h"

#include "core/input/CommandMgr.h"
#include "core/input/ForceEffects.h"
#include "platform/input/Joystick.h"
#include "platform/os/Os.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

bool CodesInRange(const int32_t (&bindings)[MAX_COMMANDS][2])
{
    for (const auto& binding : bindings)
        for (const int32_t code : binding)
            if (code < 0 || code >= MAX_KEY_CODES)
                return false;
    return true;
}

// The effects handed over by the last enumeration.
int s_Handed = 0;

bool WithinRange(int32_t value, int32_t lo, int32_t hi) { return value >= lo && value <= hi; }

bool CheckEffect(const plat::ForceEffectDesc& e)
{
    FUZZ_CHECK(e.durationMs >= plat::FORCE_EFFECT_ENDLESS);
    FUZZ_CHECK(WithinRange(e.gain, 0, plat::FORCE_MAX_GAIN));
    FUZZ_CHECK(WithinRange(e.attackLevel, 0, plat::FORCE_MAX_GAIN));
    FUZZ_CHECK(WithinRange(e.fadeLevel, 0, plat::FORCE_MAX_GAIN));
    FUZZ_CHECK(WithinRange(e.attackMs, 0, plat::FORCE_MAX_TIME_MS));
    FUZZ_CHECK(WithinRange(e.fadeMs, 0, plat::FORCE_MAX_TIME_MS));
    // Magnitudes and coefficients, periods, phases: all within these.
    for (const int32_t v : e.values)
        FUZZ_CHECK(WithinRange(v, -plat::FORCE_MAX_VALUE, plat::FORCE_MAX_TIME_MS));
    ++s_Handed;
    return true;
}

// The bytes of the file: the first input byte chooses. 0 mod 4: a whole
// file of the default bindings with the rest of the input written over it
// after the version; 2 mod 4: the same cut where the input ends; odd: the
// rest of the input as it is.
std::vector<uint8_t> KeysImage(const uint8_t* data, size_t size)
{
    if (size == 0)
        return {};
    if (data[0] % 2 == 1)
        return std::vector<uint8_t>(data + 1, data + size);
    static const std::vector<uint8_t> defaults = [] {
        strKeysFile fields{};
        CommandMgr.SetDefaults();
        std::memcpy(fields.bindings, CommandMgr.m_Bindings, sizeof(fields.bindings));
        std::vector<uint8_t> image(KEYS_CFG_BYTES);
        BuildKeysFile(fields, image.data());
        return image;
    }();
    std::vector<uint8_t> image = defaults;
    const size_t rest = std::min(size - 1, KEYS_CFG_BYTES - 4);
    std::memcpy(image.data() + 4, data + 1, rest);
    if (data[0] % 4 == 2)
        image.resize(4 + rest);
    return image;
}

} // namespace

FUZZ_TARGET(keys_cfg)(const uint8_t* input, size_t inputSize)
{
    fuzz::UseUserFolder();
    const std::vector<uint8_t> bytes = KeysImage(input, inputSize);
    const uint8_t* data = bytes.data();
    const size_t size = bytes.size();

    // The image as the reader sees it.
    strKeysFile fields{};
    int32_t badCode = 0;
    size_t used = 0;
    const EKeysFileResult result = ParseKeysFile(data, size, &fields, &badCode, &used);
    FUZZ_CHECK(used <= size && used <= KEYS_CFG_BYTES);
    if (result == EKeysFileResult::Ok) {
        FUZZ_CHECK(size >= KEYS_CFG_MIN_BYTES && used >= KEYS_CFG_MIN_BYTES);
        FUZZ_CHECK(CodesInRange(fields.bindings));
        FUZZ_CHECK(fields.MouseFlag <= 1 && fields.MusicEnabled <= 1 && fields.sound <= 1 && fields.KeysOption1 <= 1);
        FUZZ_CHECK(!fields.hasKeysOption2 || fields.hasBrightness);
        FUZZ_CHECK(!fields.hasKeysFactor || fields.hasKeysOption2);
        // Written whole, the fields read back the same.
        uint8_t image[KEYS_CFG_BYTES];
        BuildKeysFile(fields, image);
        strKeysFile again{};
        FUZZ_CHECK(ParseKeysFile(image, sizeof(image), &again, &badCode, &used) == EKeysFileResult::Ok);
        FUZZ_CHECK(used == KEYS_CFG_BYTES && again.hasKeysFactor);
        FUZZ_CHECK(std::memcmp(again.bindings, fields.bindings, sizeof(fields.bindings)) == 0);
    } else if (result == EKeysFileResult::BadKeyCode) {
        FUZZ_CHECK(badCode < 0 || badCode >= MAX_KEY_CODES);
    } else if (result == EKeysFileResult::CutShort) {
        FUZZ_CHECK(size < KEYS_CFG_MIN_BYTES);
    }

    // The same bytes as the file the command manager reads: what it keeps is
    // either the file's bindings or the defaults, which it writes back whole.
    const char* path = GetKeysPath();
    if (FILE* file = plat::OpenFile(path, "wb")) {
        if (size)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    CommandMgr.LoadKeys();
    FUZZ_CHECK(CodesInRange(CommandMgr.m_Bindings));
    for (const auto& name : CommandMgr.m_KeyNames)
        FUZZ_CHECK(fuzz::IsTerminated(name, sizeof(name)));
    if (result == EKeysFileResult::Ok) {
        FUZZ_CHECK(std::memcmp(CommandMgr.m_Bindings, fields.bindings, sizeof(fields.bindings)) == 0);
    } else if (FILE* file = plat::OpenFile(GetKeysPath(), "rb")) {
        uint8_t image[KEYS_CFG_BYTES + 1];
        const size_t written = std::fread(image, 1, sizeof(image), file);
        std::fclose(file);
        FUZZ_CHECK(written == KEYS_CFG_BYTES);
        strKeysFile defaults{};
        FUZZ_CHECK(ParseKeysFile(image, written, &defaults, &badCode, &used) == EKeysFileResult::Ok);
    }
}

FUZZ_TARGET(ffe)(const uint8_t* data, size_t size)
{
    FILE* file = fuzz::OpenInput(data, size);
    s_Handed = 0;
    const int handed = EnumForceEffects(file, CheckEffect);
    std::fclose(file);
    FUZZ_CHECK(handed == s_Handed);

    // The same bytes as a game file, read by name.
    fuzz::WriteGameFile("effects\\ff\\fuzz.ffe", data, size);
    s_Handed = 0;
    FUZZ_CHECK(EnumForceEffectsInFile("effects\\ff\\fuzz.ffe", CheckEffect) == handed && s_Handed == handed);
}
