// Textures: creation with immutable storage of every kind and mip chain,
// upload of one subresource (or part of it) from rows of any pitch, and
// read-back. Block-compressed textures may be decoded at upload
// (TextureDecoding.cpp).
#include "platform/gpu/Context.h"
#include "platform/gpu/ContextState.h"
#include "platform/gpu/Device.h"

#include "platform/Log.h"

#include <algorithm>
#include <cstring>

namespace plat::gpu {

namespace {

// Creates, fills, reads and frees textures. A description is checked and completed first, then
// immutable storage is allocated and any initial data goes through the same upload path as later
// updates, which packs the rows tightly before handing them to GL or to the decoder. Textures are
// reference counted, since views share them, and the last reference deletes the GL name. That
// deletion also clears the framebuffers and tracked GL state that mention the name, so it goes
// through DeleteGlTexture instead of straight to GL.
constexpr GLenum TARGETS[] = {GL_TEXTURE_1D,       GL_TEXTURE_2D,             GL_TEXTURE_2D_ARRAY,
                              GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP_ARRAY, GL_TEXTURE_3D};

// Halves once per level, rounding down and stopping at 1: a size of 5 gives 5, 2, 1, 1.
uint32_t MipSize(uint32_t size, uint32_t mip)
{
    return std::max(1u, size >> mip);
}

// The largest dimension decides how many levels there are: 256 x 64 halves eight times to reach 1,
// so it has 9 levels. Depth counts only for 3D textures, as array slices do not shrink with the
// mips.
uint32_t FullChain(const TextureDesc& d)
{
    uint32_t largest = std::max(d.width, d.kind == TextureKind::Tex1D ? 1u : d.height);
    if (d.kind == TextureKind::Tex3D)
        largest = std::max(largest, d.depth);
    uint32_t levels = 1;
    while (largest > 1) {
        largest >>= 1;
        ++levels;
    }
    return levels;
}

// The description with its implied values filled in, or false when it makes
// no texture.
bool Normalise(TextureDesc* d)
{
    const strFormatInfo& f = FormatInfo(d->format);
    // Zero sizes are refused here, so the later checks and the mip arithmetic can rely on at least
    // 1 in each dimension.
    if (!f.internalFormat || d->width == 0 || d->height == 0 || d->depth == 0 || d->arraySize == 0)
        return false;
    switch (d->kind) {
    case TextureKind::Tex1D:
        if (d->height != 1 || d->depth != 1 || d->arraySize != 1 || f.compressed)
            return false;
        break;
    case TextureKind::Tex2D:
        if (d->depth != 1 || d->arraySize != 1)
            return false;
        break;
    case TextureKind::Tex2DArray:
        if (d->depth != 1)
            return false;
        break;
    case TextureKind::Cube:
    case TextureKind::CubeArray:
        // The array size of a cube counts faces, not cubes: 12 makes an array of two cubes, and 8
        // is refused.
        if (d->depth != 1 || d->width != d->height || d->arraySize % 6 != 0 ||
            (d->kind == TextureKind::Cube && d->arraySize != 6))
            return false;
        break;
    case TextureKind::Tex3D:
        if (d->arraySize != 1 || f.depth)
            return false;
        break;
    }
    const uint32_t chain = FullChain(*d);
    // Zero mips asks for the full chain. The real count is written back, so code that later
    // divides by mipLevels does not meet a zero.
    if (d->mipLevels == 0)
        d->mipLevels = chain;
    if (d->mipLevels > chain || d->mipLevels > MAX_MIP_LEVELS)
        return false;
    if ((d->bindFlags & BIND_DEPTH_STENCIL) && !f.depth)
        return false;
    if ((d->bindFlags & BIND_RENDER_TARGET) && (f.depth || f.compressed))
        return false;
    // A bind flag outside these three refuses the texture instead of being ignored.
    return (d->bindFlags & ~(BIND_SHADER_RESOURCE | BIND_RENDER_TARGET | BIND_DEPTH_STENCIL)) == 0;
}

// Immutable storage fixes the format, size and level count for good. The texture's fields must be
// set before this call, because StorageFormat works from the texture and its answer can differ
// from the described format.
void AllocateStorage(const Texture& t)
{
    const TextureDesc& d = t.desc;
    const GLenum internal = FormatInfo(StorageFormat(t)).internalFormat;
    const GLsizei levels = static_cast<GLsizei>(d.mipLevels);
    const GLsizei w = static_cast<GLsizei>(d.width), h = static_cast<GLsizei>(d.height);
    switch (d.kind) {
    case TextureKind::Tex1D:
        gl::TextureStorage1D(t.name, levels, internal, w);
        break;
    case TextureKind::Tex2D:
    // For a cube target the 2D call allocates all six faces at once, so the array size is not
    // passed.
    case TextureKind::Cube:
        gl::TextureStorage2D(t.name, levels, internal, w, h);
        break;
    case TextureKind::Tex2DArray:
    case TextureKind::CubeArray:
        // GL counts the layers of a cube array in faces, as arraySize does, so no division by 6 is
        // needed.
        gl::TextureStorage3D(t.name, levels, internal, w, h, static_cast<GLsizei>(d.arraySize));
        break;
    case TextureKind::Tex3D:
        gl::TextureStorage3D(t.name, levels, internal, w, h, static_cast<GLsizei>(d.depth));
        break;
    }
}

// Copies rows (and depth slices) of `rowBytes` each from pitched source data
// into a tightly packed block.
const uint8_t* Pack(const uint8_t* src, uint32_t rowBytes, uint32_t rows, uint32_t slices, uint32_t rowPitch,
                    uint32_t slicePitch, std::vector<uint8_t>* packed)
{
    // Data that is already tight is returned as it is, without a copy. The slice pitch does not
    // matter for a single slice, so it is not compared then.
    if (rowPitch == rowBytes && (slices == 1 || slicePitch == rowBytes * rows))
        return src;
    packed->resize(static_cast<size_t>(rowBytes) * rows * slices);
    uint8_t* dst = packed->data();
    // With 12-byte rows at a pitch of 16, the second row is read from offset 16 and written at
    // offset 12. The result points into the caller's vector, which must outlive its use.
    for (uint32_t z = 0; z < slices; ++z)
        for (uint32_t y = 0; y < rows; ++y, dst += rowBytes)
            std::memcpy(dst, src + static_cast<size_t>(z) * slicePitch + static_cast<size_t>(y) * rowPitch,
                        rowBytes);
    return packed->data();
}

// One box within one subresource, in texels. The slice picks an array layer or cube face, while z
// and d are for 3D textures; elsewhere they stay 0 and 1.
struct strRegion {
    uint32_t mip, slice;
    uint32_t x, y, z, w, h, d;
};

// Shared by CreateTexture and UpdateSubresource, which pass regions that already fit the level.
// The data starts at the region's first row, and a pitch of 0 means tightly packed.
bool Upload(Texture& t, const strRegion& r, const void* data, uint32_t rowPitch, uint32_t slicePitch)
{
    const strFormatInfo& f = FormatInfo(t.desc.format);
    if (f.depth) {
        PlatformLog("Texture upload: %s textures are filled by drawing, not uploaded", FormatName(t.desc.format));
        return false;
    }
    const uint32_t rowBytes = RowBytes(t.desc.format, r.w);
    // Compressed rows are rows of 4 x 4 blocks, rounded up: a height of 10 has 3, and the 1-texel
    // mip still has 1.
    const uint32_t rows = f.compressed ? (r.h + 3) / 4 : r.h;
    if (rowPitch == 0)
        rowPitch = rowBytes;
    // This must follow the row pitch default, because it multiplies the source's own row pitch,
    // padding included.
    if (slicePitch == 0)
        slicePitch = rowPitch * rows;
    // A row pitch shorter than a row would make the rows overlap. The slice pitch is checked only
    // when there is more than one slice to step over.
    if (rowPitch < rowBytes || (r.d > 1 && slicePitch < rowPitch * rows)) {
        PlatformLog("Texture upload: pitch %u / %u is below the %u-byte rows", rowPitch, slicePitch, rowBytes);
        return false;
    }
    std::vector<uint8_t> packed;
    const void* src = Pack(static_cast<const uint8_t*>(data), rowBytes, rows, r.d, rowPitch, slicePitch, &packed);
    // Decoded textures get the packed blocks in the described format; their GL storage is not
    // written by the calls below.
    if (t.decoded)
        return UploadDecoded(t, r.mip, r.slice, r.x, r.y, r.z, r.w, r.h, r.d, static_cast<const uint8_t*>(src));
    const GLint level = static_cast<GLint>(r.mip);
    const GLint x = static_cast<GLint>(r.x), y = static_cast<GLint>(r.y);
    // Arrays and cubes take the slice (face) as the third coordinate.
    const GLint z = static_cast<GLint>(t.desc.kind == TextureKind::Tex3D ? r.z : r.slice);
    const GLsizei w = static_cast<GLsizei>(r.w), h = static_cast<GLsizei>(r.h), d = static_cast<GLsizei>(r.d);
    const GLsizei size = static_cast<GLsizei>(rowBytes * rows * r.d);
    // Compressed data is passed with its internal format and total byte size, where plain data has
    // a pixel format and type.
    if (f.compressed) {
        if (t.target == GL_TEXTURE_2D)
            gl::CompressedTextureSubImage2D(t.name, level, x, y, w, h, f.internalFormat, size, src);
        else
            gl::CompressedTextureSubImage3D(t.name, level, x, y, z, w, h, d, f.internalFormat, size, src);
    } else if (t.target == GL_TEXTURE_1D) {
        gl::TextureSubImage1D(t.name, level, x, w, f.pixelFormat, f.pixelType, src);
    } else if (t.target == GL_TEXTURE_2D) {
        gl::TextureSubImage2D(t.name, level, x, y, w, h, f.pixelFormat, f.pixelType, src);
    } else {
        // Arrays, cubes and 3D textures share this call, each with its own meaning of z as chosen
        // above.
        gl::TextureSubImage3D(t.name, level, x, y, z, w, h, d, f.pixelFormat, f.pixelType, src);
    }
    return TV_GL_CHECK("texture upload");
}

// The whole of one subresource.
strRegion WholeSubresource(const TextureDesc& d, uint32_t mip, uint32_t slice)
{
    return {mip, slice, 0, 0, 0, MipSize(d.width, mip), MipSize(d.height, mip),
            d.kind == TextureKind::Tex3D ? MipSize(d.depth, mip) : 1};
}

// Checks a mip / slice pair of a texture for read-back.
bool ValidLevel(const Texture* t, uint32_t mip, uint32_t slice, const char* what)
{
    if (!t)
        return false;
    const TextureDesc& d = t->desc;
    const uint32_t slices = d.kind == TextureKind::Tex3D ? MipSize(d.depth, mip) : d.arraySize;
    if (mip >= d.mipLevels || slice >= slices) {
        PlatformLog("%s: mip %u slice %u is outside the texture", what, mip, slice);
        return false;
    }
    return true;
}

} // namespace

// Returns null on failure, after freeing what was made so far. The description is copied first, so
// the caller's stays as it was and the log shows what was really asked for.
Texture* Device::CreateTexture(const TextureDesc& descIn, const SubresourceData* initialData)
{
    TextureDesc desc = descIn;
    if (!Normalise(&desc)) {
        PlatformLog("CreateTexture: invalid description (kind %d, %s, %u x %u x %u, %u slices, %u mips, bind 0x%X)",
                    static_cast<int>(descIn.kind), FormatName(descIn.format), descIn.width, descIn.height,
                    descIn.depth, descIn.arraySize, descIn.mipLevels, descIn.bindFlags);
        return nullptr;
    }
    Texture* t = new Texture;
    t->desc = desc;
    t->target = TARGETS[static_cast<int>(desc.kind)];
    // Both the storage format and the upload path depend on this, so it is set before either is
    // used.
    t->decoded = DecodesAtUpload(desc.format);
    gl::CreateTextures(t->target, 1, &t->name);
    AllocateStorage(*t);
    // What sampling without a sampler object gives: the original's default
    // sampler (trilinear, clamped).
    gl::TextureParameteri(t->name, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gl::TextureParameteri(t->name, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TextureParameteri(t->name, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TextureParameteri(t->name, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl::TextureParameteri(t->name, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    // Sampling a combined texture yields either depth or stencil; shaders get the depth.
    if (desc.format == Format::D24S8)
        gl::TextureParameteri(t->name, GL_DEPTH_STENCIL_TEXTURE_MODE, GL_DEPTH_COMPONENT);
    if (!TV_GL_CHECK("CreateTexture")) {
        PlatformLog("CreateTexture: the driver refused %s %u x %u x %u", FormatName(desc.format), desc.width,
                    desc.height, desc.kind == TextureKind::Tex3D ? desc.depth : desc.arraySize);
        // DeleteGlTexture does not touch the Texture object, so the delete has to follow.
        DeleteGlTexture(t->name);
        delete t;
        return nullptr;
    }
    if (initialData) {
        // The array must hold an entry for each mip of each slice; a 3D texture has one entry per
        // mip that covers its whole depth. One missing or refused entry fails the whole creation.
        // That includes depth formats, which Upload turns away.
        for (uint32_t slice = 0; slice < desc.arraySize; ++slice)
            for (uint32_t mip = 0; mip < desc.mipLevels; ++mip) {
                const SubresourceData& sub = initialData[SubresourceIndex(mip, slice, desc.mipLevels)];
                if (!sub.data || !Upload(*t, WholeSubresource(desc, mip, slice), sub.data, sub.rowPitch,
                                         sub.slicePitch)) {
                    PlatformLog("CreateTexture: initial data of mip %u slice %u %s", mip, slice,
                                sub.data ? "refused" : "missing");
                    DeleteGlTexture(t->name);
                    delete t;
                    return nullptr;
                }
            }
    }
    return t;
}

// Also used for the names of texture views. A name of 0 is ignored, so callers need not test for
// it.
void DeleteGlTexture(GLuint name)
{
    if (!name || !gl::FunctionsLoaded())
        return;
    // Cached framebuffers are looked up by texture name. If they survived, a new texture given the
    // same name by GL could match a framebuffer still attached to the old one.
    if (g_pContextState) {
        DeleteFramebuffersOf(*g_pContextState, name);
        GlForgetTexture(g_pContextState->gl, name);
    }
    gl::DeleteTextures(1, &name);
}

// Each view takes a reference when created and drops it here, so a texture released by its creator
// lives on until its last view is gone. An external texture is counted but not freed. The pointer
// must not be null.
void ReleaseTextureRef(Texture* texture)
{
    if (--texture->refs > 0 || texture->external)
        return;
    DeleteGlTexture(texture->name);
    delete texture;
}

// For an external texture this does nothing, not even the count, unlike the references that views
// give back.
void Release(Texture* texture)
{
    if (texture && !texture->external)
        ReleaseTextureRef(texture);
}

// The reference points into the texture and is good only while the texture lives. After
// CreateTexture it holds the completed description, with the real mip count where 0 was asked for.
const TextureDesc& GetDesc(const Texture* texture)
{
    return texture->desc;
}

// Replaces one subresource, or the box within it. The data and pitches describe the box alone, so
// the first byte is its top left front texel, not that of the level. Problems are logged, not
// returned.
void Context::UpdateSubresource(Texture* texture, uint32_t subresource, const Box* box, const void* data,
                                uint32_t rowPitch, uint32_t slicePitch)
{
    if (!texture || !data)
        return;
    const TextureDesc& d = texture->desc;
    // Mips of one slice are numbered together: with 4 levels, subresource 9 is mip 1 of slice 2.
    const uint32_t mip = subresource % d.mipLevels;
    const uint32_t slice = subresource / d.mipLevels;
    if (slice >= d.arraySize) {
        PlatformLog("UpdateSubresource: subresource %u is outside the texture", subresource);
        return;
    }
    // The full region also serves as the bounds for the box, at this mip's size: mip 2 of a
    // texture 64 wide allows a right edge up to 16.
    strRegion r = WholeSubresource(d, mip, slice);
    if (box) {
        // The right, bottom and back edges are exclusive, so a box with left equal to right is
        // empty and refused. Testing this first keeps the subtractions below from wrapping.
        if (box->right > r.w || box->bottom > r.h || box->back > r.d || box->left >= box->right ||
            box->top >= box->bottom || box->front >= box->back) {
            PlatformLog("UpdateSubresource: box [%u,%u)x[%u,%u)x[%u,%u) is outside mip %u", box->left, box->right,
                        box->top, box->bottom, box->front, box->back, mip);
            return;
        }
        r = {mip, slice, box->left, box->top, box->front, box->right - box->left, box->bottom - box->top,
             box->back - box->front};
    }
    Upload(*texture, r, data, rowPitch, slicePitch);
}

// Reads one slice of one level; for a 3D texture the slice is a depth slice of that level.
// Arguments that fail the check leave the vector as it was, whereas a GL error empties it.
bool Context::ReadTexture(Texture* texture, uint32_t mip, uint32_t slice, std::vector<uint8_t>* bytes)
{
    if (!bytes || !ValidLevel(texture, mip, slice, "ReadTexture"))
        return false;
    const TextureDesc& d = texture->desc;
    const strFormatInfo& f = FormatInfo(d.format);
    const uint32_t w = MipSize(d.width, mip), h = MipSize(d.height, mip);
    // The stored texels are no longer in the described format, so the blocks come from
    // ReadDecodedBlocks and not from GL.
    if (texture->decoded) {
        ReadDecodedBlocks(*texture, mip, slice, bytes);
        return true;
    }
    // The size is also passed to GL as the buffer limit, so it cannot write past the vector.
    const uint32_t size = ImageBytes(d.format, w, h);
    bytes->resize(size);
    const GLint z = static_cast<GLint>(slice);
    if (f.compressed)
        gl::GetCompressedTextureSubImage(texture->name, static_cast<GLint>(mip), 0, 0, z, static_cast<GLsizei>(w),
                                         static_cast<GLsizei>(h), 1, static_cast<GLsizei>(size), bytes->data());
    else
        gl::GetTextureSubImage(texture->name, static_cast<GLint>(mip), 0, 0, z, static_cast<GLsizei>(w),
                               static_cast<GLsizei>(h), 1, f.pixelFormat, f.pixelType, static_cast<GLsizei>(size),
                               bytes->data());
    if (!TV_GL_CHECK("ReadTexture")) {
        bytes->clear();
        return false;
    }
    if (d.format == Format::D24S8) {
        // GL packs depth above stencil; the game's layout has the stencil on top.
        for (size_t i = 0; i + 4 <= bytes->size(); i += 4) {
            // The low byte moves to the top and the rest shifts down: 0x12345680, depth 0x123456
            // with stencil 0x80, becomes 0x80123456. Copying through a local avoids reading the
            // byte buffer as integers.
            uint32_t v;
            std::memcpy(&v, bytes->data() + i, 4);
            v = (v >> 8) | (v << 24);
            std::memcpy(bytes->data() + i, &v, 4);
        }
    }
    return true;
}

// Reads a single texel as four floats, whatever the format. Compressed formats are refused,
// including those decoded at upload, since the test looks at the described format.
bool Context::ReadTexel(Texture* texture, uint32_t mip, uint32_t slice, uint32_t x, uint32_t y, float rgba[4])
{
    if (!rgba || !ValidLevel(texture, mip, slice, "ReadTexel"))
        return false;
    const TextureDesc& d = texture->desc;
    const strFormatInfo& f = FormatInfo(d.format);
    if (f.compressed || x >= MipSize(d.width, mip) || y >= MipSize(d.height, mip)) {
        PlatformLog("ReadTexel: (%u, %u) of a %s texture cannot be read", x, y, FormatName(d.format));
        return false;
    }
    const GLint level = static_cast<GLint>(mip);
    const GLint gx = static_cast<GLint>(x), gy = static_cast<GLint>(y), gz = static_cast<GLint>(slice);
    // These stay in place for what GL does not write: a depth read fills just the first value,
    // giving depth, 0, 0, 1.
    rgba[0] = rgba[1] = rgba[2] = 0.0f;
    rgba[3] = 1.0f;
    if (f.depth) {
        gl::GetTextureSubImage(texture->name, level, gx, gy, gz, 1, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT,
                               sizeof(float), rgba);
    } else if (f.integer) {
        // Integer formats cannot be read as floats by GL, so they go through integers. Values
        // above 16777216 may be rounded in the conversion.
        GLuint v[4] = {0, 0, 0, 1};
        gl::GetTextureSubImage(texture->name, level, gx, gy, gz, 1, 1, 1, GL_RGBA_INTEGER, GL_UNSIGNED_INT,
                               sizeof(v), v);
        for (int i = 0; i < 4; ++i)
            rgba[i] = static_cast<float>(v[i]);
    } else {
        gl::GetTextureSubImage(texture->name, level, gx, gy, gz, 1, 1, 1, GL_RGBA, GL_FLOAT, 4 * sizeof(float), rgba);
    }
    return TV_GL_CHECK("ReadTexel");
}

} // namespace plat::gpu
