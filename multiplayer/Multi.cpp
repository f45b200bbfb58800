/*
 * Runs the multiplayer side of the game around one client object, which also owns the listen
 * server when this machine hosts. StartServer only raises flags; OnEnterWorld acts on them by
 * requesting the server or connecting to the chosen one. After that, Update drives the client's
 * frame, copies its server pointer and player slot, and passes on to the avatars, the vehicle
 * queue or the host sync. The time all this takes feeds the delay warning. MultiConsole fills the
 * lines that DrawStatus later shows.
 */
#include "multiplayer/Multi.h"

#include "core/actions/ActionContext.h"
#include "core/app/App.h"
#include "core/base/Log.h"
#include "core/base/Random.h"
#include "core/base/TextMgr.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/engine/StandInCalls.h"
#include "core/objects/Object.h"
#include "multiplayer/Messages.h"
#include "multiplayer/MultiClient.h"
#include "multiplayer/MultiClock.h"
#include "multiplayer/MultiHandlers.h"
#include "multiplayer/MultiServer.h"
#include "multiplayer/OnlineClient.h"
#include "platform/os/Os.h"
#include "render/frame/Rect.h"
#include "ui/Panel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Engine-console lines of a long multiplayer text.
constexpr size_t CONSOLE_LONG_TEXT = 160;
constexpr size_t CONSOLE_LONG_PIECE = 79;
constexpr size_t CONSOLE_TEXT_LIMIT = 1023;

bool WorldRunning() { return Engine.m_bWorldLoaded && g_ActionContext.bWorldStarted; }

// r uniform in 0 ... 1 from 15 bits of the game's generator.
float Random01() { return static_cast<float>(GameRand() & GAME_RAND_MAX) / static_cast<float>(GAME_RAND_MAX); }

void (*s_ConsoleHook)(const char*) = nullptr;

} // namespace

void SetMultiConsoleHook(void (*hook)(const char* text)) { s_ConsoleHook = hook; }

void MultiConsole(const char* text)
{
    if (!text)
        text = "";
    // The hook gets the text before any cut or newline removal; a null text arrives here as an
    // empty string.
    if (s_ConsoleHook)
        s_ConsoleHook(text);
    for (int i = MULTI_CONSOLE_LINES - 1; i > 0; --i)
        std::memcpy(Multi.m_szConsole[i], Multi.m_szConsole[i - 1], MULTI_CONSOLE_CHARS);
    std::snprintf(Multi.m_szConsole[0], MULTI_CONSOLE_CHARS, "%s", text);

    // The engine console: one line, or 79-character lines for a long text.
    char copy[CONSOLE_TEXT_LIMIT + 1];
    std::snprintf(copy, sizeof(copy), "%s", text);
    size_t length = std::strlen(copy);
    while (length > 0 && copy[length - 1] == '\n')
        copy[--length] = 0;
    if (length < CONSOLE_LONG_TEXT) {
        Console.Print(copy);
        return;
    }
    // A text of 160 characters prints as pieces of 79, 79 and 2. The precision in the format stops
    // each piece at 79 without needing a terminator there.
    for (size_t at = 0; at < length; at += CONSOLE_LONG_PIECE) {
        char piece[CONSOLE_LONG_PIECE + 1];
        std::snprintf(piece, sizeof(piece), "%.*s", static_cast<int>(CONSOLE_LONG_PIECE), copy + at);
        Console.Print(piece);
    }
}

bool IsSlowNetworkStep(double step, double read, double wait, bool worldRunning)
{
    // Outside a running world 0.1 s is already slow. In a running world the limit is 0.24 s, and
    // drops to 0.2 s only if reading took over 0.1 s and waiting at least 0.1 s: a step of 0.22 s
    // with read 0.05 passes, with read 0.11 and wait 0.1 it counts as slow.
    double limit = 0.1;
    if (worldRunning)
        limit = (read <= 0.1 || wait < 0.1) ? 0.24 : 0.2;
    return step >= limit;
}

CMulti::CMulti() = default;
CMulti::~CMulti() = default;

void CMulti::Init()
{
    plat::OnlineClient* layer = ::OnlineLayer();
    if (!layer || !layer->LoggedOn())
        return;
    m_pGameClient = std::make_unique<CMultiClient>(layer, OnlineOptions());
    LogInt("sizeof(MsgServerInfoPojazdu) == ", static_cast<int32_t>(MsgServerInfoPojazdu::SIZE));
}

void CMulti::Shutdown()
{
    // This pointer is borrowed from the client, so it is cleared before the client is destroyed.
    m_pServer = nullptr;
    m_pGameClient.reset();
}

void CMulti::StartServer(const char* name)
{
    m_bMultiOn = 1;
    m_bHost = 1;
    LogLine("Multi.StartServer ON");
    std::snprintf(m_szServerName, sizeof(m_szServerName), "%s", name ? name : "");
}

void CMulti::OnEnterWorld()
{
    if (!m_bMultiOn)
        return;
    LogLine("Multi.OnEnterWorld");
    // The first names go out after 1 to 2 seconds; Update then repeats them every 2 to 4.
    m_fNamesTimer = 1.0f + Random01();
    if (!m_pGameClient) {
        LogLine("FATAL - !m_pGameclient");
        return;
    }
    const uint64_t now = MultiNow();
    m_pGameClient->StampLastData(now);
    m_pGameClient->StampStateTime(now);
    if (m_bHost) {
        LogLine("Przed stworzeniem serwera");
        m_pGameClient->RequestServerStart();
    } else {
        LogLine("Przed joinem");
        m_pGameClient->ConnectToServerID(m_ServerToJoin);
    }
    ClearVehicleInfoQueue();
    LogLine("exiting Multi.OnEnterWorld");
}

void CMulti::Update(int force)
{
    if (!m_pGameClient || (!force && !m_bMultiOn))
        return;
    const int64_t t0 = plat::CounterNow();
    const float frameTime = Engine.m_FrameTime;
    strMultiStageTimes times;
    m_pGameClient->RunFrame(&times, frameTime);
    // Both copies are taken after the client's frame, which may change them, and before the avatar
    // and host work that follows.
    m_pServer = m_pGameClient->Server();
    m_iLocalPlayer = static_cast<int32_t>(m_pGameClient->PlayerSlot());
    UpdateAvatars();
    if (!m_bHost) {
        UpdateInfoPojazdow();
    } else {
        UpdateHostSync();
        m_fNamesTimer -= frameTime;
        if (m_fNamesTimer <= 0.0f) {
            m_fNamesTimer = 2.0f + 2.0f * Random01();
            SendPlayerNames();
        }
    }
    // Counter ticks divided by ticks per second give seconds. The span covers the avatar and sync
    // work too, not just the client's frame.
    const double step = static_cast<double>(plat::CounterNow() - t0) / static_cast<double>(plat::CounterFrequency());
    UpdateDelayWarning(step, times.fRead, times.fWait, WorldRunning(), frameTime);
}

void CMulti::UpdateDelayWarning(double step, double read, double wait, bool worldRunning, float frameTime)
{
    // Each slow step restarts the full 2 seconds, so the warning outlasts the stall. The read and
    // wait flags add up during that time and are cleared together with the general flag.
    if (IsSlowNetworkStep(step, read, wait, worldRunning)) {
        m_bDelay = 1;
        m_fWarningTime = MULTI_WARNING_TIME;
        if (read > 0.1)
            m_bReadDelay = 1;
        if (wait > 0.1)
            m_bWaitDelay = 1;
    }
    m_fWarningTime -= frameTime;
    if (m_fWarningTime < 0.0f) {
        m_fWarningTime = 0.0f;
        m_bDelay = m_bReadDelay = m_bWaitDelay = 0;
    }
}

void CMulti::DrawStatus()
{
    if (!m_pGameClient || !m_bShowStatus || !m_bMultiOn)
        return;
    const float k = g_Settings.UIScaleY;
    const float w = g_Settings.UIScaleX;
    ERect::BeginDraw();
    const float right = 1008.0f * w;
    const float line = 12.0f * k;
    const float left = right - 380.0f * k;
    Panel.DrawBox(left, 12.0f * k, right, 24.0f * k, PanelColors[0]);
    // Ten lines are the most that can appear: two status lines on a host plus the eight console
    // lines.
    Panel.DrawBox(left, 24.0f * k, right, 24.0f * k + 10.0f * line, PanelColors[2]);

    char text[MULTI_SERVER_NAME_CHARS + 64];
    // Clamping to the last avatar keeps the array index valid whatever slot the client reports.
    const uint32_t own = std::min<uint32_t>(OwnSlot(), MULTI_AVATARS - 1);
    std::snprintf(text, sizeof(text), "%s %s", TextMgr.GetText(">MI04"), m_Avatars[own].szName);
    DrawScreenText(text, PanelColors[2], left + 22.0f * w, 12.0f * k, 10.0f * k, false, false);

    float y = 24.0f * k;
    // Captures y by reference, so each call moves the next line down; a skipped line leaves no
    // gap.
    auto status = [&](const char* textLine, float size) {
        DrawScreenText(textLine, PanelColors[0], left + 2.0f * w, y, size, false, false);
        y += line;
    };
    if (!m_bHost) {
        std::snprintf(text, sizeof(text),
                      m_pGameClient->GameState() == CLIENT_CONNECTING ? "Connecting to: %s." : "Connected to: %s.",
                      m_szServerName);
        status(text, 10.0f);
    } else if (m_pServer) {
        std::snprintf(text, sizeof(text), "Game mode: Server (ingame). Clients connected: %i.",
                      static_cast<int>(m_pServer->PlayerCount()));
        status(text, 10.0f);
        if (m_pServer->IsLoggedOn())
            status("Server is up - connected to the online layer. Awaiting players.", 10.0f);
    }
    for (const char* consoleLine : m_szConsole)
        if (consoleLine[0])
            status(consoleLine, 10.0f * k);
    ERect::EndDraw();
}

const char* CMulti::LocalPersonaName() const { return m_pGameClient ? m_pGameClient->GetLocalPersonaName() : ""; }

bool CMulti::SendToServer(const void* data, uint32_t size, bool reliable)
{
    return m_pGameClient && m_pGameClient->SendToServer(data, size, reliable);
}

bool CMulti::SendToClientSlot(uint32_t slot, const void* data, uint32_t size, bool reliable)
{
    // Asks the client directly, since m_pServer is only refreshed by Update and may lag behind.
    CMultiServer* server = m_pGameClient ? m_pGameClient->Server() : nullptr;
    return server && server->SendToClient(slot, data, size, reliable);
}

bool CMulti::HasListenServer() const { return m_pGameClient && m_pGameClient->Server(); }
uint32_t CMulti::OwnSlot() const { return m_pGameClient ? m_pGameClient->PlayerSlot() : 0; }
plat::OnlineClient* CMulti::OnlineLayer() { return m_pGameClient ? m_pGameClient->Layer() : nullptr; }

