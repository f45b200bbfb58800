/*
 * Tallies a reader's faults by kind and joins them into one log line. SkippedLine and both
 * CheckEnd overloads end in Note, which fills the parallel arrays of texts and counts; Report
 * turns these into text, at the latest from the destructor.
 */
#include "core/base/FileDamage.h"

#include "core/base/Log.h"
#include "core/base/ScriptLine.h"

#include <cstdio>
#include <cstring>
#include <string>

bool IsBlankOrCommentLine(const char* line)
{
    const char* first = GetToken(line, 0);
    return !first[0] || first[0] == ';' || first[0] == '#' || std::strncmp(first, "//", 2) == 0;
}

void LogFileFault(const char* path, const char* what)
{
    const std::string line = std::string(path ? path : "") + ": " + (what ? what : "");
    LogLine(line.c_str());
}

CFileDamage::CFileDamage(const char* path) : m_Path(path ? path : "") {}

void CFileDamage::Note(const char* what, uint32_t n)
{
    if (n == 0)
        return;
    // Kinds are matched by their text, not by pointer, so equal literals from different places
    // share one count.
    int k = 0;
    while (k < m_iKinds && std::strcmp(m_What[k], what) != 0)
        ++k;
    if (k == m_iKinds) {
        if (m_iKinds == KINDS) {
            // A ninth kind renames the last slot and adds to its count: 2 there plus 1 new reads
            // "other faults (3)".
            k = KINDS - 1;
            m_What[k] = "other faults";
        } else {
            m_What[m_iKinds++] = what;
        }
    }
    m_Count[k] += n;
}

void CFileDamage::SkippedLine(const char* line, const char* what)
{
    if (!IsBlankOrCommentLine(line))
        Note(what);
}

namespace {
constexpr const char* NO_LINE_END = "last line without a line end, the file may be cut short";
}

void CFileDamage::CheckEnd(const CScriptFile& file)
{
    if (file.EndsMidLine())
        Note(NO_LINE_END);
}

void CFileDamage::CheckEnd(FILE* file)
{
    if (!file || std::fseek(file, -1, SEEK_END) != 0)
        return;   // empty, or no plain file
    const int last = std::fgetc(file);
    if (last != EOF && last != '\n')
        Note(NO_LINE_END);
}

void CFileDamage::Report()
{
    // Returning before the flag is set lets an early call with nothing noted leave a later one
    // free to log.
    if (m_bReported || m_iKinds == 0)
        return;
    m_bReported = true;
    std::string line = m_Path + ": ";
    for (int k = 0; k < m_iKinds; ++k) {
        if (k)
            line += "; ";
        line += std::string(m_What[k]) + " (" + std::to_string(m_Count[k]) + ")";
    }
    LogLine(line.c_str());
}
