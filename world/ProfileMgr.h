// Player profiles.
#pragma once

// Stand-in until the profile subsystem is built: no profile is read.
class CProfileMgr {
public:
    static void LoadAll();
};
