// The per-pass table the yard benchmark prints: one line per pass with its
// milliseconds, its share of the frame and its cost in full-screen textured
// copies measured in the same run, then the frame's own line.
#pragma once

#include <string>

struct strPassRow {
    const char* name;
    double ms;
};

// Share and ratio columns read "-" when the frame or the copy time is not
// above 0.
std::string FormatPassTable(const strPassRow* rows, int count, double frameMs, double copyMs);
