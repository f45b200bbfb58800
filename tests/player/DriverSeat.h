// Whether a vehicle's driver figure sits inside its cab as it is drawn.
//
// The figure is taken as drawn: every vertex of its skinned model moved by
// the bone palette of its last pose (the palette already holds the figure's
// world matrix; it is made when a frame draws the figure, so check after a
// drawn frame), then brought into the vehicle's own space, so that a
// vehicle standing on a slope is judged as on level ground.
//
// The cab is read from the vehicle's mesh (the collision copy of its
// triangles, in the vehicle's own space) around the driver's eye, the
// vehicle's "kamera" socket, which lies inside the cab:
// - the roof's underside is the first surface straight above the eye;
// - the floor is the first surface straight below it (the seat, where one
//   stands under the eye, else the cab's floor);
// - across and along, the cab reaches as far as the roof does: the box of
//   the mesh's vertices at or above the roof's underside.
// The figure is within the cab when its box lies inside that footprint and
// below the roof's underside, and its hips (the "Hips" bone's joint) are
// above the floor. Its feet may reach below the floor's top: they stand in
// the floor, out of sight. Seated at the wheel it faces the vehicle's front
// (+z): its knees and arms reach further ahead of its hips than its back
// lies behind them.
#pragma once

#include "core/objects/Object.h"
#include "core/objects/ObjectOps.h"
#include "physics/vehicles/Truck.h"
#include "platform/math/VMath.h"
#include "render/meshes/MeshMgr.h"
#include "render/skin/SkinMesh.h"
#include "render/skin/SkinModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace driverseat {

struct strBox {
    vm::Float3 vMin{0.0f, 0.0f, 0.0f};
    vm::Float3 vMax{0.0f, 0.0f, 0.0f};
};

inline std::string BoxText(const strBox& b)
{
    char text[160];
    std::snprintf(text, sizeof(text), "(%.3f %.3f %.3f)..(%.3f %.3f %.3f)", b.vMin.x, b.vMin.y, b.vMin.z, b.vMax.x,
                  b.vMax.y, b.vMax.z);
    return text;
}

inline vm::Float3 ToVehicleSpace(HOBJECT vehicle, const vm::Float3& world)
{
    vm::Float3 local;
    vm::StoreFloat3(local, vm::Vector3TransformCoord(vm::LoadFloat3(world), vm::LoadFloat4x4(vehicle->mWorldInv)));
    return local;
}

// The distance along the vertical line from `from` (up when `up`, else down)
// to the nearest triangle of the mesh it crosses, either face; infinity when
// it crosses none.
inline float VerticalHit(const strMesh& mesh, const vm::Float3& from, bool up)
{
    float nearest = std::numeric_limits<float>::infinity();
    const auto& v = mesh.CollisionVertices;
    const auto& idx = mesh.CollisionIndices;
    for (size_t f = 0; f + 2 < idx.size(); f += 3) {
        if (idx[f] >= v.size() || idx[f + 1] >= v.size() || idx[f + 2] >= v.size())
            continue;
        const strCollisionVertex& a = v[idx[f]];
        const strCollisionVertex& b = v[idx[f + 1]];
        const strCollisionVertex& c = v[idx[f + 2]];
        // The point's barycentric place in the triangle seen from above.
        const float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
        if (std::fabs(d) < 1e-9f)
            continue;   // an upright face: a vertical line runs along it, never through it
        const float l1 = ((b.z - c.z) * (from.x - c.x) + (c.x - b.x) * (from.z - c.z)) / d;
        const float l2 = ((c.z - a.z) * (from.x - c.x) + (a.x - c.x) * (from.z - c.z)) / d;
        const float l3 = 1.0f - l1 - l2;
        if (l1 < 0.0f || l2 < 0.0f || l3 < 0.0f)
            continue;
        const float y = l1 * a.y + l2 * b.y + l3 * c.y;
        const float distance = up ? y - from.y : from.y - y;
        if (distance >= 0.0f)
            nearest = std::min(nearest, distance);
    }
    return nearest;
}

// The cab of the vehicle in its own space: the footprint under the roof, the
// floor's top (vMin.y) and the roof's underside (vMax.y). False, with the
// reason, when the vehicle has no mesh, no eye or no roof or floor there.
inline bool CabBox(HOBJECT vehicle, strBox* cab, std::string* message)
{
    const strMesh* mesh = vehicle ? vehicle->pStrMesh : nullptr;
    if (!mesh || mesh->CollisionVertices.empty()) {
        *message = "the vehicle has no mesh triangles";
        return false;
    }
    vm::Float3 eyeWorld;
    if (!GetObjectSocket(vehicle, "kamera", &eyeWorld, nullptr)) {
        *message = "the vehicle has no \"kamera\" socket";
        return false;
    }
    const vm::Float3 eye = ToVehicleSpace(vehicle, eyeWorld);
    const float up = VerticalHit(*mesh, eye, true);
    const float down = VerticalHit(*mesh, eye, false);
    if (!std::isfinite(up) || !std::isfinite(down)) {
        *message = "no roof or no floor over and under the driver's eye";
        return false;
    }
    const float roof = eye.y + up;
    cab->vMin = {std::numeric_limits<float>::max(), eye.y - down, std::numeric_limits<float>::max()};
    cab->vMax = {-std::numeric_limits<float>::max(), roof, -std::numeric_limits<float>::max()};
    for (const strCollisionVertex& p : mesh->CollisionVertices) {
        if (p.y < roof - 0.001f)
            continue;
        cab->vMin.x = std::min(cab->vMin.x, p.x);
        cab->vMin.z = std::min(cab->vMin.z, p.z);
        cab->vMax.x = std::max(cab->vMax.x, p.x);
        cab->vMax.z = std::max(cab->vMax.z, p.z);
    }
    return true;
}

// The figure as drawn in the vehicle's space: the box of its posed vertices
// and its hips' joint. False, with the reason, for a figure
// that is no posed skinned model.
inline bool FigureBox(HOBJECT figure, HOBJECT vehicle, strBox* box, vm::Float3* hips, std::string* message)
{
    const ESkinMesh* skin = figure ? figure->pSkinMesh : nullptr;
    const strSkinMesh* model = skin ? skin->m_pStr : nullptr;
    if (!model) {
        *message = "the driver figure has no skinned model";
        return false;
    }
    const float big = std::numeric_limits<float>::max();
    box->vMin = {big, big, big};
    box->vMax = {-big, -big, -big};
    size_t vertices = 0;
    for (uint32_t m = 0; m < model->dwNumMeshes; ++m)
        for (const SkinVertex& sv : model->Meshes[m].Vertices) {
            vm::Vector world = vm::Vector{0.0f, 0.0f, 0.0f, 0.0f};
            const vm::Vector p = vm::Vector{sv.x, sv.y, sv.z, 1.0f};
            for (int k = 0; k < 4; ++k) {
                if (sv.fWeights[k] == 0.0f)
                    continue;
                // The palette is kept transposed, as the shader reads it.
                const vm::Matrix bone = vm::MatrixTranspose(vm::LoadFloat4x4(skin->m_mSkinning[sv.dwBones[k] % MAX_BONES]));
                world = vm::VectorAdd(world, vm::VectorScale(vm::Vector3Transform(p, bone), sv.fWeights[k]));
            }
            vm::Float3 w;
            vm::StoreFloat3(w, world);
            const vm::Float3 local = ToVehicleSpace(vehicle, w);
            box->vMin = {std::min(box->vMin.x, local.x), std::min(box->vMin.y, local.y), std::min(box->vMin.z, local.z)};
            box->vMax = {std::max(box->vMax.x, local.x), std::max(box->vMax.y, local.y), std::max(box->vMax.z, local.z)};
            ++vertices;
        }
    const strBone* hipBone = FindBone(model, "Hips");
    if (!vertices || !hipBone) {
        *message = "the driver figure has no vertices or no \"Hips\" bone";
        return false;
    }
    // A figure no frame has drawn yet has no pose: its palette is empty and
    // every vertex lands on one point.
    if (box->vMax.x - box->vMin.x < 0.01f || box->vMax.y - box->vMin.y < 0.01f) {
        *message = "the driver figure has not been posed: no frame has drawn it yet";
        return false;
    }
    *hips = ToVehicleSpace(vehicle, skin->m_vBonePositions[hipBone->dwIndex]);
    return true;
}

// The vehicle's driver figure within its cab: its box inside the roof's
// footprint (`slack` metres allowed across and along), its top below the
// roof's underside, its hips above the floor, facing the front. The message says what was
// found, and on failure what is wrong.
inline bool DriverWithinCab(HOBJECT vehicle, std::string* message, float slack = 0.02f)
{
    std::string dummy;
    std::string& out = message ? *message : dummy;
    const HOBJECT figure = vehicle && vehicle->hTruck ? vehicle->hTruck->hDriver : nullptr;
    if (!figure) {
        out = "the vehicle has no driver figure";
        return false;
    }
    strBox cab, body;
    vm::Float3 hips{0.0f, 0.0f, 0.0f};
    if (!CabBox(vehicle, &cab, &out) || !FigureBox(figure, vehicle, &body, &hips, &out))
        return false;
    char hipsText[64];
    std::snprintf(hipsText, sizeof(hipsText), "(%.3f %.3f %.3f)", hips.x, hips.y, hips.z);
    out = std::string(vehicle->szName) + ": driver " + BoxText(body) + " hips at " + hipsText + ", cab " +
          BoxText(cab);
    bool ok = true;
    if (body.vMax.y >= cab.vMax.y) {
        out += "; the head reaches the roof's underside";
        ok = false;
    }
    if (hips.y <= cab.vMin.y) {
        out += "; the hips are not above the floor";
        ok = false;
    }
    if (body.vMin.x < cab.vMin.x - slack || body.vMax.x > cab.vMax.x + slack || body.vMin.z < cab.vMin.z - slack ||
        body.vMax.z > cab.vMax.z + slack) {
        out += "; the figure reaches out of the cab's sides";
        ok = false;
    }
    if (body.vMax.z - hips.z <= hips.z - body.vMin.z) {
        out += "; the figure faces the back of the vehicle";
        ok = false;
    }
    return ok;
}

} // namespace driverseat
