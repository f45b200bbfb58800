#include "environment/Env.h"

#include "core/Console.h"
#include "core/ConsoleTargets.h"
#include "core/Engine.h"
#include "core/MathUtil.h"

#include <string>

namespace {

constexpr uint32_t SKY_MESH_FLAGS = 128;
constexpr float SKY_MESH_SCALE = 100.0f;
// Where the sky mesh is made, far from the world (the environment moves it
// with the camera once it exists).
constexpr vm::Float3 SKY_MESH_POSITION{0.0f, 100000.0f, 0.0f};

bool IsSkyObject(const EEnv& env, HOBJECT object)
{
    return object && object->bActive && object->Pesel.dwTime == env.m_SkyObjectPesel[0] &&
           object->Pesel.dwRand == env.m_SkyObjectPesel[1] && object->Pesel.dwSlot == env.m_SkyObjectPesel[2];
}

} // namespace

EEnv::EEnv() = default;
EEnv::~EEnv() = default;

void EEnv::Update(int) {}

void EEnv::UpdateWeather() {}

// Stand-ins until the environment is built: the world-wide keywords land in
// the values above; nothing is drawn from them here.
void EEnv::SetFogColor(uint32_t colour)
{
    vm::Float3 rgb;
    ColorToVector3(&rgb, colour);
    ConsoleSetTarget(EConsoleTarget::FogR, rgb.x);
    ConsoleSetTarget(EConsoleTarget::FogG, rgb.y);
    ConsoleSetTarget(EConsoleTarget::FogB, rgb.z);
    m_BackgroundColour = static_cast<int32_t>(colour);
}

void EEnv::SetSkyMesh(const char* file)
{
    if (IsSkyObject(*this, m_hSkyObject))
        Engine.DeleteObject(m_hSkyObject);
    const vm::Float3 scale{SKY_MESH_SCALE, SKY_MESH_SCALE, SKY_MESH_SCALE};
    m_hSkyObject = Engine.AddObjectFromFile(OBJECT_MESH, file, SKY_MESH_FLAGS, 0, &SKY_MESH_POSITION, nullptr, nullptr);
    if (!m_hSkyObject) {
        Console.Print(("Failed adding sky mesh " + std::string(file ? file : "")).c_str());
        return;
    }
    m_SkyObjectPesel[0] = m_hSkyObject->Pesel.dwTime;
    m_SkyObjectPesel[1] = m_hSkyObject->Pesel.dwRand;
    m_SkyObjectPesel[2] = m_hSkyObject->Pesel.dwSlot;
    SetObjectScale(&scale, m_hSkyObject);
}

void SetObjectDiffuse(const vm::Float3* colour, HOBJECT object)
{
    if (!object || !colour)
        return;
    object->vColour = *colour;
    UpdateObjectMatrix(object);
}

// Stand-ins: no hour record is read yet, and the set-up has nothing to do.
void EEnv::ClearHourRecords() {}
void EEnv::OnEnterWorld() {}
void EEnv::NextMonth() { ++m_MonthsAdvanced; }
void EEnv::SetDay(int dayOfYear) { m_LastDaySet = dayOfYear; }
bool EEnv::Save(FILE*) { return true; }
bool EEnv::Load(FILE*) { return true; }
void EEnv::RenderSky(plat::gpu::Context*, uint8_t) {}
