// The world file reader: reads a world file (e.g. "worlds\land.w") line by
// line, makes every object it lists in the engine's object table, sets their
// properties through the object operations, and hands the world-wide
// keywords (sky, fog, light, terrain) to the environment, the camera and the
// renderer. Then it reads the companion bezier file (".bzr").
#pragma once

#include "core/objects/ObjectHandle.h"

constexpr int WORLD_VALUE_BUFFER = 3101;
constexpr int WORLD_LINE_CHARS = 2999;

class EWorldMgr {
public:
    virtual ~EWorldMgr() = default;

    // True when the file was read (even when some objects were refused);
    // false when it cannot be opened, is empty or cannot be held in memory,
    // and when a quit signal stopped the reading between two lines (what
    // was made so far stays; the bezier file is not read).
    bool LoadWorld(const char* path);
    // Word n of the line (0 is the keyword); empty when missing. The result
    // lives in the value buffer until the next call.
    const char* GetWord(const char* line, int n);
    // The rest of the line after the keyword, trailing blanks removed.
    const char* GetValue(const char* line);

    // Keyword sub-readers, called for every line with the current object; each
    // does nothing when the line's keyword is not one of its own or the
    // object is null.
    void ReadActionKeyword(const char* line, HOBJECT object);
    void ReadLightControl(const char* line, HOBJECT object);
    void ReadBezierMoving(const char* line, HOBJECT object);
    void ReadSetFx(const char* line, HOBJECT object);

    char m_Value[WORLD_VALUE_BUFFER] = {};
    char m_Keyword[WORLD_VALUE_BUFFER] = {};
};

extern EWorldMgr& WorldMgr;

// Copies source into destination (limit counts the terminator) when it fits;
// otherwise logs and appends to "!error.txt" the two error lines (the second
// is the label) and leaves the destination empty.
void safe_string_copy(const char* source, const char* label, int limit, char* destination);
