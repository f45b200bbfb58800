// The control prompts: the lines naming the keys that do something useful
// now (get in, pick up or put down a bale, use an object, hitch a trailer or
// header, work the machine), built every HUD frame after the news prompt,
// and the prompt panel that draws them above the GPS panel.
//
// Each line names the primary key of a key command. The machine prompts
// also act: they switch a rotary mower off when it may not work (folded or
// lifted), and they let a bale wrapper take the bale in front of it while
// its key is held. Both happen inside the HUD's drawing, so only while the
// HUD is drawn (not with "DrawHUD" off, the menu open or the fly camera on).
//
// The roles of the vehicle records, by the kind bytes the machine actions
// act on: a mower is a bush harvester (lowered means working), a rotary
// mower a "kosiarka" (switched on and off), an unloading vehicle a potato
// harvester (its description's "staly" unloads straight away), a tank
// machine a sprayer ("bez_spryskiwaczy" works folded too), the load-kind
// machine a seed drill ("siewnik"), the tank trailer a spreader ("nawoz",
// its "zaczep3p" description works only lifted), a foldable machine one
// whose description turns a part on the fold command, a trailer with a
// tipping box carries its header carriage (tipping state 1 closed, 5 open),
// and a front tool is a front loader's tool.
#include "ui/Panel.h"

#include "core/app/App.h"
#include "core/base/Log.h"
#include "core/base/TextMgr.h"
#include "core/engine/EngineTrace.h"
#include "core/engine/Settings.h"
#include "core/input/CommandMgr.h"
#include "core/objects/Object.h"
#include "physics/Physics.h"
#include "physics/cargo/CargoAccessors.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "player/Player.h"
#include "world/GameState.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Key commands named by the prompts.
constexpr int CMD_USE = 18;          // get in, pick up, put down, use
constexpr int CMD_LOWER = 20;        // lower or raise
constexpr int CMD_PIPE = 21;         // the pipe; a geared vehicle's gear up
constexpr int CMD_UNLOAD = 22;       // unload; a geared vehicle's gear down
constexpr int CMD_ON_OFF = 23;       // switch the machine on or off
constexpr int CMD_FOLD = 24;
constexpr int CMD_ATTACH = 33;
constexpr int CMD_DIRECTION = 80;

constexpr float PICK_UP_SECONDS = 2.0f;   // at a bale before its prompt shows
constexpr float CARRY_SECONDS = 2.0f;     // carried before the put-down prompts show
constexpr double BALE_READY = 0.9;        // a round baler's chamber that may drop its bale
constexpr int32_t TIPPING_COMBINE_ID = 4; // the combine that pulls a tipping trailer
constexpr int32_t TIPPING_CLOSED = 1, TIPPING_OPEN = 5;
constexpr int32_t PLOUGH_RAISED = 4, PLOUGH_TURNING = 5;
constexpr uint32_t HEADER_LINES_FOR_DIRECTION = 5;   // the direction line only below this many header lines

// The prompt panel, on the 1024 x 768 screen.
constexpr float PROMPT_LEFT = 20.0f;
constexpr float PROMPT_RIGHT = 220.0f;
constexpr float PROMPT_CENTRE = 120.0f;
constexpr float PROMPT_TEXT_X = 26.0f;
constexpr float PROMPT_BOTTOM = 606.0f;   // the list's bottom; the strip below it
constexpr float PROMPT_STRIP_BOTTOM = 638.0f;
constexpr float PROMPT_LINE = 18.0f;
constexpr float PROMPT_TEXT_SIZE = 12.0f;
constexpr uint32_t STRIP_ALPHA = 0x40000000u;

const char* Text(const char* key) { return TextMgr.GetText(key); }

// The name of the command's primary key; a binding outside the key table
// shows the name stored for key 0, as an unbound command does.
const char* KeyName(int command)
{
    int32_t code = CommandMgr.m_Bindings[command][0];
    if (code < 0 || code >= MAX_KEY_CODES)
        code = 0;
    return CommandMgr.m_KeyNames[code];
}

strTruck* Record(HOBJECT object) { return object ? object->hTruck : nullptr; }
bool DscFlag(const strTruck* t, uint8_t strVehicleDsc::*flag) { return t && t->pDsc && t->pDsc->*flag; }
int32_t MachineKind(const strTruck* t) { return t && t->pDsc ? t->pDsc->kombajn_id : 0; }
bool Foldable(const strTruck* t) { return DscFlag(t, &strVehicleDsc::rotate_cmd4); }
bool Unfolded(const strTruck* t) { return t->FoldState == t->iFoldState[0]; }
bool Folded(const strTruck* t) { return t->FoldState == t->iFoldState[1]; }
bool HasThreePointLift(const strTruck* t) { return t->zaczep3p || DscFlag(t, &strVehicleDsc::zaczep_front3p); }
bool IsUnloadingVehicle(const strTruck* t) { return t && t->potatoes_harvester; }
bool UnloadsStraightAway(const strTruck* t) { return DscFlag(t, &strVehicleDsc::staly); }

// "'key': text."
void KeyLine(CPanel& panel, int command, const char* key)
{
    char line[PANEL_PROMPT_CHARS];
    std::snprintf(line, sizeof(line), "'%s': %s.", KeyName(command), Text(key));
    panel.AddPrompt(line);
}
// "'key': text name." (the name appended to what fits; the line is cut at
// 255 characters as one format would cut it).
void KeyNameLine(CPanel& panel, int command, const char* key, const char* name)
{
    char line[PANEL_PROMPT_CHARS];
    std::snprintf(line, sizeof(line), "'%s': %s ", KeyName(command), Text(key));
    const size_t used = std::strlen(line);
    std::snprintf(line + used, sizeof(line) - used, "%s.", name);
    panel.AddPrompt(line);
}
// "text." ("%s.") or the text alone ("%s").
void TextLine(CPanel& panel, const char* key, bool dot)
{
    char line[PANEL_PROMPT_CHARS];
    std::snprintf(line, sizeof(line), dot ? "%s." : "%s", Text(key));
    panel.AddPrompt(line);
}

// The fold line of a foldable machine: unfolded ">G55", folded ">G56", with
// its name. True when the unfolded line was added.
bool FoldLine(CPanel& panel, const strTruck* t)
{
    if (Unfolded(t)) {
        KeyNameLine(panel, CMD_FOLD, ">G55", t->szName);
        return true;
    }
    if (Folded(t))
        KeyNameLine(panel, CMD_FOLD, ">G56", t->szName);
    return false;
}

// A tank machine's switch (unfolded, or one that works folded too).
void TankMachineLine(CPanel& panel, const strTruck* t)
{
    if (!t || !DscFlag(t, &strVehicleDsc::sprayer))
        return;
    if (Unfolded(t) || DscFlag(t, &strVehicleDsc::bez_spryskiwaczy))
        KeyLine(panel, CMD_ON_OFF, t->CmdWorkOn ? ">NT54" : ">NT53");
}

// A tipping trailer behind: ">G21" where it may start tipping from closed,
// ">G22" while open, with the key that tips it.
void TippingLine(CPanel& panel, HOBJECT trailerObject, int command)
{
    const strTruck* h = Record(trailerObject);
    if (!h || !h->przyczepa || !h->hTrolleyAttachment)
        return;
    if (MayUnload(trailerObject) && h->iTrolleyState == TIPPING_CLOSED)
        KeyLine(panel, command, ">G21");
    else if (h->iTrolleyState == TIPPING_OPEN)
        KeyLine(panel, command, ">G22");
}

// The driven vehicle with its record, or null.
HOBJECT DrivenVehicle()
{
    if (!Player.m_bJazda || !Record(Player.m_hObject))
        return nullptr;
    return Player.m_hObject;
}

void BuildTractorPrompts(CPanel& panel, HOBJECT vehicle)
{
    strTruck* v = Record(vehicle);
    const HOBJECT rearObject = v->hRearPartner;
    strTruck* r = Record(rearObject);
    const int32_t lift = v->LiftState[0];

    // 1.
    KeyLine(panel, CMD_DIRECTION, ">G23");
    // 2. The gearbox keys.
    if (g_GameState.Cvt) {
        if (g_GameState.CvtValue)
            KeyLine(panel, CMD_UNLOAD, ">G18");
    } else {
        char line[PANEL_PROMPT_CHARS];
        std::snprintf(line, sizeof(line), "'%s' %s '%s' %s.", KeyName(CMD_PIPE), Text(">G24"), KeyName(CMD_UNLOAD),
                      Text(">G25"));
        panel.AddPrompt(line);
        if (!g_GameState.OldManual) {
            std::snprintf(line, sizeof(line), "  (%s).", Text(">G26"));
            panel.AddPrompt(line);
        }
    }
    // 3. The linkage with an implement on it.
    if (HasThreePointLift(v) && r && r->zaczep3p) {
        if (lift == LIFT_LOWERED)
            KeyLine(panel, CMD_LOWER, ">G19");
        else if (lift == LIFT_RAISED && !(r->plug && std::abs(r->PloughSide) == PLOUGH_TURNING))
            KeyLine(panel, CMD_LOWER, ">G20");
    }
    // 4.
    if (r) {
        // The wrapper takes the bale the physics offers while its key is
        // held (here, so only while the HUD is drawn).
        const HOBJECT bale = Physics.WrapperCandidateBale;
        if (r->bale_wrapper && !r->WrapperBale && bale) {
            KeyLine(panel, CMD_ON_OFF, ">PT01");
            if (CommandMgr.IsCommandHeld(CMD_ON_OFF))
                Physics.WrapperCatchBale(rearObject, bale);
        }
        TippingLine(panel, rearObject, CMD_LOWER);
        if (r->plug && HasThreePointLift(v) && !DscFlag(r, &strVehicleDsc::do_not_rotate) &&
            !DscFlag(r, &strVehicleDsc::rotate_plough_on_lift) && lift == LIFT_RAISED &&
            std::abs(r->PloughSide) == PLOUGH_RAISED)
            KeyLine(panel, CMD_ON_OFF, ">NT37");
    }
    // 5.
    if (v->FrontLoaderTool)
        TextLine(panel, ">NT32", false);
    // 6.
    const bool rearFoldable = r && Foldable(r);
    if (rearFoldable && FoldLine(panel, r) && IsUnloadingVehicle(r))
        KeyLine(panel, CMD_UNLOAD, UnloadsStraightAway(r) ? ">G65" : ">G66");
    // 7. A rotary mower works only lowered and unfolded: otherwise it is
    // switched off here (and the others are told), so only while the HUD
    // is drawn.
    if (r && r->kosiarka) {
        if (lift == LIFT_LOWERED) {
            if (!Foldable(r) || Unfolded(r)) {
                KeyLine(panel, CMD_ON_OFF, r->CmdWorkOn ? ">NT56" : ">NT55");
            } else if (r->CmdWorkOn) {
                LogLine("Wylaczam kosiarke bo zlozona");
                Physics.MachineCmdOnOff(vehicle, true);
            }
        } else if (r->CmdWorkOn) {
            LogLine("Wylaczam kosiarke bo podniesiona");
            Physics.MachineCmdOnOff(vehicle, true);
        }
    }
    // 8.
    if (!rearFoldable && Foldable(v))
        FoldLine(panel, v);
    // 9.
    TankMachineLine(panel, v);
    TankMachineLine(panel, r);
    if (!r)
        return;
    // 10.
    if (DscFlag(r, &strVehicleDsc::siewnik))
        KeyLine(panel, CMD_ON_OFF, r->CmdWorkOn ? ">PT04" : ">PT03");
    // 11.
    if (r->nawoz && r->dTankContent > 0.0 && (lift == LIFT_RAISED || !DscFlag(r, &strVehicleDsc::zaczep3p)))
        KeyLine(panel, CMD_ON_OFF, r->CmdWorkOn ? ">G49" : ">G48");
    // 12.
    if (r->prasa) {
        KeyLine(panel, CMD_LOWER, r->CmdLowerOn ? ">G51" : ">G50");
        if (!DscFlag(r, &strVehicleDsc::samozbierajaca) && !DscFlag(r, &strVehicleDsc::kostkujaca) &&
            r->BalerFill > BALE_READY && r->iBaleEjectPhase < 0)
            KeyLine(panel, CMD_ON_OFF, ">G52");
    }
}

} // namespace

void CPanel::BuildGetInPrompt()
{
    const strTruck* t = Record(Player.m_hVehicleToGetInto);
    if (t && t->player_can_drive)
        KeyNameLine(*this, CMD_USE, ">G13", t->szName);
}

void CPanel::BuildBalePrompts()
{
    if (Player.m_bJazda)
        return;
    // 1. At a bale, a crate or a loaded trailer to take from.
    if (HOBJECT candidate = Player.m_hPickUpCandidate) {
        if (Player.m_fTimeSincePickUp >= PICK_UP_SECONDS)
            KeyLine(*this, CMD_USE, candidate->bPalletBox ? ">G67a" : ">G67");
        return;
    }
    // 2. Carrying one.
    const HOBJECT carried = Player.m_hCarriedObject;
    if (!carried || !(Player.m_fTimeCarried > CARRY_SECONDS))
        return;
    if (Player.m_bMayLoadOrDrop) {
        if (Player.m_hTargetTrailer)
            KeyLine(*this, CMD_USE, carried->bPalletBox ? ">G69a" : ">G69");
        else
            KeyLine(*this, CMD_USE, carried->bPalletBox ? ">G68a" : ">G68");
        return;
    }
    if (Player.m_bTrailerFullHint)
        TextLine(*this, ">G70", true);
    if (Player.m_bNotNowHint)
        TextLine(*this, ">G72", true);
}

void CPanel::BuildUsePrompt() { KeyLine(*this, CMD_USE, ">G10"); }

void CPanel::BuildTrailerPrompt(HOBJECT candidate)
{
    const strTruck* t = Record(candidate);
    if (Player.m_bJazda && t && t->przyczepa)
        KeyNameLine(*this, CMD_ATTACH, ">G11", t->szName);
}

void CPanel::BuildHeaderPrompt()
{
    const strTruck* t = Record(Player.m_hHeaderCandidate);
    if (Player.m_bJazda && t && t->heder)
        KeyNameLine(*this, CMD_ATTACH, ">G12", t->szName);
}

void CPanel::BuildMachinePrompts()
{
    const HOBJECT vehicle = DrivenVehicle();
    if (!vehicle)
        return;
    const strTruck* v = Record(vehicle);
    if (v->traktor) {
        BuildTractorPrompts(*this, vehicle);
        return;
    }
    if (v->FrontLoaderTool) {
        KeyLine(*this, CMD_DIRECTION, ">G23");
        TextLine(*this, ">NT32", false);
        TextLine(*this, ">PT09", false);
    }
    if (v->bush_harvester)
        KeyLine(*this, CMD_LOWER, v->CmdLowerOn ? ">G81" : ">G80");
    if (v->kosiarka)
        KeyLine(*this, CMD_ON_OFF, v->CmdWorkOn ? ">NT56" : ">NT55");
}

void CPanel::BuildCombinePrompts()
{
    const HOBJECT vehicle = DrivenVehicle();
    const strTruck* v = Record(vehicle);
    if (!v || !v->kombajn)
        return;
    const bool tippingCombine = MachineKind(v) == TIPPING_COMBINE_ID;
    // 1.
    if (tippingCombine)
        TippingLine(*this, v->hRearPartner, CMD_UNLOAD);
    const strTruck* header = Record(v->hFrontPartner);
    if (header && !header->heder)
        header = nullptr;
    // 2. Without a header.
    if (!header) {
        const strTruck* candidate = Record(Player.m_hHeaderCandidate);
        if (Player.m_bHeaderFound && candidate)
            KeyNameLine(*this, CMD_ATTACH, ">G11", candidate->szName);
        TextLine(*this, ">G05", true);
        KeyLine(*this, CMD_DIRECTION, ">G23");
        KeyLine(*this, CMD_PIPE, ">G17");
        if (!tippingCombine && v->CmdPipeOn)
            KeyLine(*this, CMD_UNLOAD, ">G03");
        return;
    }
    // 3. With a header: its fold flag and fold state.
    const bool foldable = header->special1 != 0;
    const int32_t fold = header->HeaderFoldState;
    uint32_t lines = 0;
    auto key = [&](int command, const char* text) {
        KeyLine(*this, command, text);
        ++lines;
    };
    if (Player.m_bTrolleyToLoad)
        key(CMD_ATTACH, ">PT02");
    key(CMD_LOWER, ">G15");
    if (!(foldable && fold != 0))
        key(CMD_ON_OFF, ">G16");
    key(CMD_PIPE, ">G17");
    if (foldable) {
        if (fold == 0)
            key(CMD_FOLD, ">G53");
        else if (fold == 2)
            key(CMD_FOLD, ">G54");
    } else if (v->CmdPipeOn) {
        key(CMD_UNLOAD, ">G03");
    }
    if (v->CmdWorkOn && !v->CmdLowerOn) {
        TextLine(*this, ">G05", true);
        ++lines;
    }
    if (lines < HEADER_LINES_FOR_DIRECTION)
        KeyLine(*this, CMD_DIRECTION, ">G23");
}

void CPanel::BuildUnloadingVehiclePrompts()
{
    const strTruck* v = Record(DrivenVehicle());
    if (!IsUnloadingVehicle(v))
        return;
    TextLine(*this, ">G05", true);
    KeyLine(*this, CMD_DIRECTION, ">G23");
    KeyLine(*this, CMD_LOWER, v->CmdLowerOn ? ">G61" : ">G62");
    if (!Foldable(v))
        return;
    if (Unfolded(v)) {
        KeyLine(*this, CMD_FOLD, ">G63");
        KeyLine(*this, CMD_UNLOAD, UnloadsStraightAway(v) ? ">G65" : ">G66");
    } else if (Folded(v)) {
        KeyLine(*this, CMD_FOLD, ">G64");
    }
}

void CPanel::DrawPromptPanel()
{
    TraceEngineStep("CPanel::DrawPromptPanel");
    const uint32_t n = m_dwPrompts < PANEL_PROMPTS ? m_dwPrompts : PANEL_PROMPTS;
    if (n == 0)
        return;
    const float sx = g_Settings.UIScaleX, sy = g_Settings.UIScaleY;
    const float left = PROMPT_LEFT * sx, right = PROMPT_RIGHT * sx, bottom = PROMPT_BOTTOM * sy;
    const float titleTop = bottom - static_cast<float>(n + 1) * PROMPT_LINE * sy;
    const float bodyTop = bottom - static_cast<float>(n) * PROMPT_LINE * sy;
    DrawBox(left, titleTop, right, bottom, PanelColors[0]);
    DrawBox(left, bodyTop, right, bottom, PanelColors[2]);
    DrawBox(left, bottom, right, PROMPT_STRIP_BOTTOM * sy, (PanelColors[2] & 0x00FFFFFFu) | STRIP_ALPHA);
    DrawScreenText(Text(">MCTRL"), PanelColors[3], PROMPT_CENTRE * sx, titleTop + sy, PROMPT_TEXT_SIZE, true, false);
    for (uint32_t i = 0; i < n; ++i) {
        if (!m_Prompts[i][0])
            continue;
        DrawScreenText(m_Prompts[i], PanelColors[0], PROMPT_TEXT_X * sx,
                       bodyTop + sy + static_cast<float>(i) * PROMPT_LINE * sy, PROMPT_TEXT_SIZE, false, false);
    }
}
