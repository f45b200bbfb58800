// The attachment numbers of the vehicle descriptions: which part of a vehicle
// a number names. Each user of a number counts from its own base:
//
//   Parent         the parents of attachments as stored: -1 the vehicle,
//                  0-15 attachment n, 16-31 animated attachment n - 16 (the
//                  description gives them counted from 1);
//   Piston         the two ends of a "piston" line: 0 the vehicle, 1-15
//                  attachment n - 1;
//   Light          the "swiatlo_*" lines: as Piston, and 17-32 animated
//                  attachment n - 17;
//   WorkingEffect  the "working_FX" lines: 0 the machine, 1-15 attachment n,
//                  16-31 animated attachment n - 16;
//   Scrolling      the scrolling-texture entries: 0 the vehicle, 1-16
//                  attachment n - 1, 17-32 animated attachment n - 17.
//
// A number outside its numbering's range names nothing, exactly as a number
// naming a part the vehicle lacks: the resolver gives null for both and the
// caller logs its own line and falls back as it does for a missing part. No
// number ever indexes beyond the 16-entry part tables.
#pragma once

#include "core/objects/ObjectHandle.h"

#include <cstdint>

struct strTruck;

enum class AttachmentNumbering : uint8_t { Parent, Piston, Light, WorkingEffect, Scrolling };

// Where a number points: the vehicle, an attachment or an animated
// attachment (with its 0-based index), or nowhere (out of range).
enum class AttachmentTable : uint8_t { None, Vehicle, Attachment, Animated };

struct strAttachmentSlot {
    AttachmentTable table = AttachmentTable::None;
    int32_t index = -1;   // into the table; -1 for the vehicle and for none
};

// The table and index a number names in a numbering (no vehicle needed).
strAttachmentSlot AttachmentSlotOf(AttachmentNumbering numbering, int32_t number);

// The object the number names on the vehicle: the vehicle object itself, an
// attachment or an animated attachment; null when the number is out of range
// or the part is missing (not made, or beyond the parts the vehicle has).
HOBJECT ResolveAttachmentNumber(const strTruck* truck, AttachmentNumbering numbering, int32_t number);
