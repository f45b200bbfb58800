// The repeated-object manager's two readers: the placement file beside a
// world (definitions and their instances) and the wildcard script
// "scripts\multiple_objects.txt". Every name ends within its field, the
// tables hold no more than their room, and a refused file leaves no
// definition behind.
#include "tests/fuzz/FuzzTarget.h"

#include "world/ObjectMgr.h"

#include <cmath>
#include <memory>

namespace {

// One manager for every input (its billboard copies are 8 MB).
ObjectMgr& FuzzMgr()
{
    static std::unique_ptr<ObjectMgr> mgr = std::make_unique<ObjectMgr>();
    return *mgr;
}

} // namespace

FUZZ_TARGET(om_file)(const uint8_t* data, size_t size)
{
    ObjectMgr& mgr = FuzzMgr();
    const bool read = mgr.ReadOmImage(data, size, "worlds\\fuzz.w.om");
    FUZZ_CHECK(mgr.m_iNumDefs >= 0 && mgr.m_iNumDefs <= MAX_OBJECTMGR_DEFS);
    FUZZ_CHECK(read || mgr.m_iNumDefs == 0);
    size_t records = 4;
    for (int d = 0; d < MAX_OBJECTMGR_DEFS; ++d) {
        const ObjectDef& def = mgr.m_Defs[d];
        FUZZ_CHECK(fuzz::IsTerminated(def.szName, sizeof(def.szName)));
        if (d >= mgr.m_iNumDefs) {
            FUZZ_CHECK(def.dwCount == 0 && def.pInstances == nullptr);
            continue;
        }
        FUZZ_CHECK(def.dwCount == 0 || def.pInstances != nullptr);
        records += OM_DEF_RECORD_BYTES + def.dwCount * OM_INSTANCE_RECORD_BYTES;
        for (uint32_t i = 0; i < def.dwCount; ++i) {
            const strObjectInstance& inst = def.pInstances[i];
            FUZZ_CHECK(fuzz::IsTerminated(inst.szName, sizeof(inst.szName)));
            FUZZ_CHECK(inst.hObject == nullptr);
            FUZZ_CHECK(inst.vScale.x == 1.0f && inst.vScale.y == 1.0f && inst.vScale.z == 1.0f);
        }
    }
    // What was taken lay inside the input.
    FUZZ_CHECK(!read || records <= size);
    mgr.Clear();
}

FUZZ_TARGET(multiple_objects_txt)(const uint8_t* data, size_t size)
{
    fuzz::WriteGameFile("scripts\\multiple_objects.txt", data, size);
    ObjectMgr& mgr = FuzzMgr();
    mgr.m_iNumWildcards = 0;
    mgr.ReadWildcards();
    FUZZ_CHECK(mgr.m_iNumWildcards >= 0 && mgr.m_iNumWildcards <= MAX_OBJECTMGR_WILDCARDS);
    for (int i = 0; i < mgr.m_iNumWildcards; ++i) {
        const strObjectWildcard& w = mgr.m_Wildcards[i];
        FUZZ_CHECK(fuzz::IsTerminated(w.szName, sizeof(w.szName)));
        FUZZ_CHECK(w.szName[0] != 0);
        FUZZ_CHECK(std::isnan(w.fVisibleDistance) || w.fVisibleDistance >= 1.0f);
        FUZZ_CHECK(w.bBillboard <= 1);
    }
    const strObjectWildcard* match = mgr.MatchWildcard("prefabs\\trees\\pine01.x");
    FUZZ_CHECK(match == nullptr || (match >= mgr.m_Wildcards && match < mgr.m_Wildcards + mgr.m_iNumWildcards));
    mgr.m_iNumWildcards = 0;
}
