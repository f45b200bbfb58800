// The ground decals' section of a saved game (section 13): read into the
// six kinds set up as at engine start, then a frame of fade-in, a save of
// what was taken and the kinds released. No device exists here, so the
// kinds have tables and vertex copies but no buffers and take no decal:
// the reader's walk over kinds, counts and records is what runs.
#include "tests/fuzz/FuzzTarget.h"

#include "core/engine/Engine.h"
#include "environment/GroundMgr.h"

FUZZ_TARGET(ground_section)(const uint8_t* data, size_t size)
{
    g_PGroundMgr.Clear();
    g_PGroundMgr.Init();
    FILE* file = fuzz::OpenInput(data, size);
    g_PGroundMgr.Load(file);
    std::fclose(file);
    for (uint32_t k = 0; k < g_PGroundMgr.KindCount(); ++k) {
        const GroundEffectKind* kind = g_PGroundMgr.Kind(k);
        FUZZ_CHECK(kind->dwCount <= MAX_GROUND_EFFECTS);
        FUZZ_CHECK(kind->dwTriangles == kind->dwCount * 4);
    }
    Engine.m_FrameTime = 0.5f;
    g_PGroundMgr.Update();
    FILE* out = std::tmpfile();
    g_PGroundMgr.Save(out);
    std::fclose(out);
    Engine.m_FrameTime = 0.0f;
    g_PGroundMgr.Release();
}
