/*
 * Turns two plain texts, a field script and a world file, into the bytes of a cell file. Both are
 * cut up by the same line and word helpers: the script gives field definitions, the world gives
 * placed squares. BuildGrs then joins the two by mesh name, ignoring case, and writes for each
 * field a fixed-size record image followed by a grid of cells over the square's world box. Nothing
 * is kept between calls; a failure comes back as false with the reason in `error`.
 */
#include "tools/fields/FieldCells.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fgen {

// A file that cannot be opened leaves the stream failed, so the iterators meet at once and the
// result is empty. Binary mode keeps CR bytes, which Lines strips later.
std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Native(std::string gamePath)
{
    std::replace(gamePath.begin(), gamePath.end(), '\\', '/');
    return gamePath;
}

bool ReadWorldSquares(const std::filesystem::path& dataFolder, const char* world, const char* squareMesh,
                      std::vector<Square>* squares, std::string* error)
{
    // Empty text stands for a failed read, so a world file of no bytes is reported the same way.
    const std::string text = ReadAll(dataFolder / Native(world));
    if (text.empty()) {
        *error = "cannot read";
        return false;
    }
    return ReadSquares(text, squareMesh, squares, error);
}

namespace {

constexpr double PI = 3.14159265358979323846;

// Folds ASCII letters only, whatever the locale; any other byte has to match exactly in SameName.
std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool SameName(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

// A run of blanks counts as one separator. A blank line gives no words at all, so callers check
// for that before they look at w[0].
std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// The line after its first word, blanks around it removed.
std::string Rest(const std::string& line)
{
    // Blanks inside the value survive, which splitting into words would lose: "  name  my field "
    // gives "my field".
    size_t i = line.find_first_not_of(' ');
    if (i == std::string::npos)
        return {};
    i = line.find(' ', i);
    if (i == std::string::npos)
        return {};
    i = line.find_first_not_of(' ', i);
    if (i == std::string::npos)
        return {};
    const size_t end = line.find_last_not_of(' ');
    return line.substr(i, end - i + 1);
}

// A missing word and one that is no number both give 0. A "scaling_axis" line with a single value
// therefore leaves scaleZ at 0, and BuildGrs refuses such a square.
float Float(const std::vector<std::string>& w, size_t i)
{
    return i < w.size() ? std::strtof(w[i].c_str(), nullptr) : 0.0f;
}

// Writes the low byte first whatever the host's byte order. The four bytes must already exist in
// `out`; the Append functions make the room themselves.
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutF(std::vector<uint8_t>& out, size_t at, float v)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof(bits));
    Put32(out, at, bits);
}

void Append32(std::vector<uint8_t>& out, uint32_t v)
{
    out.resize(out.size() + 4);
    Put32(out, out.size() - 4, v);
}

void AppendF(std::vector<uint8_t>& out, float v)
{
    out.resize(out.size() + 4);
    PutF(out, out.size() - 4, v);
}

// The square's placement: world = centre + (local x scaled, local z scaled)
// turned about y by the yaw, as the engine turns objects (left-handed, so a
// positive yaw takes local +x towards world -z).
struct Placement {
    // Centre, x and z scale, then the cosine and sine of the yaw. Of fills them in this order.
    double cx, cz, sx, sz, c, s;

    static Placement Of(const Square& q)
    {
        const double a = q.yawDegrees * PI / 180.0;
        return {q.x, q.z, q.scaleX, q.scaleZ, std::cos(a), std::sin(a)};
    }
    void ToWorld(double lx, double lz, double* x, double* z) const
    {
        const double u = lx * sx, v = lz * sz;
        *x = cx + u * c + v * s;
        *z = cz - u * s + v * c;
    }
    // The unit-square test of the engine's field look-up: local x and z both
    // in -0.5 .. 0.5.
    bool Contains(double x, double z) const
    {
        // Undoes ToWorld step by step: take off the centre, turn back by the yaw, divide by the
        // scale. The scales must not be zero, which BuildGrs makes sure of before it places a
        // square.
        const double dx = x - cx, dz = z - cz;
        const double u = (dx * c - dz * s) / sx, v = (dx * s + dz * c) / sz;
        return std::fabs(u) <= 0.5 && std::fabs(v) <= 0.5;
    }
};

uint32_t CellsOver(double extent)
{
    // A hair below whole multiples of the pitch keeps them exact.
    return static_cast<uint32_t>(std::max(0.0, std::ceil(extent / CELL_PITCH - 1e-6)));
}

} // namespace

// Text that ends in LF gives one more, empty line, and empty text gives a single empty line, so
// callers skip blanks. Tabs must become blanks here because Rest looks for the blank character
// only.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::replace(line.begin(), line.end(), '\t', ' ');
        lines.push_back(line);
        if (end == text.size())
            break;
        start = end + 1;
    }
    return lines;
}

// The first "world" line wins. The keyword is matched with its case, and the value may contain
// blanks.
std::string ScriptWorld(const std::string& script)
{
    for (const std::string& line : Lines(script)) {
        const std::vector<std::string> w = Words(line);
        if (!w.empty() && w[0] == "world")
            return Rest(line);
    }
    return {};
}

// A "grows" line opens a new entry and the lines after it fill that entry; whatever stands before
// the first "grows" is ignored.
std::vector<FieldDef> ReadFieldScript(const std::string& script)
{
    std::vector<FieldDef> fields;
    for (const std::string& line : Lines(script)) {
        const std::vector<std::string> w = Words(line);
        if (w.empty())
            continue;
        if (w[0] == "grows") {
            FieldDef f;
            f.iGrows = static_cast<int32_t>(std::strtol(Rest(line).c_str(), nullptr, 10));
            fields.push_back(f);
            continue;
        }
        if (fields.empty())
            continue;
        // Fetched anew for each line, since adding a field can move the whole vector.
        FieldDef& f = fields.back();
        if (w[0] == "width")
            f.fWidth = Float(w, 1);
        else if (w[0] == "height")
            f.fHeight = Float(w, 1);
        else if (w[0] == "random")
            f.fRandom = Float(w, 1);
        else if (w[0] == "mesh" && w.size() > 1 && f.meshes.size() < MAX_ENTRY_MESHES)
            f.meshes.push_back(w[1]);
    }
    // Unpacking: appended fields are visited too, each keeps one name.
    for (size_t i = 0; i < fields.size(); ++i)
        while (fields[i].meshes.size() > 1) {
            // Copied by value, and the fields reached by index, because the push_back below may
            // reallocate and leave any reference into the vector dangling.
            FieldDef extra = fields[i];
            extra.meshes = {fields[i].meshes.back()};
            fields[i].meshes.pop_back();
            fields.push_back(extra);
        }
    return fields;
}

// Squares are appended to what the vector already holds, and those read before a refusal stay in
// it. A world without a matching mesh still returns true.
bool ReadSquares(const std::string& world, const std::string& meshFile, std::vector<Square>* squares,
                 std::string* error)
{
    // The square being filled, or null inside any other object. It points into the vector, so it
    // is set again right after each push_back.
    Square* current = nullptr;
    for (const std::string& line : Lines(world)) {
        const std::vector<std::string> w = Words(line);
        if (w.empty())
            continue;
        // Every other object kind starts with its own keyword line.
        if (w[0] == "mesh" || w[0] == "light" || w[0] == "projector" || w[0] == "sky_mesh" ||
            w[0] == "WorldTerrain" || w[0] == "world_general_properties") {
            // Without this, the position lines of a following light or other mesh would overwrite
            // the last square.
            current = nullptr;
            if (w[0] == "mesh" && SameName(Rest(line), meshFile)) {
                squares->push_back({});
                current = &squares->back();
            }
            continue;
        }
        if (!current)
            continue;
        if (w[0] == "name")
            current->name = Rest(line);
        else if (w[0] == "xpos")
            current->x = Float(w, 1);
        else if (w[0] == "ypos")
            current->y = Float(w, 1);
        else if (w[0] == "zpos")
            current->z = Float(w, 1);
        else if (w[0] == "scaling_axis") {
            // Words 1 and 3 are the x and z scale; the y scale between them is not needed for a
            // flat field.
            current->scaleX = Float(w, 1);
            current->scaleZ = Float(w, 3);
        } else if (w[0] == "rotation_angles") {
            // Placement knows a turn about y only, so a tilted square could not be laid out as
            // cells.
            if (Float(w, 1) != 0.0f || Float(w, 3) != 0.0f) {
                *error = "field square \"" + current->name + "\" is turned about x or z";
                return false;
            }
            current->yawDegrees = Float(w, 2);
        }
    }
    return true;
}

// When this returns false after the first field, `out` may hold the start of a file, so callers
// must not save it. Fields are written in the order given.
bool BuildGrs(const std::vector<FieldDef>& fields, const std::vector<Square>& squares,
              const std::vector<std::string>& ploughed, const HeightFn& height, std::vector<uint8_t>* out,
              std::string* error)
{
    if (fields.size() > MAX_FIELDS) {
        *error = "more than 160 fields";
        return false;
    }
    std::vector<uint8_t>& bytes = *out;
    bytes.clear();
    Append32(bytes, static_cast<uint32_t>(GRS_VERSION));
    Append32(bytes, static_cast<uint32_t>(fields.size()));
    for (const FieldDef& f : fields) {
        // Either branch yields a temporary string, kept alive by the reference until the end of
        // the loop body.
        const std::string& name = f.meshes.empty() ? std::string() : f.meshes[0];
        // If several squares share the name, the first in the world file is taken.
        const auto found = std::find_if(squares.begin(), squares.end(),
                                        [&](const Square& q) { return SameName(q.name, name); });
        if (name.empty() || found == squares.end()) {
            *error = "field \"" + name + "\" has no square in the world";
            return false;
        }
        // At most 63 characters fit, so that a zero byte always follows the name in its 64-byte
        // slot.
        if (name.size() >= MESH_NAME_CHARS || found->scaleX <= 0.0f || found->scaleZ <= 0.0f) {
            *error = "field \"" + name + "\": name too long or square without extent";
            return false;
        }
        const Placement p = Placement::Of(*found);
        // The grid follows the world axes, so it has to cover the turned square's corners. A 10 x
        // 10 m square turned by 45 degrees has a box of about 14.14 m, which takes 11 x 11 cells.
        double minX = 1e30, maxX = -1e30, minZ = 1e30, maxZ = -1e30;
        for (double lx : {-0.5, 0.5})
            for (double lz : {-0.5, 0.5}) {
                double x = 0, z = 0;
                p.ToWorld(lx, lz, &x, &z);
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minZ = std::min(minZ, z);
                maxZ = std::max(maxZ, z);
            }
        const uint32_t columns = CellsOver(maxX - minX), rows = CellsOver(maxZ - minZ);
        const bool isPloughed = std::any_of(ploughed.begin(), ploughed.end(),
                                            [&](const std::string& n) { return SameName(n, name); });

        // Starts all zero, so bytes not set below are written as 0 and the mesh name needs no
        // terminator of its own.
        std::vector<uint8_t> image(FIELD_IMAGE_BYTES, 0);
        Put32(image, OFS_GROWS, static_cast<uint32_t>(f.iGrows));
        PutF(image, OFS_POSITION, found->x);
        // The height comes from the ground at the square's centre, not from the square's own y.
        PutF(image, OFS_POSITION + 4, height(found->x, found->z));
        PutF(image, OFS_POSITION + 8, found->z);
        // Half extents of the square before its turn, whereas the grid counts below belong to the
        // box around the turned square.
        PutF(image, OFS_HALF_X, found->scaleX * 0.5f);
        PutF(image, OFS_HALF_Z, found->scaleZ * 0.5f);
        Put32(image, OFS_GRID_WIDTH, columns);
        Put32(image, OFS_GRID_DEPTH, rows);
        std::memcpy(image.data() + OFS_MESH_NAMES, name.data(), name.size());
        Put32(image, OFS_MESH_COUNT, 1);
        PutF(image, OFS_WIDTH, f.fWidth);
        PutF(image, OFS_HEIGHT, f.fHeight);
        PutF(image, OFS_RANDOM, f.fRandom);
        image[OFS_ENABLED_BYTE] = 1;
        Put32(image, OFS_ENABLED_INT, 1);
        bytes.insert(bytes.end(), image.begin(), image.end());

        // Cell (gx, gz) at index gx + gz x columns, its centre (g + 0.5)
        // pitches from the box minimum.
        Append32(bytes, columns * rows);
        // Every cell of the box is written, to agree with the count above; those whose centre lies
        // outside the turned square keep flags of 0.
        for (uint32_t gz = 0; gz < rows; ++gz)
            for (uint32_t gx = 0; gx < columns; ++gx) {
                const double x = minX + (gx + 0.5) * CELL_PITCH, z = minZ + (gz + 0.5) * CELL_PITCH;
                uint32_t flags = 0;
                if (p.Contains(x, z))
                    flags = isPloughed ? CELL_EXISTS | CELL_PLOUGHED : CELL_EXISTS;
                // Three floats and two 32-bit words make up the CELL_BYTES of one cell, so a
                // change here changes the file's layout.
                AppendF(bytes, static_cast<float>(x));
                AppendF(bytes, height(static_cast<float>(x), static_cast<float>(z)));
                AppendF(bytes, static_cast<float>(z));
                Append32(bytes, flags);
                Append32(bytes, 0);   // iCellTag
            }
    }
    return true;
}

} // namespace fgen
