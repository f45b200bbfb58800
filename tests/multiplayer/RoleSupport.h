// The steps every role of the multi-process tests shares: the game opened and
// quit as its entry point does, a profile, the host's start with the host
// box, the guest's joins from the LAN page and by "+connect", and the marks
// the processes meet by. Every wait is counted in frames, each with its limit.
#pragma once

#include "tests/player/PlayTestSupport.h"
#include "tests/player/MenuPointer.h"
#include "tests/multiplayer/GameProcess.h"

#include "multiplayer/Multi.h"

#include <cstdint>
#include <functional>
#include <string>

namespace roles {

using namespace playtest;

constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;
constexpr double FRAME_TIME = 1.0 / 30.0;
constexpr int SECOND = 30;   // frames
constexpr int CMD_FORWARD = 3;

// Limits of the waits, in frames (each frame also waits for the window's
// messages): generous for a loaded machine.
constexpr int LIST_LIMIT = 120;   // the LAN list's answer and the page's age for a click
constexpr int WORLD_LIMIT = 300;
constexpr int PEER_LIMIT = 6000;   // for the other process (loading its world, playing its part)
constexpr int WALK_LIMIT = 600;
// A bounded wait for a mark before the game runs (20 ms a look).
constexpr int LOOKS_BEFORE_START = 3000;

// A look taken after every frame Frames() runs (none when empty): what a
// role watches in its world, frame by frame.
void SetFrameWatch(std::function<void()> watch);

// The folder the processes share (TILLVANE_ROLE_SHARED).
std::string Shared();
// Frames until the other process's mark is there; its text in `text`.
bool AwaitMark(const char* name, std::string* text = nullptr);
std::string Point(const vm::Float3& p);
vm::Float3 ReadPoint(const std::string& text);
float Horizontal(const vm::Float3& a, const vm::Float3& b);

// The game started as its entry point starts it, on the front end: the
// per-user folder named, the online layer started from its "online.cfg".
void OpenGame(const char* title, uint32_t seed);
// The game quits as its entry point ends it: the world left, the engine shut
// down, then the online layer (which says goodbye to its peers).
void QuitGame();
// A new profile of the name made and chosen: the main menu shows.
void MakeProfile(const char* typed, const char* shown);
// Frames until the world runs past its start-up frames, then drawn frames
// until its fade-in lets the keys act.
void AwaitWorld();
const strMultiAvatar& HostAvatar();

// The host's start: a free game on ">MEurope" with the host box ticked; once
// its listen server runs (its own client admitted) it says "host-server" with
// the server's identity and "host-ready" with where it stands. `beforeReady`, when given, runs first in the host's world.
void StartHostGame(const std::function<void()>& beforeReady = {});
// The host's start, then `players` players admitted (the host among them).
void HostGame(uint32_t players = 2);
// A guest on page 0, the multiplayer page 160 and, once the host is ready,
// the LAN list of page 180: its first row clicked joins the host's game;
// the host's figure is there. The host's start point in `hostStart`.
void JoinFromLan(const char* title, uint32_t seed, vm::Float3* hostStart = nullptr);
// A guest started with "+connect <TILLVANE_ROLE_CONNECT>" once the mark
// `after` is there (the host ready): it asks for the internet list on its
// first frame and starts the world of the game found at that address.
void StartConnectingGame(const char* title, uint32_t seed, const char* after = "host-ready");
// The "+connect" guest admitted: the host's figure there, the game played;
// it says "guest-in-game".
void JoinByConnect(const char* title, uint32_t seed, const char* after = "host-ready");

} // namespace roles
