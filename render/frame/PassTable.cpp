/*
 * Builds the whole table as one string: a header, a row per pass and a closing frame row, whose
 * share reads 100.0% whenever the frame time is above 0.
 */
#include "render/frame/PassTable.h"

#include <cstdio>

namespace {

void AppendRow(std::string& out, const char* name, double ms, double frameMs, double copyMs)
{
    char share[16] = "-";
    char copies[16] = "-";
    // With ms 2, frameMs 16 and copyMs 0.5 the two columns read 12.5% and 4.00.
    if (frameMs > 0.0)
        std::snprintf(share, sizeof(share), "%.1f%%", ms * 100.0 / frameMs);
    if (copyMs > 0.0)
        std::snprintf(copies, sizeof(copies), "%.2f", ms / copyMs);
    char line[128];
    // The .22 cuts longer names, so the columns stay aligned.
    std::snprintf(line, sizeof(line), "%-22.22s %9.2f %7s %8s\n", name ? name : "", ms, share, copies);
    out += line;
}

} // namespace

std::string FormatPassTable(const strPassRow* rows, int count, double frameMs, double copyMs)
{
    std::string out;
    char line[128];
    std::snprintf(line, sizeof(line), "%-22s %9s %7s %8s\n", "pass", "ms", "share", "copies");
    out += line;
    for (int i = 0; i < count; ++i)
        AppendRow(out, rows[i].name, rows[i].ms, frameMs, copyMs);
    AppendRow(out, "frame", frameMs, frameMs, copyMs);
    return out;
}
