// make_terrain <game folder>: writes the sample world's terrain,
// "scripts\terrain\land.bin", into the game folder.
#include "tools/terrain/TerrainWriter.h"

#include <cstdio>
#include <filesystem>
#include <string>

// Exits with 2 for a wrong argument count, 1 when the file can't be written and 0 on success.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_terrain <game folder>\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "scripts" / "terrain";
    // Passing an error code keeps create_directories from throwing on a file system error. If the
    // folder can't be made, SaveBytes fails to open the file and that is reported.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string path = (folder / "land.bin").string();
    const tgen::Grid land = tgen::LandGrid();
    if (!tgen::SaveBytes(path, tgen::FileBytes(land))) {
        std::fprintf(stderr, "make_terrain: cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("make_terrain: %u x %u grid written to %s\n", land.width, land.height, path.c_str());
    return 0;
}
