/*
 * Stores shader build results on disk in three forms: SPIR-V code, GLSL with its reflection data,
 * and linked program binaries. The writers assemble a complete image of the entry in a string and
 * hand it to WriteCacheFile, which swaps it in by renaming. The SPIR-V reader checks a stored size
 * and then the code, while the other two load the file whole and parse it through CEntryReader.
 * Fields carry no tags, so each reader must take them in the order its writer put them. Results
 * are built in locals and moved to the caller after the last check.
 */
#include "render/effects/ShaderCache.h"

#include "core/base/FileUtil.h"
#include "core/base/SaveStream.h"
#include "core/console/Console.h"
#include "platform/os/Os.h"
#include "platform/shader/ShaderCompiler.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr char TEMP_SUFFIX[] = ".tmp";

// Opens a cache file: a plain file, its size taken once. CannotOpen when
// there is none to open; Damaged when it is larger than maxBytes.
EShaderCacheRead OpenCacheFile(const char* path, uint64_t maxBytes, FILE** file, uint64_t* size)
{
    // Callers return at once on anything but Ok and never close the file, so a failed open must
    // leave no handle behind. Separating CannotOpen from Damaged lets them tell an absent entry
    // from a bad one.
    switch (OpenBoundedFile(path, maxBytes, file, size)) {
    case EFileRead::Ok: return EShaderCacheRead::Ok;
    case EFileRead::NotFound:
    case EFileRead::AccessDenied:
    case EFileRead::OpenFailed: return EShaderCacheRead::CannotOpen;
    default: return EShaderCacheRead::Damaged;
    }
}

} // namespace

bool MakeShaderCachePath(char* path, size_t capacity, const char* file, const char* entryPoint,
                         const char* extension)
{
    // snprintf returns the length the full text needs, without the terminator, so a result equal
    // to `capacity` was already cut. With 260 characters of room, 259 fits and 260 does not. On
    // false, `path` may hold the shortened text and must not be used.
    const int n = std::snprintf(path, capacity, "shaders\\%s%s%s", file, entryPoint, extension);
    return n > 0 && static_cast<size_t>(n) < capacity;
}

bool IsSpirvCode(const uint32_t* words, size_t bytes)
{
    // The length test comes before words[0] is read, so a short buffer is never touched. The
    // minimum is 5 words, or 20 bytes. The magic is compared in the machine's own byte order, so a
    // byte-swapped module is refused.
    return words && bytes % sizeof(uint32_t) == 0 && bytes >= SPIRV_HEADER_WORDS * sizeof(uint32_t) &&
           words[0] == SPIRV_MAGIC;
}

EShaderCacheRead ReadShaderCache(const char* path, std::vector<uint32_t>* code, bool validate)
{
    FILE* file = nullptr;
    uint64_t fileSize = 0;
    // No limit is set on the file's length here, because the size stored inside it is what gets
    // bounded below. Extra bytes after the code are tolerated, unlike in the GLSL and binary
    // entries.
    const EShaderCacheRead opened = OpenCacheFile(path, UINT64_MAX, &file, &fileSize);
    if (opened != EShaderCacheRead::Ok)
        return opened;

    int32_t size = 0;
    const bool haveSize = ReadInt32(&size, file);
    // The guard keeps the unsigned subtraction from wrapping: a 3-byte file would otherwise appear
    // to have a huge remainder. A 24-byte file leaves 20, so a stored size of 20 passes and 24 is
    // damage.
    const uint64_t remaining = fileSize < 4 ? 0 : fileSize - 4;
    // The stored size is checked before anything is allocated or read for it.
    if (!haveSize || size <= 0 || size > MAX_SHADER_CODE_BYTES || remaining < static_cast<uint64_t>(size) ||
        size % static_cast<int32_t>(sizeof(uint32_t)) != 0) {
        std::fclose(file);
        return EShaderCacheRead::Damaged;
    }
    // The division is exact because sizes that are not a multiple of 4 were refused above. Reading
    // into a local keeps the caller's vector intact if a later check fails.
    std::vector<uint32_t> words(static_cast<size_t>(size) / sizeof(uint32_t));
    const bool read = ReadBytes(words.data(), file, static_cast<size_t>(size));
    std::fclose(file);
    // A module SPIRV-Tools' validator refuses is damage too: the GLSL step
    // would read outside the code or fail.
    if (!read || !IsSpirvCode(words.data(), static_cast<size_t>(size)) ||
        (validate && !plat::shader::ValidateSpirv(words.data(), words.size())))
        return EShaderCacheRead::Damaged;
    *code = std::move(words);
    return EShaderCacheRead::Ok;
}

namespace {

// Writes `bytes` through a temporary file in the same folder renamed over
// the old file; "CANNOT write file " and the path are logged when it cannot.
bool WriteCacheFile(const char* path, const std::string& bytes)
{
    // Both sizes count a terminator, so a path of 259 characters plus the suffix still fits.
    char tempPath[SHADER_PATH_CHARS + sizeof(TEMP_SUFFIX)];
    std::snprintf(tempPath, sizeof(tempPath), "%s%s", path, TEMP_SUFFIX);

    FILE* file = plat::OpenFile(tempPath, "wb");
    if (!file) {
        LogStr2("CANNOT write file ", path);
        return false;
    }
    const bool written = WriteBytes(file, bytes.data(), bytes.size());
    // Buffered bytes may reach the disk only at fclose, so a full disk can first show here. The
    // close is its own statement so that it also runs after a failed write.
    const bool closed = std::fclose(file) == 0;
    // The rename is reached only after a good write and a good close, so until then the old entry
    // stays in place. On any failure the temporary file is removed.
    if (!written || !closed || !plat::RenameFile(tempPath, path)) {
        plat::RemoveFile(tempPath);
        LogStr2("CANNOT write file ", path);
        return false;
    }
    return true;
}

// Writes the low byte first whatever the machine's byte order: 0x01020304 becomes 04 03 02 01.
// CEntryReader::I32 reverses this.
void PutU32(std::string* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void PutI32(std::string* bytes, int32_t value)
{
    PutU32(bytes, static_cast<uint32_t>(value));
}

// Takes 16 bytes, in the order CEntryReader::Modes reads them; change the two together.
void PutModes(std::string* bytes, const plat::shader::TessellationModes& m)
{
    PutI32(bytes, static_cast<int32_t>(m.spacing));
    PutI32(bytes, static_cast<int32_t>(m.winding));
    PutI32(bytes, static_cast<int32_t>(m.domain));
    PutI32(bytes, m.pointMode ? 1 : 0);
}

// The length goes first and no terminator is written, so the reader depends on the count alone.
void PutText(std::string* bytes, const std::string& text)
{
    PutI32(bytes, static_cast<int32_t>(text.size()));
    bytes->append(text);
}

void PutHash(std::string* bytes, uint64_t hash)
{
    PutU32(bytes, static_cast<uint32_t>(hash));
    PutU32(bytes, static_cast<uint32_t>(hash >> 32));
}

// Reads the entry's fields in order; any read past the end fails it.
class CEntryReader {
public:
    explicit CEntryReader(const std::string& bytes) : m_Bytes(bytes) {}

    bool I32(int32_t* value)
    {
        // m_Pos never passes the end, since it moves only after a check like this one, so the
        // subtraction cannot wrap. With 10 bytes and m_Pos at 8, 2 are left and the read fails.
        if (m_Bytes.size() - m_Pos < 4)
            return m_bOk = false;
        uint32_t v = 0;
        // The step through uint8_t matters where char is signed: 0xFF would otherwise widen to
        // 0xFFFFFFFF and set the higher bytes as well.
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(static_cast<uint8_t>(m_Bytes[m_Pos + i])) << (8 * i);
        m_Pos += 4;
        *value = static_cast<int32_t>(v);
        return true;
    }
    // A value within [lo, hi].
    bool Ranged(int32_t* value, int32_t lo, int32_t hi)
    {
        // A refused value has already been stored in *value, so a caller must not use it after
        // false.
        return I32(value) && (*value >= lo && *value <= hi ? true : (m_bOk = false));
    }
    bool Text(std::string* text, int32_t maxChars)
    {
        int32_t n = 0;
        // Ranged runs first, so `n` is not negative when it is converted to size_t. Zero is
        // allowed and gives an empty text.
        if (!Ranged(&n, 0, maxChars) || m_Bytes.size() - m_Pos < static_cast<size_t>(n))
            return m_bOk = false;
        text->assign(m_Bytes, m_Pos, static_cast<size_t>(n));
        m_Pos += static_cast<size_t>(n);
        // A zero byte inside the text fails the entry, even though its length was valid.
        return text->find('\0') == std::string::npos ? true : (m_bOk = false);
    }
    bool Modes(plat::shader::TessellationModes* m)
    {
        int32_t spacing = 0, winding = 0, domain = 0, point = 0;
        // The limits are checked before the casts to the enums, and `m` is left alone unless all
        // four values pass. An enumerator added beyond these limits would make its entries read as
        // damaged until they are raised.
        if (!Ranged(&spacing, 0, 3) || !Ranged(&winding, 0, 2) || !Ranged(&domain, 0, 3) || !Ranged(&point, 0, 1))
            return false;
        m->spacing = static_cast<plat::shader::TessSpacing>(spacing);
        m->winding = static_cast<plat::shader::TessWinding>(winding);
        m->domain = static_cast<plat::shader::TessDomain>(domain);
        m->pointMode = point != 0;
        return true;
    }
    bool Hash(uint64_t* hash)
    {
        // The low half must pass through uint32_t when joined: a low half of 0xFFFFFFFF is read as
        // -1, and widening that directly would overwrite the high half with ones.
        int32_t low = 0, high = 0;
        if (!I32(&low) || !I32(&high))
            return false;
        *hash = static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32 | static_cast<uint32_t>(low);
        return true;
    }
    // `n` bytes, n within [1, maxBytes], after their count.
    bool Bytes(std::vector<uint8_t>* bytes, int32_t maxBytes)
    {
        int32_t n = 0;
        if (!Ranged(&n, 1, maxBytes) || m_Bytes.size() - m_Pos < static_cast<size_t>(n))
            return m_bOk = false;
        const uint8_t* at = reinterpret_cast<const uint8_t*>(m_Bytes.data()) + m_Pos;
        bytes->assign(at, at + n);
        m_Pos += static_cast<size_t>(n);
        return true;
    }
    // Leftover bytes count as failure too, so an entry must be consumed exactly.
    bool AtEnd() const { return m_bOk && m_Pos == m_Bytes.size(); }

private:
    // A reference, not a copy: the string must outlive the reader and stay unchanged while it is
    // in use.
    const std::string& m_Bytes;
    size_t m_Pos = 0;
    // Once false it stays false, since no method sets it back.
    bool m_bOk = true;
};

// PutI32 writes the low byte first, so the bytes on disk are 54 47 4C 53 and the letters appear in
// reading order.
constexpr int32_t GLSL_CACHE_MAGIC = 0x534C4754;   // "TGLS"
constexpr int32_t BINARY_CACHE_MAGIC = 0x42504754; // "TGPB"
// Raise a version when its layout changes, so that entries already on disk are refused instead of
// being parsed with the wrong field order.
constexpr int32_t BINARY_CACHE_VERSION = 1;
constexpr int32_t GLSL_CACHE_VERSION = 1;
constexpr char GLSL_VERSION_LINE[] = "#version 450";
// Texture and sampler registers and units the device can bind.
constexpr int32_t MAX_GLSL_REGISTER = 127;

} // namespace

bool WriteShaderCache(const char* path, const std::vector<uint32_t>& code)
{
    const size_t bytes = code.size() * sizeof(uint32_t);
    std::string file;
    // The prefix counts bytes, not words: 5 words store 20.
    PutI32(&file, static_cast<int32_t>(bytes));
    file.append(reinterpret_cast<const char*>(code.data()), bytes);
    return WriteCacheFile(path, file);
}

uint64_t HashBytes(const void* data, size_t size)
{
    // Each byte is xored in before the multiplication, which wraps modulo 2^64. Size 0 returns
    // this start value without reading `data`. Hashes are stored in entries, so changing either
    // constant makes existing ones stop matching.
    uint64_t hash = 0xCBF29CE484222325ull;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 0x100000001B3ull;
    return hash;
}

uint64_t HashShaderCode(const std::vector<uint32_t>& code)
{
    return HashBytes(code.data(), code.size() * sizeof(uint32_t));
}

bool SameTessellationModes(const plat::shader::TessellationModes& a, const plat::shader::TessellationModes& b)
{
    // Fields are compared one by one because any padding bytes could differ between equal
    // settings.
    return a.spacing == b.spacing && a.winding == b.winding && a.domain == b.domain && a.pointMode == b.pointMode;
}

namespace {

// Reads a whole entry file; an empty one or one over maxBytes is damaged.
EShaderCacheRead ReadEntryFile(const char* path, uint64_t maxBytes, std::string* bytes)
{
    FILE* file = nullptr;
    uint64_t size = 0;
    const EShaderCacheRead opened = OpenCacheFile(path, maxBytes, &file, &size);
    if (opened != EShaderCacheRead::Ok)
        return opened;
    bool read = size > 0;
    if (read) {
        bytes->resize(static_cast<size_t>(size));
        // A file that has shrunk since its size was taken gives a short read and counts as
        // damaged. `bytes` may then hold partial data.
        read = std::fread(bytes->data(), 1, bytes->size(), file) == bytes->size();
    }
    std::fclose(file);
    return read ? EShaderCacheRead::Ok : EShaderCacheRead::Damaged;
}

} // namespace

EShaderCacheRead ReadGlslCache(const char* path, int stage, strGlslCacheEntry* entry)
{
    std::string bytes;
    // The extra 64 KB covers the fields around the GLSL. At their limits these take 52 bytes of
    // header, 1028 of samplers, 4868 of vertex inputs and 4 for the text length, 5952 in total.
    const EShaderCacheRead read = ReadEntryFile(path, MAX_GLSL_CACHE_BYTES + 64 * 1024, &bytes);
    if (read != EShaderCacheRead::Ok)
        return read;

    CEntryReader in(bytes);
    strGlslCacheEntry e;
    int32_t magic = 0, version = 0, storedStage = 0, count = 0;
    // The chain stops at the first failure, so a foreign or older file is refused before its other
    // fields are interpreted. The code hash is only read here; comparing it is left to the caller.
    if (!in.I32(&magic) || magic != GLSL_CACHE_MAGIC || !in.I32(&version) || version != GLSL_CACHE_VERSION ||
        !in.I32(&storedStage) || storedStage != stage || !in.Hash(&e.codeHash) || !in.Modes(&e.hullModes) ||
        !in.Modes(&e.tessellation))
        return EShaderCacheRead::Damaged;

    // Bounding the count first limits how far a corrupt file can make the loop and the vector
    // grow.
    if (!in.Ranged(&count, 0, MAX_GLSL_CACHE_ITEMS))
        return EShaderCacheRead::Damaged;
    for (int32_t i = 0; i < count; ++i) {
        plat::shader::TextureSampler ts{};
        int32_t units = 0;
        if (!in.Ranged(&ts.textureRegister, 0, MAX_GLSL_REGISTER) ||
            !in.Ranged(&ts.samplerRegister, -1, MAX_GLSL_REGISTER) || !in.Ranged(&ts.unit, 0, MAX_GLSL_REGISTER) ||
            !in.Ranged(&units, 1, MAX_GLSL_REGISTER + 1))
            return EShaderCacheRead::Damaged;
        ts.count = static_cast<uint32_t>(units);
        e.textureSamplers.push_back(ts);
    }
    if (!in.Ranged(&count, 0, MAX_GLSL_CACHE_ITEMS))
        return EShaderCacheRead::Damaged;
    for (int32_t i = 0; i < count; ++i) {
        plat::shader::VertexInput input{};
        int32_t index = 0;
        if (!in.Text(&input.semantic, MAX_GLSL_SEMANTIC_CHARS) || !in.Ranged(&index, 0, MAX_GLSL_REGISTER) ||
            !in.Ranged(&input.location, 0, MAX_GLSL_REGISTER))
            return EShaderCacheRead::Damaged;
        input.index = static_cast<uint32_t>(index);
        e.vertexInputs.push_back(std::move(input));
    }
    // A text shorter than the version line simply compares unequal, so it needs no length test of
    // its own.
    if (!in.Text(&e.glsl, MAX_GLSL_CACHE_BYTES) || !in.AtEnd() ||
        e.glsl.compare(0, sizeof(GLSL_VERSION_LINE) - 1, GLSL_VERSION_LINE) != 0)
        return EShaderCacheRead::Damaged;
    *entry = std::move(e);
    return EShaderCacheRead::Ok;
}

bool WriteGlslCache(const char* path, int stage, const strGlslCacheEntry& entry)
{
    std::string file;
    PutI32(&file, GLSL_CACHE_MAGIC);
    PutI32(&file, GLSL_CACHE_VERSION);
    PutI32(&file, stage);
    PutHash(&file, entry.codeHash);
    PutModes(&file, entry.hullModes);
    PutModes(&file, entry.tessellation);
    PutI32(&file, static_cast<int32_t>(entry.textureSamplers.size()));
    for (const plat::shader::TextureSampler& ts : entry.textureSamplers) {
        PutI32(&file, ts.textureRegister);
        PutI32(&file, ts.samplerRegister);
        PutI32(&file, ts.unit);
        PutI32(&file, static_cast<int32_t>(ts.count));
    }
    PutI32(&file, static_cast<int32_t>(entry.vertexInputs.size()));
    for (const plat::shader::VertexInput& input : entry.vertexInputs) {
        PutText(&file, input.semantic);
        PutI32(&file, static_cast<int32_t>(input.index));
        PutI32(&file, input.location);
    }
    PutText(&file, entry.glsl);
    return WriteCacheFile(path, file);
}

EShaderCacheRead ReadProgramBinaryCache(const char* path, int stage, strProgramBinaryEntry* entry)
{
    std::string bytes;
    // Here the fields around the binary need at most 544 bytes, 512 of them for the driver's name.
    const EShaderCacheRead read = ReadEntryFile(path, MAX_PROGRAM_BINARY_BYTES + 64 * 1024, &bytes);
    if (read != EShaderCacheRead::Ok)
        return read;
    CEntryReader in(bytes);
    strProgramBinaryEntry e;
    int32_t magic = 0, version = 0, storedStage = 0, format = 0;
    if (!in.I32(&magic) || magic != BINARY_CACHE_MAGIC || !in.I32(&version) || version != BINARY_CACHE_VERSION ||
        !in.I32(&storedStage) || storedStage != stage || !in.Hash(&e.glslHash) ||
        !in.Text(&e.driver, MAX_DRIVER_NAME_CHARS) || !in.I32(&format) ||
        !in.Bytes(&e.binary, MAX_PROGRAM_BINARY_BYTES) || !in.AtEnd())
        return EShaderCacheRead::Damaged;
    // The format was written unsigned; the cast back restores values above the int32 range bit for
    // bit.
    e.format = static_cast<uint32_t>(format);
    *entry = std::move(e);
    return EShaderCacheRead::Ok;
}

bool WriteProgramBinaryCache(const char* path, int stage, const strProgramBinaryEntry& entry)
{
    // These are the reader's own limits, checked before anything is written, so an existing entry
    // survives a refusal. They also keep the lengths below within int32.
    if (entry.binary.empty() || entry.binary.size() > static_cast<size_t>(MAX_PROGRAM_BINARY_BYTES) ||
        entry.driver.size() > static_cast<size_t>(MAX_DRIVER_NAME_CHARS))
        return false;
    std::string file;
    PutI32(&file, BINARY_CACHE_MAGIC);
    PutI32(&file, BINARY_CACHE_VERSION);
    PutI32(&file, stage);
    PutHash(&file, entry.glslHash);
    PutText(&file, entry.driver);
    PutU32(&file, entry.format);
    PutI32(&file, static_cast<int32_t>(entry.binary.size()));
    file.append(reinterpret_cast<const char*>(entry.binary.data()), entry.binary.size());
    return WriteCacheFile(path, file);
}
