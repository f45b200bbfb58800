// make_contact_sheet [--columns N] [--shrink N] [--bits N] <sheet.png> <picture.png>...:
// the pictures, each shrunk N times (4 unless told), laid N to a row (3
// unless told) in the order given, their colours kept in N bits a channel
// (5 unless told; 8 keeps them whole), written as one PNG. The season's sheet
// in the README:
//   make_contact_sheet docs/season.png build/tests/player/output/season-*.png
#include "platform/image/Png.h"
#include "tools/contact/ContactSheet.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: make_contact_sheet [--columns N] [--shrink N] [--bits N] <sheet.png> <picture.png>...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    int columns = 3, shrink = 4, bits = 5;
    int arg = 1;
    for (; arg + 1 < argc && std::strncmp(argv[arg], "--", 2) == 0; arg += 2) {
        const int value = std::atoi(argv[arg + 1]);
        if (std::strcmp(argv[arg], "--columns") == 0 && value > 0)
            columns = value;
        else if (std::strcmp(argv[arg], "--shrink") == 0 && value > 0)
            shrink = value;
        else if (std::strcmp(argv[arg], "--bits") == 0 && value > 0 && value <= 8)
            bits = value;
        else
            return Usage();
    }
    if (argc - arg < 2)
        return Usage();
    const char* out = argv[arg++];
    std::vector<strSheetPicture> pictures;
    for (; arg < argc; ++arg) {
        strSheetPicture picture;
        if (!plat::ReadPng(argv[arg], &picture.rgba, &picture.w, &picture.h)) {
            std::fprintf(stderr, "make_contact_sheet: cannot read %s\n", argv[arg]);
            return 1;
        }
        pictures.push_back(std::move(picture));
    }
    strSheetPicture sheet = MakeContactSheet(pictures, columns, shrink);
    if (sheet.rgba.empty()) {
        std::fprintf(stderr, "make_contact_sheet: the first picture is smaller than %d x %d\n", shrink, shrink);
        return 1;
    }
    KeepColourBits(&sheet, bits);
    if (!plat::WritePng(out, sheet.rgba.data(), sheet.w, sheet.h)) {
        std::fprintf(stderr, "make_contact_sheet: cannot write %s\n", out);
        return 1;
    }
    std::printf("%s: %d pictures, %d x %d\n", out, static_cast<int>(pictures.size()), sheet.w, sheet.h);
    return 0;
}
