// The keyword tables of an open object section: meshes, skinned meshes,
// lights and projectors. Each acts on the object the section made.
#include "core/base/CNumber.h"
#include "core/base/Orientation.h"
#include "core/base/ScriptLine.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/objects/ObjectBlocks.h"
#include "core/objects/ObjectOps.h"
#include "environment/Env.h"
#include "world/WorldReadState.h"

#include <cstring>

namespace {

// These two masks are separate bits of dwExtraFlags, so the game and the editor settings can be
// switched without touching each other.
constexpr uint32_t EXTRA_INVISIBLE_IN_GAME = 0x20000;
constexpr uint32_t EXTRA_INVISIBLE_IN_EDITOR = 0x80000;
// The limits below go to safe_string_copy and count the terminator: 256 admits 255 characters, 32
// admits 31. A limit must not exceed the array it is used with, since the copy checks the limit
// and not the array.
constexpr int SOUND_FILE_LIMIT = 256;
constexpr int SKIN_SOUND_FILE_LIMIT = 255;
constexpr int SOUND_CONDITION_LIMIT = 32;
constexpr int SKIN_SOUND_CONDITION_LIMIT = 63;
constexpr int LIGHT_TIE_NAME_LIMIT = 32;
constexpr int FENCE_PART_LIMIT = 254;
constexpr int PREFAB_LIMIT = 127;
constexpr int PROJECTOR_TEXTURE_LIMIT = 256;

// Which of the shared keywords a kind's table holds.
enum : unsigned {
    // Each value is one bit, so a section passes the sum of the keywords it accepts. KW_ALL is
    // 1+2+4+8+16+32+64 = 127; another bit would have to be added there too, or the mesh and
    // skinmesh tables would not accept its keyword.
    KW_NAME = 1, KW_POSITION = 2, KW_ROTATION = 4, KW_SCALING = 8, KW_FLAGS = 16, KW_INVISIBLE = 32, KW_FLAG2 = 64,
    KW_ALL = 127
};

bool Is(const EWorldMgr& mgr, const char* keyword) { return IsWorldKeyword(mgr, keyword); }

// Tokens of the shared script grammar, read as numbers.
long TokenInt(const char* line, int n) { return CStrToLong(GetToken(line, n)); }
float TokenFloat(const char* line, int n) { return static_cast<float>(CStrToDouble(GetToken(line, n))); }

// The file gives each axis on a line of its own, so the present position is fetched, one component
// replaced and the whole written back. From (0, 0, 0), "xpos 5" gives (5, 0, 0) and a later "zpos
// 2" gives (5, 0, 2), so the three lines may come in any order.
void SetPositionAxis(HOBJECT object, int axis, float value)
{
    vm::Float3 position;
    GetObjectPosition(object, &position);
    (axis == 0 ? position.x : axis == 1 ? position.y : position.z) = value;
    SetObjectPosition(&position, object, true);
}

// A keyword left out of `which` is passed over silently, even when the line holds it. The object
// must not be null; ReadSectionKeywords has checked that before any table runs.
void ReadSharedKeywords(EWorldMgr& mgr, HOBJECT object, const char* line, unsigned which)
{
    // A line without a name keeps the name the object has. A name that does not fit in OBJECT_NAME
    // is logged and leaves szName empty, not shortened.
    if ((which & KW_NAME) && Is(mgr, "name")) {
        const char* rest = mgr.GetValue(line);
        if (rest[0])
            safe_string_copy(rest, "", OBJECT_NAME, object->szName);
    }
    // A keyword without a number reads as 0, so a bare "xpos" moves the object to 0 on that axis.
    if (which & KW_POSITION) {
        if (Is(mgr, "xpos"))
            SetPositionAxis(object, 0, WorldRestFloat(mgr, line));
        if (Is(mgr, "ypos"))
            SetPositionAxis(object, 1, WorldRestFloat(mgr, line));
        if (Is(mgr, "zpos"))
            SetPositionAxis(object, 2, WorldRestFloat(mgr, line));
    }
    if ((which & KW_ROTATION) && Is(mgr, "rotation_angles")) {
        const vm::Float3 angles{WorldWordFloat(mgr, line, 1), WorldWordFloat(mgr, line, 2),
                                WorldWordFloat(mgr, line, 3)};
        // The angles are kept on the object in degrees, as the file gives them; only the
        // orientation built from them uses radians.
        object->vRotationAngles = angles;
        strOrientation orientation;
        // The y angle goes first, then x, then z, unlike the order in the file. "rotation_angles
        // 10 90 0" is stored as (10, 90, 0) but passed on as about 1.571, 0.175, 0.
        SetOrientationEuler(&orientation, angles.y * DEGREES_TO_RADIANS, angles.x * DEGREES_TO_RADIANS,
                            angles.z * DEGREES_TO_RADIANS);
        SetObjectOrientation(object, &orientation);
        CopyOrientation(&object->FileOrientation, &orientation);
        object->bTieOrientation = 1;
    }
    // All three factors are needed, since a missing one reads as 0: "scaling_axis 2" gives (2, 0,
    // 0), not an even scale of 2.
    if ((which & KW_SCALING) && Is(mgr, "scaling_axis")) {
        const vm::Float3 scale{WorldWordFloat(mgr, line, 1), WorldWordFloat(mgr, line, 2),
                               WorldWordFloat(mgr, line, 3)};
        SetObjectScale(&scale, object);
    }
    // The last argument covers all 32 bits here, while "invisible_in_game" below names just
    // OBJFLAG_DRAWABLE. A "flags" line therefore also speaks for the drawable bit, and the order
    // of the two lines matters.
    if ((which & KW_FLAGS) && Is(mgr, "flags"))
        SetObjectFlags(static_cast<uint32_t>(WorldRestInt(mgr, line)), object, 0xFFFFFFFFu);
    if (which & KW_INVISIBLE) {
        if (Is(mgr, "invisible_in_game")) {
            if (WorldRestInt(mgr, line) != 0) {
                SetObjectFlags(0, object, OBJFLAG_DRAWABLE);
                object->dwExtraFlags |= EXTRA_INVISIBLE_IN_GAME;
            } else {
                // Kept as the game has it: the object stays undrawn.
                object->dwExtraFlags &= ~EXTRA_INVISIBLE_IN_GAME;
            }
        }
        // Changes the extra bit alone; the drawable flag, which "invisible_in_game" also acts on,
        // is left as it is.
        if (Is(mgr, "invisible_in_edytor")) {
            if (WorldRestInt(mgr, line) != 0)
                object->dwExtraFlags |= EXTRA_INVISIBLE_IN_EDITOR;
            else
                object->dwExtraFlags &= ~EXTRA_INVISIBLE_IN_EDITOR;
        }
    }
    if ((which & KW_FLAG2) && Is(mgr, "flag2"))
        object->dwFlags2 = static_cast<uint32_t>(WorldRestInt(mgr, line));
}

// ---- Meshes -----------------------------------------------------------------

void ReadMeshSound(EWorldMgr& mgr, HOBJECT object, const char* line)
{
    // The file name is a single word, so it ends at the first blank. No condition is passed here;
    // the "sound_for_mes_ifset" line supplies it.
    if (Is(mgr, "sound_for_mesh")) {
        const float range = WorldWordFloat(mgr, line, 1);
        char file[SOUND_FILE_LIMIT];
        safe_string_copy(mgr.GetWord(line, 2), "sound_for_mesh", SOUND_FILE_LIMIT, file);
        SetObjectSound(object, file, range, nullptr);
    }
    // SetObjectSound takes file, range and condition together, so the first two are read back from
    // the object and passed again with the new condition. The "sound_for_mesh" line has to come
    // earlier for its values to be picked up. The condition is the whole rest of the line, blanks
    // included, up to 31 characters.
    if (Is(mgr, "sound_for_mes_ifset")) {
        char condition[SOUND_CONDITION_LIMIT];
        safe_string_copy(mgr.GetValue(line), "sound_for_mes_ifset", SOUND_CONDITION_LIMIT, condition);
        char file[OBJECT_SOUND_FILE];
        char previous[OBJECT_SOUND_VARIABLE];
        float range = 0.0f;
        GetObjectSound(object, file, previous, &range);
        SetObjectSound(object, file, range, condition);
    }
    if (Is(mgr, "bush_sound")) {
        // Read and not used.
        char file[SOUND_FILE_LIMIT];
        // The copy still has one effect: a name of 256 characters or more is logged as too long.
        safe_string_copy(mgr.GetWord(line, 2), "bush_sound", SOUND_FILE_LIMIT, file);
    }
}

// Three keywords fill different parts of one road record. Each line starts from the record the
// object already has, changes its own part and hands the whole back, so the lines add up whatever
// their order.
void ReadFenceAndRoad(EWorldMgr& mgr, HOBJECT object, const char* line)
{
    const bool use = Is(mgr, "plotek_use");
    const bool prefab = Is(mgr, "plotek_prefab");
    const bool roadLine = Is(mgr, "plotek_road");
    // This runs for each line of a mesh section. Without the early return, SetObjectRoad would be
    // called for lines that have nothing to do with roads, giving a record to meshes that need
    // none.
    if (!use && !prefab && !roadLine)
        return;
    strRoadParams road;
    // The first such line of an object finds no record and starts from the initial values, so the
    // parts it does not name are still defined.
    if (object->pRoadParams)
        road = *object->pRoadParams;
    else
        InitRoadParams(&road);
    if (use) {
        road.bLeftFence = WorldWordInt(mgr, line, 1) != 0 ? 1 : 0;
        road.bRightFence = WorldWordInt(mgr, line, 2) != 0 ? 1 : 0;
        road.fFence[0] = WorldWordFloat(mgr, line, 3);
        road.fFence[1] = WorldWordFloat(mgr, line, 4);
        road.bLeftFlag = WorldWordInt(mgr, line, 5) != 0 ? 1 : 0;
        road.bRightFlag = WorldWordInt(mgr, line, 6) != 0 ? 1 : 0;
        road.fFence2[0] = WorldWordFloat(mgr, line, 7);
        road.fFence2[1] = WorldWordFloat(mgr, line, 8);
    }
    if (prefab) {
        // Side 0 is left and 1 is right. Missing words read as 0, so a bare "plotek_prefab"
        // addresses left part 0 and empties it, because its file name is empty too.
        const int32_t side = WorldWordInt(mgr, line, 1);
        const int32_t index = WorldWordInt(mgr, line, 2);
        // The part table holds ROAD_FENCE_PARTS entries: another index changes
        // nothing (the record is still handed over, as for an unknown side).
        if (index < 0 || index >= ROAD_FENCE_PARTS) {
            LogInt("plotek_prefab: fence part index out of range: ", index);
        } else if (side == 0) {
            safe_string_copy(mgr.GetWord(line, 3), "Plotek.Prefab.Lewy", FENCE_PART_LIMIT, road.szLeftParts[index]);
        } else if (side == 1) {
            safe_string_copy(mgr.GetWord(line, 3), "Plotek.Prefab.Prawy", FENCE_PART_LIMIT,
                             road.szRightParts[index]);
        }
    }
    if (roadLine) {
        // This line is split by GetToken, the shared script grammar, and not by GetWord as the two
        // above. Tokens 1 and 2 are flags, 3 to 6 the four numbers and 7 the texture.
        road.bRoad = TokenInt(line, 1) != 0 ? 1 : 0;
        road.bRoadFlag = TokenInt(line, 2) != 0 ? 1 : 0;
        for (int i = 0; i < 4; ++i)
            road.fRoad[i] = TokenFloat(line, 3 + i);
        // The texture holds ROAD_TEXTURE - 1 characters: a longer name is refused.
        safe_string_copy(GetToken(line, 7), "plotek_road", ROAD_TEXTURE, road.szRoadTexture);
    }
    SetObjectRoad(&road, object);
}

// Works like ReadFenceAndRoad: copy the present record, change what the line names, hand it back.
// After "rigid_body_physics_general 1 50", a friction line of 0.4 leaves body kind 1 and mass 50
// in place.
void ReadMeshPhysics(EWorldMgr& mgr, HOBJECT object, const char* line)
{
    const bool general = Is(mgr, "rigid_body_physics_general");
    const bool friction = Is(mgr, "rigid_body_physics_friction_coef");
    const bool notImportant = Is(mgr, "rigid_body_physics_not_important");
    const bool prefab = Is(mgr, "rigid_body_physics_construction_prefab_filename");
    if (!general && !friction && !notImportant && !prefab)
        return;
    strObjectPhysics physics;
    // Without this copy each line would reset the values set by the lines before it.
    if (object->pPhysics)
        physics = *object->pPhysics;
    if (general) {
        physics.iBodyKind = WorldWordInt(mgr, line, 1);
        physics.fMass = WorldWordFloat(mgr, line, 2);
    }
    if (friction)
        physics.fFriction = WorldWordFloat(mgr, line, 1);
    if (notImportant)
        physics.bNotImportant = WorldWordInt(mgr, line, 1) != 0 ? 1 : 0;
    // The limit of 127 admits 126 characters; a longer name is logged and leaves szPrefab empty,
    // replacing any earlier one.
    if (prefab)
        safe_string_copy(mgr.GetWord(line, 1), "rigid_body_physics_construction_prefab_filename", PREFAB_LIMIT,
                         physics.szPrefab);
    SetObjectPhysics(object, &physics);
}

void ReadMeshSection(EWorldMgr& mgr, HOBJECT object, const char* line)
{
    ReadSharedKeywords(mgr, object, line, KW_ALL);
    if (Is(mgr, "editor_display_radius"))
        object->iEditorRadius = WorldRestInt(mgr, line);
    // The keyword alone sets the mark and a number after it is not read, so "terrain_mesh 0" sets
    // it as well. "road_mesh" works the same way, whereas "is_it_tree" and "item_dropped" need a
    // nonzero word.
    if (Is(mgr, "terrain_mesh"))
        object->bTerrain = 1;
    if (Is(mgr, "road_mesh"))
        object->bRoad = 1;
    // ReadObjectLinkKeywords has already stored this same number from the line, section open or
    // not, so storing it again changes nothing.
    if (Is(mgr, "disappear_range"))
        object->iLightRange = WorldWordInt(mgr, line, 1);
    mgr.ReadBezierMoving(line, object);
    ReadMeshSound(mgr, object, line);
    if (Is(mgr, "is_it_tree"))
        object->bVegetation = WorldWordInt(mgr, line, 1) != 0 ? 1 : 0;
    if (Is(mgr, "item_dropped"))
        object->bDroppedItem = WorldWordInt(mgr, line, 1) != 0 ? 1 : 0;
    ReadFenceAndRoad(mgr, object, line);
    mgr.ReadActionKeyword(line, object);
    if (Is(mgr, "mesh_link_by_socket"))
        ReadWorldTie(mgr, object, line, TIE_NAME_LIMIT, "szObjectName", "szSocketName");
    ReadMeshPhysics(mgr, object, line);
    mgr.ReadLightControl(line, object);
    ReadMeshLightControl(mgr, object, line);
}

// ---- Skinned meshes -----------------------------------------------------------

void ReadSkinMeshSection(EWorldMgr& mgr, HOBJECT object, const char* line)
{
    ReadSharedKeywords(mgr, object, line, KW_ALL);
    // The range and file are new, and the condition is read back and passed on, so this line and
    // "skinmesh_sound_ifset" can come in either order. previousFile and previousRange just receive
    // what is being replaced.
    if (Is(mgr, "skinmesh_sound_range_and_filename")) {
        const float range = WorldWordFloat(mgr, line, 1);
        char file[SOUND_FILE_LIMIT];
        safe_string_copy(mgr.GetWord(line, 2), "skinmesh_sound_filename", SKIN_SOUND_FILE_LIMIT, file);
        char previousFile[OBJECT_SOUND_FILE];
        char condition[OBJECT_SOUND_VARIABLE];
        float previousRange = 0.0f;
        GetObjectSound(object, previousFile, condition, &previousRange);
        SetObjectSound(object, file, range, condition);
    }
    if (Is(mgr, "skinmesh_sound_ifset")) {
        // The condition here is one word of at most 62 characters, unlike the mesh keyword, which
        // takes the rest of the line. OBJECT_SOUND_VARIABLE must stay at least
        // SKIN_SOUND_CONDITION_LIMIT for the copy to fit.
        char condition[OBJECT_SOUND_VARIABLE];
        safe_string_copy(mgr.GetWord(line, 1), "skinmesh_sound_ifset", SKIN_SOUND_CONDITION_LIMIT, condition);
        char file[OBJECT_SOUND_FILE];
        float range = 0.0f;
        // The old condition is not asked for, since the new one replaces it.
        GetObjectSound(object, file, nullptr, &range);
        SetObjectSound(object, file, range, condition);
    }
    mgr.ReadActionKeyword(line, object);
    mgr.ReadLightControl(line, object);
}

// ---- Lights and projectors ----------------------------------------------------

void ReadRangeAndPower(EWorldMgr& mgr, HOBJECT object, const char* line)
{
    if (Is(mgr, "range"))
        SetLightRange(object, WorldRestFloat(mgr, line));
    if (Is(mgr, "power")) {
        const float power = WorldRestFloat(mgr, line);
        // Both intensities get the same number, and the matrix update comes after them so that it
        // runs with the new values in place.
        object->fLightIntensity[0] = power;
        object->fLightIntensity[1] = power;
        UpdateObjectMatrix(object);
    }
}

// Rotation, scaling and the invisible keywords are not in a light's mask, so such lines change
// nothing through this table.
void ReadLightSection(EWorldMgr& mgr, HOBJECT object, const char* line)
{
    ReadSharedKeywords(mgr, object, line, KW_NAME | KW_POSITION | KW_FLAGS | KW_FLAG2);
    ReadRangeAndPower(mgr, object, line);
    if (Is(mgr, "diffuse")) {
        const vm::Float3 colour{WorldWordFloat(mgr, line, 1), WorldWordFloat(mgr, line, 2),
                                WorldWordFloat(mgr, line, 3)};
        SetObjectDiffuse(&colour, object);
    }
    mgr.ReadActionKeyword(line, object);
    // Names are limited to 31 characters here, against 999 for the mesh's own tie keyword.
    if (Is(mgr, "light_link_by_socket"))
        ReadWorldTie(mgr, object, line, LIGHT_TIE_NAME_LIMIT, "light_link_by_socket_ObjectName",
                     "light_link_by_socket_SocketName");
}

// Takes the shared keywords of a light plus "rotation_angles"; scaling and the invisible keywords
// are left out.
void ReadProjectorSection(EWorldMgr& mgr, HOBJECT object, const char* line)
{
    ReadSharedKeywords(mgr, object, line, KW_NAME | KW_POSITION | KW_ROTATION | KW_FLAGS | KW_FLAG2);
    ReadRangeAndPower(mgr, object, line);
    if (Is(mgr, "cone")) {
        const float cone = WorldRestFloat(mgr, line);
        // The angle is both kept in the object's field and passed to SetProjectorCone; a change to
        // one alone would leave the two apart.
        object->fCone = cone;
        SetProjectorCone(object, cone);
    }
    if (Is(mgr, "projector_direction_width"))
        object->fProjectorWidth = WorldRestFloat(mgr, line);
    if (Is(mgr, "projector_direction_height"))
        object->fProjectorHeight = WorldRestFloat(mgr, line);
    if (Is(mgr, "shadow_map_size")) {
        // Read and not used.
    }
    if (Is(mgr, "texture_for_projector")) {
        char texture[PROJECTOR_TEXTURE_LIMIT];
        // The name passes two limits, this buffer's and then the object's. One that fails either
        // is logged and leaves szFileName empty; if it fails here, the empty text is what gets
        // copied on.
        safe_string_copy(GetToken(line, 1), "texture_for_projector", PROJECTOR_TEXTURE_LIMIT, texture);
        // The object's file name holds OBJECT_FILE_NAME - 1 characters: a
        // longer name is refused rather than cut.
        if (object->bLightOrProjector)
            safe_string_copy(texture, "texture_for_projector", OBJECT_FILE_NAME, object->szFileName);
    }
    if (Is(mgr, "surface_distance"))
        object->fSurfaceDistance = WorldRestFloat(mgr, line);
    mgr.ReadActionKeyword(line, object);
}

} // namespace

// `limit` must not exceed TIE_NAME_LIMIT, the size of both arrays below; the callers pass 1000 or
// 32. With a flag of 0 the names are still read and handed over, and TieObject gets false.
void ReadWorldTie(EWorldMgr& mgr, HOBJECT object, const char* line, int limit, const char* targetLabel,
                  const char* socketLabel)
{
    const bool tie = WorldWordInt(mgr, line, 1) != 0;
    char target[TIE_NAME_LIMIT];
    char socket[TIE_NAME_LIMIT];
    // Each name is copied out before the next GetWord call, because both results live in the same
    // value buffer and the second would overwrite the first.
    safe_string_copy(mgr.GetWord(line, 2), targetLabel, limit, target);
    safe_string_copy(mgr.GetWord(line, 3), socketLabel, limit, socket);
    Engine.TieObject(object, tie, target, socket);
}

// ProcessLine calls this only while a section is open, and the type test depends on that. A
// refused "mesh" line already changes Params.ObjectType but keeps the former object in hCurrent,
// so type and object are sure to match only in an open section. The line that opens a section also
// comes through here, right after its object is made.
void ReadSectionKeywords(EWorldMgr& mgr, strWorldReadState& state, const char* line)
{
    HOBJECT object = state.hCurrent;
    if (!object)
        return;
    switch (state.Params.ObjectType) {
    case OBJECT_MESH: ReadMeshSection(mgr, object, line); break;
    case OBJECT_SKINMESH: ReadSkinMeshSection(mgr, object, line); break;
    case OBJECT_LIGHT: ReadLightSection(mgr, object, line); break;
    case OBJECT_PROJECTOR: ReadProjectorSection(mgr, object, line); break;
    default: break;
    }
}
