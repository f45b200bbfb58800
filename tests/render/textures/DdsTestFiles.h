// DDS files for the reader's tests, written into the private game folder the
// tests run in, and the console log the reader writes to.
#pragma once

#include "tools/textures/DdsWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ddstest {

// Writes the bytes as "dds_tests\<name>" below the start folder; returns that
// game path.
std::string WriteTestFile(const std::string& name, const std::vector<uint8_t>& bytes);
// A file of the description with `pixels` bytes of pixel data (by default
// exactly what the description needs), made of a repeating pattern.
std::vector<uint8_t> BuildTestFile(const ddsw::Desc& desc, int64_t pixelBytes = -1);
// Reads a little-endian 32-bit value of a file / overwrites one.
uint32_t Get32(const std::vector<uint8_t>& bytes, size_t offset);
void Set32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value);

// The log of the console ("!console.txt" in the start folder), and its removal.
std::string ConsoleLog();
void ClearConsoleLog();

} // namespace ddstest
