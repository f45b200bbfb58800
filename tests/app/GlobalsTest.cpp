// The global objects: built in the game's order, so that the language texts
// resolve as soon as the construction ends, and torn down in the reverse
// order, the text keys before the renderer, the physics and the object table.
#include "core/app/Globals.h"
#include "core/base/TextMgr.h"
#include "core/engine/EngineTrace.h"

#include <gtest/gtest.h>

namespace {

TEST(Globals, TextKeysGoFirstAndResolveAgainAfterARebuild)
{
    ASSERT_TRUE(GlobalsConstructed());
    EngineTraceList trace;
    InstallEngineTrace(&trace);
    DestroyGlobals();
    InstallEngineTrace(nullptr);
    EXPECT_EQ(trace, (EngineTraceList{"~ETextMgr", "~ERenderer", "~EPhysics", "~EEngine"}));

    ConstructGlobals();
    EXPECT_STREQ(TextMgr.GetText(">GameName"), "Tillvane 2015");
}

} // namespace
