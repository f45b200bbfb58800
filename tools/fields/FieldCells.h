// The world cell file ("<world>.grs") of a sample world, made from the world's
// field squares and its field script: version 27, the field count, then per
// field its 11,192-byte record image, the cell count and the 20-byte cells.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fgen {

constexpr int32_t GRS_VERSION = 27;
constexpr size_t FIELD_IMAGE_BYTES = 11192;
constexpr size_t CELL_BYTES = 20;
constexpr float CELL_PITCH = 1.3f;
constexpr size_t MAX_FIELDS = 160;
constexpr size_t MESH_NAME_CHARS = 64;
constexpr size_t MAX_ENTRY_MESHES = 159;   // names one script entry may hold

// Offsets inside a field's record image.
constexpr size_t OFS_GROWS = 0;            // int32
constexpr size_t OFS_POSITION = 8;         // float x, y, z
constexpr size_t OFS_HALF_X = 20;          // float, half the square's x extent
constexpr size_t OFS_HALF_Z = 28;          // float, half the square's z extent
constexpr size_t OFS_GRID_WIDTH = 44;      // uint32 cells along x
constexpr size_t OFS_GRID_DEPTH = 48;      // uint32 cells along z
constexpr size_t OFS_MESH_NAMES = 56;      // 160 x char[64]
constexpr size_t OFS_MESH_COUNT = 10296;   // uint32
constexpr size_t OFS_WIDTH = 10300;        // float, from the script
constexpr size_t OFS_HEIGHT = 10304;       // float, from the script
constexpr size_t OFS_RANDOM = 10312;       // float, from the script
constexpr size_t OFS_ENABLED_BYTE = 10316; // uint8
constexpr size_t OFS_ENABLED_INT = 10320;  // int32

// Cell flag bits the sample data sets.
constexpr uint32_t CELL_EXISTS = 0x1;
constexpr uint32_t CELL_PLOUGHED = 0x8;

// One field of the script after its entries were unpacked to one mesh each.
struct FieldDef {
    int32_t iGrows = 0;
    float fWidth = 0.0f;
    float fHeight = 0.0f;
    float fRandom = 1.0f;
    std::vector<std::string> meshes;
};

// A field square of the world file: an object of the square mesh.
struct Square {
    std::string name;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float yawDegrees = 0.0f;     // rotation_angles' second value
    float scaleX = 1.0f, scaleZ = 1.0f;
};

// A whole file's bytes (empty when it cannot be read).
std::string ReadAll(const std::filesystem::path& path);
// A game path ("worlds\\land.w") with the host's separators.
std::string Native(std::string gamePath);
// The field squares of a world file in the data folder; false with the
// reason when the file cannot be read or its squares are wrong.
bool ReadWorldSquares(const std::filesystem::path& dataFolder, const char* world, const char* squareMesh,
                      std::vector<Square>* squares, std::string* error);

// Splits text at LF, dropping a CR before it; tabs become blanks.
std::vector<std::string> Lines(const std::string& text);
// The "world" line's value of a field script (empty when it has none).
std::string ScriptWorld(const std::string& script);
// The field script's entries in the order the game's set-up builds its field
// table: entries in script order, then each entry of two or more meshes
// split until it holds one, its last name moved to a new field appended at
// the end (so "mesh a", "mesh b", "mesh c" leaves a in place and appends c, b).
std::vector<FieldDef> ReadFieldScript(const std::string& script);
// The objects of the world file whose mesh is `meshFile` (compared ignoring
// case) with their name, position, turn about y and x/z scale. An object
// turned about x or z is refused (false, `error` says which).
bool ReadSquares(const std::string& world, const std::string& meshFile, std::vector<Square>* squares,
                 std::string* error);

using HeightFn = std::function<float(float x, float z)>;

// The cell file. Each field's square is found by its mesh name (ignoring
// case); `ploughed` names the fields whose cells start ploughed. False with
// `error` set when a field has no square or there are too many fields.
bool BuildGrs(const std::vector<FieldDef>& fields, const std::vector<Square>& squares,
              const std::vector<std::string>& ploughed, const HeightFn& height, std::vector<uint8_t>* out,
              std::string* error);

} // namespace fgen
