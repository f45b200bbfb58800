// "video.cfg": the video settings (resolution, quality levels and switches,
// the chosen game controller), read at start-up before the device exists and
// written by the options page. Little-endian, 62 bytes, fields packed in the
// order below; the last byte is optional.
//
//   0 int32 version (16)          27 int32 TextureQuality     44 byte SunFlareEnabled
//   4 int32 width                 31 int32 SpareLevel2        45 byte RealisticRender
//   8 int32 height                35 int32 RepeatedObjectsLevel 46 byte DrawBlooms
//  12 int32 SelectedJoystick      39 byte  DrawShadows (level) 47 byte FXAAEnabled
//  16 byte  DrawNotImportant      40 byte  DrawGrass          48 byte MirrorsEnabled
//  17 byte  SpareVideoSwitch      41 byte  DrawBirds          49 int32 FieldDetailLevel
//  18 byte  ReservedVideoFlag     42 byte  DrawDust           53 int32 ViewDistanceLevel
//  19 int32 CharacterTextureQuality 43 byte AOEnable (level)  57 int32 GrassDetailLevel
//  23 int32 SpareLevel1                                       61 byte quality mode
#pragma once

#include <cstdint>

constexpr int32_t VIDEO_CFG_VERSION = 16;
constexpr uint32_t VIDEO_CFG_BYTES = 62;
// A file that ends before the optional last byte is still whole.
constexpr uint32_t VIDEO_CFG_MIN_BYTES = VIDEO_CFG_BYTES - 1;

// The file to read: the per-user "save\video.cfg" when the per-user folder
// is known and the file opens, else "save\video.cfg" in the game folder. The
// text lives in one buffer that the next call overwrites.
const char* GetVideoConfigPath();
// Reads the video settings into the settings record. A missing file, another
// version or a file cut short gets the defaults (SetDefaultVideoConfig, which
// rewrites the per-user file) and false.
bool LoadVideoConfig();
// Writes the per-user "save\video.cfg" (never the game folder's) through a
// temporary file, so a failed write leaves the previous file whole. Does
// nothing without a per-user folder or when the file cannot be created.
void SaveVideoConfig();
// The defaults over the current settings, then SaveVideoConfig. On a software
// rasteriser the defaults include LowSpecMode with the low-quality preset.
void SetDefaultVideoConfig();
// The low-quality preset (for low-end machines).
void SetLowVideoQuality();
