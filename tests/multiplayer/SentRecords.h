// The records this game sent to its server, for the tests of any subsystem
// that sends multiplayer records.
//
// While a SentRecords is alive, Multi.m_pGameClient is a multiplayer client on
// a loopback online layer connected to a bare listen server (nobody answers),
// and multiplayer is on. Take() pumps both ends until everything the game sent
// so far has reached the server and returns those records in order; the
// destructor gives Multi back its client and flags. Everything runs on the
// tests' fake clock; the pumping is bounded in iterations.
#pragma once

#include "core/objects/Object.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

class CMultiClient;
namespace plat {
class OnlineClient;
class OnlineListenServer;
} // namespace plat

namespace multitest {

struct SentRecord {
    uint32_t type = 0;
    std::vector<uint8_t> bytes;   // the whole record as sent
    bool reliable = false;

    uint32_t U32(size_t at) const { return Get<uint32_t>(at); }
    int32_t I32(size_t at) const { return Get<int32_t>(at); }
    float F32(size_t at) const { return Get<float>(at); }
    double F64(size_t at) const { return Get<double>(at); }
    uint8_t Byte(size_t at) const { return at < bytes.size() ? bytes[at] : 0; }
    strPesel PeselAt(size_t at) const { return {U32(at), U32(at + 4), U32(at + 8)}; }

    template <class T>
    T Get(size_t at) const   // little-endian hosts; 0 past the end
    {
        T v{};
        if (at + sizeof(T) <= bytes.size())
            std::memcpy(&v, &bytes[at], sizeof(T));
        return v;
    }
};

class SentRecords {
public:
    SentRecords();
    ~SentRecords();
    SentRecords(const SentRecords&) = delete;
    SentRecords& operator=(const SentRecords&) = delete;

    // Every record that reached the server since the last Take, in order.
    std::vector<SentRecord> Take();
    // Take(), keeping only the records of one type.
    std::vector<SentRecord> OfType(uint32_t type);
    // The client on the layer (Multi.m_pGameClient while alive).
    CMultiClient& Client() { return *m_pClient; }

private:
    void Pump();

    std::unique_ptr<plat::OnlineListenServer> m_pServer;
    std::unique_ptr<plat::OnlineClient> m_pLayer;
    CMultiClient* m_pClient = nullptr;
    std::unique_ptr<CMultiClient> m_pSavedClient;
    uint8_t m_bSavedMultiOn = 0;
    uint8_t m_bSavedHost = 0;
    std::vector<SentRecord> m_Arrived;
};

} // namespace multitest
