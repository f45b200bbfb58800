// A vehicle's machine buffer (CBDirtyWorn) made and filled by the physics
// step on the device: a pixel shader reading it at its register (b5) shows
// the vehicle's dirt and wear.
#include "tests/platform/GpuTestDevice.h"

#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "render/device/DeviceGlobals.h"

namespace {

namespace gpu = plat::gpu;

// Full-screen triangle; the pixel shader writes the first two floats of the
// pixel stage's constant block 5 (binding 3 x 16 + 5) as red and green.
constexpr const char* DIRT_WORN_PS = R"(#version 450
layout(std140, binding = 53) uniform CBDirtyWorn { vec4 dirtWorn; };
layout(location = 0) out vec4 out_Target0;
void main()
{
    out_Target0 = vec4(dirtWorn.x, dirtWorn.y, 0.0, 1.0);
}
)";

class MachineBuffer : public tvtest::GpuDeviceFixture {
protected:
    void SetUp() override
    {
        GpuDeviceFixture::SetUp();
        g_pDevice = s_device;
        pImmediateContext = m_ctx;
        Physics.Create();
    }
    void TearDown() override
    {
        Engine.DeleteAllObjects();
        Physics.Delete();
        g_pDevice = nullptr;
        pImmediateContext = nullptr;
        GpuDeviceFixture::TearDown();
    }

    tvtest::Rgba Shown(HOBJECT vehicle)
    {
        ClearBack(0.0f, 0.0f, 1.0f, 1.0f);
        m_ctx->SetShader(gpu::Stage::Vertex, MakeShader(gpu::Stage::Vertex, tvtest::FULLSCREEN_VS));
        m_ctx->SetShader(gpu::Stage::Pixel, MakeShader(gpu::Stage::Pixel, DIRT_WORN_PS));
        gpu::Buffer* buffer = reinterpret_cast<gpu::Buffer*>(vehicle->pMachineBuffer);
        m_ctx->SetConstantBuffers(gpu::Stage::Pixel, 5, 1, &buffer);
        m_ctx->SetTopology(gpu::Topology::TriangleList);
        m_ctx->Draw(3, 0);
        return Pixel(ReadBack(), WIDTH / 2, HEIGHT / 2);
    }
};

TEST_F(MachineBuffer, TheStepWritesDirtAndWearForTheShaders)
{
    const vm::Float3 position{0.0f, 0.0f, 0.0f};
    HOBJECT vehicle = Engine.AddObjectFromFile(OBJECT_MESH, "models\\box.x", 1, 0, &position, nullptr, nullptr);
    ASSERT_NE(vehicle, nullptr);
    vehicle->hTruck = new strTruck();
    vehicle->fCameraDistance = 20.0f;
    vehicle->fDirt = 0.25f;
    vehicle->fWear = 0.75f;
    Engine.m_FrameTime = 0.01f;
    Physics.Update();
    ASSERT_NE(vehicle->pMachineBuffer, nullptr);
    EXPECT_TRUE(tvtest::NearRgba(Shown(vehicle), tvtest::Rgba{64, 191, 0, 255}, 2)) << Shown(vehicle);

    // Every later frame writes the values again; a clean vehicle keeps its
    // buffer.
    vehicle->fDirt = 0.0f;
    vehicle->fWear = 0.5f;
    Physics.Update();
    EXPECT_TRUE(tvtest::NearRgba(Shown(vehicle), tvtest::Rgba{0, 128, 0, 255}, 2)) << Shown(vehicle);
}

} // namespace
