// What a reader met in one damaged or outsized file, told in one line naming
// the file when the reading ends, beside the reader's own messages:
// "scripts\plants.txt: lines skipped, no known keyword (3); values held to their range (1)".
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class CScriptFile;

// A line of blanks, or one whose first token begins with ";", "//" or "#".
bool IsBlankOrCommentLine(const char* line);

// One line naming the file and what was wrong ("<path>: <what>"), for a
// reader that refuses the whole file or stops at once.
void LogFileFault(const char* path, const char* what);

class CFileDamage {
public:
    explicit CFileDamage(const char* path);
    ~CFileDamage() { Report(); }
    CFileDamage(const CFileDamage&) = delete;
    CFileDamage& operator=(const CFileDamage&) = delete;

    // One more (or n more) of `what`, a text that outlives the reader (a
    // literal). Past eight kinds the last counts as "other faults".
    void Note(const char* what, uint32_t n = 1);
    // Counts a skipped line unless it is blank or a comment.
    void SkippedLine(const char* line, const char* what = "lines skipped, no known keyword");
    // Notes a last line without a line end (a file cut short mostly ends
    // this way): of the text read, or of the open file (its position is lost).
    void CheckEnd(const CScriptFile& file);
    void CheckEnd(FILE* file);
    // Logs the line when anything was noted; later calls log nothing.
    void Report();

private:
    static constexpr int KINDS = 8;
    std::string m_Path;
    const char* m_What[KINDS] = {};
    uint32_t m_Count[KINDS] = {};
    int m_iKinds = 0;
    bool m_bReported = false;
};
