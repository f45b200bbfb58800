// The task news' section of a saved game (section 14, 324 bytes: five lines
// of 64 bytes as they are in memory, then the age as a float): a section of
// 324 bytes or more loads exactly its first 324, each line ending at its
// 64th byte at the latest; a shorter one is refused and leaves the news as
// it was. A loaded section saves again as its bytes, the last byte of each
// line zero.
#include "tests/fuzz/FuzzTarget.h"
#include "tests/fuzz/SectionSavedAgain.h"

#include "core/base/SaveStream.h"
#include "ui/TaskNews.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t LINES_BYTES = 320;
constexpr size_t SECTION_BYTES = 324;

} // namespace

FUZZ_TARGET(news_section)(const uint8_t* data, size_t size)
{
    // The running game's news, which a refused section keeps.
    std::memset(TaskNews::s_News, 'n', sizeof(TaskNews::s_News));
    for (char* line : TaskNews::s_News)
        line[TaskNews::NEWS_LINE_CHARS - 1] = 0;
    TaskNews::s_fTimer = 7.0f;
    uint8_t before[LINES_BYTES];
    std::memcpy(before, TaskNews::s_News, LINES_BYTES);

    SaveBytesRead = 0;
    FILE* file = fuzz::OpenInput(data, size);
    const bool loaded = TaskNews::Load(file);
    const long at = std::ftell(file);
    std::fclose(file);
    FUZZ_CHECK(loaded == (size >= SECTION_BYTES));
    for (const char* line : TaskNews::s_News)
        FUZZ_CHECK(fuzz::IsTerminated(line, TaskNews::NEWS_LINE_CHARS));
    if (!loaded) {
        FUZZ_CHECK(std::memcmp(TaskNews::s_News, before, LINES_BYTES) == 0);
        FUZZ_CHECK(TaskNews::s_fTimer == 7.0f);
    } else {
        // Exactly the section: the next section's bytes stay unread.
        FUZZ_CHECK(at == static_cast<long>(SECTION_BYTES));
        FUZZ_CHECK(SaveBytesRead == SECTION_BYTES);
        uint8_t expected[SECTION_BYTES];
        std::memcpy(expected, data, SECTION_BYTES);
        for (int i = 0; i < TaskNews::NEWS_LINES; ++i)
            expected[i * TaskNews::NEWS_LINE_CHARS + TaskNews::NEWS_LINE_CHARS - 1] = 0;
        FUZZ_CHECK(std::memcmp(TaskNews::s_News, expected, LINES_BYTES) == 0);
        FUZZ_CHECK(std::memcmp(&TaskNews::s_fTimer, data + LINES_BYTES, 4) == 0);
        fuzz::CheckSectionSavedAgain(&TaskNews::Save, expected, SECTION_BYTES);
    }
    std::memset(TaskNews::s_News, 0, sizeof(TaskNews::s_News));
    TaskNews::s_fTimer = TaskNews::SHOW_SECONDS;
    SaveBytesRead = 0;
    SaveBytesWritten = 0;
}
