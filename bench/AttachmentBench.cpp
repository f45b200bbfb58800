// The attachments' placement of one frame, measured against a reference in
// turn within one benchmark; the figures and the ratio are printed when the
// program ends.
// - 30 implements of 16 attachments each (fixture vehicles on box meshes):
//   15 parts hang in a chain, each on a socket of the one before, the first
//   on the implement; every third spins ("rotate_cmd3" about its up axis,
//   the machine switched on), every third after it turns slowly about its
//   right axis, and the rest stand half-way through a slow fold
//   ("rotate_cmd4"); the 16th is a stand ("attachment_stopka") on the
//   implement. EPhysics::UpdateAttachments for each implement against moving
//   the same 480 parts to known poses (the poses of two earlier frames,
//   in turn), one EEngine::SetObjectTransform each. The difference is the
//   socket reads, the motions and the visibility rules.
// - The same with the socket table holding 300 more files ahead of the
//   bench's own, as a full game folder's would: a socket read looks its
//   mesh's file up by name.
#include "core/base/Orientation.h"
#include "core/base/TextCase.h"
#include "core/engine/Engine.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "platform/os/Os.h"
#include "render/meshes/MeshSockets.h"
#include "tests/core/objects/StandInMeshes.h"
#include "tests/physics/world/BoxMeshes.h"
#include "world/MainGame.h"

#include "bench/BareStepTiming.h"
#include "bench/BenchBoxMeshes.h"
#include "bench/BenchProgram.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr float STEP = 0.01f;
constexpr uint32_t RUNNING_WORLD_FRAMES = 1000;
constexpr int IMPLEMENTS = 30;
constexpr int PER_ROW = 6;
constexpr float SPACING = 12.0f;
constexpr int PARTS = 16;          // attachments per implement
constexpr int CHAIN = PARTS - 1;   // the chained parts; the last is the stand
constexpr int POSE_FRAMES = 25;    // frames between the reference's two pose sets
constexpr float HALF_FOLD = 0.5f;

constexpr char IMPLEMENT[] = "models\\bench_folding_implement.x";
constexpr char LINK[] = "models\\bench_link.x";
constexpr char STAND[] = "models\\bench_stand.x";

// Sockets in the modelling convention: x, along, up.
constexpr char IMPLEMENT_SOCKETS[] = "mesh_filename models\\bench_folding_implement.x\r\n"
                                    "socket a0 0 0.8 0.9\r\nsocket stand 0 -0.8 0.5\r\n"
                                    "socket s0 -2 -0.5 0\r\nsocket s1 2 -0.5 0\r\n";
constexpr char LINK_SOCKETS[] = "mesh_filename models\\bench_link.x\r\nsocket next 0.1 0.5 0.05\r\n";

// The implement's description: the chain's motions by the part's index.
std::string ImplementDescription()
{
    std::string text = "Vehicle Implement16\nprefab models\\bench_folding_implement.x\nprzyczepa\nkultywator\n"
                       "Mass 500\n";
    for (int j = 0; j < CHAIN; ++j) {
        switch (j % 3) {
        case 0: text += "rotate_cmd3 3.0 Y 0\n"; break;                  // spins
        case 1: text += "rotate_cmd3 0.5 X 0\n"; break;                  // turns slowly
        default: text += "rotate_cmd4 1.2 0.0001 Z 0.25 0.75\n"; break;  // folds, very slowly
        }
        text += std::string("attachment ") + LINK + (j == 0 ? " a0 0\n" : " next " + std::to_string(j) + "\n");
    }
    text += std::string("attachment_stopka ") + STAND + " stand -0.3 0\n";
    return text;
}

struct strPose {
    vm::Float3 position;
    strOrientation orientation;
};
using PoseSet = std::vector<strPose>;

constexpr int FULL_TABLE_FILES = 300;   // the second run's further socket files

struct strFigures {
    double update = 0.0, reference = 0.0;
    double partTravel = 0.0;   // how far the parts moved between the two pose sets, summed
};
strFigures g_Us[2];   // the bench's own socket files, a full table

void PrintRatios()
{
    for (int full = 0; full < 2; ++full) {
        const strFigures& f = g_Us[full];
        if (f.reference > 0.0)
            std::printf("\nAttachments of %d implements (%d parts each), %d more socket files: "
                        "EPhysics::UpdateAttachments %.1f us, moving the parts to known poses %.1f us, ratio %.2f "
                        "(the parts moved %.1f between the pose sets)",
                        IMPLEMENTS, PARTS, full ? FULL_TABLE_FILES : 0, f.update, f.reference, f.update / f.reference,
                        f.partTravel);
    }
    std::printf("\n");
}

bool WriteFixtures()
{
    return WriteStartFile("scripts/mesh_sockets/bench_attachments_0.txt", IMPLEMENT_SOCKETS) &&
           WriteStartFile("scripts/mesh_sockets/bench_attachments_1.txt", LINK_SOCKETS) &&
           WriteStartFile("scripts/vehicles/bench_attachments.txt", ImplementDescription());
}

std::string FillerFile(int n) { return "scripts/mesh_sockets/aa_filler_" + std::to_string(n) + ".txt"; }

// The socket table read again, with the further files (ahead of the bench's
// own in the listing) or without; the further files leave the folder again,
// so that no other benchmark reads them.
bool LoadSockets(int fillers)
{
    bool written = true;
    for (int n = 0; n < fillers && written; ++n) {
        std::string text = "mesh_filename models\\filler_" + std::to_string(n) + ".x\r\n";
        for (int k = 0; k < 10; ++k)
            text += "socket s" + std::to_string(k) + " 0 " + std::to_string(k) + " 0\r\n";
        written = WriteStartFile(FillerFile(n).c_str(), text);
    }
    const uint32_t files = written ? MeshSocketsMgr::LoadAll() : 0;
    std::error_code ec;
    for (int n = 0; n < fillers; ++n)
        fs::remove(BenchStartFolder() / FillerFile(n), ec);
    return written && files >= static_cast<uint32_t>(fillers) + 2;
}

// The box meshes of the benchmark's world.
struct CBenchMeshes : CBenchBoxMeshes {
    CBenchMeshes()
        : CBenchBoxMeshes([](CBenchBoxMeshMgr& m) {
              m.SetBox(IMPLEMENT, {{-2.0f, 0.0f, -1.0f}, {2.0f, 1.0f, 1.0f}});
              m.SetBox(LINK, {{-0.05f, -0.05f, 0.0f}, {0.05f, 0.05f, 0.5f}});
              m.SetBox(STAND, {{-0.05f, -0.3f, -0.05f}, {0.05f, 0.0f, 0.05f}});
          })
    {
    }
};

std::vector<HOBJECT> g_Implements;
std::array<PoseSet, 2> g_Poses;
bool g_Built = false;
int g_Fillers = -1;   // the further socket files of the world built

// Each chained part hangs 0.5 along its parent: the last one far out.
bool ChainsHang()
{
    for (HOBJECT implement : g_Implements) {
        const strTruck& t = *implement->hTruck;
        if (Distance(t.hAttachments[0]->vPosition, t.hAttachments[CHAIN - 1]->vPosition) < 0.3f * (CHAIN - 1))
            return false;
    }
    return true;
}

bool WorldIntact(int fillers)
{
    if (!g_Built || g_Fillers != fillers || !Physics.HasWorld() || g_Implements.size() != IMPLEMENTS)
        return false;
    for (HOBJECT implement : g_Implements) {
        if (!implement || !implement->bActive || !implement->hTruck || implement->hTruck->dwAttachments != PARTS ||
            StrCmpNoCase(implement->szFileName, IMPLEMENT) != 0)
            return false;
        for (HOBJECT part : implement->hTruck->hAttachments)
            if (!part)
                return false;
    }
    return true;
}

// Switched on, half-way through a fold that moves on by 0.0001 a second.
void SetMotions(HOBJECT implement)
{
    strTruck* t = implement->hTruck;
    t->CmdWorkOn = 1;
    t->FoldState = 1;
    for (int j = 0; j < PARTS; ++j)
        if (t->FoldAngle[j] != 0.0f)
            t->FoldProgress[j] = HALF_FOLD;
}

// One frame of the placement, on the step time EPhysics::Update would set.
void UpdateAll()
{
    Engine.m_FrameTime = STEP;
    Physics.m_fDt = STEP;
    for (HOBJECT implement : g_Implements)
        Physics.UpdateAttachments(implement);
}

PoseSet Poses()
{
    PoseSet poses;
    for (HOBJECT implement : g_Implements)
        for (HOBJECT part : implement->hTruck->hAttachments) {
            strPose pose;
            pose.position = part->vPosition;
            CopyOrientation(&pose.orientation, &part->Orientation);
            poses.push_back(pose);
        }
    return poses;
}

double Travel(const PoseSet& a, const PoseSet& b)
{
    double sum = 0.0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        sum += Distance(a[i].position, b[i].position);
    return sum;
}

// The ground-free world of the implements, their motions set, and the
// reference's two pose sets taken POSE_FRAMES apart.
void PrepareWorld(int fillers)
{
    if (WorldIntact(fillers))
        return;
    static bool s_Registered = false;
    if (!s_Registered) {
        std::atexit(PrintRatios);
        s_Registered = true;
    }
    g_Built = false;
    g_Fillers = fillers;
    g_Implements.clear();
    if (!WriteFixtures())
        return;
    Engine.DeleteAllObjects();
    Physics.Delete();
    if (!LoadSockets(fillers))
        return;
    Physics.Create();
    MainGame.m_StartupFrames = RUNNING_WORLD_FRAMES;
    for (int i = 0; i < IMPLEMENTS; ++i) {
        const vm::Float3 at{-30.0f + SPACING * static_cast<float>(i % PER_ROW), 0.5f,
                            -30.0f + SPACING * static_cast<float>(i / PER_ROW)};
        HOBJECT implement = Engine.AddObjectFromFile(OBJECT_MESH, IMPLEMENT, 1, 0, &at, nullptr, nullptr);
        if (!implement)
            return;
        Physics.CreateTruckForObject(implement);
        if (!implement->hTruck)
            return;
        SetMotions(implement);
        g_Implements.push_back(implement);
    }
    g_Built = true;
    if (!WorldIntact(fillers))
        return;
    UpdateAll();
    g_Poses[0] = Poses();
    for (int i = 0; i < POSE_FRAMES; ++i)
        UpdateAll();
    g_Poses[1] = Poses();
}

void MoveToKnownPoses()
{
    static size_t s_Set = 0;
    const PoseSet& poses = g_Poses[s_Set];
    s_Set ^= 1;
    size_t i = 0;
    for (HOBJECT implement : g_Implements)
        for (HOBJECT part : implement->hTruck->hAttachments) {
            const strPose& pose = poses[i++];
            Engine.SetObjectTransform(part, &pose.position, &pose.orientation, false, true);
        }
}

void BM_AttachmentsAgainstKnownPoses(benchmark::State& state)
{
    const int full = state.range(0) != 0 ? 1 : 0;
    const int fillers = full ? FULL_TABLE_FILES : 0;
    strFigures& f = g_Us[full];
    CBenchMeshes meshes;
    PrepareWorld(fillers);
    if (!WorldIntact(fillers)) {
        state.SkipWithError("the implements could not be built with their 16 attachments");
        return;
    }
    if (!ChainsHang()) {
        state.SkipWithError("the chained parts do not hang on their parents' sockets");
        return;
    }
    f.partTravel = Travel(g_Poses[0], g_Poses[1]);
    if (f.partTravel < 1.0) {
        state.SkipWithError("the parts did not move between the two pose sets: no motion ran");
        return;
    }
    for (HOBJECT implement : g_Implements)
        SetMotions(implement);
    if (TimeInTurn(state, UpdateAll, MoveToKnownPoses, &f.update, &f.reference)) {
        state.counters["update_us"] = f.update;
        state.counters["poses_us"] = f.reference;
        if (f.reference > 0.0)
            state.counters["ratio"] = f.update / f.reference;
        state.counters["travel"] = f.partTravel;
    }
}

} // namespace

// 0: the bench's own socket files; 1: a full socket table.
BENCHMARK(BM_AttachmentsAgainstKnownPoses)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
