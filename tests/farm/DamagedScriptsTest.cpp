// Damaged and outsized farm scripts: "scripts\plants.txt", "scripts\crops.txt"
// and "scripts\orchard.txt" cut in the middle, made of random bytes, or
// holding absurd values (more records than the tables hold, negative numbers,
// names longer than a line) leave one line naming the file in "!console.txt";
// the scripts as the game ships them leave none.
#include "farm/PlantDsc.h"
#include "farm/PlantGrassMgr.h"
#include "farm/TreeDefs.h"
#include "tests/farm/FarmTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using farmtest::CFileMark;
using farmtest::CScriptSwap;

using testsupport::Repeat;

const std::string LONG_NAME(300, 'n');   // longer than a script line

struct strReader {
    const char* path;
    void (*read)();
    std::string hugeCount;
    std::string negative;
    std::string overlong;
};

const strReader READERS[] = {
    {"scripts\\plants.txt", [] { ReadPlantDscs(); },
     Repeat("plant p\nLOD l\n", 300),
     "plant p\nLOD l\nrandom_rotation -7\nmove -1\n",
     "plant " + LONG_NAME + "\nLOD l\n"},
    {"scripts\\crops.txt", [] { PlantGrassMgr.ReadCrops(); },
     "crop 0\n" + Repeat("prefab0 a.x\n", 20) + "prefab_cut c.x\n",
     "crop -4\nprefab0 a.x\nprefab_cut c.x\n",
     "crop 0\nprefab0 " + LONG_NAME + "\nprefab_cut c.x\n"},
    {"scripts\\orchard.txt", [] { TreeDefs::Read(); },
     Repeat("tree t\ngrown_tree apple_grown.x\n", 20),
     "tree t\nprice -14\ngrown_tree apple_grown.x\n",
     "tree " + LONG_NAME + "\ngrown_tree apple_grown.x\n"},
};

class DamagedFarmScripts : public ::testing::Test {
protected:
    void TearDown() override
    {
        ClearPlantDscs();
        for (strCrop& crop : PlantGrassMgr.CropTable)
            ClearCrop(&crop);
        TreeDefs::Reset();
    }
};

TEST_F(DamagedFarmScripts, EachDamagedFileIsNamedOnce)
{
    for (const strReader& r : READERS) {
        const std::string shipped = testsupport::ReadWholeFile(plat::NativePath(r.path));
        ASSERT_FALSE(shipped.empty()) << r.path;
        const CScriptSwap script(r.path, shipped.c_str());
        const struct {
            const char* name;
            std::string text;
            int lines;
        } variants[] = {
            {"as shipped", shipped, 0},
            {"cut in the middle", shipped.substr(0, shipped.size() / 2), 1},
            {"random bytes", testsupport::NoiseBytes(2048, 7), 1},
            {"a huge count", r.hugeCount, 1},
            {"a negative number", r.negative, 1},
            {"an overlong name", r.overlong, 1},
        };
        for (const auto& v : variants) {
            SCOPED_TRACE(std::string(r.path) + ", " + v.name);
            // Written as they are (random bytes hold zero bytes).
            testsupport::WriteWholeFile(plat::NativePath(r.path), v.text);
            const CFileMark log("!console.txt");
            r.read();
            EXPECT_EQ(testsupport::LinesStarting(log.Since(), std::string(r.path) + ": "), v.lines) << log.Since();
        }
    }
}

} // namespace
