/*
 * Turns a number from a vehicle description into an object in two steps. AttachmentSlotOf picks
 * the range table of the given numbering and has Find translate the number into a table and index,
 * without needing a vehicle. ResolveAttachmentNumber then looks that slot up in one truck's handle
 * arrays. Nothing is stored between calls, so a numbering is changed by editing its ranges alone.
 */
#include "physics/machines/AttachmentNumbers.h"

#include "physics/vehicles/Truck.h"

namespace {

// The first number of each range and the index it stands for.
struct strRange {
    int32_t first, last;
    AttachmentTable table;
    int32_t firstIndex;
};

constexpr int32_t LAST_PART = TRUCK_ATTACHMENTS - 1;

// The first matching range wins. On a miss the slot is left untouched, so the caller's initial
// value is the result.
bool Find(const strRange* ranges, int count, int32_t number, strAttachmentSlot* slot)
{
    for (int i = 0; i < count; ++i) {
        const strRange& r = ranges[i];
        if (number < r.first || number > r.last)
            continue;
        slot->table = r.table;
        // Light number 20 lies in the range from 17 with first index 0, giving animated index 3.
        slot->index = r.table == AttachmentTable::Vehicle ? -1 : r.firstIndex + (number - r.first);
        return true;
    }
    return false;
}

} // namespace

strAttachmentSlot AttachmentSlotOf(AttachmentNumbering numbering, int32_t number)
{
    using T = AttachmentTable;
    static constexpr strRange parent[] = {
        {-1, -1, T::Vehicle, 0}, {0, LAST_PART, T::Attachment, 0}, {16, 16 + LAST_PART, T::Animated, 0}};
    static constexpr strRange piston[] = {{0, 0, T::Vehicle, 0}, {1, 15, T::Attachment, 0}};
    // 16 falls between the ranges and names nothing.
    static constexpr strRange light[] = {
        {0, 0, T::Vehicle, 0}, {1, 15, T::Attachment, 0}, {17, 17 + LAST_PART, T::Animated, 0}};
    // Attachments start at index 1 here, so number 1 gives index 1 and no number reaches
    // attachment 0.
    static constexpr strRange effect[] = {
        {0, 0, T::Vehicle, 0}, {1, 15, T::Attachment, 1}, {16, 16 + LAST_PART, T::Animated, 0}};
    static constexpr strRange scrolling[] = {
        {0, 0, T::Vehicle, 0}, {1, 16, T::Attachment, 0}, {17, 17 + LAST_PART, T::Animated, 0}};

    // Starts as None and -1, which is what an unmatched number returns; Find's result can
    // therefore be ignored.
    strAttachmentSlot slot;
    switch (numbering) {
    case AttachmentNumbering::Parent: Find(parent, 3, number, &slot); break;
    case AttachmentNumbering::Piston: Find(piston, 2, number, &slot); break;
    case AttachmentNumbering::Light: Find(light, 3, number, &slot); break;
    case AttachmentNumbering::WorkingEffect: Find(effect, 3, number, &slot); break;
    case AttachmentNumbering::Scrolling: Find(scrolling, 3, number, &slot); break;
    }
    return slot;
}

HOBJECT ResolveAttachmentNumber(const strTruck* truck, AttachmentNumbering numbering, int32_t number)
{
    if (!truck)
        return nullptr;
    const strAttachmentSlot slot = AttachmentSlotOf(numbering, number);
    switch (slot.table) {
    case AttachmentTable::Vehicle: return truck->hObject;
    case AttachmentTable::Attachment:
        return slot.index >= 0 && slot.index < TRUCK_ATTACHMENTS ? truck->hAttachments[slot.index] : nullptr;
    case AttachmentTable::Animated:
        return slot.index >= 0 && slot.index < TRUCK_ATTACHMENTS ? truck->hSkinAttachments[slot.index] : nullptr;
    case AttachmentTable::None: break;
    }
    return nullptr;
}
