#include "render/meshes/XFileParse.h"

#include "render/meshes/XFileTokens.h"

#include "core/base/TextCase.h"
#include "core/console/Console.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Bytes of the DeclData element types 0-16, in the order of the standard
// vertex declaration types.
constexpr uint32_t DECL_TYPE_BYTES[] = {4, 8, 12, 16, 4, 4, 4, 8, 4, 4, 8, 4, 8, 4, 4, 4, 8};
constexpr int64_t DECL_TYPE_COUNT = sizeof(DECL_TYPE_BYTES) / sizeof(DECL_TYPE_BYTES[0]);
constexpr int64_t DECL_USAGE_NORMAL = 3;
constexpr int64_t DECL_USAGE_TEXCOORD = 5;
constexpr int64_t DECL_USAGE_TANGENT = 6;
constexpr int64_t DECL_USAGE_BINORMAL = 7;

// Blocks nested deeper than this are skipped whole instead of read.
constexpr int MAX_X_NESTING = 64;
// Fewest bytes one item of a list takes in the text ("0;0;0;," less one):
// used only to keep the room reserved ahead within what the file can hold.
constexpr size_t MIN_VERTEX_BYTES = 6;

// ---- Keywords ------------------------------------------------------------------

enum class EXKeyword : uint8_t {
    Other, Template, FrameTransformMatrix, Mesh, Material, TextureFilename, MeshMaterialList, MeshNormals,
    MeshTextureCoords, DeclData
};

// Keywords are compared ignoring the case of A-Z.
bool WordIs(std::string_view word, const char* keyword)
{
    const size_t n = std::strlen(keyword);
    if (word.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char c = word[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - ('a' - 'A'));
        char k = keyword[i];
        if (k >= 'a' && k <= 'z')
            k = static_cast<char>(k - ('a' - 'A'));
        if (c != k)
            return false;
    }
    return true;
}

EXKeyword KeywordOf(std::string_view word)
{
    static constexpr struct {
        const char* text;
        EXKeyword keyword;
    } KEYWORDS[] = {
        {"template", EXKeyword::Template},
        {"FrameTransformMatrix", EXKeyword::FrameTransformMatrix},
        {"Mesh", EXKeyword::Mesh},
        {"Material", EXKeyword::Material},
        {"TextureFilename", EXKeyword::TextureFilename},
        {"MeshMaterialList", EXKeyword::MeshMaterialList},
        {"MeshNormals", EXKeyword::MeshNormals},
        {"MeshTextureCoords", EXKeyword::MeshTextureCoords},
        {"DeclData", EXKeyword::DeclData},
    };
    for (const auto& k : KEYWORDS)
        if (WordIs(word, k.text))
            return k.keyword;
    return EXKeyword::Other;
}

// Copies at most X_NAME_CHARS - 1 characters and terminates.
void CopyName(char* out, std::string_view text)
{
    const size_t n = std::min(text.size(), static_cast<size_t>(X_NAME_CHARS - 1));
    if (n > 0)   // an empty view may have no characters at all
        std::memcpy(out, text.data(), n);
    out[n] = 0;
}

// ---- The reader --------------------------------------------------------------

// A material list's reference: a name to look up, or an unnamed material
// defined inside the list (its own registered index).
struct strMaterialRef {
    std::string name;
    int32_t own = -1;
};

// A material list: its face entries (local indices, in FaceMaterials from
// `first` up to `end`) are mapped to registered materials once the whole file
// is read, as references may name materials defined further on.
struct strPendingList {
    uint32_t first = 0, end = 0;
    int64_t materials = 0;
    std::vector<strMaterialRef> refs;
};

class CXFileParser {
public:
    CXFileParser(const char* text, size_t size, const char* name, strXFileData& data)
        : m_Tokens(text, size), m_Name(name), m_Data(data)
    {
    }

    // False when the file was refused.
    bool Run();

private:
    void ParseBody(int depth);
    // After an identifier: an optional name, then an opening brace
    // (consumed). False, consuming nothing, when no brace follows or the word
    // is no identifier: the word was data.
    bool OpenObject(std::string_view word, std::string_view* name);
    void ParseObject(EXKeyword keyword, std::string_view name, int depth);
    // The next child of a block whose opening brace was consumed, passing over
    // strings and words of data: an object opened inside it (its identifier
    // and name, its brace consumed) or a reference "{ name }" (read whole,
    // its name given). The block's closing brace (consumed), the end of the
    // text and a stopped reading end the block.
    enum class EChild { Object, Reference, Closed, EndOfText };
    EChild NextChild(std::string_view* word, std::string_view* name);

    void ReadFrameMatrix();
    void ReadMesh(int depth);
    bool ReadFace();
    int32_t ReadMaterial(std::string_view name, int depth);
    void ReadMaterialList(int depth);
    void ReadNormals();
    void ReadTextureCoords();
    void ReadDeclData();
    bool ReadDeclElements();
    void ResolveMaterialLists();

    // A count: the next integer (0 when the block ends first; negative counts
    // count as 0).
    int64_t ReadCount()
    {
        int64_t count = 0;
        if (!m_Tokens.Integer(&count) || count < 0)
            return 0;
        return count;
    }
    // A list the text cut short: its line, and at the end of the file the end
    // of the reading.
    void CutShort(const char* line)
    {
        Console.Print(line);
        if (m_Tokens.AtEnd())
            m_bStop = true;
    }
    // Room for `perItem` entries for each of the items a count announces,
    // within what the rest of the text can hold.
    template <typename T>
    void Reserve(std::vector<T>& list, int64_t count, size_t bytesPerItem, size_t perItem = 1)
    {
        const size_t most = m_Tokens.Remaining() / bytesPerItem + 1;
        list.reserve(list.size() + std::min(static_cast<size_t>(count), most) * perItem);
    }
    void Refuse(const char* format, ...) __attribute__((format(printf, 2, 3)));
    uint32_t Triangles() const { return static_cast<uint32_t>(m_Data.pIndices.size() / 3); }
    void PadFaceMaterials() { m_Data.FaceMaterials.resize(Triangles(), NO_MATERIAL); }

    CXTokens m_Tokens;
    const char* m_Name;
    strXFileData& m_Data;
    bool m_bStop = false;       // the end of the file was reached inside a list, or the file is refused
    bool m_bDamaged = false;    // refuse the file

    vm::Matrix m_Frame = vm::MatrixIdentity();
    uint32_t m_VertexBase = 0;          // vertices read before the current Mesh block
    uint32_t m_BlockVertices = 0;       // vertices of the current Mesh block
    uint32_t m_BlockTriangleBase = 0;   // triangles read before the current Mesh block
    // Per face of the current block, in file order: one past its last triangle
    // (relative to the block). A face of n corners is n - 2 triangles.
    std::vector<uint32_t> m_FaceEnds;
    uint32_t m_FacesWithMaterial = 0;   // faces of the block a material list has covered
    std::vector<strPendingList> m_Lists;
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

bool CXFileParser::OpenObject(std::string_view word, std::string_view* name)
{
    *name = {};
    // Objects are named by identifiers; numbers are data.
    const char first = word.empty() ? 0 : word[0];
    if (!((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z') || first == '_'))
        return false;
    const char* mark = m_Tokens.Mark();
    char c = m_Tokens.Peek();
    if (c && c != '{' && c != '}') {
        *name = m_Tokens.Name();
        c = m_Tokens.Peek();
    }
    if (c == '{') {
        m_Tokens.TakeBrace();
        return true;
    }
    m_Tokens.Restore(mark);
    *name = {};
    return false;
}

CXFileParser::EChild CXFileParser::NextChild(std::string_view* word, std::string_view* name)
{
    while (!m_bStop) {
        const char c = m_Tokens.Peek();
        if (!c)
            return EChild::EndOfText;
        if (c == '}') {
            m_Tokens.TakeBrace();
            return EChild::Closed;
        }
        if (c == '{') {
            m_Tokens.TakeBrace();
            *name = m_Tokens.Peek() == '}' ? std::string_view() : m_Tokens.Name();
            m_Tokens.SkipBlock();
            return EChild::Reference;
        }
        if (c == '"') {
            m_Tokens.Name();
            continue;
        }
        *word = m_Tokens.Word();
        if (OpenObject(*word, name))
            return EChild::Object;
    }
    return EChild::Closed;
}

void CXFileParser::ParseBody(int depth)
{
    std::string_view word, name;
    for (EChild child; (child = NextChild(&word, &name)) == EChild::Object || child == EChild::Reference;) {
        // A reference to a named object has nothing to read here.
        if (child == EChild::Object)
            ParseObject(KeywordOf(word), name, depth);
    }
}

void CXFileParser::ParseObject(EXKeyword keyword, std::string_view name, int depth)
{
    if (depth >= MAX_X_NESTING) {
        m_Tokens.SkipBlock();
        return;
    }
    switch (keyword) {
    case EXKeyword::Template:
        m_Tokens.SkipBlock();
        return;
    case EXKeyword::FrameTransformMatrix:
        ReadFrameMatrix();
        break;
    case EXKeyword::Mesh:
        ReadMesh(depth);
        return;
    case EXKeyword::Material:
        ReadMaterial(name, depth);
        return;
    case EXKeyword::MeshMaterialList:
        ReadMaterialList(depth);
        return;
    case EXKeyword::MeshNormals:
        ReadNormals();
        break;
    case EXKeyword::MeshTextureCoords:
        ReadTextureCoords();
        break;
    case EXKeyword::DeclData:
        ReadDeclData();
        break;
    case EXKeyword::TextureFilename:
    case EXKeyword::Other:
        // Frames and every other object: meshes and materials may stand inside.
        ParseBody(depth + 1);
        return;
    }
    if (!m_bStop)
        m_Tokens.SkipBlock();
}

void CXFileParser::ReadFrameMatrix()
{
    // Frames are not nested: the last matrix read applies to all that follows.
    float m[16] = {};
    for (float& value : m) {
        double number = 0.0;
        if (!m_Tokens.Number(&number))
            break;
        value = static_cast<float>(number);
    }
    for (int row = 0; row < 4; ++row)
        m_Frame.r[row] = vm::Vector{m[row * 4], m[row * 4 + 1], m[row * 4 + 2], m[row * 4 + 3]};
    m_Data.FrameNoTranslation = m_Frame;
    m_Data.FrameNoTranslation.r[3].x = 0.0f;
    m_Data.FrameNoTranslation.r[3].y = 0.0f;
    m_Data.FrameNoTranslation.r[3].z = 0.0f;
}

void CXFileParser::ReadMesh(int depth)
{
    const int64_t count = ReadCount();
    if (count == 0) {
        LogStr2("ERROR in ", m_Name);
        m_Tokens.SkipBlock();
        return;
    }
    PadFaceMaterials();
    m_VertexBase = static_cast<uint32_t>(m_Data.pVertices.size());
    m_BlockTriangleBase = Triangles();
    m_BlockVertices = 0;
    m_FaceEnds.clear();
    m_FacesWithMaterial = 0;

    Reserve(m_Data.pVertices, count, MIN_VERTEX_BYTES);
    bool complete = true;
    for (int64_t i = 0; i < count; ++i) {
        double x = 0.0, y = 0.0, z = 0.0;
        if (!m_Tokens.Number(&x) || !m_Tokens.Number(&y) || !m_Tokens.Number(&z)) {
            CutShort("ReadMeshFromXFile: File too short, not finished reading vertices!");
            complete = false;
            break;
        }
        const vm::Vector p = vm::Vector3Transform(
            vm::Vector{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 1.0f}, m_Frame);
        m_Data.pVertices.push_back(vm::Float3{p.x, p.y, p.z});
        ++m_BlockVertices;
    }
    if (complete) {
        const int64_t faces = ReadCount();
        if (faces == 0)
            Console.Print("ReadMeshFromXFile: iIndeksowdoOdczytania == 0! Crash in 3... 2... 1... ");
        Reserve(m_Data.pIndices, faces, MIN_VERTEX_BYTES, 3);
        Reserve(m_FaceEnds, faces, MIN_VERTEX_BYTES);
        for (int64_t f = 0; f < faces && !m_bStop; ++f) {
            if (!ReadFace()) {
                if (!m_bDamaged)
                    CutShort("ReadMeshFromXFile: File too short, not finished reading indices!");
                break;
            }
        }
    }
    if (!m_bStop)
        ParseBody(depth + 1);
}

bool CXFileParser::ReadFace()
{
    // A face of n corners becomes the n - 2 triangles of a fan from its first
    // corner, in the order written.
    int64_t corners = 0;
    if (!m_Tokens.Integer(&corners))
        return false;
    if (corners < 3) {
        Refuse("face of %lld corners", static_cast<long long>(corners));
        return false;
    }
    uint32_t first = 0, previous = 0;
    for (int64_t k = 0; k < corners; ++k) {
        int64_t index = 0;
        if (!m_Tokens.Integer(&index))
            return false;
        if (index < 0 || index >= static_cast<int64_t>(m_BlockVertices)) {
            Refuse("face index %lld of a mesh of %u vertices", static_cast<long long>(index), m_BlockVertices);
            return false;
        }
        const uint32_t corner = static_cast<uint32_t>(index) + m_VertexBase;
        if (k == 0) {
            first = corner;
        } else if (k >= 2) {
            const uint32_t triangle[3] = {first, previous, corner};
            m_Data.pIndices.insert(m_Data.pIndices.end(), triangle, triangle + 3);
        }
        previous = corner;
    }
    m_FaceEnds.push_back(Triangles() - m_BlockTriangleBase);
    return true;
}

int32_t CXFileParser::ReadMaterial(std::string_view name, int depth)
{
    int32_t index = -1;
    if (m_Data.dwMaterials < MAX_MESH_MATERIALS) {
        index = static_cast<int32_t>(m_Data.dwMaterials++);
        CopyName(m_Data.MaterialNames[index], name);
    }
    std::string_view word, childName;
    for (EChild child; (child = NextChild(&word, &childName)) == EChild::Object || child == EChild::Reference;) {
        if (child == EChild::Reference)
            continue;
        const EXKeyword keyword = KeywordOf(word);
        if (keyword == EXKeyword::TextureFilename) {
            // The texture of the material last registered (none before the first).
            const std::string_view texture = m_Tokens.Peek() == '}' ? std::string_view() : m_Tokens.Name();
            if (m_Data.dwMaterials > 0)
                CopyName(m_Data.MaterialTextures[m_Data.dwMaterials - 1], texture);
            m_Tokens.SkipBlock();
        } else {
            ParseObject(keyword, childName, depth + 1);
        }
    }
    return index;
}

void CXFileParser::ReadMaterialList(int depth)
{
    const int64_t materials = ReadCount();
    const int64_t entries = ReadCount();
    if (materials > static_cast<int64_t>(MAX_MESH_MATERIALS)) {
        Refuse("material list of %lld materials", static_cast<long long>(materials));
        return;
    }
    // One local index per face of the block that has none yet, given to all
    // the face's triangles; entries beyond the faces are ignored.
    strPendingList list;
    list.materials = materials;
    list.first = static_cast<uint32_t>(m_Data.FaceMaterials.size());
    for (int64_t k = 0; k < entries; ++k) {
        int64_t local = 0;
        if (!m_Tokens.Integer(&local)) {
            if (m_Tokens.AtEnd()) {
                LogStr2("FILE too short to read materials: ", m_Name);
                m_bStop = true;
            }
            break;
        }
        if (m_FacesWithMaterial >= m_FaceEnds.size())
            continue;
        const uint32_t from = m_FacesWithMaterial ? m_FaceEnds[m_FacesWithMaterial - 1] : 0;
        const uint32_t to = m_FaceEnds[m_FacesWithMaterial++];
        // Kept as a byte, as the per-face material table holds it.
        m_Data.FaceMaterials.insert(m_Data.FaceMaterials.end(), to - from, static_cast<uint8_t>(local));
    }
    list.end = static_cast<uint32_t>(m_Data.FaceMaterials.size());

    // The references: "{ name }", or a material defined in the list.
    std::string_view word, name;
    for (bool reading = true; reading;) {
        switch (NextChild(&word, &name)) {
        case EChild::EndOfText:
            if (static_cast<int64_t>(list.refs.size()) < materials)
                LogStr2("FILE too short to read materials: ", m_Name);
            m_bStop = true;
            reading = false;
            break;
        case EChild::Closed:
            reading = false;
            break;
        case EChild::Reference:
            if (static_cast<int64_t>(list.refs.size()) < materials)
                list.refs.push_back(strMaterialRef{std::string(name), -1});
            break;
        case EChild::Object: {
            const EXKeyword keyword = KeywordOf(word);
            if (keyword != EXKeyword::Material) {
                ParseObject(keyword, name, depth + 1);
                break;
            }
            // A named material is looked up by its name like a reference; an
            // unnamed one is the material it defines.
            const std::string nameText(name);
            const int32_t own = ReadMaterial(name, depth + 1);
            if (static_cast<int64_t>(list.refs.size()) < materials)
                list.refs.push_back(strMaterialRef{nameText, nameText.empty() ? own : -1});
            break;
        }
        }
    }
    m_Lists.push_back(std::move(list));
}

void CXFileParser::ResolveMaterialLists()
{
    for (const strPendingList& list : m_Lists) {
        // Local index -> registered material. A reference that names no
        // registered material keeps its local index (kept as the game's
        // files expect: such faces may then land in the material of that
        // number), and so does a local index beyond the list.
        uint8_t global[MAX_MESH_MATERIALS];
        for (int64_t j = 0; j < list.materials; ++j) {
            global[j] = static_cast<uint8_t>(j);
            if (j >= static_cast<int64_t>(list.refs.size()))
                continue;
            const strMaterialRef& ref = list.refs[static_cast<size_t>(j)];
            if (ref.own >= 0) {
                global[j] = static_cast<uint8_t>(ref.own);
                continue;
            }
            uint32_t m = 0;
            while (m < m_Data.dwMaterials &&
                   (ref.name.empty() || StrCmpNoCase(m_Data.MaterialNames[m], ref.name.c_str()) != 0))
                ++m;
            if (m < m_Data.dwMaterials) {
                global[j] = static_cast<uint8_t>(m);
            } else {
                LogStr2("ReadMeshFromXFile ERROR in ", m_Name);
                LogStr3("ReadMeshFromXFile error! material ", ref.name.c_str(),
                        " definition not found up in file! Use PANDA to export.");
            }
        }
        for (uint32_t t = list.first; t < list.end; ++t) {
            const uint8_t local = m_Data.FaceMaterials[t];
            if (local < list.materials)
                m_Data.FaceMaterials[t] = global[local];
        }
    }
}

void CXFileParser::ReadNormals()
{
    const int64_t count = ReadCount();
    Reserve(m_Data.pNormals, count, MIN_VERTEX_BYTES);
    for (int64_t k = 0; k < count; ++k) {
        double x = 0.0, y = 0.0, z = 0.0;
        if (!m_Tokens.Number(&x) || !m_Tokens.Number(&y) || !m_Tokens.Number(&z)) {
            CutShort("ReadMeshFromXFile: File too short, not finished reading pNormals!");
            return;
        }
        const vm::Vector n = vm::Vector3TransformNormal(
            vm::Vector{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 0.0f},
            m_Data.FrameNoTranslation);
        const vm::Vector unit = NormaliseOrKeep(n);
        m_Data.pNormals.push_back(vm::Float3{unit.x, unit.y, unit.z});
    }
    // The face normal lists that follow are not used.
}

void CXFileParser::ReadTextureCoords()
{
    const int64_t count = ReadCount();
    Reserve(m_Data.pUV, count, 4);
    for (int64_t k = 0; k < count; ++k) {
        double u = 0.0, v = 0.0;
        if (!m_Tokens.Number(&u) || !m_Tokens.Number(&v)) {
            CutShort("ReadMeshFromXFile: File too short, not finished reading pUV!");
            return;
        }
        m_Data.pUV.push_back(vm::Float2{static_cast<float>(u), static_cast<float>(v)});
    }
}

// The element table of the first DeclData block: offsets of the attributes
// the vertices take from it. False when the file was refused or the list
// ended.
bool CXFileParser::ReadDeclElements()
{
    const int64_t count = ReadCount();
    if (count > static_cast<int64_t>(MAX_DECL_ELEMENTS)) {
        Refuse("DeclData of %lld elements", static_cast<long long>(count));
        return false;
    }
    uint32_t offset = 0;
    for (int64_t e = 0; e < count; ++e) {
        int64_t type = 0, method = 0, usage = 0, usageIndex = 0;
        if (!m_Tokens.Integer(&type) || !m_Tokens.Integer(&method) || !m_Tokens.Integer(&usage) ||
            !m_Tokens.Integer(&usageIndex)) {
            CutShort("ReadMeshFromXFile: File too short, not finished reading DeclData!");
            return false;
        }
        if (type < 0 || type >= DECL_TYPE_COUNT) {
            Refuse("DeclData element of type %lld", static_cast<long long>(type));
            return false;
        }
        m_Data.DeclElements[e] = strDeclElement{static_cast<uint32_t>(type), static_cast<uint32_t>(method),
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

void CXFileParser::ReadDeclData()
{
    if (!m_Data.bDeclRead) {
        if (!ReadDeclElements())
            return;
    } else {
        // A later Mesh block: its element table is read and not used.
        const int64_t count = ReadCount();
        for (int64_t e = 0; e < count * 4; ++e) {
            int64_t ignored = 0;
            if (!m_Tokens.Integer(&ignored)) {
                CutShort("ReadMeshFromXFile: File too short, not finished reading DeclData!");
                return;
            }
        }
    }
    const int64_t words = ReadCount();
    if (words == 0)
        Console.Print("ReadMeshFromXFile: DWORD pDeclData do odczytania == 0! Crash in 3... 2... 1... ");
    Reserve(m_Data.pDeclData, words, 2);
    for (int64_t k = 0; k < words; ++k) {
        int64_t word = 0;
        if (!m_Tokens.Integer(&word)) {
            CutShort("ReadMeshFromXFile: File too short, not finished reading DeclData!");
            return;
        }
        m_Data.pDeclData.push_back(static_cast<uint32_t>(word));
    }
}

bool CXFileParser::Run()
{
    ParseBody(0);
    if (m_bDamaged)
        return false;
    if (m_Data.dwMaterials == 0)
        LogStr2("ERROR! No defined materials for ", m_Name);
    ResolveMaterialLists();
    PadFaceMaterials();
    return true;
}

} // namespace

bool ReadXFileText(const char* text, size_t size, const char* name, strXFileData* data)
{
    // Binary and compressed .x files have other words after "xof 0303".
    if (size >= 16 && std::memcmp(text, "xof ", 4) == 0 && std::memcmp(text + 8, "txt ", 4) != 0) {
        char line[512];
        std::snprintf(line, sizeof(line), "ReadMeshFromXFile: %s is not a text .x file (format \"%.4s\")", name,
                      text + 8);
        Console.Print(line);
        return false;
    }
    CXFileParser parser(text, size, name, *data);
    return parser.Run();
}
