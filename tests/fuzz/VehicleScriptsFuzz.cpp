// The vehicle description reader (EPhysics::ReadVehicleScript): every
// description it fills lies in the table, every list count within its list,
// every text terminated, and the bounded values within their bounds.
#include "tests/fuzz/FuzzTarget.h"

#include "physics/Physics.h"
#include "physics/vehicles/VehicleDsc.h"

#include <algorithm>

namespace {

// N is deduced from the array argument, so the bound is the field's own declared size. A plain
// pointer does not match the parameter and fails to compile.
template <size_t N>
bool Terminated(const char (&text)[N])
{
    return fuzz::IsTerminated(text, N);
}

// Counts are checked ahead of the loops that use them as limits; keep that order, or a bad count
// would send a loop past its array before being reported.
void CheckDsc(const strVehicleDsc& d)
{
    FUZZ_CHECK(Terminated(d.name) && Terminated(d.source) && Terminated(d.prefab) && Terminated(d.tag));
    FUZZ_CHECK(Terminated(d.panel) && Terminated(d.steering_wheel) && Terminated(d.steering_wheel_socket));
    FUZZ_CHECK(Terminated(d.zaczep) && Terminated(d.zaczep_tractor_socket) && Terminated(d.hak_socket));
    // A count may equal its list's capacity, since it is a number of entries and not an index: a
    // full list passes.
    FUZZ_CHECK(d.dwWheels <= static_cast<uint32_t>(DSC_WHEELS));
    FUZZ_CHECK(d.dwAttachments <= static_cast<uint32_t>(DSC_ATTACHMENTS));
    FUZZ_CHECK(d.dwSkinmeshes <= static_cast<uint32_t>(DSC_SKINMESHES));
    FUZZ_CHECK(d.dwWheelAttachments <= static_cast<uint32_t>(DSC_WHEEL_ATTACHMENTS));
    FUZZ_CHECK(d.dwRollers <= static_cast<uint32_t>(DSC_ROLLERS));
    FUZZ_CHECK(d.dwPistons <= static_cast<uint32_t>(DSC_PISTONS));
    FUZZ_CHECK(d.dwWorkingFX <= static_cast<uint32_t>(DSC_WORKING_FX));
    FUZZ_CHECK(d.dwSwiatloPrzod <= static_cast<uint32_t>(DSC_LIGHTS));
    FUZZ_CHECK(d.dwSwiatloTyl <= static_cast<uint32_t>(DSC_LIGHTS));
    FUZZ_CHECK(d.dwSwiatloCofania <= static_cast<uint32_t>(DSC_LIGHTS));
    FUZZ_CHECK(d.dwMoveOnOperate <= static_cast<uint32_t>(DSC_MOVING_TEXTURES));
    FUZZ_CHECK(d.dwMoveOnUnload <= static_cast<uint32_t>(DSC_MOVING_TEXTURES));
    FUZZ_CHECK(d.dwTrack <= static_cast<uint32_t>(DSC_MOVING_TEXTURES));
    // Only the entries in use are examined. A NaN scale fails too, as it compares false with
    // 0.01f.
    for (uint32_t i = 0; i < d.dwWheels; ++i)
        FUZZ_CHECK(Terminated(d.wheel[i].mesh) && Terminated(d.wheel[i].socket) && d.wheel[i].scale >= 0.01f);
    for (uint32_t i = 0; i < d.dwAttachments; ++i)
        FUZZ_CHECK(Terminated(d.attachment[i].mesh) && Terminated(d.attachment[i].socket) &&
                   Terminated(d.attachment[i].door_second) && Terminated(d.attachment[i].rake_rotor_socket));
    for (uint32_t i = 0; i < d.dwPistons; ++i)
        FUZZ_CHECK(Terminated(d.piston[i].prefab) && Terminated(d.piston[i].socket2));
    // A slot is an index, so here the upper bound itself is excluded.
    for (uint32_t i = 0; i < d.dwMoveOnOperate; ++i)
        FUZZ_CHECK(d.move_on_operate[i].slot >= 0 && d.move_on_operate[i].slot < DSC_TEXTURE_SLOTS);
    FUZZ_CHECK(d.klasa >= 0 && d.klasa <= 3);
    FUZZ_CHECK(d.mnoznik_skali_ladunku >= 0.1f && d.mnoznik_skali_ladunku <= 10.0f);
    // These indexes are held to the list's capacity, not to dwAttachments, so they may name an
    // entry beyond those in use.
    FUZZ_CHECK(d.trolley_attachment < DSC_ATTACHMENTS && d.door_attachment < DSC_ATTACHMENTS);
}

} // namespace

FUZZ_TARGET(vehicle_scripts)(const uint8_t* data, size_t size)
{
    fuzz::WriteGameFile("scripts\\vehicles\\fuzz.txt", data, size);
    // The count is zeroed so that descriptions from an earlier input are not counted with this
    // one's.
    Physics.m_dwVehicleDsc = 0;
    // Twice: the second reading carries on with the description last begun.
    Physics.ReadVehicleScript("scripts\\vehicles\\fuzz.txt", "fuzz.txt");
    Physics.ReadVehicleScript("scripts\\vehicles\\fuzz.txt", "fuzz.txt");
    // This bound comes first because the loop indexes m_VehicleDsc up to the count.
    FUZZ_CHECK(Physics.m_dwVehicleDsc <= MAX_VEHICLE_DSCS);
    for (uint32_t i = 0; i < Physics.m_dwVehicleDsc; ++i) {
        CheckDsc(Physics.m_VehicleDsc[i]);
        // Descriptions with an empty prefab are not looked up. For the others some match is
        // enough, not necessarily this entry, so two descriptions may share a prefab.
        if (Physics.m_VehicleDsc[i].prefab[0])
            FUZZ_CHECK(FindVehicleDsc(Physics.m_VehicleDsc[i].prefab) != nullptr);
    }
    Physics.m_dwVehicleDsc = 0;
}
