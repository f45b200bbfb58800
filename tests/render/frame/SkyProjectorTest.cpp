// The sky-light shadow maps' rules without a device: the light direction's
// steps, the camera's grid, which objects cast shadows and into which map,
// the far map's redraw distance and the light view of a sun straight
// overhead.
#include "render/frame/SkyProjector.h"

#include "core/engine/Settings.h"
#include "core/objects/Object.h"
#include "environment/Env.h"
#include "render/frame/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

TEST(SkyProjectorRules, LightDirectionStepsAndCameraGrid)
{
    const struct {
        vm::Float3 in, out;
    } directions[] = {
        {{0.0f, -1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}},
        {{0.6f, -0.8f, 0.0f}, {0.6f, -0.8f, 0.0f}},
        // 0.449 -> 0.40, -0.899 -> -0.85 (towards zero), then normalised.
        {{0.449f, -0.899f, 0.0f}, {0.4f / std::sqrt(0.8825f), -0.85f / std::sqrt(0.8825f), 0.0f}},
        {{0.04f, 0.0f, -0.03f}, {0.0f, 0.0f, 0.0f}},
    };
    for (const auto& d : directions) {
        const vm::Float3 q = ESkyProjector::QuantiseLightDirection(d.in);
        EXPECT_NEAR(q.x, d.out.x, 1e-5f);
        EXPECT_NEAR(q.y, d.out.y, 1e-5f);
        EXPECT_NEAR(q.z, d.out.z, 1e-5f);
    }
    const struct {
        vm::Float3 in, out;
    } points[] = {
        {{3.9f, 4.0f, 7.99f}, {0.0f, 4.0f, 4.0f}},
        {{-3.9f, -4.1f, -8.0f}, {0.0f, -4.0f, -8.0f}},
        {{101.0f, 0.5f, 13.0f}, {100.0f, 0.0f, 12.0f}},
    };
    for (const auto& p : points) {
        const vm::Float3 s = ESkyProjector::SnapToShadowGrid(p.in);
        EXPECT_FLOAT_EQ(s.x, p.out.x);
        EXPECT_FLOAT_EQ(s.y, p.out.y);
        EXPECT_FLOAT_EQ(s.z, p.out.z);
    }
}

// One component of the light direction: v x 20 truncated towards zero, then
// x 0.05. Every multiple of 0.05 stays itself, also when float keeps it a
// hair below (0.85 as 0.84999996, 0.65 as 0.64999998).
TEST(SkyProjectorRules, LightComponentsKeepTheirSteps)
{
    const struct {
        float in, out;
    } cases[] = {
        {0.85f, 0.85f},
        {-0.85f, -0.85f},
        {0.65f, 0.65f},
        {-0.65f, -0.65f},
        {std::nextafter(0.85f, 0.0f), 0.85f},
        {std::nextafter(-0.85f, 0.0f), -0.85f},
        {std::nextafter(0.65f, 0.0f), 0.65f},
        {std::nextafter(-0.65f, 0.0f), -0.65f},
        {0.8499f, 0.80f},     // truly below the step
        {-0.899f, -0.85f},    // towards zero
        {0.449f, 0.40f},
        {0.0499f, 0.0f},
        {-0.0499f, 0.0f},
        {0.05f, 0.05f},
        {-0.95f, -0.95f},
        {0.999f, 0.95f},
        {1.0f, 1.0f},
        {-1.0f, -1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_FLOAT_EQ(ESkyProjector::QuantiseLightComponent(c.in), c.out);
    }
    // Every step from -1 to 1, as the decimal text gives it.
    for (int k = -20; k <= 20; ++k) {
        char text[16];
        std::snprintf(text, sizeof(text), "%.2f", k * 0.05);
        SCOPED_TRACE(text);
        const float v = std::strtof(text, nullptr);
        EXPECT_FLOAT_EQ(ESkyProjector::QuantiseLightComponent(v), v);
    }
    // The direction is quantised per component, then normalised: (0.65, -0.85, 0) / 1.0700467.
    const vm::Float3 q = ESkyProjector::QuantiseLightDirection({0.65f, -0.85f, 0.0f});
    EXPECT_NEAR(q.x, 0.6074501f, 1e-6f);
    EXPECT_NEAR(q.y, -0.7943578f, 1e-6f);
    EXPECT_EQ(q.z, 0.0f);
}

// The two maps' orthographic projections: x and y scaled by 2 / box side
// (100 near, 600 far), z from 0.01 to the depth range (600 near, 1200 far):
// scale 1 / (range - 0.01), offset -0.01 x that scale.
TEST(SkyProjectorRules, MapProjectionsFromTheirBoxesAndDepthRanges)
{
    const vm::Float3 savedLight = Env.m_vSkyLightDir;
    const uint8_t savedFlag = ESkyProjector::s_bRenderFarMap;
    Env.m_vSkyLightDir = {0.0f, -1.0f, 0.0f};
    ESkyProjector::s_bRenderFarMap = 1;
    ESkyProjector::UpdateLightProjection();
    const struct {
        float xy, z, offset;
    } maps[SKY_SHADOW_MAPS] = {
        {0.02f, 1.0f / 599.99f, -0.01f / 599.99f},
        {2.0f / 600.0f, 1.0f / 1199.99f, -0.01f / 1199.99f},
    };
    for (int map = 0; map < SKY_SHADOW_MAPS; ++map) {
        SCOPED_TRACE(map);
        const vm::Float4x4& p = ESkyProjector::s_mProjection[map];
        EXPECT_FLOAT_EQ(p.m[0][0], maps[map].xy);
        EXPECT_FLOAT_EQ(p.m[1][1], maps[map].xy);
        EXPECT_FLOAT_EQ(p.m[2][2], maps[map].z);
        EXPECT_FLOAT_EQ(p.m[3][2], maps[map].offset);
        EXPECT_FLOAT_EQ(p.m[2][3], 0.0f);   // no perspective
        EXPECT_FLOAT_EQ(p.m[3][3], 1.0f);
    }
    Env.m_vSkyLightDir = savedLight;
    ESkyProjector::s_bRenderFarMap = savedFlag;
}

// A mesh object 2 units high of radius 1, `distance` from the camera.
strObject Caster(float distance)
{
    strObject object;
    std::memset(static_cast<void*>(&object), 0, sizeof(object));
    object.bActive = 1;
    object.ObjectType = OBJECT_MESH;
    object.vWorldMax = {1.0f, 2.0f, 1.0f};
    object.vWorldMin = {-1.0f, 0.0f, -1.0f};
    object.fRadius = 1.0f;
    object.fCameraDistance = distance;
    return object;
}

TEST(SkyProjectorRules, DistanceBandsAndCasters)
{
    const struct {
        float distance;
        bool nearMap, farMap;
    } bands[] = {{30.0f, true, false},  {70.0f, true, true},   {200.0f, false, true}, {700.0f, false, false},
                 // The bands' edges: near 0-100, far 40-600, casters within 600.
                 {39.5f, true, false},  {40.0f, true, true},   {100.0f, true, true},  {100.5f, false, true},
                 {600.0f, false, true}, {600.5f, false, false}};
    for (const auto& b : bands) {
        SCOPED_TRACE(b.distance);
        const strObject object = Caster(b.distance);
        const bool casts = ESkyProjector::CastsShadow(object);
        EXPECT_EQ(casts && ESkyProjector::InMapBand(object, NEAR_SKY_SHADOW_MAP), b.nearMap);
        EXPECT_EQ(casts && ESkyProjector::InMapBand(object, FAR_SKY_SHADOW_MAP), b.farMap);
    }

    strObject low = Caster(10.0f);
    low.vWorldMax.y = 0.9f;
    strObject thin = Caster(10.0f);
    thin.fRadius = 0.7f;
    strObject noShadow = Caster(10.0f);
    noShadow.dwFlags2 = FLAGS2_NO_SKY_SHADOW;
    // The same bit in the first flag word says nothing about shadows.
    strObject otherWord = Caster(10.0f);
    otherWord.dwFlags = FLAGS2_NO_SKY_SHADOW;
    strObject smallFigure = Caster(10.0f);
    smallFigure.ObjectType = OBJECT_SKINMESH;
    smallFigure.fRadius = 0.1f;
    strObject lowest = Caster(10.0f);   // exactly 1 unit high, radius 0.8: casts
    lowest.vWorldMax.y = 1.0f;
    lowest.fRadius = 0.8f;
    EXPECT_TRUE(ESkyProjector::CastsShadow(lowest));
    strObject inactive = Caster(10.0f);
    inactive.bActive = 0;
    EXPECT_FALSE(ESkyProjector::CastsShadow(low));
    EXPECT_FALSE(ESkyProjector::CastsShadow(thin));
    EXPECT_FALSE(ESkyProjector::CastsShadow(noShadow));
    EXPECT_TRUE(ESkyProjector::CastsShadow(otherWord));
    EXPECT_TRUE(ESkyProjector::CastsShadow(smallFigure));
    EXPECT_FALSE(ESkyProjector::CastsShadow(inactive));
}

class SkyProjectorFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Settings = g_Settings;
        m_Camera = g_Camera;
        m_SkyLight = Env.m_vSkyLightDir;
    }
    void TearDown() override
    {
        g_Settings = m_Settings;
        g_Camera = m_Camera;
        Env.m_vSkyLightDir = m_SkyLight;
        ESkyProjector::s_bRenderFarMap = 0;
    }
    strEngineSettings m_Settings;
    strCameraBlock m_Camera;
    vm::Float3 m_SkyLight;
};

// Without a device no map exists, so the created level stays what it was
// and only the far-map flag moves.
TEST_F(SkyProjectorFrame, FarMapIsFlaggedOnceTheCameraMovedMoreThanEightUnits)
{
    g_Settings.DrawShadows = ESkyProjector::s_CreatedLevel = 1;
    g_Camera.vPosition = {0.0f, 0.0f, 0.0f};
    ESkyProjector::s_vFarMapCentre = {0.0f, 0.0f, 0.0f};
    ESkyProjector::s_bRenderFarMap = 0;
    const struct {
        vm::Float3 camera;
        bool flagged;
    } moves[] = {{{7.0f, 0.0f, 0.0f}, false}, {{0.0f, 0.0f, -7.9f}, false}, {{9.0f, 0.0f, 0.0f}, true},
                 {{16.0f, 0.0f, 0.0f}, false}, {{9.0f, 0.0f, -8.5f}, true}};
    for (const auto& m : moves) {
        SCOPED_TRACE(m.camera.x);
        g_Camera.vPosition = m.camera;
        ESkyProjector::Update();
        EXPECT_EQ(ESkyProjector::s_bRenderFarMap, m.flagged ? 1 : 0);
        ESkyProjector::s_bRenderFarMap = 0;
    }
}

// The light's view looks along the quantised direction from half the depth
// range behind the snapped camera; a sun straight overhead still gives a
// valid view, and the snapped camera lands in the middle of both maps at
// half their depth.
TEST_F(SkyProjectorFrame, LightViewCentresTheSnappedCamera)
{
    g_Camera.vPosition = {10.0f, 3.0f, -6.0f};
    const vm::Float3 lights[] = {{0.0f, -1.0f, 0.0f}, {0.4f, -0.8f, 0.45f}, {0.0f, 1.0f, 0.0f}};
    for (const vm::Float3& light : lights) {
        SCOPED_TRACE(light.x);
        Env.m_vSkyLightDir = light;
        ESkyProjector::s_bRenderFarMap = 1;
        ESkyProjector::UpdateLightProjection();
        const vm::Vector centre = vm::VectorSet(8.0f, 0.0f, -4.0f, 1.0f);
        for (int map = 0; map < SKY_SHADOW_MAPS; ++map) {
            const vm::Float4x4& viewProj = map ? ESkyProjector::s_mFarViewProj : ESkyProjector::s_mNearViewProj;
            vm::Float4 p;
            vm::StoreFloat4(p, vm::Vector4Transform(centre, vm::LoadFloat4x4(viewProj)));
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
            EXPECT_NEAR(p.x, 0.0f, 1e-4f);
            EXPECT_NEAR(p.y, 0.0f, 1e-4f);
            const float range = SKY_SHADOW_MAP_PARAMS[map].depthRange;
            EXPECT_NEAR(p.z, (range * 0.5f - 0.01f) / (range - 0.01f), 1e-4f);
            EXPECT_FLOAT_EQ(p.w, 1.0f);
        }
    }
}

} // namespace
