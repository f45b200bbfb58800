#include "render/XFileParse.h"

#include "core/CNumber.h"
#include "core/Console.h"
#include "core/ScriptLine.h"
#include "core/TextCase.h"
#include "render/XFileReader.h"

#include <cstdarg>
#include <cstring>

namespace {

constexpr int X_DATA_TOKENS = 20;

// Bytes of the DeclData element types 0-16, in the order of the standard
// vertex declaration types.
constexpr uint32_t DECL_TYPE_BYTES[] = {4, 8, 12, 16, 4, 4, 4, 8, 4, 4, 8, 4, 8, 4, 4, 4, 8};
constexpr int64_t DECL_TYPE_COUNT = sizeof(DECL_TYPE_BYTES) / sizeof(DECL_TYPE_BYTES[0]);
constexpr int64_t DECL_USAGE_NORMAL = 3;
constexpr int64_t DECL_USAGE_TEXCOORD = 5;
constexpr int64_t DECL_USAGE_TANGENT = 6;
constexpr int64_t DECL_USAGE_BINORMAL = 7;

// Copies at most X_NAME_CHARS - 1 characters and terminates.
void CopyName(char* out, const char* text)
{
    size_t n = 0;
    while (text[n] && n < static_cast<size_t>(X_NAME_CHARS - 1)) {
        out[n] = text[n];
        ++n;
    }
    out[n] = 0;
}

// Lines of the file as script lines, and data lines split into numbers.
class CXLines {
public:
    explicit CXLines(FILE* file) : m_File(file) {}

    // Reads the next line; false (and an empty line) at the end of the file.
    bool Next()
    {
        const int c = std::getc(m_File);
        if (c == EOF) {
            m_Line[0] = 0;
            return false;
        }
        std::ungetc(c, m_File);
        ReadScriptLine(m_Line, m_File, SCRIPT_LINE_CHARS);
        return true;
    }
    const char* Line() const { return m_Line; }

    // Splits the current line, punctuation blanked, into tokens.
    void Split()
    {
        std::memcpy(m_Data, m_Line, sizeof(m_Data));
        BlankXPunctuation(m_Data);
        m_Count = 0;
        char* p = m_Data;
        while (*p && m_Count < X_DATA_TOKENS) {
            while (*p == ' ')
                ++p;
            if (!*p)
                break;
            m_Tokens[m_Count++] = p;
            while (*p && *p != ' ')
                ++p;
            if (*p)
                *p++ = 0;
        }
    }
    const char* Token(int i) const { return i < m_Count ? m_Tokens[i] : ""; }
    float Number(int i) const { return static_cast<float>(CStrToDouble(Token(i))); }
    int64_t Integer(int i) const { return CStrToLong(Token(i)); }

    // The count on the next line. With `retryOnZero`, a line that yields 0
    // (a lone brace, an empty line) is followed by one more.
    int64_t ReadCount(bool retryOnZero)
    {
        Next();
        Split();
        int64_t count = Integer(0);
        if (count == 0 && retryOnZero) {
            Next();
            Split();
            count = Integer(0);
        }
        return count;
    }

private:
    FILE* m_File;
    char m_Line[SCRIPT_LINE_CHARS + 1] = {};
    char m_Data[SCRIPT_LINE_CHARS + 1] = {};
    const char* m_Tokens[X_DATA_TOKENS] = {};
    int m_Count = 0;
};

// The two passes over the file's lines.
class CXFileParser {
public:
    CXFileParser(const char* name, int64_t fileBytes, strXFileData& data)
        : m_Name(name), m_FileBytes(fileBytes), m_Data(data)
    {
    }

    void FirstPass(FILE* file);
    void SecondPass(FILE* file);
    bool Damaged() const { return m_bDamaged; }
    // The per-face material array covers the faces read so far (faces a
    // short material list left without one get NO_MATERIAL).
    void PadFaceMaterials() { m_Data.FaceMaterials.resize(Faces(), NO_MATERIAL); }

private:
    void ReadFrameMatrix(CXLines& lines);
    void ReadMeshHead(CXLines& lines);
    void ReadFace(CXLines& lines);
    void ReadMaterialList(CXLines& lines);
    void ReadNormals(CXLines& lines);
    void ReadTextureCoords(CXLines& lines);
    void ReadDeclData(CXLines& lines);
    bool ReadDeclElements(CXLines& lines);

    // A count read from the file must fit the file: every item stands on a
    // line of its own, so no list can hold more items than the file has bytes.
    bool CountFits(int64_t count, const char* what);
    // Logs why the file is refused and stops reading.
    void Refuse(const char* format, ...) __attribute__((format(printf, 2, 3)));
    uint32_t Faces() const { return static_cast<uint32_t>(m_Data.pIndices.size() / 3); }

    const char* m_Name;
    int64_t m_FileBytes;
    strXFileData& m_Data;
    bool m_bStop = false;       // end of the second pass (end of file or refusal)
    bool m_bDamaged = false;    // refuse the file

    vm::Matrix m_Frame = vm::MatrixIdentity();
    int64_t m_VerticesLeft = 0;
    int64_t m_FacesLeft = 0;
    uint32_t m_VertexBase = 0;        // vertices read before the current Mesh block
    uint32_t m_BlockVertices = 0;     // vertices of the current Mesh block
};

void CXFileParser::Refuse(const char* format, ...)
{
    char what[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(what, sizeof(what), format, args);
    va_end(args);
    char line[512];
    std::snprintf(line, sizeof(line), "ReadMeshFromXFile: damaged file %s: %s", m_Name, what);
    Console.Print(line);
    m_bDamaged = true;
    m_bStop = true;
}

bool CXFileParser::CountFits(int64_t count, const char* what)
{
    if (count >= 0 && count <= m_FileBytes)
        return true;
    Refuse("impossible %s count %lld", what, static_cast<long long>(count));
    return false;
}

void CXFileParser::FirstPass(FILE* file)
{
    CXLines lines(file);
    while (lines.Next()) {
        const char* line = lines.Line();
        if (IsKeyword(line, "Material")) {
            if (m_Data.dwMaterials < MAX_MESH_MATERIALS)
                CopyName(m_Data.MaterialNames[m_Data.dwMaterials++], GetToken(line, 1));
        } else if (IsKeyword(line, "TextureFilename")) {
            lines.Next();
            lines.Split();
            if (m_Data.dwMaterials > 0)
                CopyName(m_Data.MaterialTextures[m_Data.dwMaterials - 1], lines.Token(0));
        }
    }
    if (m_Data.dwMaterials == 0)
        LogStr2("ERROR! No defined materials for ", m_Name);
}

void CXFileParser::ReadFrameMatrix(CXLines& lines)
{
    lines.Next();
    lines.Split();
    for (int row = 0; row < 4; ++row)
        m_Frame.r[row] = vm::Vector{lines.Number(row * 4), lines.Number(row * 4 + 1), lines.Number(row * 4 + 2),
                                    lines.Number(row * 4 + 3)};
    m_Data.FrameNoTranslation = m_Frame;
    m_Data.FrameNoTranslation.r[3].x = 0.0f;
    m_Data.FrameNoTranslation.r[3].y = 0.0f;
    m_Data.FrameNoTranslation.r[3].z = 0.0f;
}

void CXFileParser::ReadMeshHead(CXLines& lines)
{
    const int64_t count = lines.ReadCount(true);
    if (!CountFits(count, "vertex"))
        return;
    if (count == 0) {
        LogStr2("ERROR in ", m_Name);
        return;
    }
    PadFaceMaterials();
    m_VertexBase = static_cast<uint32_t>(m_Data.pVertices.size());
    m_BlockVertices = static_cast<uint32_t>(count);
    m_VerticesLeft = count;
}

void CXFileParser::ReadFace(CXLines& lines)
{
    // Token 0 is the corner count: only the first triangle of a face is read.
    lines.Split();
    uint32_t corners[3];
    for (int k = 0; k < 3; ++k) {
        const int64_t index = lines.Integer(k + 1);
        if (index < 0 || index >= static_cast<int64_t>(m_BlockVertices)) {
            Refuse("face index %lld of a mesh of %u vertices", static_cast<long long>(index), m_BlockVertices);
            return;
        }
        corners[k] = static_cast<uint32_t>(index) + m_VertexBase;
    }
    m_Data.pIndices.insert(m_Data.pIndices.end(), corners, corners + 3);
}

void CXFileParser::ReadMaterialList(CXLines& lines)
{
    const int64_t materials = lines.ReadCount(false);
    const int64_t entries = lines.ReadCount(false);
    if (materials < 0 || materials > static_cast<int64_t>(MAX_MESH_MATERIALS)) {
        Refuse("material list of %lld materials", static_cast<long long>(materials));
        return;
    }
    // The list covers faces of the current block that have no entry yet
    // (the array was made to cover the earlier blocks when this one began).
    const int64_t facesWithout = static_cast<int64_t>(Faces()) - static_cast<int64_t>(m_Data.FaceMaterials.size());
    if (entries < 0 || entries > facesWithout) {
        Refuse("material list of %lld faces for %lld faces", static_cast<long long>(entries),
               static_cast<long long>(facesWithout));
        return;
    }

    std::vector<uint8_t> local;
    local.reserve(static_cast<size_t>(entries));
    for (int64_t f = 0; f < entries; ++f) {
        if (!lines.Next()) {
            LogStr2("FILE too short to read materials: ", m_Name);
            m_bStop = true;
            break;
        }
        lines.Split();
        const int64_t index = lines.Integer(0);
        if (index < 0 || index >= materials) {
            Refuse("material index %lld in a list of %lld materials", static_cast<long long>(index),
                   static_cast<long long>(materials));
            return;
        }
        local.push_back(static_cast<uint8_t>(index));
    }

    // The references: "{ name }" (blanks needed around the name) or an inline
    // "Material name" definition.
    char names[MAX_MESH_MATERIALS][X_NAME_CHARS];
    int64_t found = 0;
    while (!m_bStop && found < materials) {
        if (!lines.Next()) {
            LogStr2("FILE too short to read materials: ", m_Name);
            m_bStop = true;
            break;
        }
        if (IsKeyword(lines.Line(), "{") || IsKeyword(lines.Line(), "Material"))
            CopyName(names[found++], GetToken(lines.Line(), 1));
    }

    // Local index -> registered material. A reference that names no
    // registered material keeps its local index (kept as the game's files
    // expect: such faces may then land in the material of that number).
    uint8_t global[MAX_MESH_MATERIALS];
    for (int64_t j = 0; j < materials; ++j) {
        global[j] = static_cast<uint8_t>(j);
        if (j >= found)
            continue;
        uint32_t m = 0;
        while (m < m_Data.dwMaterials && StrCmpNoCase(m_Data.MaterialNames[m], names[j]) != 0)
            ++m;
        if (m < m_Data.dwMaterials) {
            global[j] = static_cast<uint8_t>(m);
        } else {
            LogStr2("ReadMeshFromXFile ERROR in ", m_Name);
            LogStr3("ReadMeshFromXFile error! material ", names[j],
                    " definition not found up in file! Use PANDA to export.");
        }
    }
    for (uint8_t index : local)
        m_Data.FaceMaterials.push_back(global[index]);
}

void CXFileParser::ReadNormals(CXLines& lines)
{
    const int64_t count = lines.ReadCount(true);
    if (!CountFits(count, "normal"))
        return;
    for (int64_t k = 0; k < count; ++k) {
        if (!lines.Next()) {
            Console.Print("ReadMeshFromXFile: File too short, not finished reading pNormals!");
            m_bStop = true;
            return;
        }
        lines.Split();
        const vm::Vector n = vm::Vector3TransformNormal(
            vm::Vector{lines.Number(0), lines.Number(1), lines.Number(2), 0.0f}, m_Data.FrameNoTranslation);
        const vm::Vector unit = NormaliseOrKeep(n);
        m_Data.pNormals.push_back(vm::Float3{unit.x, unit.y, unit.z});
    }
}

void CXFileParser::ReadTextureCoords(CXLines& lines)
{
    const int64_t count = lines.ReadCount(true);
    if (!CountFits(count, "texture coordinate"))
        return;
    for (int64_t k = 0; k < count; ++k) {
        if (!lines.Next()) {
            Console.Print("ReadMeshFromXFile: File too short, not finished reading pUV!");
            m_bStop = true;
            return;
        }
        lines.Split();
        m_Data.pUV.push_back(vm::Float2{lines.Number(0), lines.Number(1)});
    }
}

// The element table of the first DeclData block: offsets of the attributes
// the vertices take from it. False when the file was refused or ended.
bool CXFileParser::ReadDeclElements(CXLines& lines)
{
    const int64_t count = lines.ReadCount(false);
    if (count < 0 || count > static_cast<int64_t>(MAX_DECL_ELEMENTS)) {
        Refuse("DeclData of %lld elements", static_cast<long long>(count));
        return false;
    }
    uint32_t offset = 0;
    for (int64_t e = 0; e < count; ++e) {
        if (!lines.Next()) {
            Console.Print("ReadMeshFromXFile: File too short, not finished reading DeclData!");
            m_bStop = true;
            return false;
        }
        lines.Split();
        const int64_t type = lines.Integer(0);
        const int64_t usage = lines.Integer(2);
        const int64_t usageIndex = lines.Integer(3);
        if (type < 0 || type >= DECL_TYPE_COUNT) {
            Refuse("DeclData element of type %lld", static_cast<long long>(type));
            return false;
        }
        m_Data.DeclElements[e] = strDeclElement{static_cast<uint32_t>(type), static_cast<uint32_t>(lines.Integer(1)),
                                           static_cast<uint32_t>(usage), static_cast<uint32_t>(usageIndex)};
        if (usage == DECL_USAGE_TANGENT) {
            m_Data.TangentOffset = offset;
            m_Data.bHasTangent = true;
        } else if (usage == DECL_USAGE_BINORMAL) {
            m_Data.BinormalOffset = offset;
            m_Data.bHasBinormal = true;
        } else if (usage == DECL_USAGE_NORMAL) {
            m_Data.NormalOffset = offset;
            m_Data.bHasNormal = true;
        } else if (usage == DECL_USAGE_TEXCOORD && usageIndex == 0) {
            m_Data.TexCoordOffset = offset;
        }
        offset += DECL_TYPE_BYTES[type];
    }
    m_Data.dwDeclElements = static_cast<uint32_t>(count);
    m_Data.DeclSize = offset;
    m_Data.bDeclRead = true;

    // Every attribute taken from a vertex's DeclData must lie inside it.
    const struct {
        uint32_t offset, bytes;
    } used[] = {{m_Data.TexCoordOffset, 8}, {m_Data.NormalOffset, 12}, {m_Data.TangentOffset, 12}, {m_Data.BinormalOffset, 12}};
    for (const auto& a : used) {
        if (a.offset != DECL_ABSENT && a.offset + a.bytes > m_Data.DeclSize) {
            Refuse("DeclData attribute at byte %u does not fit a vertex of %u bytes", a.offset, m_Data.DeclSize);
            return false;
        }
    }
    return true;
}

void CXFileParser::ReadDeclData(CXLines& lines)
{
    if (!m_Data.bDeclRead) {
        if (!ReadDeclElements(lines))
            return;
    } else {
        // A later Mesh block: its element lines are read and ignored.
        const int64_t count = lines.ReadCount(false);
        if (!CountFits(count, "DeclData element"))
            return;
        for (int64_t e = 0; e < count; ++e) {
            if (!lines.Next()) {
                Console.Print("ReadMeshFromXFile: File too short, not finished reading DeclData!");
                m_bStop = true;
                return;
            }
        }
    }

    const int64_t words = lines.ReadCount(false);
    if (words == 0)
        Console.Print("ReadMeshFromXFile: DWORD pDeclData do odczytania == 0! Crash in 3... 2... 1... ");
    // The words must be exactly the DeclData of the block's vertices.
    const int64_t expected = static_cast<int64_t>(m_BlockVertices) * (m_Data.DeclSize / 4);
    if (words != expected) {
        Refuse("DeclData of %lld words for %u vertices of %u bytes", static_cast<long long>(words), m_BlockVertices,
               m_Data.DeclSize);
        return;
    }
    for (int64_t k = 0; k < words; ++k) {
        if (!lines.Next()) {
            Console.Print("ReadMeshFromXFile: File too short, not finished reading DeclData!");
            m_bStop = true;
            return;
        }
        lines.Split();
        m_Data.pDeclData.push_back(static_cast<uint32_t>(CStrToLong(lines.Token(0))));
    }
}

void CXFileParser::SecondPass(FILE* file)
{
    CXLines lines(file);
    while (!m_bStop && lines.Next()) {
        if (m_VerticesLeft > 0) {
            lines.Split();
            const vm::Vector p =
                vm::Vector3Transform(vm::Vector{lines.Number(0), lines.Number(1), lines.Number(2), 1.0f}, m_Frame);
            m_Data.pVertices.push_back(vm::Float3{p.x, p.y, p.z});
            if (--m_VerticesLeft == 0) {
                const int64_t faces = lines.ReadCount(true);
                if (!CountFits(faces, "face"))
                    return;
                if (faces == 0)
                    Console.Print("ReadMeshFromXFile: iIndeksowdoOdczytania == 0! Crash in 3... 2... 1... ");
                m_FacesLeft = faces;
            }
            continue;
        }
        if (m_FacesLeft > 0) {
            ReadFace(lines);
            --m_FacesLeft;
            continue;
        }
        const char* line = lines.Line();
        if (IsKeyword(line, "FrameTransformMatrix"))
            ReadFrameMatrix(lines);
        else if (IsKeyword(line, "Mesh"))
            ReadMeshHead(lines);
        else if (IsKeyword(line, "MeshMaterialList"))
            ReadMaterialList(lines);
        else if (IsKeyword(line, "MeshNormals"))
            ReadNormals(lines);
        else if (IsKeyword(line, "MeshTextureCoords"))
            ReadTextureCoords(lines);
        else if (IsKeyword(line, "DeclData"))
            ReadDeclData(lines);
    }
    if (m_bStop)
        return;
    if (m_VerticesLeft > 0)
        Console.Print("ReadMeshFromXFile: File too short, not finished reading vertices!");
    else if (m_FacesLeft > 0)
        Console.Print("ReadMeshFromXFile: File too short, not finished reading indices!");
}

} // namespace

bool ReadXFileText(FILE* file, const char* name, strXFileData* data)
{
    int64_t fileBytes = 0;
    if (std::fseek(file, 0, SEEK_END) == 0)
        fileBytes = std::ftell(file);
    std::rewind(file);
    CXFileParser parser(name, fileBytes, *data);
    parser.FirstPass(file);
    std::rewind(file);
    parser.SecondPass(file);
    if (parser.Damaged())
        return false;
    parser.PadFaceMaterials();
    return true;
}
