// A hosting game for tests of any subsystem: while alive, `Multi` hosts a
// multiplayer game (its client with the listen server on 127.0.0.1, the fake
// clock) and raw guests admitted in slots 1 and up, their avatars active.
// Sent(slot) gives the records that reached that guest since the last call.
#pragma once

#include "tests/multiplayer/MultiTestSupport.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace multitest {

class HostRecords {
public:
    explicit HostRecords(uint32_t guests = 1);
    ~HostRecords();
    HostRecords(const HostRecords&) = delete;
    HostRecords& operator=(const HostRecords&) = delete;

    // True once the host runs its listen server and every guest is admitted.
    bool Ready() const { return m_bReady; }
    // The records that reached the guest of the slot since the last call
    // (everything the host sent it before the call, in order), without the
    // listen server's own traffic (types 1 to 6).
    std::vector<Bytes> Sent(uint32_t slot);
    // Those of one type.
    std::vector<Bytes> SentOfType(uint32_t slot, uint32_t type);
    // One frame of the host and the guests on the fake clock.
    void Step();

    Scope scope;

private:
    bool Admit(RawPeer& peer);
    bool StepUntil(bool (*done)(HostRecords&, void*), void* context);

    uint16_t m_Port = 0;
    std::unique_ptr<plat::OnlineClient> m_pLayer;
    std::vector<std::unique_ptr<RawPeer>> m_Guests;   // slot 1 first
    bool m_bReady = false;
};

} // namespace multitest
