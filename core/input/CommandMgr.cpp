// The keyboard device and the key-state table.
#include "core/input/CommandMgr.h"

#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "platform/input/Input.h"
#include "ui/Menu.h"

CCommandMgr::~CCommandMgr() = default;

bool CCommandMgr::CreateKeyboard()
{
    m_bKeyboardAcquired = 0;
    if (m_bKeyboardDevice) {
        Engine.m_bKeyboardDirectMode = 0;
        plat::UnacquireKeyboard();
        plat::ReleaseKeyboardDevice();
        m_bKeyboardDevice = 0;
    }
    if (!plat::CreateKeyboardDevice()) {
        Console.Print("CreateDevice(keyboard) failed!");
        return false;
    }
    m_bKeyboardDevice = 1;
    // Without the focus the acquisition fails; the next failed read tries again.
    plat::AcquireKeyboard();
    Engine.m_bKeyboardDirectMode = 1;
    m_bKeyboardAcquired = 1;
    return true;
}

void CCommandMgr::ReleaseKeyboard()
{
    if (m_bKeyboardDevice) {
        plat::UnacquireKeyboard();
        plat::ReleaseKeyboardDevice();
        m_bKeyboardDevice = 0;
    }
    m_bKeyboardAcquired = 0;
    Engine.m_bKeyboardDirectMode = 0;
}

void CCommandMgr::PollKeyboard()
{
    // Escape reads as not held while the device is lost.
    m_KeyStates[KEY_ESCAPE] = 0;
    if (!m_bKeyboardDevice || !m_bKeyboardAcquired)
        return;
    uint8_t states[plat::KEYBOARD_KEYS];
    if (plat::ReadKeyboard(states)) {
        for (int key = 0; key < plat::KEYBOARD_KEYS; ++key)
            m_KeyStates[key] = (states[key] & 0x80) ? 1 : 0;
        return;
    }
    // Focus lost: outside the menu the device is made again at once; the
    // menu re-creates it when it closes.
    if (!Menu.m_bOn) {
        ReleaseKeyboard();
        CreateKeyboard();
    }
}

bool CCommandMgr::IsCommandHeld(int command) const
{
    if (command < 0 || command >= MAX_COMMANDS)
        return false;
    for (const int32_t key : m_Bindings[command])
        if (key > 0 && key < MAX_KEY_CODES && m_KeyStates[key])
            return true;
    return false;
}
