// The log as the routines below the console reach it: each call formats one
// line and appends it to "!console.txt" and the console's on-screen ring
// through EConsole::Print (console/Console.cpp), so code on the base floor can
// log without depending on the console object.
#pragma once

#include <cstdint>

namespace vm { struct Float3; }

// One line as it is: EConsole::Print.
void LogLine(const char* text);
// Log helpers: a message and one or more values, formatted into one line.
void LogStr2(const char* a, const char* b);
void LogStr3(const char* a, const char* b, const char* c);
void LogStr4(const char* a, const char* b, const char* c, const char* d);
void LogStr5(const char* a, const char* b, const char* c, const char* d, const char* e);
void LogStr3Int(const char* a, const char* b, const char* c, int32_t value);
void LogStr2Unsigned(const char* a, const char* b, uint32_t value);
void LogInt(const char* text, int32_t value);
void LogUnsigned(const char* text, uint32_t value);
void LogFloat(const char* text, float value);
void LogFloatB(const char* text, double value);
void LogVector(const char* text, const vm::Float3& v);
void LogQpfTimer(int32_t timer);
