// Reliable 1,040-byte round trips on 127.0.0.1 (a ticket record's size):
// through the online layer (a client and a listen server that echoes)
// against bare ENet's (two hosts), 1,000 each; the medians and their ratio.
//   ./bench/tillvane_online_bench
#include "platform/online/Online.h"
#include "platform/os/Os.h"
#include "platform/testing/EnetPeers.h"
#include "tests/multiplayer/OnlineTestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int ROUND_TRIPS = 1000;
constexpr uint32_t RECORD = 1040;
double g_LayerMedianUs = 0.0;
double g_EnetMedianUs = 0.0;

// The vector comes in by value, so sorting leaves the caller's samples in order. With an even
// count the upper of the two middle values is taken: 1,000 samples give index 500. No samples give
// 0.0.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The round trips of one run, timed one by one.
template <typename F>
void Measure(benchmark::State& state, F&& roundTrip, double* median)
{
    // Room for a full run is reserved up front, matching the fixed iteration count of both
    // registrations.
    std::vector<double> times;
    times.reserve(ROUND_TRIPS);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!roundTrip()) {
            // Leaving here skips the write to *median, so a failed run keeps the value that was
            // there before, 0.0 at the start.
            state.SkipWithError("a round trip did not come back");
            return;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        // Seconds go to the library, which needs them under UseManualTime; the list keeps
        // microseconds, so 0.00005 s is stored as 50.
        state.SetIterationTime(took.count());
        times.push_back(took.count() * 1e6);
    }
    *median = Median(times);
    state.counters["median_us"] = *median;
}

void BM_LayerRoundTrip(benchmark::State& state)
{
    plat::OnlineStartOptions options;
    options.loopback = true;
    options.settings.gamePort = onlinetest::FreePortPair();
    auto server = plat::OnlineListenServer::Start(options);
    auto client = plat::OnlineClient::Start(options);
    client->ConnectToServer({onlinetest::LOOPBACK, options.settings.gamePort}, server->Identity());
    // Pump takes a plain function and a context pointer, so this struct carries the server into
    // the callback. It must outlive the pumping below.
    struct Accept {
        plat::OnlineListenServer* server;
        static void On(const plat::OnlineEvent& e, void* self)
        {
            if (e.kind == plat::OnlineEventKind::SessionRequest)
                static_cast<Accept*>(self)->server->AcceptSession(e.identity);
        }
    } accept{server.get()};
    plat::OnlineSessionState session;
    // Both ends run on this one thread, so they are pumped in turn until the client sees the
    // session active. The limit counts polls, not time.
    for (int i = 0; i < 10000000 && !session.active; ++i) {
        server->Pump(Accept::On, &accept);
        client->Pump(nullptr, nullptr);
        client->GetSessionState(server->Identity(), &session);
    }
    // The loop above ends on the client's view alone; these extra pumps let the server take in
    // what is still on its way.
    for (int i = 0; i < 1000; ++i)
        server->Pump(Accept::On, &accept);
    std::vector<uint8_t> record(RECORD, 0x5A), buffer(plat::ONLINE_MAX_PAYLOAD);
    auto roundTrip = [&] {
        if (!client->Send(server->Identity(), record.data(), RECORD, true))
            return false;
        // Polling without sleeping keeps scheduler delays out of the timed interval, and the bound
        // turns a lost packet into a failed trip instead of a hang. The server answers whichever
        // sender ReadPacket reported. The echoed bytes are not compared.
        for (int i = 0; i < 100000000; ++i) {
            uint32_t size = 0;
            plat::OnlineId from = 0;
            if (server->ReadPacket(buffer.data(), static_cast<uint32_t>(buffer.size()), &size, &from))
                server->Send(from, buffer.data(), size, true);
            if (client->ReadPacket(buffer.data(), static_cast<uint32_t>(buffer.size()), &size, &from))
                return true;
        }
        return false;
    };
    Measure(state, roundTrip, &g_LayerMedianUs);
}

void BM_EnetRoundTrip(benchmark::State& state)
{
    plat::enettest::EnetEchoPair pair;
    if (!pair.Open(onlinetest::FreePortPair())) {
        state.SkipWithError("no ENet pair");
        return;
    }
    std::vector<uint8_t> record(RECORD, 0x5A);
    // Same record size and fill as the layer's run, so the two medians differ by transport only.
    Measure(state, [&] { return pair.RoundTrip(record.data(), record.size()); }, &g_EnetMedianUs);
}

} // namespace

// The fixed count gives each median 1,000 samples.
BENCHMARK(BM_EnetRoundTrip)->Iterations(ROUND_TRIPS)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayerRoundTrip)->Iterations(ROUND_TRIPS)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The ENet median is the divisor; it is still 0.0 when that benchmark was filtered out or
    // failed, and then nothing is printed.
    if (g_EnetMedianUs > 0.0)
        std::printf("median round trip: layer %.1f us, bare ENet %.1f us, layer / ENet = %.2f\n", g_LayerMedianUs,
                    g_EnetMedianUs, g_LayerMedianUs / g_EnetMedianUs);
    return 0;
}
