/*
 * Takes one temporary file through Open, Close and Replace, with m_bClosed marking a file that is
 * closed but not yet renamed.
 */
#include "core/base/SaveFile.h"

#include "platform/os/Os.h"

namespace {

constexpr char TEMP_SUFFIX[] = ".tmp";

} // namespace

CSaveFileWriter::~CSaveFileWriter() { Abandon(); }

bool CSaveFileWriter::Open(const char* targetPath)
{
    Abandon();
    if (!targetPath || !targetPath[0])
        return false;
    m_Target = targetPath;
    m_Temp = m_Target + TEMP_SUFFIX;
    m_bFailed = false;
    m_bClosed = false;
    m_pFile = plat::OpenFile(m_Temp.c_str(), "wb");
    return m_pFile != nullptr;
}

bool CSaveFileWriter::Close()
{
    if (!m_pFile)
        return m_bClosed && !m_bFailed;
    bool ok = std::fflush(m_pFile) == 0 && std::ferror(m_pFile) == 0;
    // fclose stands left of && so that the file is closed even after a failed flush.
    ok = std::fclose(m_pFile) == 0 && ok;
    m_pFile = nullptr;
    m_bClosed = true;
    if (!ok)
        m_bFailed = true;
    return !m_bFailed;
}

bool CSaveFileWriter::Replace()
{
    if (!m_bClosed || m_bFailed || !plat::RenameFile(m_Temp.c_str(), m_Target.c_str())) {
        Abandon();
        return false;
    }
    m_bClosed = false;
    // With the name cleared, a later Abandon, from the destructor or the next Open, finds nothing
    // to remove.
    m_Temp.clear();
    return true;
}

void CSaveFileWriter::Abandon()
{
    if (m_pFile) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
    if (!m_Temp.empty())
        plat::RemoveFile(m_Temp.c_str());
    m_Temp.clear();
    m_bClosed = false;
}
