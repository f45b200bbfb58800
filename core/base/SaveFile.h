// Writing a file so that a failed or interrupted write never destroys the
// previous one: the bytes go to a temporary file beside the target (its name
// with ".tmp" added), every write and the close are checked, and only a
// whole file is renamed over the target. Saved games, their side files and
// the profiles are written this way.
#pragma once

#include <cstdio>
#include <string>

class CSaveFileWriter {
public:
    CSaveFileWriter() = default;
    // An uncommitted file is abandoned.
    ~CSaveFileWriter();
    CSaveFileWriter(const CSaveFileWriter&) = delete;
    CSaveFileWriter& operator=(const CSaveFileWriter&) = delete;

    // Opens the temporary file of the target (a game path) for writing;
    // false when it cannot be created.
    bool Open(const char* targetPath);
    // The open temporary file, null when none is open.
    FILE* File() const { return m_pFile; }
    const std::string& TargetPath() const { return m_Target; }
    // Notes a failed write that the file's own error state may not show.
    void Fail() { m_bFailed = true; }
    // Flushes and closes the temporary file; true when every write and the
    // close succeeded. The target is not touched yet.
    bool Close();
    // Renames the closed, whole temporary file over the target; false (and
    // the temporary file removed) when anything failed.
    bool Replace();
    // Close and Replace in one (a failed close abandons the file).
    bool Commit()
    {
        Close();
        return Replace();
    }
    // Closes and removes the temporary file; the target stays as it was.
    void Abandon();

private:
    FILE* m_pFile = nullptr;
    std::string m_Target;
    std::string m_Temp;
    bool m_bFailed = false;
    bool m_bClosed = false;
};
