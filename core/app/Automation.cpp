/*
 * Splits argv into automation settings and the game's own command line in a single pass. A
 * recognised option takes the next argument as its value, whatever it looks like, and stores it in
 * g_Automation or dataFolder once checked; other arguments are joined into gameCommandLine. The
 * first error ends the pass through Fail, which writes the message and supplies the false to
 * return; settings stored before it stay.
 */
#include "core/app/Automation.h"

#include "core/base/CNumber.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

strAutomation g_Automation;

namespace {

bool Fail(char* error, int errorSize, const char* what, const char* arg)
{
    std::snprintf(error, static_cast<size_t>(errorSize), "%s%s", what, arg ? arg : "");
    return false;
}

// Succeeds when the whole text is a decimal number above zero: "12" passes, while "12x" and "0"
// fail and leave *out as it was.
bool ParsePositive(const char* text, long* out)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != 0 || v <= 0)
        return false;
    *out = v;
    return true;
}

} // namespace

bool ParseAutomationOptions(int argc, char** argv, char* dataFolder, int dataFolderSize,
                            char* gameCommandLine, int gameCommandLineSize, char* error, int errorSize)
{
    // Back to the defaults, so a second call keeps nothing from the first.
    g_Automation = strAutomation{};
    dataFolder[0] = 0;
    gameCommandLine[0] = 0;
    size_t used = 0;

    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(arg, "--data") == 0 || std::strcmp(arg, "--frames") == 0 ||
            std::strcmp(arg, "--screenshot") == 0 || std::strcmp(arg, "--size") == 0 ||
            std::strcmp(arg, "--fixed-dt") == 0 || std::strcmp(arg, "--seed") == 0) {
            if (!hasValue)
                return Fail(error, errorSize, "Missing value for ", arg);
            const char* value = argv[++i];
            long n = 0;
            if (std::strcmp(arg, "--data") == 0) {
                // snprintf returns the length the full text needs, so a result equal to the size
                // already means the name was cut.
                if (std::snprintf(dataFolder, static_cast<size_t>(dataFolderSize), "%s", value) >= dataFolderSize)
                    return Fail(error, errorSize, "Folder name too long: ", value);
            } else if (std::strcmp(arg, "--frames") == 0) {
                if (!ParsePositive(value, &n))
                    return Fail(error, errorSize, "Bad frame count: ", value);
                g_Automation.frames = static_cast<int32_t>(n);
            } else if (std::strcmp(arg, "--screenshot") == 0) {
                if (std::snprintf(g_Automation.screenshot, sizeof(g_Automation.screenshot), "%s", value) >=
                    static_cast<int>(sizeof(g_Automation.screenshot)))
                    return Fail(error, errorSize, "File name too long: ", value);
            } else if (std::strcmp(arg, "--size") == 0) {
                int w = 0, h = 0;
                char tail = 0;
                // The trailing %c catches leftovers: "1280x720" converts two fields, "1280x720p"
                // converts three and is refused. Both sides must lie within 64 to 16384.
                if (std::sscanf(value, "%dx%d%c", &w, &h, &tail) != 2 || w < 64 || h < 64 || w > 16384 ||
                    h > 16384)
                    return Fail(error, errorSize, "Bad size (WxH): ", value);
                g_Automation.width = w;
                g_Automation.height = h;
            } else if (std::strcmp(arg, "--fixed-dt") == 0) {
                const double dt = CStrToDouble(value);
                // The range test is negated so that a NaN is refused too.
                if (!(dt > 0.0 && dt <= 1.0))
                    return Fail(error, errorSize, "Bad frame time: ", value);
                g_Automation.fixedFrameTime = dt;
            } else {
                char* end = nullptr;
                const unsigned long seed = std::strtoul(value, &end, 10);
                if (end == value || *end != 0)
                    return Fail(error, errorSize, "Bad seed: ", value);
                // Zero is a valid seed, so a flag tells it apart from no seed given.
                g_Automation.hasSeed = true;
                g_Automation.seed = static_cast<uint32_t>(seed);
            }
            continue;
        }
        // Everything else belongs to the game's own command line ("+connect ...").
        const size_t len = std::strlen(arg);
        // Once something is stored, a blank goes before the next argument, and the terminator
        // takes one more byte. With 8 used, "host" needs 5, so 8 + 5 + 1 = 14 bytes must fit.
        const size_t need = len + (used ? 1 : 0);
        if (used + need + 1 > static_cast<size_t>(gameCommandLineSize))
            return Fail(error, errorSize, "Command line too long", nullptr);
        if (used)
            gameCommandLine[used++] = ' ';
        std::memcpy(gameCommandLine + used, arg, len);
        used += len;
        gameCommandLine[used] = 0;
    }
    return true;
}
