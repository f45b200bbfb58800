// The texture descriptions: the walk of the game folder that registers every
// ".dds" file, and the look-up by name. Paths are game paths in backslash
// form; the walk stays below the folder it is given and follows no links.
#include "render/textures/TextureScan.h"

#include "core/base/FileUtil.h"
#include "core/base/TextCase.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "platform/os/Os.h"
#include "render/textures/TextureTable.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Turns the ".dds" files found below a folder into a linked list of descriptions and answers name
// look-ups from it. ScanTextureFolder calls itself for a subfolder and hands files to
// AddTextureFile, which puts an accepted file at the head of m_pTextureDescs. The look-up starts
// at the head, so of two files with one base name the one registered later is found. The list owns
// its records and their frame tables.
char FoldAZ(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The first n characters of `a` equal the whole of `b`, ignoring the case of A-Z.
bool PrefixEqualsNoCase(const char* a, size_t n, const char* b)
{
    // Equal lengths are required first: the loop may then read n characters of both, and "wall"
    // does not match "wall_old".
    if (std::strlen(b) != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (FoldAZ(a[i]) != FoldAZ(b[i]))
            return false;
    return true;
}

} // namespace

strTextureDesc* NewTextureDescription()
{
    strTextureDesc* d = new strTextureDesc{};
    d->normalDensity = 1.0f;
    d->animationSpeed = 1.0f;
    d->addWaterHeight = 1.0f;
    d->addWaterDensity = 1.0f;
    d->specularPower = 24.0f;
    d->detailDensity = 16.0f;
    return d;
}

void FreeTextureDescription(strTextureDesc* desc)
{
    if (!desc)
        return;
    delete desc->pAnimationFrames;
    delete desc;
}

void ETextureTable::ScanTextureFolder(const char* folder)
{
    if (!folder || !folder[0] || std::strlen(folder) > static_cast<size_t>(MAX_TEXTURE_SCAN_FOLDER))
        return;
    for (const plat::FolderEntry& entry : plat::ListFolder(folder, "*.*")) {
        // Skips "." and "..", which would send the walk back into the same folder or above it, and
        // other names with a leading dot.
        if (entry.name.empty() || entry.name[0] == '.')
            continue;
        const std::string path = std::string(folder) + "\\" + entry.name;
        if (entry.isFolder)
            ScanTextureFolder(path.c_str());
        else
            AddTextureFile(path.c_str());
    }
}

void ETextureTable::AddTextureFile(const char* path)
{
    const size_t n = path ? std::strlen(path) : 0;
    // At least one character must stand before the ending; the length test also keeps path + n - 4
    // inside the text.
    if (n < 5 || StrCmpNoCase(path + n - 4, ".dds") != 0)
        return;
    if (!IsValidFileName(path)) {
        AppendLineToFile(nullptr, path);
        char exitText[ENGINE_EXIT_TEXT];
        std::snprintf(exitText, sizeof(exitText), "Wrong texture name: %s", path);
        Engine.Quit(exitText);
        return;
    }
    const char* slash = std::strrchr(path, '\\');
    if (!slash)
        return;
    const char* fileName = slash + 1;
    // Refused, not cut: a cut path would name another file. The terminator needs a place, so 1023
    // and 255 characters are the longest.
    if (n >= static_cast<size_t>(TEXTURE_DESC_PATH_CHARS) ||
        std::strlen(fileName) >= static_cast<size_t>(TEXTURE_DESC_NAME_CHARS)) {
        LogStr2("Texture path too long to register: ", path);
        return;
    }

    strTextureDesc* d = NewTextureDescription();
    std::snprintf(d->fileName, sizeof(d->fileName), "%s", fileName);
    std::snprintf(d->path, sizeof(d->path), "%s", path);
    // "bialy.dds" has nine characters, so five are kept: "bialy".
    std::snprintf(d->baseName, sizeof(d->baseName), "%.*s", static_cast<int>(std::strlen(fileName) - 4), fileName);
    d->next = m_pTextureDescs;
    if (m_pTextureDescs)
        m_pTextureDescs->prev = d;
    m_pTextureDescs = d;
}

strTextureDesc* ETextureTable::FindTextureDescription(const char* name) const
{
    const size_t n = name ? std::strlen(name) : 0;
    if (n < 4)
        return nullptr;
    // The ending is not compared: "bialy.tga" gives n - 4 = 5 and matches the base name "bialy" of
    // "bialy.dds".
    for (strTextureDesc* d = m_pTextureDescs; d; d = d->next)
        if (PrefixEqualsNoCase(name, n - 4, d->baseName))
            return d;
    return nullptr;
}

void ETextureTable::FreeTextureDescriptions()
{
    while (m_pTextureDescs) {
        strTextureDesc* next = m_pTextureDescs->next;
        FreeTextureDescription(m_pTextureDescs);
        m_pTextureDescs = next;
    }
}
