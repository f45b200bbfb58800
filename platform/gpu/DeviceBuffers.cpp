// Buffers: vertex, index and constant data, written whole by UpdateSubresource
// or, when dynamic, by MapDiscard with fresh storage each time.
#include "platform/gpu/Context.h"
#include "platform/gpu/ContextState.h"
#include "platform/gpu/Device.h"

#include "platform/Log.h"

#include <atomic>

namespace plat::gpu {

namespace {

// Creates, fills, maps and frees GL buffer objects and counts the live ones. After CreateBuffer
// has allocated the storage, contents change through the two UpdateSubresource overloads or, for
// dynamic buffers, between MapDiscard and Unmap; the mapped flag keeps these two ways apart.
// Release first takes the buffer out of the context's bindings, the shadowed GL state and each
// layout, and only then deletes the GL name, so no record of it outlives the object.
constexpr uint32_t BUFFER_BINDS = BIND_VERTEX_BUFFER | BIND_INDEX_BUFFER | BIND_CONSTANT_BUFFER;

// A vertex-array object that is not bound keeps a deleted buffer's storage
// and its name may come back for a new buffer: the layout must bind again.
void ForgetLayoutBindings(InputLayout* l, GLuint name)
{
    // ~0u serves as a name no live buffer has; a recycled name therefore cannot match the stale
    // entry.
    for (strVertexBinding& v : l->bound)
        if (v.buffer == name)
            v = {~0u, 0, 0};
    if (l->boundIndexBuffer == name)
        l->boundIndexBuffer = ~0u;
}

// Raised only once GL has accepted the storage and lowered by Release for a non-null buffer.
std::atomic<uint32_t> g_LiveBuffers{0};

GLenum UsageHint(Usage usage)
{
    return usage == Usage::Dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
}

} // namespace

Buffer* Device::CreateBuffer(const BufferDesc& desc, const void* initialData)
{
    // At least one of the three binds must be set and nothing else: BIND_VERTEX_BUFFER |
    // BIND_SHADER_RESOURCE passes the second test but fails the third.
    if (desc.byteWidth == 0 || (desc.bindFlags & BUFFER_BINDS) == 0 || (desc.bindFlags & ~BUFFER_BINDS) != 0) {
        PlatformLog("CreateBuffer: invalid description (%u bytes, bind flags 0x%X)", desc.byteWidth, desc.bindFlags);
        return nullptr;
    }
    Buffer* b = new Buffer;
    b->desc = desc;
    gl::CreateBuffers(1, &b->name);
    // Mutable storage: MapDiscard gives a dynamic buffer new storage under the
    // same name, so bindings stay valid.
    gl::NamedBufferData(b->name, desc.byteWidth, initialData, UsageHint(desc.usage));
    // Cleaned up by hand, not by Release, which would lower a count that was not raised yet.
    if (!TV_GL_CHECK("CreateBuffer")) {
        PlatformLog("CreateBuffer: %u bytes refused", desc.byteWidth);
        gl::DeleteBuffers(1, &b->name);
        delete b;
        return nullptr;
    }
    ++g_LiveBuffers;
    return b;
}

void Release(Buffer* buffer)
{
    if (!buffer)
        return;
    if (g_pContextState)
        UnbindBuffer(*g_pContextState, buffer);
    if (gl::FunctionsLoaded()) {
        if (g_pContextState) {
            GlForgetBuffer(g_pContextState->gl, buffer->name);
            ForgetLayoutBindings(&g_pContextState->emptyLayout, buffer->name);
            for (InputLayout* l = g_pContextState->layouts; l; l = l->next)
                ForgetLayoutBindings(l, buffer->name);
        }
        gl::DeleteBuffers(1, &buffer->name);
    }
    delete buffer;
    --g_LiveBuffers;
}

const BufferDesc& GetDesc(const Buffer* buffer)
{
    return buffer->desc;
}

uint32_t LiveBufferCount()
{
    return g_LiveBuffers;
}

// Returns a write-only pointer to byteWidth bytes of undefined content, so the caller writes all
// it needs and then calls Unmap.
void* Context::MapDiscard(Buffer* buffer)
{
    if (!buffer)
        return nullptr;
    if (buffer->desc.usage != Usage::Dynamic || buffer->mapped) {
        PlatformLog("MapDiscard: the buffer is %s", buffer->mapped ? "already mapped" : "not dynamic");
        return nullptr;
    }
    // Orphaning: draws already issued keep reading the old storage.
    gl::NamedBufferData(buffer->name, buffer->desc.byteWidth, nullptr, GL_DYNAMIC_DRAW);
    void* data = gl::MapNamedBufferRange(buffer->name, 0, buffer->desc.byteWidth,
                                         GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
    if (!data) {
        TV_GL_CHECK("MapDiscard");
        PlatformLog("MapDiscard: mapping %u bytes failed", buffer->desc.byteWidth);
        return nullptr;
    }
    buffer->mapped = true;
    return data;
}

void Context::Unmap(Buffer* buffer)
{
    if (!buffer || !buffer->mapped)
        return;
    // GL returns false when the storage was lost while mapped. The flag is cleared either way, so
    // the buffer can be mapped again.
    if (!gl::UnmapNamedBuffer(buffer->name))
        PlatformLog("Unmap: the buffer's contents were lost; it must be written again");
    buffer->mapped = false;
}

void Context::UpdateSubresource(Buffer* buffer, const void* data)
{
    if (!buffer || !data)
        return;
    if (buffer->mapped) {
        PlatformLog("UpdateSubresource: the buffer is mapped");
        return;
    }
    gl::NamedBufferSubData(buffer->name, 0, buffer->desc.byteWidth, data);
}

void Context::UpdateSubresource(Buffer* buffer, const Box* box, const void* data)
{
    if (!buffer || !box || !data)
        return;
    if (buffer->mapped) {
        PlatformLog("UpdateSubresource: the buffer is mapped");
        return;
    }
    // The range is half open: left 64 and right 128 write 64 bytes at offset 64. right may equal
    // byteWidth, and an empty range is refused. data points at the first byte to write, not at the
    // start of a whole buffer image.
    if (box->left >= box->right || box->right > buffer->desc.byteWidth) {
        PlatformLog("UpdateSubresource: bytes [%u,%u) are not inside the buffer of %u", box->left, box->right,
                    buffer->desc.byteWidth);
        return;
    }
    gl::NamedBufferSubData(buffer->name, box->left, box->right - box->left, data);
}

} // namespace plat::gpu
