// The script-line grammar: reading lines, keywords, tokens and the rest of a
// line, vectors and decimal counts.
#include "core/base/ScriptLine.h"
#include "platform/math/VMath.h"
#include "platform/os/Os.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A temporary file holding `bytes`, positioned at its start.
FILE* FileWith(const std::string& bytes)
{
    // A tmpfile stream is binary, so CR LF pairs reach the reader untranslated on every platform.
    // The caller closes the file.
    FILE* file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    return file;
}

// Every line a reader returns until the end of the file, as script readers loop.
template <typename Reader>
std::vector<std::string> ReadAll(const std::string& bytes, Reader read)
{
    // The end-of-file flag is set only once a read has run into the end. Text that ends in a
    // newline therefore yields one more, empty line, as the tables below expect. The limit of 100
    // lines stops a reader that never reaches the end.
    FILE* file = FileWith(bytes);
    std::vector<std::string> lines;
    while (!std::feof(file) && lines.size() < 100)
        lines.push_back(read(file));
    std::fclose(file);
    return lines;
}

using Lines = std::vector<std::string>;

// The same through the file read whole into memory, looping on its end flag:
// read by its game path, or from an open file (`fromOpenFile`).
Lines ReadAllInMemory(const std::string& bytes, int maxChars, bool raw, bool fromOpenFile = false)
{
    CScriptFile file;
    if (fromOpenFile) {
        FILE* open = FileWith(bytes);
        EXPECT_TRUE(file.Read(open));
        // Closed before the first line is taken, which shows that the lines come from memory and
        // not from the stream.
        std::fclose(open);
    } else {
        testsupport::WriteWholeFile(plat::NativePath("script_line_test.txt"), bytes);
        EXPECT_TRUE(file.Open("script_line_test.txt"));
    }
    Lines lines;
    while (!file.AtEnd() && lines.size() < 100) {
        // A new buffer per line, filled with '#', keeps an earlier line from hiding a missing
        // terminator. The extra element is for the terminator.
        std::vector<char> buffer(static_cast<size_t>(maxChars) + 1, '#');
        // The raw reader takes no length, so a caller passing raw must give RAW_LINE_CHARS as
        // maxChars to make the buffer large enough.
        if (raw)
            file.ReadRawLine(buffer.data());
        else
            file.ReadLine(buffer.data(), maxChars);
        lines.emplace_back(buffer.data());
    }
    return lines;
}

// Every line of a loop that stops when the next line is asked past the end:
// ReadNextScriptLine over the open file or CScriptFile::ReadNextLine.
Lines ReadNextLines(const std::string& bytes, int maxChars, bool inMemory)
{
    // Without inMemory the CScriptFile stays unused and the lines are read straight from this
    // stream.
    FILE* open = FileWith(bytes);
    CScriptFile file;
    if (inMemory) {
        EXPECT_TRUE(file.Read(open));
    }
    Lines lines;
    std::vector<char> buffer(static_cast<size_t>(maxChars) + 1, '#');
    // Here the reader's return value ends the loop, not a flag tested beforehand, so the number of
    // lines can differ from ReadAll.
    while (lines.size() < 100 && (inMemory ? file.ReadNextLine(buffer.data(), maxChars)
                                           : ReadNextScriptLine(buffer.data(), open, maxChars)))
        lines.emplace_back(buffer.data());
    // The refused call at the end must leave an empty string behind, not the text of the line
    // before.
    EXPECT_EQ(buffer[0], 0);
    if (inMemory) {
        EXPECT_TRUE(file.AtEnd());
    }
    std::fclose(open);
    return lines;
}

TEST(ScriptLine, ReadScriptLineSplitsLines)
{
    struct Case {
        const char* what;
        std::string bytes;
        int maxChars;
        Lines lines;
    };
    const std::string a256(256, 'a');
    // A full line swallows the line end that follows it or, if there is none, one ordinary
    // character. With a limit of 4, "abcdefg" gives "abcd", loses 'e' and goes on with "fg", while
    // "abcd\nxy" loses nothing but the newline.
    const Case cases[] = {
        {"tab becomes blank", "a\tb\n", 256, {"a b", ""}},
        {"last line without newline", "one\ntwo", 256, {"one", "two"}},
        {"LF and CR LF mixed", "one\r\ntwo\nthree\r\n", 256, {"one", "two", "three", ""}},
        {"CR not before LF stays", "a\rb\n", 256, {"a\rb", ""}},
        {"CR ends the file", "a\r", 256, {"a\r"}},
        {"empty file", "", 256, {""}},
        {"trailing blanks stay", "x  \n", 256, {"x  ", ""}},
        {"long line: one character dropped", "abcdefg", 4, {"abcd", "fg"}},
        {"full line ended by LF", "abcd\nxy", 4, {"abcd", "xy"}},
        {"full line ended by CR LF", "abcd\r\nxy", 4, {"abcd", "xy"}},
        {"256 cut, rest on the next line", a256 + "b" + std::string(43, 'c') + "\r\n", 256,
         {a256, std::string(43, 'c'), ""}},
    };
    for (const Case& c : cases) {
        const Lines lines = ReadAll(c.bytes, [&](FILE* file) {
            std::vector<char> buffer(static_cast<size_t>(c.maxChars) + 1, '#');
            ReadScriptLine(buffer.data(), file, c.maxChars);
            return std::string(buffer.data());
        });
        EXPECT_EQ(lines, c.lines) << c.what;
        EXPECT_EQ(ReadAllInMemory(c.bytes, c.maxChars, false), c.lines) << c.what;
        EXPECT_EQ(ReadAllInMemory(c.bytes, c.maxChars, false, true), c.lines) << c.what;
        // These two loops are compared with each other and not with the table, because they stop
        // by a different rule.
        EXPECT_EQ(ReadNextLines(c.bytes, c.maxChars, true), ReadNextLines(c.bytes, c.maxChars, false)) << c.what;
    }
}

TEST(ScriptLine, OpenFileIsReadWholeAcrossBlocks)
{
    // Lines longer than the reader's 64 KiB blocks, and a CR LF across a block edge.
    const std::string x(70000, 'x'), y(65536 - 70002 % 65536 - 1, 'y');
    // The first line and its CR LF take 70002 bytes, 4466 into the second block. The second line
    // is 65536 - 4466 - 1 = 61069 long, so its CR is byte 131071, the last of that block, and its
    // LF opens the third.
    const std::string big = x + "\r\n" + y + "\r\nz";
    // The limit of 80000 lies above the longest line, so nothing is cut and only the block
    // handling is tested.
    EXPECT_EQ(ReadAllInMemory(big, 80000, false, true), (Lines{x, y, "z"}));
    EXPECT_EQ(ReadNextLines(big, 80000, true), ReadNextLines(big, 80000, false));
}

TEST(ScriptLine, ReadLineRawKeepsTabsAndCuts512)
{
    const std::string a512(512, 'a');
    struct Case {
        std::string bytes;
        Lines lines;
    };
    // Tabs stay, unlike in ReadScriptLine, but the cut works alike: after 512 characters the 'b'
    // of "bcd" is dropped and "cd" becomes the next line.
    const Case cases[] = {
        {">K\tText >X\r\n", {">K\tText >X", ""}},
        {std::string(511, 'a') + "\n", {std::string(511, 'a'), ""}},
        {a512 + "\r\nz", {a512, "z"}},
        {a512 + "bcd", {a512, "cd"}},
    };
    for (const Case& c : cases) {
        const Lines lines = ReadAll(c.bytes, [](FILE* file) {
            char buffer[RAW_LINE_CHARS + 1];
            ReadLineRaw(buffer, file);
            return std::string(buffer);
        });
        EXPECT_EQ(lines, c.lines) << c.bytes.substr(0, 12);
        EXPECT_EQ(ReadAllInMemory(c.bytes, RAW_LINE_CHARS, true), c.lines) << c.bytes.substr(0, 12);
    }
}

TEST(ScriptLine, TokensAndLineRest)
{
    constexpr int kRest = -1;   // GetLineRest instead of a token
    // With "key " in front the lines are 511 and 512 characters long. The limit applies to the
    // whole line: at 512 even token 0, the short "key", is replaced by the error text.
    const std::string line511 = "key " + std::string(507, 'v');
    const std::string line512 = "key " + std::string(508, 'v');
    struct Case {
        std::string line;
        int n;
        std::string expected;
    };
    const Case cases[] = {
        {"  texture   a.dds  b.dds", 0, "texture"},
        {"  texture   a.dds  b.dds", 1, "a.dds"},
        {"  texture   a.dds  b.dds", 2, "b.dds"},
        {"  texture   a.dds  b.dds", 3, ""},
        {"a\t\tb \t c\t ", 2, "c"},
        {"", 0, ""},
        {"name  Old Mill House  ", kRest, "Old Mill House"},
        {"\tname\tOld\tMill \t", kRest, "Old\tMill"},
        {"single", kRest, ""},
        {"single   ", kRest, ""},
        {line511, 1, std::string(507, 'v')},
        {line511, kRest, std::string(507, 'v')},
        {line512, 0, "_string too long!"},
        {line512, 1, "_string too long!"},
        {line512, kRest, "_string too long!"},
    };
    for (const Case& c : cases) {
        const char* result = c.n == kRest ? GetLineRest(c.line.c_str()) : GetToken(c.line.c_str(), c.n);
        EXPECT_EQ(std::string(result), c.expected) << "'" << c.line.substr(0, 30) << "' " << c.n;
    }
}

TEST(ScriptLine, KeywordIgnoresCaseOfAtoZOnly)
{
    // At 300 characters it passes the 255 that are compared. A 255-letter keyword therefore
    // matches its beginning, while the full 300-letter keyword does not match its own token.
    const std::string longToken(300, 'k');
    struct Case {
        std::string line;
        std::string keyword;
        bool expected;
    };
    const Case cases[] = {
        {"  Bezier_Node 1", "bezier_node", true},
        {"bezier_node2", "bezier_node", false},
        {"bezier_node\t1", "bezier_node", true},
        {"BEZIER_NODE", "bezier_node", true},
        {"bezier", "bezier_node", false},
        {"\tbezier_node", "bezier_node", false},   // only blanks are skipped in front
        {"\xA5la", "\xB9la", false},               // letters above 127 are not folded
        {longToken + " x", std::string(255, 'K'), true},   // a long token is compared by 255 characters
        {longToken, longToken, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsKeyword(c.line.c_str(), c.keyword.c_str()), c.expected) << c.line.substr(0, 20);
}

TEST(ScriptLine, TrimTrailingBlanksKeepsFirstCharacter)
{
    struct Case {
        const char* line;
        const char* expected;
    };
    // Tabs are trimmed like blanks, but the first character is never removed, so three blanks
    // become one and a lone tab stays.
    const Case cases[] = {{"a  \t", "a"}, {"a b", "a b"}, {"   ", " "}, {"\t", "\t"}, {"", ""}};
    for (const Case& c : cases) {
        std::string line = c.line;
        // The text is cut in place, so a writable copy is needed. The string object keeps its old
        // size, which is why the check compares up to the terminator.
        TrimTrailingBlanks(line.data());
        EXPECT_STREQ(line.c_str(), c.expected) << "'" << c.line << "'";
    }
}

TEST(ScriptLine, ParseVector3AndDecimal)
{
    struct Case {
        const char* text;
        vm::Float3 expected;
    };
    // Once one number is found, missing components become 0, and a fourth number is ignored. Text
    // without a number leaves the vector as it was.
    const Case cases[] = {
        {"1.5 -2 3e1", {1.5f, -2.0f, 30.0f}},
        {"  4\t5  6  7", {4.0f, 5.0f, 6.0f}},
        {"7", {7.0f, 0.0f, 0.0f}},
        {"", {9.0f, 9.0f, 9.0f}},   // nothing written
    };
    for (const Case& c : cases) {
        vm::Float3 v{9.0f, 9.0f, 9.0f};
        ParseVector3(c.text, &v);
        EXPECT_FLOAT_EQ(v.x, c.expected.x) << c.text;
        EXPECT_FLOAT_EQ(v.y, c.expected.y) << c.text;
        EXPECT_FLOAT_EQ(v.z, c.expected.z) << c.text;
    }
    // A null target must be tolerated; there is no result to check beyond the call returning.
    ParseVector3("1 2 3", nullptr);

    // Leading blanks are skipped and the number ends at the first character that is not a digit.
    EXPECT_EQ(ParseDecimal("  42abc"), 42);
    EXPECT_EQ(ParseDecimal("12 34"), 12);
    EXPECT_EQ(ParseDecimal("0"), 0);
}

} // namespace
