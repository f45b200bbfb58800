// The parts the attachment update places beside the attachments: the
// animated attachments, the wheel attachments and a combine's lift
// hydraulics; and the parent lookup all of them share.
#pragma once

#include "core/objects/ObjectHandle.h"

#include <cstdint>

struct strTruck;
struct strVehicleDsc;

// The object a stored parent number names (-1 the vehicle, 0-15 attachment n,
// 16-31 animated attachment n - 16); null, logged as "<vehicle> cannot find
// attachment to attach to: <n>", when it names nothing.
HOBJECT AttachmentParentOf(HOBJECT vehicle, const strTruck* t, int32_t parent);

// The animated attachments at their sockets. The first pass places all of
// them and advances each one's animation; the second places again, without
// advancing, those hung on an attachment or another animated attachment, so
// they follow a parent that moved in between.
enum class AnimatedPass : uint8_t { All, OnParts };
void PlaceAnimatedAttachments(HOBJECT vehicle, strTruck* t, const strVehicleDsc& d, AnimatedPass pass);

// The wheel attachments at their sockets, turned by their roll.
void PlaceWheelAttachments(HOBJECT vehicle, strTruck* t, const strVehicleDsc& d);

// A combine's lift hydraulics at the lift part's "hydraulic" socket, pointing
// away from the combine's own "hydraulic" socket; the vehicle's dirt and wear
// on both.
void PlaceLiftHydraulics(HOBJECT vehicle, strTruck* t, const strVehicleDsc& d);
