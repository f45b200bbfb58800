// The steps of the farm roles, shared by the three-process farm test and the
// multiplayer soak: the host's yard, its bought tractor, the trailer hitched
// and towed, a field bought; guest A's strip of "field01" worked with the
// bought tractor and "cultivator01"; the machine-action keys counted as they
// are pressed; what each process writes for its starter (the world's dump,
// its presses and the records its layers sent and read).
#pragma once

#include "tests/multiplayer/RoleSupport.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace roles {

constexpr int CMD_BRAKE = 4, CMD_LOWER_RAISE = 20, CMD_ATTACH = 33;
constexpr int QUIET_FRAMES = 10 * SECOND;
constexpr float TOW = 6.0f;     // metres the host tows the trailer
constexpr float WORK = 20.0f;   // metres guest A works field01
// Where guest A starts its work: the north-west of field01, facing south.
const vm::Float3 WORK_START{-30.0f, 0.0f, -38.0f};

HOBJECT Find(const char* name);

// The host's yard before any guest joins: "plough01" parked on the yard's
// east side, "trailer01" in its place behind "tractor01".
void SetUpYard();
// Both guests admitted, each with the farm (the host's seat announced to it).
void AwaitTwoGuests();
// A tractor bought like "tractor01": delivered into the yard, named for its
// slot; says "tractor-bought" with its name.
HOBJECT BuyTractor();
// In "tractor01", Q hitches "trailer01", which is towed TOW metres east;
// out again.
void TowTrailer();
// In "tractor01", Q (hitching or unhitching "trailer01" behind it); out again.
void HitchOrUnhitchTrailer();
// The field bought as its purchase page buys it; says "<name>-bought" with
// its index.
void BuyField(const char* name);

// Guest A joins from the LAN page and says "guestA-joined"; then the tractor
// the host bought (once the host's vehicle sets have brought it here and to
// guest B) and "cultivator01".
void JoinAsGuestA(HOBJECT* tractor, HOBJECT* cultivator);
// Guest B joins by "+connect" after guest A: slot 2; once it has built the
// tractor the host bought, it says "guestB-has-tractor".
void JoinAsGuestB();
// The cultivator stood at `start` facing south with the tractor ahead of it;
// in the tractor, Q hitches it, R lowers it, WORK metres driven, R raises
// it, R sets it down, Q unhitches it; out again. With `markBefore` the
// field's cells are said first ("field01-before").
void WorkStrip(HOBJECT tractor, HOBJECT cultivator, const vm::Float3& start, bool markBefore);

// A machine-action key tapped (each tap sends the others one machine action,
// record 512) and counted.
void PressAction(int scancode, int command);
// Says "presses-<self>": this process's presses of the machine-action keys
// and the machine actions its game's layer sent ("<presses> <sent>").
void WritePresses(const char* self);
// Says "records-<self>": the engine's frame ("frame <n>"), then every record
// this process's layers sent and read so far, the host's listen server's
// among them (each line "sent|read <own identity> <peer> <type> <reliable>
// <records> <bytes>").
void WriteRecords(const char* self);

// The world's dump under the role's name ("dump-<self>"); then, once every
// role of `all` has written its own, the game quits.
void DumpAndQuit(const char* self, std::initializer_list<const char*> all);

} // namespace roles
