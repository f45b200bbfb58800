// The temporary-file writer of saves and profiles: a whole file replaces the
// target; a failed write, a failed close or an abandoned file leaves the
// previous target as it was and no temporary file behind.
#include "core/base/SaveFile.h"
#include "tests/core/base/TempStartFolder.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

TEST(SaveFile, OnlyAWholeFileReplacesTheTarget)
{
    TempStartFolder folder;
    struct Case {
        const char* name;
        bool failWrite, abandon;
    };
    const Case cases[] = {
        {"whole", false, false},
        {"a write failed", true, false},
        {"abandoned", false, true},
    };
    for (const Case& c : cases) {
        folder.Write("save/slot.sav", "old");
        const std::string before = folder.Read("save/slot.sav");
        CSaveFileWriter writer;
        ASSERT_TRUE(writer.Open("save\\slot.sav")) << c.name;
        EXPECT_TRUE(folder.Exists("save/slot.sav.tmp")) << c.name;
        std::fputs("new", writer.File());
        if (c.failWrite)
            writer.Fail();
        if (c.abandon) {
            writer.Abandon();
            EXPECT_EQ(folder.Read("save/slot.sav"), before) << c.name;
        } else {
            EXPECT_EQ(writer.Commit(), !c.failWrite) << c.name;
            EXPECT_EQ(folder.Read("save/slot.sav"), c.failWrite ? before : "new") << c.name;
        }
        EXPECT_FALSE(folder.Exists("save/slot.sav.tmp")) << c.name;
    }
}

TEST(SaveFile, AWriterGoneUncommittedLeavesTheTarget)
{
    TempStartFolder folder;
    folder.Write("save/keep.prf", "kept");
    {
        CSaveFileWriter writer;
        ASSERT_TRUE(writer.Open("save\\keep.prf"));
        std::fputs("lost", writer.File());
    }
    EXPECT_EQ(folder.Read("save/keep.prf"), "kept");
    EXPECT_FALSE(folder.Exists("save/keep.prf.tmp"));
    // No folder to write into: the open fails.
    CSaveFileWriter writer;
    EXPECT_FALSE(writer.Open("no_such_folder\\x.sav"));
    EXPECT_FALSE(writer.Commit());
}

} // namespace
