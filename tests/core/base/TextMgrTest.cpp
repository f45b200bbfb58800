// Language texts: the language list and saved index, key files, key lookup
// and key expansion. Each test builds its own text manager in a private
// start folder.
#include "core/base/ScriptLine.h"
#include "core/base/TextMgr.h"

#include "tests/core/base/TempStartFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The tests write a small scripts tree into a private start folder, construct an ETextMgr there
// and check what it loaded. The constructor does the loading, so the files have to exist before
// the manager is made. Without a language list the texts come from scripts/lockit/text_keys.txt;
// with one, the index saved in languages.bin picks the key file, and this helper builds that
// index's four bytes, low byte first. Lookup, key expansion inside fixed buffers and expansion
// while reading script lines are then tested on the loaded texts.
std::string IndexBytes(uint32_t index)
{
    return std::string{static_cast<char>(index), static_cast<char>(index >> 8), static_cast<char>(index >> 16),
                       static_cast<char>(index >> 24)};
}

// Joins lines with the given line end.
std::string Lines(const std::vector<std::string>& lines, const std::string& end)
{
    // The last line gets its end too, so each key line in these files is terminated.
    std::string text;
    for (const std::string& line : lines)
        text += line + end;
    return text;
}

// The order matters for the repeated keys, where the later line has to win. ">Punct" and ">Two"
// show that one blank before a punctuation mark is removed: "wait , go !" becomes "wait, go!", but
// "a  , b" keeps one of its two blanks. The byte 0x92 in ">Quote" comes back as a plain
// apostrophe.
const std::vector<std::string> kKeyLines = {
    ">GameName = Tillvane 2015",
    ">K1=Tractor",
    ">K2 Plain\ttext",
    ">K3 =Equals after blank",
    ">K4 = Both",
    ">Dup first",
    ">DUP second",
    ">Again first",
    ">Again = second",
    "not a key line",
    " >Indented not a key",
    ">Quote It\x92s",
    ">Punct wait , go !",
    ">Two a  , b",
    ">Empty",
};

TEST(TextMgr, KeyFileLinesAndLookup)
{
    struct Case {
        const char* key;
        const char* text;
    };
    // The '>' belongs to the key, so "K1" finds nothing, and neither does a shortened key such as
    // ">GameNam". A line with a blank in front of its '>' defines no key.
    const Case cases[] = {
        {">gamename", "Tillvane 2015"},
        {">GameNam", ""},
        {">K1", "Tractor"},
        {">K2", "Plain\ttext"},
        {">K3", "Equals after blank"},
        {">K4", "Both"},
        {">dup", "second"},         // a later line with the same key wins
        {">Again", " second"},      // a replaced text keeps its leading blank
        {">Indented", ""},
        {">Quote", "It's"},
        {">Punct", "wait, go!"},
        {">Two", "a , b"},
        {">Empty", ""},
        {"K1", ""},
    };
    // The same texts must result from both line ends; a CR left behind would show at the end of
    // the values.
    for (const char* end : {"\n", "\r\n"}) {
        TempStartFolder folder;
        folder.Write("scripts/lockit/text_keys.txt", Lines(kKeyLines, end));
        auto mgr = std::make_unique<ETextMgr>();
        EXPECT_EQ(mgr->LanguageCount(), 0);
        for (const Case& c : cases) {
            // An unknown key gives an empty text and not null, so callers can use the result
            // directly; FindKey below is the call that reports absence with null.
            const char* text = mgr->GetText(c.key);
            ASSERT_NE(text, nullptr) << c.key;
            EXPECT_STREQ(text, c.text) << c.key << (end[0] == '\r' ? " (CR LF)" : " (LF)");
        }
        EXPECT_NE(mgr->FindKey(">k1"), nullptr);
        EXPECT_EQ(mgr->FindKey(">K"), nullptr);
        mgr->Clear();
        EXPECT_STREQ(mgr->GetText(">K1"), "");
        EXPECT_EQ(mgr->FirstKey(), nullptr);
    }
}

class TextKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Written before the manager is made, because construction is the only moment these tests
        // load the file.
        folder.Write("scripts/lockit/text_keys.txt",
                     Lines({">K1 Tractor", ">Long " + std::string(500, 'L'), ">Dot ."}, "\n"));
        mgr = std::make_unique<ETextMgr>();
    }
    // Declared before the manager and so destroyed after it: the private start folder is still in
    // place while the manager goes.
    TempStartFolder folder;
    std::unique_ptr<ETextMgr> mgr;
};

TEST_F(TextKeys, ExpandKeysReplacesKnownKeys)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // A key ends at a blank, a tab, '=' or the end of the text. In ">>K1" the first '>' starts the
    // unknown key ">>K1" and is kept, then the scan finds ">K1" right behind it.
    const Case cases[] = {
        {"name >K1=5", "name Tractor=5"},
        {"a >XYZ b", "a >XYZ b"},
        {"at end >K1", "at end Tractor"},
        {">K1\t>k1 x", "Tractor\tTractor x"},
        {"x>K1 y", "xTractor y"},
        {">>K1", ">Tractor"},
        {">Dot>K1", ">DotTractor"},   // unknown ">Dot>K1": the scan goes on after its '>'
        {"no keys", "no keys"},
        {"", ""},
    };
    for (const Case& c : cases) {
        char buffer[64];
        std::snprintf(buffer, sizeof(buffer), "%s", c.text);
        mgr->ExpandKeys(buffer, sizeof(buffer));
        EXPECT_STREQ(buffer, c.expected) << c.text;
    }
}

TEST_F(TextKeys, ExpandKeysStaysWithinTheBuffer)
{
    struct Case {
        std::string text;
        size_t capacity;
        std::string expected;
    };
    std::string manyKeys;
    for (int i = 0; i < 10; ++i)
        manyKeys += ">Long ";
    // The capacity includes the terminator. In 8 bytes the first ">K1" becomes the seven letters
    // of "Tractor" and the rest of the line is lost. In 2000 bytes three long texts with their
    // blanks take 1503, which leaves 496 characters of the fourth.
    const Case cases[] = {
        {">K1 >K1", 8, "Tractor"},
        {"x >K1", 6, "x Tra"},
        {"ab >K1", 7, "ab Tra"},
        {">K1", 4, "Tra"},
        {manyKeys, 257, std::string(256, 'L')},
        {manyKeys, 2000, std::string(500, 'L') + " " + std::string(500, 'L') + " " + std::string(500, 'L') + " " +
                             std::string(496, 'L')},
    };
    for (const Case& c : cases) {
        // The 16 extra bytes behind the stated capacity are guards; the loop below checks that
        // none of them changed.
        std::vector<char> buffer(c.capacity + 16, 'Z');
        // The text and its terminator must fit before the expansion starts, or the copy below
        // would already reach into the guards.
        ASSERT_LE(c.text.size() + 1, c.capacity);
        std::memcpy(buffer.data(), c.text.c_str(), c.text.size() + 1);
        mgr->ExpandKeys(buffer.data(), c.capacity);
        EXPECT_EQ(std::string(buffer.data()), c.expected) << c.text.substr(0, 12) << " in " << c.capacity;
        for (size_t i = c.capacity; i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], 'Z') << "written past the buffer at " << i;
    }
}

TEST_F(TextKeys, ReadScriptLineExpandsWithinMaxChars)
{
    FILE* file = std::tmpfile();
    std::fputs("name\t>K1\r\n>Long >Long\nlast", file);
    std::rewind(file);
    // Room for the longest line and its terminator, with 8 guard bytes behind them.
    char line[SCRIPT_LINE_CHARS + 1 + 8];
    std::memset(line, 'Z', sizeof(line));
    ReadScriptLine(line, file, SCRIPT_LINE_CHARS, *mgr);
    EXPECT_STREQ(line, "name Tractor");
    ReadScriptLine(line, file, SCRIPT_LINE_CHARS, *mgr);
    // The first key alone expands to 500 characters, so the line is cut at 256 and the second key
    // vanishes. The next read still returns "last", so the cut does not disturb the position in
    // the file.
    EXPECT_EQ(std::string(line), std::string(256, 'L'));
    for (size_t i = SCRIPT_LINE_CHARS + 1; i < sizeof(line); ++i)
        EXPECT_EQ(line[i], 'Z');
    ReadScriptLine(line, file, SCRIPT_LINE_CHARS, *mgr);
    EXPECT_STREQ(line, "last");
    std::fclose(file);
}

// Only three of the six lines are entries: the empty line and those beginning with a slash, even a
// single one, are skipped. Blanks, tabs and both line ends are mixed on purpose.
const char kLanguageList[] =
    "// languages\n"
    "lang1.txt One one.dds a\n"
    "\n"
    "/skipped\n"
    "lang2.txt\tTwo two.dds b\r\n"
    "lang3.txt Three three.dds c\n";

TEST(TextMgrLanguages, SavedIndexIsClampedAndWrittenBack)
{
    struct Case {
        const char* what;
        bool writeIndex;
        std::string indexBytes;
        uint32_t selected;
    };
    // The index is clamped as an unsigned number, so the bytes of -1 select the last language and
    // not the first. The two-byte file would give 1 if its partial contents were used; it must
    // count as no index at all.
    const Case cases[] = {
        {"no saved index", false, "", 0},
        {"saved 1", true, IndexBytes(1), 1},
        {"saved 7 of three", true, IndexBytes(7), 2},
        {"saved -1 (unsigned)", true, IndexBytes(0xFFFFFFFFu), 2},
        {"short file", true, std::string("\x01\x00", 2), 0},
    };
    for (const Case& c : cases) {
        TempStartFolder folder;
        folder.Write("scripts/languages.txt", kLanguageList);
        for (int i = 1; i <= 3; ++i)
            folder.Write("scripts/lang" + std::to_string(i) + ".txt", ">Which " + std::to_string(i) + "\n");
        if (c.writeIndex)
            folder.Write("scripts/languages.bin", c.indexBytes);
        // A leftover file that the manager is expected to delete when it is constructed.
        folder.Write("!labels.txt", "old");

        auto mgr = std::make_unique<ETextMgr>();
        EXPECT_EQ(mgr->LanguageCount(), 3) << c.what;
        EXPECT_EQ(mgr->SelectedLanguage(), c.selected) << c.what;
        // Each key file holds its own number, counted from 1, so the text proves which file was
        // loaded and not just which index was reported.
        EXPECT_STREQ(mgr->GetText(">Which"), std::to_string(c.selected + 1).c_str()) << c.what;
        // The index in use is stored even if no file existed, and a value out of range is replaced
        // by the clamped one.
        EXPECT_EQ(folder.Read("scripts/languages.bin"), IndexBytes(c.selected)) << c.what;
        EXPECT_FALSE(folder.Exists("!labels.txt")) << c.what;
    }
}

TEST(TextMgrLanguages, LanguageTableWords)
{
    TempStartFolder folder;
    folder.Write("scripts/languages.txt", kLanguageList);
    auto mgr = std::make_unique<ETextMgr>();
    ASSERT_EQ(mgr->LanguageCount(), 3);
    // The first argument is the language and the second the word within its line, both counted
    // from 0; a language past the end gives an empty word.
    EXPECT_STREQ(mgr->LanguageWord(1, 0), "lang2.txt");
    EXPECT_STREQ(mgr->LanguageWord(1, 1), "Two");
    EXPECT_STREQ(mgr->LanguageWord(1, 2), "two.dds");
    EXPECT_STREQ(mgr->LanguageWord(2, 3), "c");
    EXPECT_STREQ(mgr->LanguageWord(3, 0), "");
}

TEST(TextMgrLanguages, MissingKeyFileIsReported)
{
    TempStartFolder folder;
    folder.Write("scripts/languages.txt", kLanguageList);
    // Selects lang2.txt, which is never written, so loading must fail after the index has been
    // accepted.
    folder.Write("scripts/languages.bin", IndexBytes(1));
    auto mgr = std::make_unique<ETextMgr>();
    // The failed load falls back to index 0 in memory, although the saved file keeps its 1.
    EXPECT_EQ(mgr->SelectedLanguage(), 0u);
    EXPECT_STREQ(mgr->GetText(">Which"), "");
    EXPECT_EQ(folder.Read("!error.txt"), "CANNOT READ LANGUAGE FILE, CHECK SCRIPTS\\LANGUAGES.TXT\n");
    EXPECT_EQ(folder.Read("scripts/languages.bin"), IndexBytes(1));   // written before the key file is opened
}

TEST(TextMgrLanguages, AKeyFileNamingAFolderIsReported)
{
    // The key file's path then names the scripts folder itself, or a folder in it.
    for (const char* list : {".\tName pic.dds x\n", "\t  Name pic.dds x\n", "lockit Name pic.dds x\n"}) {
        TempStartFolder folder;
        folder.Write("scripts/languages.txt", list);
        // Creates the folder that the "lockit" entry names. Its key must not turn up either, since
        // a folder is not a key file.
        folder.Write("scripts/lockit/keys.txt", ">Which 1\n");
        auto mgr = std::make_unique<ETextMgr>();
        EXPECT_STREQ(mgr->GetText(">Which"), "") << list;
        EXPECT_EQ(folder.Read("!error.txt"), "CANNOT READ LANGUAGE FILE, CHECK SCRIPTS\\LANGUAGES.TXT\n") << list;
    }
}

TEST(TextMgrLanguages, ListIsCappedAt128)
{
    TempStartFolder folder;
    std::string list;
    // Two entries more than the list holds; those numbered 128 and 129 must be dropped.
    for (int i = 0; i < 130; ++i)
        list += "lang" + std::to_string(i) + ".txt Name pic.dds x\n";
    folder.Write("scripts/languages.txt", list);
    // The saved 200 is clamped to the capped list, giving 127 and not 129. Only lang127.txt
    // exists, so finding its text confirms the choice.
    folder.Write("scripts/languages.bin", IndexBytes(200));
    folder.Write("scripts/lang127.txt", ">Which 127\n");
    auto mgr = std::make_unique<ETextMgr>();
    EXPECT_EQ(mgr->LanguageCount(), MAX_LANGUAGES);
    EXPECT_EQ(mgr->SelectedLanguage(), 127u);
    EXPECT_STREQ(mgr->GetText(">Which"), "127");

    mgr->LoadLanguage(500);   // an index beyond the list takes the last language
    EXPECT_EQ(mgr->SelectedLanguage(), 127u);
    EXPECT_STREQ(mgr->GetText(">Which"), "127");
}

} // namespace
