// The multiplayer soak: three games as three processes of the role program
// (tests/multiplayer/SoakRoles.cpp) play the farm test's scripted play
// looped, the host's tractor and trailer and guest A's field work, for ten
// minutes of game time at 1/30-s frames (TILLVANE_SOAK_FRAMES frames for a
// shorter run), on 127.0.0.1. Each guest reaches the host through relays of
// its own: its game port behind one dropping 5 % of the datagrams each way,
// its query port behind one that passes all. After a quiet minute:
//
// - losing nothing: every world's dump agrees with the host's, and every
//   reliable record each layer sent (counted by sender, receiver and type)
//   was read once at the other end (each process counts once all have been
//   quiet for a minute and again ten seconds after all have counted: the
//   players' names go on being sent); how many unreliable ones arrived;
// - one machine action (record 512) sent per press of a machine-action key;
// - per guest, from the start of the play to the end of the quiet minute:
//   the bytes a second on the wire at its relay (both directions) and of the
//   records its layer sent and read, against the arithmetic of its steady
//   traffic (the world update, record 4, 1,012 B 20 times a second; its own
//   update, record 503, 332 B 30 times a second), and ENet's overhead (bytes
//   on the wire over the records' bytes).
//
// One run, not a timed benchmark: the figures and ratios are printed; the
// exit code is 1 when anything was lost or disagrees.
//   [TILLVANE_SOAK_FRAMES=N] ./bench/tillvane_multi_soak_bench
// The processes' folders are kept (their path printed) when a run fails.
#include "tests/multiplayer/GameProcess.h"
#include "tests/multiplayer/OnlineTestSupport.h"
#include "tests/multiplayer/WorldDump.h"
#include "tests/TestSupport.h"

#include "platform/os/Os.h"

#include <algorithm>
#include <chrono>
#include <compare>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double DROP_SHARE = 0.05;
constexpr double FRAME_TIME = 1.0 / 30.0;
constexpr int DEFAULT_PLAY_FRAMES = 10 * 60 * 30;
constexpr uint32_t TYPE_WORLD_UPDATE = 4;
constexpr uint32_t TYPE_PLAYER_UPDATE = 503;
constexpr uint32_t TYPE_MACHINE_ACTION = 512;
// A guest's steady traffic: the world update down, its own update up.
constexpr double WORLD_UPDATE_BYTES = 1012.0, WORLD_UPDATES_A_SECOND = 20.0;
constexpr double PLAYER_UPDATE_BYTES = 332.0, PLAYER_UPDATES_A_SECOND = 30.0;
constexpr double STEADY_BYTES_A_SECOND =
    WORLD_UPDATE_BYTES * WORLD_UPDATES_A_SECOND + PLAYER_UPDATE_BYTES * PLAYER_UPDATES_A_SECOND;
constexpr int LOOKS_EVERY = 100;   // relay steps (about 1 ms each) between looks at the processes and marks

int PlayFrames()
{
    const char* text = std::getenv("TILLVANE_SOAK_FRAMES");
    const int frames = text ? std::atoi(text) : 0;
    return frames > 0 ? frames : DEFAULT_PLAY_FRAMES;
}

// ---- What the processes' layers counted ------------------------------------------

struct strKey {
    uint64_t from = 0, to = 0;
    uint32_t type = 0;
    int reliable = 0;
    auto operator<=>(const strKey&) const = default;
};

struct strTally {
    uint64_t records = 0, bytes = 0;
};

uint64_t SideBytes(const std::map<strKey, strTally>& side)
{
    uint64_t n = 0;
    for (const auto& [key, tally] : side)
        n += tally.bytes;
    return n;
}

struct strRecords {
    uint32_t frame = 0;
    std::map<strKey, strTally> sent, read;   // both keyed by sender and receiver

    uint64_t Bytes() const { return SideBytes(sent) + SideBytes(read); }
    uint64_t Count(const std::map<strKey, strTally>& side, uint32_t type) const
    {
        uint64_t n = 0;
        for (const auto& [key, tally] : side)
            n += key.type == type ? tally.records : 0;
        return n;
    }
};

// A "records-<role>" mark (FarmSteps.h's WriteRecords).
bool ParseRecords(const std::string& text, strRecords* out)
{
    std::istringstream in(text);
    std::string word;
    if (!(in >> word >> out->frame) || word != "frame")
        return false;
    uint64_t self = 0, peer = 0;
    strKey key;
    strTally tally;
    while (in >> word >> self >> peer >> key.type >> key.reliable >> tally.records >> tally.bytes) {
        if (word == "sent") {
            key.from = self;
            key.to = peer;
            out->sent[key] = tally;
        } else if (word == "read") {
            key.from = peer;
            key.to = self;
            out->read[key] = tally;
        } else {
            return false;
        }
    }
    return in.eof();
}

// ---- The run ------------------------------------------------------------------------------

struct strSnapshot {
    bool taken = false;
    Clock::time_point at;
    uint64_t up = 0, down = 0;   // wire bytes at the guest's relay, towards the host and back
    strRecords records;
};

struct strGuest {
    const char* role;
    multitest::CGameProcess* process;
    onlinetest::LossyProxy* relay;
    strSnapshot begin, end;
};

// Takes the guest's snapshot once its mark is there.
void Look(const std::string& shared, strGuest& g, const char* mark, strSnapshot& s)
{
    std::string text;
    if (s.taken || !multitest::ReadMark(shared, mark, &text))
        return;
    s.at = Clock::now();
    s.up = g.relay->bytesToServer;
    s.down = g.relay->bytesToClient;
    s.taken = ParseRecords(text, &s.records);
    if (!s.taken)
        std::fprintf(stderr, "%s: the mark %s could not be read\n", g.role, mark);
}

// A port pair apart from the ones given (each pair is a port and the next).
uint16_t PairApartFrom(const std::vector<uint16_t>& taken)
{
    for (int i = 0; i < 20; ++i) {
        const uint16_t port = onlinetest::FreePortPair();
        bool apart = port != 0;
        for (uint16_t t : taken)
            apart = apart && (port > t + 1 || port + 1 < t);
        if (apart)
            return port;
    }
    return 0;
}

double PerSecond(double amount, double seconds) { return seconds > 0.0 ? amount / seconds : 0.0; }

// The guest's bytes a second and overhead between its two snapshots.
void PrintGuestFigures(const strGuest& g)
{
    if (!g.begin.taken || !g.end.taken) {
        std::printf("%s: no figures (its marks were not both read)\n", g.role);
        return;
    }
    const double wall = std::chrono::duration<double>(g.end.at - g.begin.at).count();
    const double game = (g.end.records.frame - g.begin.records.frame) * FRAME_TIME;
    const double up = static_cast<double>(g.end.up - g.begin.up);
    const double down = static_cast<double>(g.end.down - g.begin.down);
    const double payload = static_cast<double>(g.end.records.Bytes() - g.begin.records.Bytes());
    const auto& e = g.end.records;
    const auto& b = g.begin.records;
    const double worldUpdates =
        static_cast<double>(e.Count(e.read, TYPE_WORLD_UPDATE) - b.Count(b.read, TYPE_WORLD_UPDATE));
    const double playerUpdates =
        static_cast<double>(e.Count(e.sent, TYPE_PLAYER_UPDATE) - b.Count(b.sent, TYPE_PLAYER_UPDATE));
    std::printf("%s: %.1f s of wall time, %.1f s of game time (%u frames)\n", g.role, wall, game,
                g.end.records.frame - g.begin.records.frame);
    std::printf("  record 4 read: %.2f a wall second (%.2f a game second); record 503 sent: %.2f a wall second "
                "(%.2f a game second)\n",
                PerSecond(worldUpdates, wall), PerSecond(worldUpdates, game), PerSecond(playerUpdates, wall),
                PerSecond(playerUpdates, game));
    std::printf("  wire at the relay: %.0f B/s (%.0f up, %.0f down); records sent and read: %.0f B/s\n",
                PerSecond(up + down, wall), PerSecond(up, wall), PerSecond(down, wall), PerSecond(payload, wall));
    std::printf("  against 1,012 B x 20/s + 332 B x 30/s = %.0f B/s: wire / arithmetic = %.3f, records / "
                "arithmetic = %.3f\n",
                STEADY_BYTES_A_SECOND, PerSecond(up + down, wall) / STEADY_BYTES_A_SECOND,
                PerSecond(payload, wall) / STEADY_BYTES_A_SECOND);
    // The same arithmetic at the rates this run had (the world update goes
    // by the wall clock, the player's own update by game time).
    const double measured = WORLD_UPDATE_BYTES * PerSecond(worldUpdates, wall) +
                            PLAYER_UPDATE_BYTES * PerSecond(playerUpdates, wall);
    std::printf("  the same arithmetic at this run's rates: %.0f B/s: wire / it = %.3f, records / it = %.3f; "
                "per game second: wire %.0f B/s, records %.0f B/s\n",
                measured, measured > 0 ? PerSecond(up + down, wall) / measured : 0.0,
                measured > 0 ? PerSecond(payload, wall) / measured : 0.0, PerSecond(up + down, game),
                PerSecond(payload, game));
    const double sentBytes = static_cast<double>(SideBytes(e.sent) - SideBytes(b.sent));
    const double readBytes = static_cast<double>(SideBytes(e.read) - SideBytes(b.read));
    std::printf("  ENet's overhead: wire / records = %.3f (up %.3f, down %.3f)\n", payload > 0 ? (up + down) / payload : 0.0,
                sentBytes > 0 ? up / sentBytes : 0.0, readBytes > 0 ? down / readBytes : 0.0);
}

// Every reliable record sent was read once at the other end, and how many
// unreliable ones arrived. Each process counted twice: once all had been
// quiet for a minute (`counted`), and again ten seconds after all had
// counted (`after`). Some records go on being sent reliably (the players'
// names), so the two ends' counts are compared across the two: each pair's
// records sent by the first count were all read by the second, and no more
// were read by the first than sent by the second; where nothing was sent
// between the two counts, exactly as many were read as sent. False on any
// loss or repeat.
bool CheckRecords(const std::vector<strRecords>& counted, const std::vector<strRecords>& after)
{
    std::map<strKey, strTally> sentThen, readThen, sentAfter, readAfter;
    const auto add = [](std::map<strKey, strTally>& into, const std::map<strKey, strTally>& from) {
        for (const auto& [key, tally] : from)
            into[key].records += tally.records;
    };
    for (const strRecords& r : counted) {
        add(sentThen, r.sent);
        add(readThen, r.read);
    }
    for (const strRecords& r : after) {
        add(sentAfter, r.sent);
        add(readAfter, r.read);
    }
    const auto of = [](const std::map<strKey, strTally>& m, const strKey& key) {
        const auto it = m.find(key);
        return it == m.end() ? uint64_t{0} : it->second.records;
    };
    struct strTypeSum {
        uint64_t sent = 0, read = 0, pairs = 0, unequal = 0;
    };
    std::map<std::pair<int, uint32_t>, strTypeSum> byType;   // (reliable, type)
    std::map<strKey, strTally> keys = sentAfter;
    for (const auto* m : {&sentThen, &readThen, &readAfter})
        for (const auto& [key, tally] : *m)
            keys[key];
    bool whole = true;
    for (const auto& [key, unused] : keys) {
        const uint64_t s1 = of(sentThen, key), s2 = of(sentAfter, key);
        const uint64_t r1 = of(readThen, key), r2 = of(readAfter, key);
        strTypeSum& sum = byType[{key.reliable, key.type}];
        sum.sent += s2;
        sum.read += r2;
        ++sum.pairs;
        const bool once = r2 >= s1 && r1 <= s2 && (s1 != s2 || r2 == s2);
        if (key.reliable && !once) {
            ++sum.unequal;
            whole = false;
            std::printf("  LOST OR REPEATED: record %u from %016llx to %016llx: %llu then %llu sent, %llu then %llu "
                        "read\n",
                        key.type, static_cast<unsigned long long>(key.from), static_cast<unsigned long long>(key.to),
                        static_cast<unsigned long long>(s1), static_cast<unsigned long long>(s2),
                        static_cast<unsigned long long>(r1), static_cast<unsigned long long>(r2));
        }
    }
    std::printf("Records by type at the second count (sender-receiver pairs; sent, read):\n");
    for (const auto& [which, sum] : byType) {
        std::printf("  %s %4u: %3llu pairs, %8llu sent, %8llu read", which.first ? "reliable  " : "unreliable",
                    which.second, static_cast<unsigned long long>(sum.pairs),
                    static_cast<unsigned long long>(sum.sent), static_cast<unsigned long long>(sum.read));
        if (which.first)
            std::printf(sum.unequal ? ", %llu pairs lost or repeated\n" : ", each read once\n",
                        static_cast<unsigned long long>(sum.unequal));
        else
            std::printf(", %.1f %% arrived\n", sum.sent ? 100.0 * sum.read / sum.sent : 0.0);
    }
    return whole;
}

} // namespace

int main()
{
    const int playFrames = PlayFrames();
    const std::string root = testsupport::MakeTempFolder("soak");
    const std::string shared = root + "/shared";
    std::filesystem::create_directories(shared);
    const uint16_t port = onlinetest::FreePortPair();
    const uint16_t relayA = PairApartFrom({port});
    const uint16_t relayB = PairApartFrom({port, relayA});
    if (port == 0 || relayA == 0 || relayB == 0) {
        std::fprintf(stderr, "no free ports\n");
        return 2;
    }
    std::printf("Soak: %d frames of play (%.1f min of game time), then a quiet minute; %.0f %% of the datagrams "
                "dropped each way at each guest's relay\n",
                playFrames, playFrames * FRAME_TIME / 60.0, DROP_SHARE * 100.0);
    std::fflush(stdout);

    multitest::CGameProcess host(root, "host"), guestA(root, "guestA"), guestB(root, "guestB");
    host.WriteOnlineSettings("Host", port);
    // Guest A's LAN page asks its query relay, and joins the game port the
    // answer names: its game relay.
    guestA.WriteOnlineSettings("GuestA", relayA);
    guestB.WriteOnlineSettings("GuestB", relayB);
    onlinetest::LossyProxy gameA(port, 20261218u, DROP_SHARE, 0, relayA);
    onlinetest::LossyProxy queriesA(static_cast<uint16_t>(port + 1), 1u, 0.0, 0, static_cast<uint16_t>(relayA + 1));
    onlinetest::LossyProxy gameB(port, 20261219u, DROP_SHARE, 0, relayB);
    onlinetest::LossyProxy queriesB(static_cast<uint16_t>(port + 1), 2u, 0.0, 0, static_cast<uint16_t>(relayB + 1));
    if (gameA.Port() != relayA || queriesA.Port() != relayA + 1 || gameB.Port() != relayB ||
        queriesB.Port() != relayB + 1) {
        std::fprintf(stderr, "the relays could not take their ports\n");
        return 2;
    }
    const std::string frames = "TILLVANE_SOAK_FRAMES=" + std::to_string(playFrames);
    const std::string connectB = "TILLVANE_ROLE_CONNECT=127.0.0.1:" + std::to_string(relayB);
    if (!host.Start("SoakHost", shared, {frames}) || !guestA.Start("SoakGuestA", shared, {frames})) {
        std::fprintf(stderr, "the role program did not start\n");
        return 2;
    }
    // Guest B starts once guest A has joined (its own wait for that is
    // bounded in wall time, which a loaded machine may pass).
    bool startedB = false;

    strGuest guests[] = {{"guestA", &guestA, &gameA, {}, {}}, {"guestB", &guestB, &gameB, {}, {}}};
    multitest::CGameProcess* processes[] = {&host, &guestA, &guestB};
    const Clock::time_point start = Clock::now();
    bool failed = false;
    for (int step = 0;; ++step) {
        for (onlinetest::LossyProxy* relay : {&gameA, &queriesA, &gameB, &queriesB})
            relay->Step();
        if (step % LOOKS_EVERY == 0) {
            if (!startedB && multitest::ReadMark(shared, "guestA-joined")) {
                startedB = true;
                if (!guestB.Start("SoakGuestB", shared, {frames, connectB})) {
                    std::fprintf(stderr, "the role program did not start\n");
                    failed = true;
                    break;
                }
            }
            for (strGuest& g : guests) {
                Look(shared, g, (std::string("records-begin-") + g.role).c_str(), g.begin);
                Look(shared, g, (std::string("records-") + g.role).c_str(), g.end);
            }
            bool all = true;
            for (multitest::CGameProcess* p : processes) {
                const bool finished = p->Finished();
                all = all && finished && startedB;
                failed = failed || (finished && p->Started() && p->ExitCode() != 0);
            }
            if (all || failed)
                break;
        }
        plat::SleepMs(1);
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    if (failed) {
        for (multitest::CGameProcess* p : processes)
            p->Kill();
        for (multitest::CGameProcess* p : processes)
            if (p->Started() && p->ExitCode() != 0)
                std::fprintf(stderr, "a role failed (exit %d):\n%s\n", p->ExitCode(), p->Output().c_str());
        std::fprintf(stderr, "kept: %s\n", root.c_str());
        return 1;
    }
    std::printf("The run took %.1f s of wall time\n", wall);
    for (const strGuest& g : guests)
        std::printf("%s's game relay: %u datagrams passed, %u dropped (%.2f %%)\n", g.role, g.relay->passed,
                    g.relay->dropped, 100.0 * g.relay->dropped / std::max(1u, g.relay->passed + g.relay->dropped));

    bool whole = true;
    // The worlds after the quiet minute.
    const char* roles[] = {"host", "guestA", "guestB"};
    multitest::WorldDump dumps[3];
    for (int i = 0; i < 3; ++i) {
        std::string text;
        if (!multitest::ReadMark(shared, (std::string("dump-") + roles[i]).c_str(), &text) ||
            !multitest::ReadWorldDump(text, &dumps[i])) {
            std::printf("%s: no dump\n", roles[i]);
            whole = false;
        }
    }
    for (int i = 1; i < 3; ++i) {
        const std::vector<std::string> faults = multitest::CompareWorldDumps(dumps[0], dumps[i]);
        std::printf("%s's world against the host's: %zu vehicles, %zu fields, %s\n", roles[i],
                    dumps[i].vehicles.size(), dumps[i].fields.size(), faults.empty() ? "equal" : "DIFFERENT:");
        for (const std::string& f : faults)
            std::printf("  %s\n", f.c_str());
        whole = whole && faults.empty();
    }

    // Presses and machine actions; every record, at both counts.
    std::vector<strRecords> counted, after;
    for (const char* role : roles) {
        std::string text;
        strRecords first, second;
        if (!multitest::ReadMark(shared, (std::string("records-") + role).c_str(), &text) ||
            !ParseRecords(text, &first) ||
            !multitest::ReadMark(shared, (std::string("records-after-") + role).c_str(), &text) ||
            !ParseRecords(text, &second)) {
            std::printf("%s: no records\n", role);
            whole = false;
            continue;
        }
        counted.push_back(first);
        after.push_back(second);
        unsigned long long presses = 0, sent = 0;
        multitest::ReadMark(shared, (std::string("presses-") + role).c_str(), &text);
        std::istringstream(text) >> presses >> sent;
        std::printf("%s: %llu presses of machine-action keys, %llu machine actions (record %u) sent%s\n", role,
                    presses, sent, TYPE_MACHINE_ACTION, presses == sent ? "" : "  UNEQUAL");
        whole = whole && presses == sent;
    }
    whole = CheckRecords(counted, after) && whole;

    for (const strGuest& g : guests)
        PrintGuestFigures(g);
    std::printf("%s\n", whole ? "Nothing lost: the worlds agree and every reliable record was read once"
                              : "LOST OR DIFFERENT: see above");
    if (whole)
        testsupport::RemoveTree(root);
    else
        std::printf("kept: %s\n", root.c_str());
    return whole ? 0 : 1;
}
