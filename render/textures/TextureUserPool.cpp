// The pools the texture user nodes come from. A pool hands out nodes of one
// size from blocks of NODES_PER_BLOCK, one after another, and takes freed
// ones back for the next request; blocks stay until the program ends (the
// largest number of users at one time decides their count). A texture's list
// then lies in a few pages, in the order its users were made, instead of one
// node a page between the meshes and skinned instances of its objects.
#include "render/textures/TextureTable.h"

#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace {

constexpr std::size_t NODES_PER_BLOCK = 512;
// Node sizes up to this, in steps of the alignment, have a pool each.
constexpr std::size_t POOL_ALIGNMENT = 8;
constexpr std::size_t LARGEST_POOLED = 64;
constexpr std::size_t POOL_COUNT = LARGEST_POOLED / POOL_ALIGNMENT;
static_assert(alignof(strTextureUserNode) <= POOL_ALIGNMENT && alignof(strSkinTextureUserNode) <= POOL_ALIGNMENT,
              "the pools align their nodes to 8 bytes");

class CNodePool {
public:
    void* Allocate(std::size_t size)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_pFree) {
            FreeNode* node = m_pFree;
            m_pFree = node->next;
            return node;
        }
        if (m_Used == NODES_PER_BLOCK || m_Blocks.empty()) {
            m_Blocks.push_back(std::make_unique<std::byte[]>(size * NODES_PER_BLOCK));
            m_Used = 0;
        }
        return m_Blocks.back().get() + size * m_Used++;
    }

    void Free(void* node)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        FreeNode* freed = static_cast<FreeNode*>(node);
        freed->next = m_pFree;
        m_pFree = freed;
    }

private:
    struct FreeNode {
        FreeNode* next;
    };
    std::mutex m_Mutex;
    std::vector<std::unique_ptr<std::byte[]>> m_Blocks;
    std::size_t m_Used = 0;
    FreeNode* m_pFree = nullptr;
};

// Never destroyed: textures are freed by globals that outlive any static here.
CNodePool* Pools()
{
    static CNodePool* const pools = new CNodePool[POOL_COUNT];
    return pools;
}

std::size_t RoundedSize(std::size_t size) { return (size + POOL_ALIGNMENT - 1) / POOL_ALIGNMENT * POOL_ALIGNMENT; }

} // namespace

void* AllocateTextureUserNode(std::size_t size)
{
    const std::size_t rounded = RoundedSize(size);
    if (rounded == 0 || rounded > LARGEST_POOLED)
        return ::operator new(size);
    return Pools()[rounded / POOL_ALIGNMENT - 1].Allocate(rounded);
}

void FreeTextureUserNode(void* node, std::size_t size) noexcept
{
    if (!node)
        return;
    const std::size_t rounded = RoundedSize(size);
    if (rounded == 0 || rounded > LARGEST_POOLED) {
        ::operator delete(node);
        return;
    }
    Pools()[rounded / POOL_ALIGNMENT - 1].Free(node);
}
