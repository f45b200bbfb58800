// What a joining guest costs the host's multiplayer frame, and what taking
// the farm costs the guest's frame, on the sample world at 640 x 360 on the
// headless device, 1/30-s frames, the multiplayer code and the online layer
// on the fake clock (33 ms a frame), everything on 127.0.0.1 in this one
// process:
//
// - The host: the sample farm hosting a game (tests/multiplayer/HostRecords.h:
//   its client with the listen server). CMulti::Update is timed (steady
//   clock around the call) over frames with nobody joined, then over the
//   frames from the admission of two raw guests (the bare online layer
//   speaking the records: connection attempt, ticket, "up and running",
//   30 player updates a second from the centre of a bought field) until both
//   have been sent the whole farm: game state, field list, every vehicle
//   set, the field chunks and the closing step (the host's seat and the game
//   state again). The game's update runs the multiplayer frame first: each
//   frame here runs the engine's update, the timed multiplayer frame, then
//   the game's update with its own call skipped (the client held aside for
//   that call). p95 and median of each, and their ratio.
// - The guest: the host closed, this game joins a bare listen server
//   (CMultiServer, its slot 0 a raw peer) as a guest, the world started as a
//   guest's (no vehicle of the world file). Once it runs in slot 1, the
//   records the first raw guest was sent above (types 7 and up) go to it at
//   the same frame offsets from its admission. Its whole update (the
//   engine's and the game's, the multiplayer frame within) is timed; frames
//   that built a vehicle set against steady frames afterwards: p95, median
//   and their ratios.
//   [TILLVANE_MULTI_FRAMES=N] ./bench/tillvane_multi_frames_bench
// Runs on a private copy of the assembled game folder ("<build>/game" beside
// the bench folder, or $TILLVANE_GAME_DIR).
#include "bench/BenchProgram.h"
#include "bench/SampleWorldStart.h"
#include "core/base/Random.h"
#include "farm/PlantMgr.h"
#include "multiplayer/Messages.h"
#include "multiplayer/Multi.h"
#include "multiplayer/MultiClient.h"
#include "multiplayer/MultiServer.h"
#include "physics/vehicles/Truck.h"
#include "tests/multiplayer/HostRecords.h"
#include "tests/multiplayer/MultiTestSupport.h"
#include "ui/Menu.h"
#include "ui/Panel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using multitest::Bytes;
using Clock = std::chrono::steady_clock;

constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;
constexpr double FRAME_TIME = 1.0 / 30.0;
constexpr uint64_t FRAME_MS = 33;          // the fake clock's step a frame
constexpr uint32_t SEED = 29;
constexpr uint32_t READY_FRAMES = 30;
constexpr int WORLD_LIMIT = 2000;          // frames a world may take to start
constexpr int SERVER_FRAMES = 200;         // the listen server active (4 s) and settled
constexpr int STEADY_FRAMES = 300;         // timed alone, and steady on the guest (TILLVANE_MULTI_FRAMES)
constexpr int JOIN_LIMIT = 6000;           // frames the guests' join may take
constexpr int QUIET_FRAMES = 30;           // after the last farm record: nothing more comes
constexpr int SETTLE_FRAMES = 60;          // the guest after its last record, before the steady frames
constexpr uint32_t GUESTS = 2;
constexpr uint32_t GUEST_COLOUR = 0xFF30A0E0u;

constexpr uint32_t TYPE_CONNECT_INFO = 1;
constexpr uint32_t TYPE_ACCEPT = 3;
constexpr uint32_t LISTEN_SERVER_TYPES = 6;   // 1 to 6: the listen server's own traffic
constexpr uint32_t TYPE_GAME_STATE = 7;
constexpr uint32_t TYPE_VEHICLE_SET = 10;
constexpr uint32_t TYPE_FIELD_CHUNK = 11;
constexpr uint32_t TYPE_ORCHARD_CHUNK = 12;

int SteadyFrames()
{
    const char* text = std::getenv("TILLVANE_MULTI_FRAMES");
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : STEADY_FRAMES;
}

double Micro(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// The nearest-rank percentile of microsecond samples.
double Percentile(std::vector<double> v, double share)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const size_t rank = static_cast<size_t>(std::ceil(share * static_cast<double>(v.size())));
    return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}

struct strSamples {
    std::vector<double> us;
    double P95() const { return Percentile(us, 0.95); }
    double Median() const { return Percentile(us, 0.5); }
};

// A benchmark of one iteration standing for samples taken outside it: its
// time the samples' p95, its counters their count, p95 and median.
void Report(const char* name, const strSamples& samples)
{
    benchmark::RegisterBenchmark(name,
                                 [samples](benchmark::State& state) {
                                     for (auto _ : state)
                                         state.SetIterationTime(samples.P95() * 1e-6);
                                     state.counters["frames"] = static_cast<double>(samples.us.size());
                                     state.counters["p95_us"] = samples.P95();
                                     state.counters["median_us"] = samples.Median();
                                 })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
}

// One frame as the main loop runs it (RunFrame): the window's events, the
// frame time, the fake clock's step, `beforeUpdate`, the engine's and the
// game's updates (timed together into *update), the draw, a queued world's
// start. With `multi` the multiplayer frame is run at the point where the
// game's update runs it, timed into *multi, and the game's update runs
// without it (the client held aside for that call).
template <typename Before>
void RunTimedFrame(Before beforeUpdate, double* update, double* multi = nullptr)
{
    plat::WindowEvent message{};
    while (plat::PollWindowEvent(&message))
        if (message.kind != plat::WindowEventKind::Quit)
            WndProc(message);
    while (!Engine.UpdateFrameTime()) {
    }
    onlinetest::Advance(FRAME_MS);
    beforeUpdate();
    g_bLoadingDrawn = false;
    Panel.m_bPanelDrawn = 0;
    const Clock::time_point start = Clock::now();
    Engine.Update();
    if (multi) {
        const Clock::time_point before = Clock::now();
        Multi.Update(0);
        *multi = Micro(Clock::now() - before);
        std::unique_ptr<CMultiClient> client = std::move(Multi.m_pGameClient);
        MainGame.Update();
        Multi.m_pGameClient = std::move(client);
    } else {
        MainGame.Update();
    }
    *update = Micro(Clock::now() - start);
    if (Engine.m_bWorldReady || Menu.m_bOn)
        D3DMain::Render();
    if (Engine.m_WorldToStart[0])
        StartWorld(&Engine, Engine.m_WorldToStart);
}

bool IsFarmRecord(uint32_t type) { return type >= TYPE_GAME_STATE && type <= TYPE_ORCHARD_CHUNK; }

// A record a guest was sent, with the frame it arrived in counted from the
// guest's admission.
struct strReplayed {
    int frame = 0;
    Bytes bytes;
};

// A guest of the bare online layer: the connection attempt, its ticket once
// the connect info is there, "up and running" once accepted, then a player
// update every frame from `stand`. Keeps what it was sent (types 7 and up)
// with the frame it arrived in, and how far each field's chunks reached.
struct strRawGuest {
    strRawGuest(uint16_t port, plat::OnlineId server, const char* persona)
        : peer(port, server), name(persona) {}

    void Start() { peer.Send(multitest::Record(501, 4)); }

    void Frame(int frame, const vm::Float3& stand)
    {
        peer.Pump();
        for (Bytes& b : peer.received) {
            const uint32_t type = b.size() >= 4 ? multitest::GetU32(b, 0) : 0;
            if (type == TYPE_CONNECT_INFO && !ticketSent) {
                Bytes ticket = multitest::Record(502, 1040);
                uint32_t length = 0;
                peer.layer->GetTicket(&ticket[8], 1024, &length);
                multitest::PutU32(ticket, 4, length);
                peer.Send(ticket);
                ticketSent = true;
            } else if (type == TYPE_ACCEPT && admitted < 0 && b.size() >= 8) {
                slot = multitest::GetU32(b, 4);
                admitted = frame;
                const MsgClientUpAndRunning_t up = MakeUpAndRunning(slot, name, GUEST_COLOUR);
                Bytes bytes(MsgClientUpAndRunning_t::SIZE);
                WriteMessage(up, bytes.data());
                peer.Send(bytes);
            } else if (type > LISTEN_SERVER_TYPES && admitted >= 0) {
                Keep(type, frame, std::move(b));
            }
        }
        peer.received.clear();
        if (admitted < 0)
            return;
        MsgClientUpdate_t update;
        update.Update.vPosition = stand;
        update.Update.vForward = {0.0f, 0.0f, 1.0f};
        Bytes bytes(MsgClientUpdate_t::SIZE);
        WriteMessage(update, bytes.data());
        peer.Send(bytes, false);
    }

    void Keep(uint32_t type, int frame, Bytes bytes)
    {
        if (IsFarmRecord(type))
            lastFarmFrame = frame;
        if ((type == TYPE_FIELD_CHUNK || type == TYPE_ORCHARD_CHUNK) && bytes.size() >= 16) {
            const uint32_t field = multitest::GetU32(bytes, 4);
            const uint32_t end = multitest::GetU32(bytes, 8) + multitest::GetU32(bytes, 12);
            uint32_t& reached = chunkEnd[field];
            reached = std::max(reached, end);
        }
        sent.push_back({frame - admitted, std::move(bytes)});
    }

    // Every field whose stream began here has come whole (at least one did).
    bool FieldsWhole() const
    {
        for (const auto& [field, reached] : chunkEnd) {
            if (field >= PlantMgr.m_dwGrass.load())
                return false;
            const bool orchard = PlantMgr.m_Orchards[field].bIsOrchard != 0;
            const uint32_t total = orchard ? PlantMgr.m_Orchards[field].dwTrees : PlantMgr.m_Grass[field].dwPlants;
            if (reached < total)
                return false;
        }
        return !chunkEnd.empty();
    }

    multitest::RawPeer peer;
    const char* name;
    bool ticketSent = false;
    uint32_t slot = 0;
    int admitted = -1;                    // the frame of the acceptance
    int lastFarmFrame = -1;
    std::map<uint32_t, uint32_t> chunkEnd;   // field: first cell past the chunks received
    std::vector<strReplayed> sent;
};

// Where the guests stand: the centre of the first bought field with cells
// (its stream starts at once), else the origin.
vm::Float3 GuestStand(bool* nearField)
{
    const uint32_t fields = std::min<uint32_t>(PlantMgr.m_dwGrass.load(), SERVER_FIELDS);
    for (uint32_t f = 0; f < fields; ++f) {
        const strField& rec = PlantMgr.m_Grass[f];
        if (rec.bBought && rec.bEnabled && rec.pPlants && rec.dwPlants && !PlantMgr.m_Orchards[f].bIsOrchard) {
            std::printf("The guests stand on field #%u (%u cells)\n", f, rec.dwPlants);
            *nearField = true;
            return PlantMgr.m_Coverings[f].vCentre;
        }
    }
    std::printf("No bought field with cells: the guests get no field chunks\n");
    *nearField = false;
    return {};
}

// The vehicles of the world: all, or the owned ones.
uint32_t Vehicles(bool owned)
{
    uint32_t n = 0;
    for (int32_t s = 0; s < END_MESHES; ++s) {
        const strObject& o = Engine.m_hObjects[s];
        n += o.bActive && o.hTruck && (!owned || o.hTruck->bOwned);
    }
    return n;
}

struct strHostFigures {
    strSamples alone, joining;
    std::vector<strReplayed> guestRecords;   // what the first guest was sent
    bool joined = false;
};

// The host: the multiplayer frame alone, then while two guests join.
strHostFigures RunHost(int aloneFrames)
{
    strHostFigures figures;
    multitest::HostRecords host(0);
    const CMultiServer* listen = host.Ready() ? Multi.m_pGameClient->Server() : nullptr;
    if (!listen) {
        std::fprintf(stderr, "the host's listen server did not start\n");
        return figures;
    }
    const uint16_t port = listen->GamePort();
    const plat::OnlineId server = listen->ServerId();
    double update = 0.0, multi = 0.0;
    const auto nothing = [] {};
    for (int i = 0; i < SERVER_FRAMES; ++i)
        RunTimedFrame(nothing, &update, &multi);
    for (int i = 0; i < aloneFrames; ++i) {
        RunTimedFrame(nothing, &update, &multi);
        figures.alone.us.push_back(multi);
    }

    bool nearField = false;
    const vm::Float3 stand = GuestStand(&nearField);
    std::printf("The host's world: %u vehicles, %u owned\n", Vehicles(false), Vehicles(true));
    std::vector<std::unique_ptr<strRawGuest>> guests;
    guests.push_back(std::make_unique<strRawGuest>(port, server, "Guest A"));
    guests.push_back(std::make_unique<strRawGuest>(port, server, "Guest B"));
    for (auto& g : guests)
        g->Start();
    std::vector<double> joinFrames;
    int frame = 0;
    int doneAt = -1;
    for (; frame < JOIN_LIMIT; ++frame) {
        RunTimedFrame(nothing, &update, &multi);
        joinFrames.push_back(multi);
        bool done = true;
        for (auto& g : guests) {
            g->Frame(frame, stand);
            const bool seated = g->admitted >= 0 && g->slot < MULTI_AVATARS && Multi.m_Avatars[g->slot].bSeatAnnounced;
            done = done && seated && (!nearField || g->FieldsWhole());
        }
        if (done && doneAt < 0)
            doneAt = frame;
        if (doneAt >= 0 && frame - doneAt >= QUIET_FRAMES)
            break;
    }
    int last = 0;
    for (auto& g : guests)
        last = std::max(last, g->lastFarmFrame);
    figures.joined = doneAt >= 0;
    if (!figures.joined)
        std::fprintf(stderr, "the guests were not sent the whole farm in %d frames\n", JOIN_LIMIT);
    figures.joining.us.assign(joinFrames.begin(), joinFrames.begin() + std::min<size_t>(last + 1, joinFrames.size()));
    for (auto& g : guests) {
        uint32_t sets = 0, chunks = 0;
        for (const strReplayed& r : g->sent) {
            const uint32_t type = multitest::GetU32(r.bytes, 0);
            sets += type == TYPE_VEHICLE_SET;
            chunks += type == TYPE_FIELD_CHUNK || type == TYPE_ORCHARD_CHUNK;
        }
        std::printf("%s: slot %u, admitted at frame %d, %u vehicle sets, %u field chunks, last at frame %d\n",
                    g->name, g->slot, g->admitted, sets, chunks, g->lastFarmFrame);
    }
    if (!guests.empty() && guests[0]->slot == 1)
        figures.guestRecords = std::move(guests[0]->sent);
    guests.clear();
    return figures;
}

struct strGuestFigures {
    strSamples building, joining, steady;
};

// The guest: this game joins a bare listen server and is sent the records.
bool RunGuest(const std::string& world, const std::vector<strReplayed>& records, int steadyFrames,
              strGuestFigures* figures)
{
    // The host's world is left first, as the menu's join follows a leave
    // (which ends any multiplayer game).
    StartWorld(&Engine, "*");
    multitest::ServerNet net;
    multitest::RawPeer& hostPeer = net.AddPeer();
    if (net.Admit(hostPeer) != 0) {
        std::fprintf(stderr, "the bare listen server did not admit its first player\n");
        return false;
    }
    plat::OnlineStartOptions options = onlinetest::Options(net.port);
    options.settings.persona = "Guest";
    std::unique_ptr<plat::OnlineClient> layer = plat::OnlineClient::Start(options);
    layer->ConnectToServer({onlinetest::LOOPBACK, net.port}, net.server.ServerId());
    Multi.m_pGameClient = std::make_unique<CMultiClient>(layer.get(), options);
    Multi.m_bHost = 0;
    Multi.SetServerToJoin("Bench host", net.server.ServerId());
    ResetGameStateForNewGame();
    Engine.SetWorldToStart(world.c_str());
    Engine.m_bWorldReady = 0;

    const auto hostStep = [&] {
        net.server.RunFrame(static_cast<float>(FRAME_TIME));
        net.server.ReceiveNetworkData();
        hostPeer.Pump();
        hostPeer.received.clear();
    };
    double update = 0.0;
    const auto inGame = [] {
        return Engine.m_bWorldReady && MainGame.m_StartupFrames > READY_FRAMES && Multi.m_pGameClient &&
               Multi.m_pGameClient->GameState() == CLIENT_IN_GAME && Multi.OwnSlot() == 1;
    };
    for (int i = 0; i < WORLD_LIMIT && !inGame(); ++i)
        RunTimedFrame(hostStep, &update);
    bool ok = inGame();
    if (!ok) {
        const CMultiClient* client = Multi.m_pGameClient.get();
        std::fprintf(stderr,
                     "the guest did not join the bare listen server (world ready %d, start-up frames %u, game state "
                     "%u, connection %u, slot %u)\n",
                     Engine.m_bWorldReady, MainGame.m_StartupFrames, client ? client->GameState() : 99u,
                     client ? client->ConnectionState() : 99u, Multi.OwnSlot());
        for (const std::string& text : net.scope.texts)
            std::fprintf(stderr, "  %s", text.c_str());
    } else {
        const int lastRecord = records.empty() ? 0 : records.back().frame;
        size_t next = 0;
        for (int frame = 0; frame <= lastRecord + QUIET_FRAMES || Multi.QueuedInfoPojazdow(); ++frame) {
            const auto send = [&] {
                hostStep();
                for (; next < records.size() && records[next].frame <= frame; ++next)
                    net.server.SendToClient(1, records[next].bytes.data(),
                                            static_cast<uint32_t>(records[next].bytes.size()), true);
            };
            const uint32_t queuedBefore = Multi.QueuedInfoPojazdow();
            const uint32_t arrivedBefore = Multi.m_dwInfoPojazdow;
            RunTimedFrame(send, &update);
            const uint32_t built = Multi.m_dwInfoPojazdow - arrivedBefore + queuedBefore - Multi.QueuedInfoPojazdow();
            if (frame <= lastRecord)
                figures->joining.us.push_back(update);
            if (built)
                figures->building.us.push_back(update);
        }
        std::printf("The guest was sent %u vehicle sets: its world has %u vehicles, %u owned\n",
                    Multi.m_dwInfoPojazdow, Vehicles(false), Vehicles(true));
        for (int i = 0; i < SETTLE_FRAMES; ++i)
            RunTimedFrame(hostStep, &update);
        for (int i = 0; i < steadyFrames; ++i) {
            RunTimedFrame(hostStep, &update);
            figures->steady.us.push_back(update);
        }
    }
    Multi.m_bMultiOn = 0;
    Multi.m_pServer = nullptr;
    Multi.m_pGameClient.reset();
    layer.reset();
    for (strMultiAvatar& a : Multi.m_Avatars)
        a = strMultiAvatar{};
    return ok;
}

void PrintRatio(const char* what, const strSamples& measured, const strSamples& reference)
{
    if (measured.us.empty() || reference.us.empty())
        return;
    std::printf("%s: p95 %.1f us against %.1f us = %.2f; median %.1f us against %.1f us = %.2f\n", what,
                measured.P95(), reference.P95(), reference.P95() > 0.0 ? measured.P95() / reference.P95() : 0.0,
                measured.Median(), reference.Median(),
                reference.Median() > 0.0 ? measured.Median() / reference.Median() : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    setenv("TILLVANE_NET_LOOPBACK", "1", 0);
    CBenchProgram program(&argc, argv, CBenchProgram::Folder::Game, "tillvane_multi_frames_bench");
    if (!program.Started())
        return 1;
    FixRandomSeed(SEED);
    if (!StartSampleWorld("Tillvane multiplayer frames bench", WIDTH, HEIGHT, FRAME_TIME, READY_FRAMES, WORLD_LIMIT))
        return 1;
    const std::string world = Engine.m_CurrentWorld;
    const int steadyFrames = SteadyFrames();

    const strHostFigures host = RunHost(steadyFrames);
    strGuestFigures guest;
    const bool guestRan = host.joined && RunGuest(world, host.guestRecords, steadyFrames, &guest);

    Report("host_multi_update_alone", host.alone);
    Report("host_multi_update_two_joining", host.joining);
    if (guestRan) {
        Report("guest_frame_building_sets", guest.building);
        Report("guest_frame_joining", guest.joining);
        Report("guest_frame_steady", guest.steady);
    }
    CConsoleReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n");
    PrintRatio("Host CMulti::Update, two guests joining / alone", host.joining, host.alone);
    PrintRatio("Guest frame, building a vehicle set / steady", guest.building, guest.steady);
    PrintRatio("Guest frame, whole join / steady", guest.joining, guest.steady);

    Engine.Shutdown();
    D3DMain::Release();
    ReleaseFixedRandomSeed();
    return host.joined && guestRan ? 0 : 1;
}
