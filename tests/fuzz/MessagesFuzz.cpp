// The multiplayer message readers, one datagram per input: as the client
// receives them from its game server (types 1 to 12 and 506 to 517) and as
// the listen server receives them (501 to 517). Any datagram reads without
// harm; a dropped one always brings its line; a taken record keeps its
// promises (texts ended in their field, slots 0 to 2, lengths and counts
// within their arrays) and its writer's bytes read back to the same bytes.
#include "tests/fuzz/FuzzTarget.h"

#include "multiplayer/Messages.h"

#include <type_traits>
#include <vector>

namespace {

// What each kind of record promises beyond the round trip.
template <class MSG>
void CheckPromises(const MSG&)
{
}
void CheckPromises(const MsgServerConnectInfo_t& m)
{
    FUZZ_CHECK(fuzz::IsTerminated(m.szServerName, sizeof(m.szServerName)));
}
void CheckPromises(const MsgServerAcceptConnection_t& m) { FUZZ_CHECK(m.dwSlot < MULTI_SLOTS); }
void CheckPromises(const MsgServerInfoPojazdu& m)
{
    FUZZ_CHECK(fuzz::IsTerminated(m.szMesh, sizeof(m.szMesh)));
    FUZZ_CHECK(fuzz::IsTerminated(m.szName, sizeof(m.szName)));
    FUZZ_CHECK(fuzz::IsTerminated(m.szRearMesh, sizeof(m.szRearMesh)));
    FUZZ_CHECK(fuzz::IsTerminated(m.szRearName, sizeof(m.szRearName)));
    FUZZ_CHECK(fuzz::IsTerminated(m.szFrontMesh, sizeof(m.szFrontMesh)));
    FUZZ_CHECK(fuzz::IsTerminated(m.szFrontName, sizeof(m.szFrontName)));
}
void CheckPromises(const MsgServerSyncField_t& m) { FUZZ_CHECK(m.dwCells >= 1 && m.dwCells <= MSG_FIELD_CELLS); }
void CheckPromises(const MsgServerSyncOrchard_t& m)
{
    FUZZ_CHECK(m.dwTrees >= 1 && m.dwTrees <= MSG_ORCHARD_TREES);
}
void CheckPromises(const MsgClientAuthTicket_t& m) { FUZZ_CHECK(m.dwTicketLength <= MSG_TICKET_BYTES); }
template <uint32_t Type, size_t Size>
void CheckPromises(const MsgClientSlotVehicle<Type, Size>& m)
{
    FUZZ_CHECK(m.dwSlot < MULTI_SLOTS);
}
void CheckPromises(const MsgClientZaczep_t& m) { FUZZ_CHECK(m.dwSlot < MULTI_SLOTS); }
void CheckPromises(const MsgClientZaczepP_t& m) { FUZZ_CHECK(m.dwSlot < MULTI_SLOTS); }
void CheckPromises(const MsgClientImplementAction_t& m) { FUZZ_CHECK(m.dwSlot < MULTI_SLOTS); }
void CheckPromises(const MsgClientWorkingEffects_t& m)
{
    FUZZ_CHECK(m.bEntries >= 1 && m.bEntries <= MSG_EFFECT_ENTRIES_MAX);
}
void CheckPromises(const MsgClientUpAndRunning_t& m)
{
    FUZZ_CHECK(m.bSlot < MULTI_SLOTS);
    FUZZ_CHECK(fuzz::IsTerminated(m.szName, sizeof(m.szName)));
}

void ReadDatagram(EMsgSide side, const uint8_t* data, size_t size)
{
    // The receive loops read into a buffer of the datagram's own size.
    const std::vector<uint8_t> datagram(data, data + size);
    const strMsgRoute route = RouteMessage(side, datagram.data(), datagram.size());
    if (!route.bReader) {
        FUZZ_CHECK(!route.Line.empty());
        return;
    }
    bool taken = false;
    const bool known = VisitMessageRecord(route.dwType, [&](auto* msg) {
        using MSG = std::remove_pointer_t<decltype(msg)>;
        const strMsgVerdict verdict = ReadMessage(datagram.data(), datagram.size(), msg);
        taken = verdict.bTaken;
        if (!verdict.bTaken) {
            FUZZ_CHECK(!verdict.Line.empty());
            return;
        }
        CheckPromises(*msg);
        std::vector<uint8_t> written(MSG::SIZE);
        WriteMessage(*msg, written.data());
        MSG again;
        FUZZ_CHECK(ReadMessage(written.data(), written.size(), &again).bTaken);
        std::vector<uint8_t> rewritten(MSG::SIZE);
        WriteMessage(again, rewritten.data());
        FUZZ_CHECK(written == rewritten);
    });
    FUZZ_CHECK(known);
    FUZZ_CHECK(CheckMessage(route.dwType, datagram.data(), datagram.size()).bTaken == taken);
}

} // namespace

FUZZ_TARGET(client_messages)(const uint8_t* data, size_t size) { ReadDatagram(EMsgSide::Client, data, size); }

FUZZ_TARGET(server_messages)(const uint8_t* data, size_t size) { ReadDatagram(EMsgSide::Server, data, size); }
