// Shared helpers for tests: temporary folders and the assembled game folder.
#pragma once

#include <string>

namespace testsupport {

// A fresh folder under $TMPDIR (or /tmp); the caller removes it.
std::string MakeTempFolder(const char* tag);
void RemoveTree(const std::string& path);
void CopyTree(const std::string& from, const std::string& to);
// The game folder the build assembled.
std::string AssembledGameFolder();
// Reads a whole file; empty when missing.
std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);

} // namespace testsupport
