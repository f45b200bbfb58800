// The GPS mini-map.
//
// Stand-in until the menus and HUD are built: only the map's scale value,
// which the mini-map's mesh pass reads (above 2 it draws smaller objects
// while the menu's map page is shown). The HUD's mini-map replaces this.
#pragma once

class CPAutoMap {
public:
    static float s_fScale;
    // The world's extent in metres the map shows: 3800, 2340 for the fruit
    // world (set by the world start).
    static float s_fWorldExtent;

    // World entry: the map's per-world resources and marker object; world
    // leave: their release (stand-in: none exist).
    static void Init();
    static void Release();

    // Once a frame before the scene: the mini-map into its own target
    // (stand-in: no map target exists, nothing is drawn).
    static void Render();
};
