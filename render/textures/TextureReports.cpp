// The two texture reports, written whole in the start folder when their
// console variables are on: the descriptions no script mentions
// ("UndefinedTextures.txt") and the file names that exist twice
// ("DoubleTextures.txt").
#include "core/base/FileUtil.h"
#include "core/base/TextCase.h"
#include "core/engine/Settings.h"
#include "platform/os/Os.h"
#include "render/textures/TextureScan.h"
#include "render/textures/TextureTable.h"

#include <cstdio>

void ETextureTable::ReportUndefinedTextures()
{
    FILE* f = plat::OpenFile("UndefinedTextures.txt", "wt");
    if (!f)
        return;
    WriteLine("Textures not defined in scripts:", f);
    WriteLine(" ", f);
    for (const strTextureDesc* d = m_pTextureDescs; d; d = d->next)
        if (!d->defined)
            WriteLine(d->path, f);
    std::fclose(f);
}

void ETextureTable::ReportDoubleTextures()
{
    FILE* f = plat::OpenFile("DoubleTextures.txt", "wt");
    if (!f)
        return;
    WriteLine("Duplicated textures:", f);
    WriteLine(" ", f);
    for (const strTextureDesc* d = m_pTextureDescs; d; d = d->next) {
        bool first = true;
        for (const strTextureDesc* c = d->next; c; c = c->next) {
            if (StrCmpNoCase(d->baseName, c->baseName) != 0)
                continue;
            if (first) {
                // The header's number is always 0: no count of groups is kept.
                char header[64];
                std::snprintf(header, sizeof(header), "%i: Found duplicated texture:", 0);
                WriteLine(" ", f);
                WriteLine(header, f);
                WriteLine(d->path, f);
                first = false;
            }
            WriteLine(c->path, f);
        }
    }
    std::fclose(f);
}

void ETextureTable::UpdateTextureReports()
{
    if (g_Settings.RaportUndefinedTextures) {
        ReportUndefinedTextures();
        g_Settings.RaportUndefinedTextures = 0;
    }
    if (g_Settings.RaportDoubleTextures) {
        ReportDoubleTextures();
        g_Settings.RaportDoubleTextures = 0;
    }
}
