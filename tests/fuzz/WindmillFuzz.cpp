// The windmill kinds of "scripts\windmill.txt": at most eight, every name
// and socket ending within its field, and each kind found again by its name.
#include "tests/fuzz/FuzzTarget.h"

#include "environment/Windmills.h"

FUZZ_TARGET(windmill_txt)(const uint8_t* data, size_t size)
{
    fuzz::WriteGameFile("scripts\\windmill.txt", data, size);
    CWindmillMgr::LoadDescriptions();
    FUZZ_CHECK(CWindmillMgr::m_iNumDescs >= 0 && CWindmillMgr::m_iNumDescs <= MAX_WINDMILL_DESCS);
    for (int i = 0; i < CWindmillMgr::m_iNumDescs; ++i) {
        const strWindmillDesc& d = CWindmillMgr::m_Descs[i];
        FUZZ_CHECK(fuzz::IsTerminated(d.szName, sizeof(d.szName)));
        FUZZ_CHECK(fuzz::IsTerminated(d.szMotorMesh, sizeof(d.szMotorMesh)));
        FUZZ_CHECK(fuzz::IsTerminated(d.szMotorSocket, sizeof(d.szMotorSocket)));
        FUZZ_CHECK(fuzz::IsTerminated(d.szRotorMesh, sizeof(d.szRotorMesh)));
        FUZZ_CHECK(fuzz::IsTerminated(d.szRotorSocket, sizeof(d.szRotorSocket)));
        FUZZ_CHECK(fuzz::IsTerminated(d.szNightFx, sizeof(d.szNightFx)));
        FUZZ_CHECK(fuzz::IsTerminated(d.szNightFxSocket, sizeof(d.szNightFxSocket)));
        // A named kind is found by its name: itself or an earlier one of that name.
        const strWindmillDesc* found = CWindmillMgr::FindDescription(d.szName);
        FUZZ_CHECK(d.szName[0] == 0 ? found == nullptr : (found != nullptr && found <= &d));
    }
    CWindmillMgr::m_iNumDescs = 0;
}
