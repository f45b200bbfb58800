// The texture scripts ("scripts\textures.txt", "scripts\textures\*.txt"),
// which give the descriptions their material attributes, the substitutes
// ("scripts\texture_substitutes.txt"), and the two texture reports. The
// operations belong to the texture table (ETextureTable::ReadTextureScripts,
// ReadTextureScript, ReadTextureSubstitutes, FindTextureSubstitutes,
// ReportUndefinedTextures, ReportDoubleTextures).
//
// A name longer than its field is cut to fit (255, 127 and 63 characters);
// frame and substitute lines beyond their tables are ignored.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int TEXTURE_SCRIPT_LINE_CHARS = 256;      // a longer line goes on as the next line
constexpr int SUBSTITUTES_LINE_CHARS = 255;
constexpr int SUBSTITUTE_NAME_CHARS = 64;           // with the terminator
constexpr int MAX_TEXTURE_SUBSTITUTES = 31;
constexpr int SUBSTITUTE_TABLE = MAX_TEXTURE_SUBSTITUTES + 1;   // one spare row, never filled

struct strTextureSubstitutes {
    char name[SUBSTITUTE_NAME_CHARS];   // the texture's name less its last four characters
    char substitutes[SUBSTITUTE_TABLE][SUBSTITUTE_NAME_CHARS];   // as written, with their extensions
    int32_t count;                      // 0..MAX_TEXTURE_SUBSTITUTES
    strTextureSubstitutes* prev;        // newer
    strTextureSubstitutes* next;        // older
};

// How a line read with ReadTextureScriptLine ended.
enum class ETextureLineEnd : uint8_t {
    Newline,    // a line end (LF, or CR LF) followed it
    Full,       // maxChars characters were read; the rest is the next line
    EndOfFile,  // the end of the file came first
};

// Reads characters up to a line end, at most maxChars of them (`buffer`
// holds maxChars + 1); a tab reads as a blank, the CR of a CR LF pair is
// dropped. Text keys are not expanded here.
ETextureLineEnd ReadTextureScriptLine(FILE* file, char* buffer, int maxChars);
