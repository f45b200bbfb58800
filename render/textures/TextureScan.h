// The texture descriptions: one record per ".dds" file the folder walk finds
// below the game folder at start-up, named by its file name, holding the
// file's path and the material attributes the texture scripts give it.
// The walk, the registration and the look-up are operations of the texture
// table (ETextureTable::ScanTextureFolder, AddTextureFile,
// FindTextureDescription, FreeTextureDescriptions).
#pragma once

#include <cstdint>

constexpr int TEXTURE_DESC_NAME_CHARS = 256;    // file and attribute names, with the terminator
constexpr int TEXTURE_DESC_PATH_CHARS = 1024;   // the path as the walk found it
constexpr int MAX_DESC_ANIMATION_FRAMES = 127;  // frame names a description keeps
constexpr int ANIMATION_FRAME_TABLE = 128;      // rows of the frame-name table (one spare)
constexpr int ANIMATION_FRAME_CHARS = 128;
// Folders longer than this are not walked.
constexpr int MAX_TEXTURE_SCAN_FOLDER = 768;

struct strAnimationFrames {
    char names[ANIMATION_FRAME_TABLE][ANIMATION_FRAME_CHARS];
};

struct strTextureDesc {
    char fileName[TEXTURE_DESC_NAME_CHARS];   // after the last backslash, with its extension
    char path[TEXTURE_DESC_PATH_CHARS];       // as the walk found it (".\textures\bialy.dds")
    char baseName[TEXTURE_DESC_NAME_CHARS];   // the file name less its last four characters
    char environmental[TEXTURE_DESC_NAME_CHARS];
    char normal[TEXTURE_DESC_NAME_CHARS];
    float normalDensity;
    uint8_t bdisplace;
    strAnimationFrames* pAnimationFrames;     // allocated on the first animation_frame line
    float animationSpeed;                     // seconds per frame
    int32_t frameCount;                       // 0..MAX_DESC_ANIMATION_FRAMES
    char addWater[TEXTURE_DESC_NAME_CHARS];
    float addWaterHeight;
    float addWaterDensity;
    uint8_t defined;                          // a script selected the description
    uint8_t transparent, translucent, additive;
    float appearDistance;
    uint8_t twoSided, doNotRender, doNotCastShadow, specular;
    float specularPower;
    uint8_t specularInDetailMask, fullyBrightInNormalMask;
    char detail[TEXTURE_DESC_NAME_CHARS];
    float detailDensity;
    uint8_t detailAsNormal;
    uint8_t rayOfLight;
    strTextureDesc* prev;                     // newer
    strTextureDesc* next;                     // older
};

// A zeroed description with the defaults of the attributes (normal, animation
// speed, add-water height and density 1.0, specular power 24.0, detail
// density 16.0).
strTextureDesc* NewTextureDescription();
void FreeTextureDescription(strTextureDesc* desc);
