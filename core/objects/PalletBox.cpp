// The fruit surface of a pallet box: a mesh of the most plentiful fruit kind,
// laid at the box's "loading" socket and raised with the amount inside.
#include "core/objects/ObjectOps.h"

#include "core/console/Console.h"
#include "core/engine/Engine.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr uint32_t PALLET_SURFACE_FLAGS = 129;
// Height of the surface above the floor per unit of fruit.
constexpr float PALLET_SURFACE_RISE = 0.0033333334f * 0.55f;

// One surface model per fruit kind.
constexpr const char* PALLET_SURFACES[] = {
    "prefabs\\pojazdy\\palletbox\\surface_cherry.x",  "prefabs\\pojazdy\\palletbox\\surface_plums.x",
    "prefabs\\pojazdy\\palletbox\\surface_apples.x",  "prefabs\\pojazdy\\palletbox\\surface_currant.x",
    "prefabs\\pojazdy\\palletbox\\surface_goosberry.x",
};
constexpr int32_t PALLET_SURFACE_KINDS = static_cast<int32_t>(sizeof(PALLET_SURFACES) / sizeof(PALLET_SURFACES[0]));

} // namespace

void DeletePalletSurface(EEngine& engine, HOBJECT box)
{
    if (HOBJECT surface = box->hPalletSurface) {
        box->hPalletSurface = nullptr;
        if (surface != box)
            engine.DeleteObject(surface);
    }
}

void UpdatePalletBoxContents(HOBJECT object)
{
    if (!object || !object->bActive || !object->bPalletBox)
        return;
    // Counters read from a saved game may be anything: their sum is kept
    // within the int32 range instead of overflowing.
    int64_t total = 0;
    int32_t largest = 0;
    int32_t kind = 0;
    for (int32_t i = 0; i < PALLET_COUNTERS; ++i) {
        total += object->iPalletContents[i];
        if (object->iPalletContents[i] > largest) {
            largest = object->iPalletContents[i];
            kind = i;
        }
    }
    object->iPalletTotal = static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
    if (largest == 0) {
        DeletePalletSurface(Engine, object);
        return;
    }
    if (kind != object->bPalletKind)
        DeletePalletSurface(Engine, object);

    if (!object->hPalletSurface) {
        const char* file = PALLET_SURFACES[kind < PALLET_SURFACE_KINDS ? kind : PALLET_SURFACE_KINDS - 1];
        object->hPalletSurface =
            Engine.AddObjectFromFile(OBJECT_MESH, file, PALLET_SURFACE_FLAGS, 0, nullptr, nullptr, nullptr);
        LogStr2("Tworze zawartosc skrzynki: ", file);
        if (!object->hPalletSurface)
            return;
    }

    // Without the socket the surface lies at the box's own origin.
    vm::Float3 position = object->vPosition;
    strOrientation orientation;
    CopyOrientation(&orientation, &object->Orientation);
    GetObjectSocket(object, "loading", &position, &orientation);
    const float rise = static_cast<float>(total) * PALLET_SURFACE_RISE;
    position.x += orientation.vUp.x * rise;
    position.y += orientation.vUp.y * rise;
    position.z += orientation.vUp.z * rise;
    Engine.SetObjectTransform(object->hPalletSurface, &position, &orientation, false, true);
    object->bPalletKind = static_cast<uint8_t>(kind);
}
