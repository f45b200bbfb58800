/*
 * Holds the one online layer of the process and the options it was started with. OnlineInit fills
 * the options and starts the layer from them, the getters lend both out, and OnlineShutdown ends
 * the layer.
 */
#include "multiplayer/OnlineClient.h"

#include "core/app/App.h"
#include "core/console/Console.h"
#include "multiplayer/Multi.h"
#include "platform/os/Os.h"
#include "world/ProfileMgr.h"

#include <cstdio>

namespace {

std::unique_ptr<plat::OnlineClient> s_pOnline;
plat::OnlineStartOptions s_Options;

} // namespace

bool OnlineInit(uint32_t protocolVersion)
{
    s_Options = {};
    s_Options.protocolVersion = protocolVersion;
    if (g_UserFolder[0]) {
        char path[300];
        std::snprintf(path, sizeof(path), "%s\\online.cfg", g_UserFolder);
        s_Options.settings = plat::LoadOnlineSettings(plat::NativePath(path));
    }
    // A persona from the settings wins; with neither a persona nor a current profile it stays
    // empty.
    if (s_Options.settings.persona.empty() && ProfileMgr.m_pCurrentProfile)
        s_Options.settings.persona = ProfileMgr.m_pCurrentProfile->szName;
    s_pOnline = plat::OnlineClient::Start(s_Options);
    // The layer is kept on failure too, so a non-null OnlineLayer() does not mean logged on.
    if (!s_pOnline->LoggedOn()) {
        Console.Print("Online services not available");
        return false;
    }
    return true;
}

void OnlineShutdown()
{
    // The client and its listen server go first: they send through the layer.
    Multi.Shutdown();
    s_pOnline.reset();
}

plat::OnlineClient* OnlineLayer()
{
    return s_pOnline.get();
}

const plat::OnlineStartOptions& OnlineOptions()
{
    return s_Options;
}
