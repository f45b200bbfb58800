/*
 * Answers whether a command is held by looking up its bound key codes in the stored key states;
 * creating or releasing the keyboard only switches two flags.
 */
#include "core/CommandMgr.h"

#include "core/Engine.h"

CCommandMgr::CCommandMgr() = default;
CCommandMgr::~CCommandMgr() = default;

bool CCommandMgr::CreateKeyboard()
{
    Engine.m_bKeyboardDirectMode = 1;
    m_bKeyboardAcquired = 1;
    return true;
}

void CCommandMgr::ReleaseKeyboard()
{
    m_bKeyboardAcquired = 0;
    Engine.m_bKeyboardDirectMode = 0;
}

void CCommandMgr::SetDefaults() {}

// Stand-in: the key-bindings unit writes "keys.cfg".
void CCommandMgr::SaveKeys() {}

void CCommandMgr::LoadKeys()
{
    m_Bindings[CMD_CONSOLE][0] = KEY_GRAVE;
}

bool CCommandMgr::IsCommandHeld(int command) const
{
    if (command < 0 || command >= MAX_COMMANDS)
        return false;
    // Either key is enough; code 0 is an empty slot.
    for (const int32_t key : m_Bindings[command])
        if (key > 0 && key < MAX_KEY_CODES && m_KeyStates[key])
            return true;
    return false;
}
