// The renderer's per-frame draw lists without a device: which textures are
// listed, how they are grouped and ordered, and which the render sequence's
// pruning keeps. Entries and their users are made by hand, as the texture
// table makes them, and freed by the renderer.
#include "render/Renderer.h"

#include "core/engine/Settings.h"
#include "core/objects/Object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

class DrawListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_Settings = strEngineSettings();
        m_r = std::make_unique<ERenderer>();
    }

    void TearDown() override
    {
        m_r.reset();
        g_Settings = strEngineSettings();
    }

    // A new entry at the head of the texture list (the newest first).
    strTexture* AddTexture(const char* name)
    {
        strTexture* t = new strTexture{};
        std::snprintf(t->name, sizeof(t->name), "%s", name);
        t->next = m_r->m_pTextures;
        if (m_r->m_pTextures)
            m_r->m_pTextures->prev = t;
        m_r->m_pTextures = t;
        return t;
    }

    strObject* NewObject(bool visible, uint32_t flags = 0x1)
    {
        m_objects.push_back(std::make_unique<strObject>());
        strObject* o = m_objects.back().get();
        o->bVisible = visible ? 1 : 0;
        o->dwFlags = flags;
        return o;
    }

    static void AddUser(strTexture* t, strObject* object)
    {
        auto* n = new strTextureUserNode{object, nullptr, 0, 0, t->pUsers, nullptr};
        if (t->pUsers)
            t->pUsers->prev = n;
        t->pUsers = n;
    }

    static void AddSkinUser(strTexture* t, strObject* object)
    {
        auto* n = new strSkinTextureUserNode{object, nullptr, 0, t->pSkinUsers, nullptr};
        if (t->pSkinUsers)
            t->pSkinUsers->prev = n;
        t->pSkinUsers = n;
    }

    // The names of a list up to its null, joined by blanks.
    static std::string Names(strTexture* const* list)
    {
        std::string s;
        for (int i = 0; list[i]; ++i)
            s += (s.empty() ? "" : " ") + std::string(list[i]->name);
        return s;
    }

    std::string MeshList() const { return Names(m_r->m_MeshList); }
    std::string SkinList() const { return Names(m_r->m_SkinList); }

    std::unique_ptr<ERenderer> m_r;
    std::vector<std::unique_ptr<strObject>> m_objects;
};

TEST_F(DrawListsTest, OnlyTexturesOfVisibleObjectsAreListed)
{
    strTexture* hidden = AddTexture("hidden");
    AddUser(hidden, NewObject(false));
    AddUser(hidden, nullptr);
    strTexture* shown = AddTexture("shown");
    AddUser(shown, NewObject(false));
    strObject* barn = NewObject(true);
    AddUser(shown, barn);
    strTexture* normalMap = AddTexture("normal");
    normalMap->notMaterial = 1;
    AddUser(normalMap, barn);
    AddSkinUser(normalMap, barn);
    strTexture* skin = AddTexture("skin");
    AddSkinUser(skin, NewObject(false));
    AddSkinUser(skin, nullptr);
    strTexture* farmer = AddTexture("farmer");
    AddSkinUser(farmer, barn);
    hidden->listedThisFrame = 1;

    m_r->BuildDrawLists();
    EXPECT_EQ(MeshList(), "shown");
    EXPECT_EQ(m_r->m_MeshListCount, 1);
    EXPECT_EQ(SkinList(), "farmer");
    EXPECT_EQ(m_r->m_SkinListCount, 1);
    EXPECT_TRUE(shown->listedThisFrame);
    EXPECT_FALSE(hidden->listedThisFrame);
    EXPECT_FALSE(farmer->listedThisFrame);   // the mark is the mesh list's

    // The next frame starts from nothing.
    barn->bVisible = 0;
    m_r->BuildDrawLists();
    EXPECT_EQ(MeshList(), "");
    EXPECT_EQ(SkinList(), "");
    EXPECT_FALSE(shown->listedThisFrame);
}

TEST_F(DrawListsTest, PruningKeepsOpaqueTexturesOnlyWhileDrawn)
{
    struct strCase {
        const char* what;
        uint8_t translucent, transparent, additive, rayOfLight;
        bool keptInMeshList, keptInSkinList;   // with no user drawn
    };
    const strCase cases[] = {
        {"opaque", 0, 0, 0, 0, false, false},
        {"translucent", 1, 0, 0, 0, true, true},
        {"transparent", 0, 1, 0, 0, true, true},
        {"additive", 0, 0, 1, 0, true, true},
        {"ray of light", 0, 0, 0, 1, true, false},
    };
    for (const strCase& c : cases) {
        for (int physics = 0; physics < 2; ++physics) {
            SCOPED_TRACE(std::string(c.what) + (physics ? " with DrawPhysics" : ""));
            SetUp();
            g_Settings.DrawPhysics = static_cast<uint8_t>(physics);
            // Visible but without flag 0x1, and a user that is drawn.
            strObject* undrawn = NewObject(true, 0x4);
            strTexture* t = AddTexture("t");
            t->translucent = c.translucent;
            t->transparent = c.transparent;
            t->additive = c.additive;
            t->rayOfLight = c.rayOfLight;
            AddUser(t, undrawn);
            AddSkinUser(t, undrawn);
            strTexture* drawn = AddTexture("drawn");
            AddUser(drawn, NewObject(true));
            AddSkinUser(drawn, NewObject(true));

            m_r->BuildDrawLists();
            ASSERT_EQ(m_r->m_MeshListCount, 2);
            ASSERT_EQ(m_r->m_SkinListCount, 2);
            m_r->PrepareDrawLists();
            const bool meshKept = physics || c.keptInMeshList;
            const bool skinKept = physics || c.keptInSkinList;
            const bool translucent = c.translucent != 0;
            EXPECT_EQ(MeshList(), meshKept ? (translucent ? "drawn t" : "t drawn") : "drawn");
            EXPECT_EQ(m_r->m_MeshListCount, meshKept ? 2 : 1);
            // Translucent and transparent are skinned-material switches: such
            // a texture starts a group of its own behind the plain one.
            const bool ownSkinGroup = translucent || c.transparent;
            EXPECT_EQ(SkinList(), skinKept ? (ownSkinGroup ? "drawn t" : "t drawn") : "drawn");
            EXPECT_EQ(m_r->m_SkinListCount, skinKept ? 2 : 1);
            TearDown();
        }
    }
}

TEST_F(DrawListsTest, ASkinnedUserWithoutAnObjectKeepsNothing)
{
    g_Settings.DrawPhysics = 1;
    strTexture* t = AddTexture("t");
    AddSkinUser(t, nullptr);
    AddSkinUser(t, NewObject(true));
    m_r->BuildDrawLists();
    // Listed for the visible user; the object-less one never counts.
    EXPECT_EQ(SkinList(), "t");
    m_objects.back()->bVisible = 0;
    m_r->PrepareDrawLists();
    EXPECT_EQ(SkinList(), "");
}

TEST_F(DrawListsTest, MeshListGroupsTexturesByEnvironmentCube)
{
    strObject* visible = NewObject(true);
    strTexture* cube = AddTexture("cube");   // only a companion: not listed itself
    cube->notMaterial = 1;
    // Added oldest first; the walk meets them newest first: d, c, b, a.
    const char* names[] = {"a", "b", "c", "d"};
    const bool withCube[] = {false, true, false, true};
    for (int i = 0; i < 4; ++i) {
        strTexture* t = AddTexture(names[i]);
        t->pEnvironment = withCube[i] ? cube : nullptr;
        AddUser(t, visible);
    }
    m_r->BuildDrawLists();
    // d; c appended (no plain one yet); b before d; a before c.
    EXPECT_EQ(MeshList(), "b d a c");
}

TEST_F(DrawListsTest, SkinListGroupsTexturesByTheirMaterialSwitches)
{
    using Setter = void (*)(strTexture*, strTexture*);
    struct strSwitch {
        const char* name;
        Setter set;
    };
    const strSwitch switches[] = {
        {"specular", [](strTexture* t, strTexture*) { t->specular = 1; }},
        {"bright", [](strTexture* t, strTexture*) { t->fullyBrightInNormalMask = 1; }},
        {"animated", [](strTexture* t, strTexture*) { t->animated = 1; }},
        {"detail", [](strTexture* t, strTexture* c) { t->pDetailMap = c; }},
        {"cube", [](strTexture* t, strTexture* c) { t->pEnvironment = c; }},
        {"water", [](strTexture* t, strTexture* c) { t->pAddWater = c; }},
        {"transparent", [](strTexture* t, strTexture*) { t->transparent = 1; }},
    };
    for (const strSwitch& s : switches) {
        SCOPED_TRACE(s.name);
        SetUp();
        strObject* visible = NewObject(true);
        strTexture* companion = AddTexture("companion");
        companion->notMaterial = 1;
        // Oldest first: plain1, odd1, plain2, odd2.
        for (const char* name : {"plain1", "odd1", "plain2", "odd2"}) {
            strTexture* t = AddTexture(name);
            if (name[0] == 'o')
                s.set(t, companion);
            AddSkinUser(t, visible);
        }
        m_r->BuildDrawLists();
        EXPECT_EQ(SkinList(), "odd1 odd2 plain1 plain2");
        TearDown();
    }
}

TEST_F(DrawListsTest, TranslucentTexturesAreAlwaysBehindTheOthers)
{
    // Every mix of eight textures, translucent or not, in both lists.
    for (uint32_t mask = 0; mask < 256; ++mask) {
        SCOPED_TRACE(mask);
        SetUp();
        strObject* visible = NewObject(true);
        for (int i = 0; i < 8; ++i) {
            char name[8];
            std::snprintf(name, sizeof(name), "t%d", i);
            strTexture* t = AddTexture(name);
            t->translucent = (mask >> i) & 1u;
            AddUser(t, visible);
            AddSkinUser(t, visible);
        }
        m_r->BuildDrawLists();
        for (strTexture** list : {m_r->m_MeshList, m_r->m_SkinList}) {
            int count = 0;
            bool seenTranslucent = false;
            for (; list[count]; ++count) {
                if (list[count]->translucent)
                    seenTranslucent = true;
                else
                    ASSERT_FALSE(seenTranslucent) << count;
            }
            EXPECT_EQ(count, 8);
        }
        TearDown();
    }
}

TEST_F(DrawListsTest, TranslucentEntriesSwapWithTheLastOpaqueOne)
{
    strObject* visible = NewObject(true);
    // One group: each entry goes to the front, so the list is a b c d e,
    // with b and d translucent.
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        strTexture* t = AddTexture(name);
        t->translucent = name[0] == 'b' || name[0] == 'd';
        AddUser(t, visible);
    }
    m_r->BuildDrawLists();
    // b swaps with e; d is then behind every other entry.
    EXPECT_EQ(MeshList(), "a e c d b");
}

// The lists are walked whole every frame: user nodes of both kinds made one
// after another lie side by side in memory, and a freed node is the next
// one made.
template <typename Node>
void ExpectNodesSideBySide()
{
    constexpr int NODES = 2048;
    std::vector<Node*> nodes;
    for (int i = 0; i < NODES; ++i)
        nodes.push_back(new Node{});
    int run = 1, longest = 1;
    for (int i = 1; i < NODES; ++i) {
        // Nodes freed together come back in the opposite order.
        const uintptr_t a = reinterpret_cast<uintptr_t>(nodes[i - 1]), b = reinterpret_cast<uintptr_t>(nodes[i]);
        run = (b > a ? b - a : a - b) == sizeof(Node) ? run + 1 : 1;
        longest = std::max(longest, run);
    }
    EXPECT_GE(longest, 256);
    Node* last = nodes.back();
    delete last;
    nodes.pop_back();
    Node* again = new Node{};
    EXPECT_EQ(again, last);
    nodes.push_back(again);
    for (Node* n : nodes)
        delete n;
}

TEST(TextureUserNodes, NodesMadeInARowLieSideBySide)
{
    ExpectNodesSideBySide<strTextureUserNode>();
    ExpectNodesSideBySide<strSkinTextureUserNode>();
}

} // namespace
