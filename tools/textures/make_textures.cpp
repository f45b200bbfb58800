// make_textures <game folder>: writes the sample textures of the game folder
// into its "textures" folder, every picture drawn procedurally here. The
// formats vary on purpose, so that the game's DDS reader meets each kind it
// supports: BC1, BC3, BC5 and BC7 blocks, 32-bit BGRA, 16-bit 5:6:5,
// luminance, half floats; legacy and DX10 headers; a cube, a 2D array and a
// volume texture; full mip chains.
#include "tools/textures/DdsWriter.h"
#include "tools/textures/EffectPictures.h"
#include "tools/textures/FieldPictures.h"
#include "tools/textures/FlarePictures.h"
#include "tools/textures/CabPictures.h"
#include "tools/textures/BuildingIconPictures.h"
#include "tools/textures/HudPictures.h"
#include "tools/textures/MenuPictures.h"
#include "tools/textures/Image.h"
#include "tools/textures/LeafPictures.h"
#include "tools/textures/MapPictures.h"
#include "tools/textures/Paints.h"
#include "tools/textures/Pictures.h"
#include "tools/textures/RainPictures.h"
#include "tools/textures/SceneryPictures.h"
#include "tools/textures/SkyPictures.h"
#include "tools/textures/VehicleIconPictures.h"
#include "tools/textures/YardPictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using namespace ddsw;

namespace {

constexpr Rgba8 WHITE{255, 255, 255, 255};
constexpr Rgba8 BLACK{0, 0, 0, 255};
constexpr Rgba8 CHECKER_LIGHT{200, 200, 200, 255};
constexpr Rgba8 CHECKER_DARK{60, 60, 60, 255};
constexpr uint32_t WATER_FRAMES = 4;   // animation frames besides the texture itself

class TextureFolder {
public:
    explicit TextureFolder(std::string folder) : m_Folder(std::move(folder)) {}

    bool Ok() const { return m_bOk; }
    int Written() const { return m_Written; }

    void Save(const char* name, const Desc& desc, const std::vector<uint8_t>& pixels)
    {
        if (pixels.size() != PixelDataBytes(desc)) {
            std::fprintf(stderr, "make_textures: %s: %zu bytes of pixels, the header needs %llu\n", name,
                         pixels.size(), static_cast<unsigned long long>(PixelDataBytes(desc)));
            m_bOk = false;
            return;
        }
        const std::string path = m_Folder + "/" + name;
        if (!WriteFile(path, BuildFile(desc, pixels))) {
            std::fprintf(stderr, "make_textures: cannot write %s\n", path.c_str());
            m_bOk = false;
            return;
        }
        ++m_Written;
    }

    // A 2D texture with a full mip chain (or one level), in the format's
    // legacy header unless dx10 is asked or the format has none.
    void Save2D(const char* name, Format format, const Image& top, bool mips = true, bool dx10 = false,
                bool normals = false)
    {
        const uint32_t levels = mips ? FullMipCount(top.width, top.height) : 1;
        Desc desc = MakeDesc(format, top.width, top.height, levels);
        desc.dx10 = desc.dx10 || dx10;
        std::vector<uint8_t> pixels;
        for (const Image& level : MipChain(top, levels, normals)) {
            const std::vector<uint8_t> bytes = EncodeLevel(format, level);
            pixels.insert(pixels.end(), bytes.begin(), bytes.end());
        }
        Save(name, desc, pixels);
    }

    void SaveNormalMap(const char* name, Format format, const HeightField& height, float strength,
                       bool dx10 = false)
    {
        Save2D(name, format, NormalMap(height, strength), true, dx10, true);
    }

private:
    std::string m_Folder;
    bool m_bOk = true;
    int m_Written = 0;
};

void WriteUtilityTextures(TextureFolder& out)
{
    out.Save2D("bialy.dds", FMT_B8G8R8A8_UNORM, SolidPicture(64, WHITE));
    out.Save2D("czarne.dds", FMT_BC1_UNORM, SolidPicture(64, BLACK));
    for (const samplepaint::Paint& paint : samplepaint::ALL)
        out.Save2D(paint.texture, FMT_BC1_UNORM, SolidPicture(16, {paint.r, paint.g, paint.b, 255}));
    out.Save2D("checker.dds", FMT_BC1_UNORM, CheckerPicture(64, 8, CHECKER_LIGHT, CHECKER_DARK), true, true);
    // Window glass: a faint blue-green tint, mostly see-through, with a few
    // lighter streaks. A pane covers what lies behind it by its alpha: a
    // sixth lets a cab's windscreen tint the road, not fog it.
    {
        Image glass = SolidPicture(64, {176, 214, 222, 40});
        for (uint32_t y = 0; y < 64; ++y)
            for (uint32_t x = 0; x < 64; ++x)
                if ((x + 2 * y) % 37 < 3)
                    glass.At(x, y) = {214, 236, 240, 64};
        out.Save2D("glass_pane.dds", FMT_B8G8R8A8_UNORM, glass);
    }
    out.Save2D("checker_normal.dds", FMT_BC7_UNORM, SolidPicture(64, {128, 128, 255, 255}));
    // The normal map of flat surfaces (plain white, glass).
    out.Save2D("flat_normal.dds", FMT_BC7_UNORM, SolidPicture(16, {128, 128, 255, 255}));
    // A colour-grading table wants no mip levels.
    out.Save2D("palette_texture.dds", FMT_B8G8R8A8_UNORM, PaletteTable(), false, true);
    // The texture of meshes that are never drawn (the field squares): described
    // "do_not_render"; a loud magenta should one ever show.
    out.Save2D("do_not_render.dds", FMT_BC1_UNORM, SolidPicture(16, {255, 0, 255, 255}));
    // The menu's picture for the English language (scripts\languages.txt)
    // and the loading screen's picture of each world: square, a 16:9 band in
    // the middle rows.
    out.Save2D("lang_en.dds", FMT_BC1_UNORM, SquareWithBand(MenuLandscapePicture(256, 144), 256), false);
    out.Save2D("hud_level_loading_land.dds", FMT_BC1_UNORM,
               SquareWithBand(LoadingPicture(512, 288, LoadingScene::Fields), 512), false);
    out.Save2D("hud_level_loading_fruit.dds", FMT_BC1_UNORM,
               SquareWithBand(LoadingPicture(512, 288, LoadingScene::Orchard), 512), false);
    out.Save2D("hud_level_loading_alps.dds", FMT_BC1_UNORM,
               SquareWithBand(LoadingPicture(512, 288, LoadingScene::Mountains), 512), false);
    out.Save2D("hud_progress_bar.dds", FMT_B8G8R8A8_UNORM, ProgressBarPicture(64, 16), false);
    // The HUD's pictures (the plain white box is "bialy.dds" above).
    for (const std::vector<strHudPicture>& pictures : {HudPictures(), CabPictures(), MenuPictures(),
                                                       BuildingIconPictures(), VehicleIconPictures(), MapPictures()})
        for (const strHudPicture& picture : pictures)
            out.Save2D(picture.name.c_str(), FMT_B8G8R8A8_UNORM, picture.image, false);

    const Picture dirt = DirtPicture(128);
    out.Save2D("special_global_dirt.dds", FMT_BC3_UNORM, dirt.colour);
    out.SaveNormalMap("special_global_dirt_normal.dds", FMT_BC7_UNORM, dirt.height, 6.0f);
}

// The ambient sky: a cube of half floats, six faces with their levels.
void WriteAmbientCube(TextureFolder& out)
{
    constexpr uint32_t SIZE = 32;
    const uint32_t levels = FullMipCount(SIZE, SIZE);
    Desc desc = MakeDesc(FMT_R16G16B16A16_FLOAT, SIZE, SIZE, levels);
    desc.dx10 = true;
    desc.cube = true;
    std::vector<uint8_t> pixels;
    for (int face = 0; face < 6; ++face)
        for (const ImageF& level : MipChain(SkyFace(SIZE, face), levels)) {
            const std::vector<uint8_t> bytes = EncodeLevelHalf(level);
            pixels.insert(pixels.end(), bytes.begin(), bytes.end());
        }
    out.Save("sys_ambient.dds", desc, pixels);
}

void WriteTerrainTextures(TextureFolder& out)
{
    const Picture grass = GrassPicture(128, Season::Summer, 0.25f, 1);
    out.Save2D("ter_sand_grass001.dds", FMT_BC1_UNORM, grass.colour);
    out.Save2D("ter_sand_grass001_spring.dds", FMT_BC1_UNORM, GrassPicture(128, Season::Spring, 0.25f, 1).colour);
    out.Save2D("ter_sand_grass001_autumn.dds", FMT_BC1_UNORM, GrassPicture(128, Season::Autumn, 0.25f, 1).colour);
    out.SaveNormalMap("ter_sand_grass001_normal.dds", FMT_BC7_UNORM, grass.height, 3.0f);

    const Picture grassSand = GrassPicture(128, Season::Summer, 0.5f, 2);
    out.Save2D("ter_sand_grass002.dds", FMT_BC1_UNORM, grassSand.colour);
    out.SaveNormalMap("ter_sand_grass002_normal.dds", FMT_BC7_UNORM, grassSand.height, 3.0f);

    out.Save2D("ter_sand001.dds", FMT_BC1_UNORM, SandPicture(128, 3).colour);
    out.Save2D("ter_sand002.dds", FMT_BC1_UNORM, SandPicture(128, 4).colour);
    out.Save2D("ter_sand003.dds", FMT_BC1_UNORM, SandPicture(128, 5).colour);

    // Cracks and cobble edges turn the normal several ways within one 4x4
    // block, more than one BC7 line of colours can hold: these two stay
    // uncompressed.
    const Picture rock = RockPicture(128, false, 6);
    out.Save2D("ter_rock001.dds", FMT_BC1_UNORM, rock.colour);
    out.SaveNormalMap("ter_rock001_normal.dds", FMT_B8G8R8A8_UNORM, rock.height, 5.0f);
    const Picture stones = RockPicture(128, true, 7);
    out.Save2D("ter_stone001.dds", FMT_BC1_UNORM, stones.colour);
    out.SaveNormalMap("ter_stone001_normal.dds", FMT_B8G8R8A8_UNORM, stones.height, 5.0f);
}

void WriteFarmTextures(TextureFolder& out)
{
    const Picture soil = SoilPloughedPicture(128);
    out.Save2D("soil_ploughed.dds", FMT_B5G6R5_UNORM, soil.colour);
    out.SaveNormalMap("soil_ploughed_normal.dds", FMT_BC7_UNORM, soil.height, 4.0f);

    const Picture planks = WoodPlanksPicture(128, false);
    out.Save2D("wood_planks.dds", FMT_BC7_UNORM, planks.colour);
    out.SaveNormalMap("wood_planks_normal.dds", FMT_BC7_UNORM, planks.height, 4.0f);
    const Picture weathered = WoodPlanksPicture(128, true);
    out.Save2D("wood_planks_weathered.dds", FMT_BC7_UNORM, weathered.colour);
    out.SaveNormalMap("wood_planks_weathered_normal.dds", FMT_BC7_UNORM, weathered.height, 4.0f);

    // Fruit surfaces of the orchard harvest (heaps in crates and trailers).
    struct strFruit {
        const char* name;
        FruitLook look;
        uint32_t seed;
    };
    static constexpr strFruit FRUITS[] = {
        {"cherry.dds", {{96, 8, 20}, {170, 24, 36}, 10}, 131},
        {"plums.dds", {{46, 24, 70}, {104, 60, 130}, 7}, 137},
        {"apples.dds", {{150, 30, 24}, {170, 196, 70}, 5}, 139},
        {"currant.dds", {{120, 6, 18}, {214, 40, 46}, 16}, 149},
        {"goosberry.dds", {{96, 136, 48}, {176, 200, 104}, 9}, 151},
    };
    for (const strFruit& fruit : FRUITS) {
        const Picture heap = FruitPilePicture(128, fruit.look, fruit.seed);
        out.Save2D(fruit.name, FMT_BC1_UNORM, heap.colour);
        const std::string normal = std::string(fruit.name, std::strlen(fruit.name) - 4) + "_normal.dds";
        out.SaveNormalMap(normal.c_str(), FMT_BC7_UNORM, heap.height, 1.2f);
    }

    const Picture leaves = HedgeLeavesPicture(128);
    out.Save2D("hedge_leaves.dds", FMT_BC3_UNORM, leaves.colour, true, true);
    out.SaveNormalMap("hedge_leaves_normal.dds", FMT_BC7_UNORM, leaves.height, 3.0f);
    // The crops' leaves by look, sharing one normal map.
    static constexpr std::pair<const char*, CropLook> CROP_LOOKS[] = {{"crop_green.dds", CropLook::Green},
                                                                      {"crop_dark.dds", CropLook::Dark},
                                                                      {"crop_ripe.dds", CropLook::Ripe},
                                                                      {"crop_withered.dds", CropLook::Withered}};
    for (const auto& [name, look] : CROP_LOOKS)
        out.Save2D(name, FMT_BC3_UNORM, CropLeavesPicture(128, look).colour, true, true);
    out.SaveNormalMap("crop_leaves_normal.dds", FMT_BC7_UNORM, CropLeavesPicture(128, CropLook::Green).height, 3.0f);

    // Growth stages of a wheat field, one array item each.
    constexpr uint32_t SIZE = 64, STAGES = 4;
    const uint32_t levels = FullMipCount(SIZE, SIZE);
    Desc desc = MakeDesc(FMT_BC1_UNORM, SIZE, SIZE, levels);
    desc.dx10 = true;
    desc.arraySize = STAGES;
    std::vector<uint8_t> pixels;
    for (uint32_t stage = 0; stage < STAGES; ++stage)
        for (const Image& level : MipChain(CropStagePicture(SIZE, stage), levels)) {
            const std::vector<uint8_t> bytes = EncodeLevel(FMT_BC1_UNORM, level);
            pixels.insert(pixels.end(), bytes.begin(), bytes.end());
        }
    out.Save("crop_stages.dds", desc, pixels);

    // The brushes that paint a field's covering: fallow, ploughed field,
    // plough furrows, cultivation, sowing, tyre tracks and orchard ground.
    struct strBrush {
        const char* name;
        Rgba8 colour;
        Rgba8 band;
        uint32_t stripes;
    };
    static constexpr strBrush BRUSHES[] = {
        {"ter_paint_ugor.dds", {112, 104, 62, 255}, {112, 104, 62, 255}, 0},
        {"ter_paint_orka_pole.dds", {92, 66, 44, 255}, {74, 52, 34, 255}, 8},
        {"ter_paint_orka_plugiem.dds", {86, 60, 40, 255}, {58, 40, 26, 255}, 4},
        {"ter_paint_kultywacja.dds", {104, 78, 52, 255}, {90, 66, 44, 255}, 12},
        {"ter_paint_sianie.dds", {98, 74, 48, 255}, {84, 96, 46, 255}, 16},
        {"special_tire_paint.dds", {60, 46, 32, 255}, {40, 30, 20, 255}, 6},
        {"special_tire_tractor_paint.dds", {58, 44, 30, 255}, {36, 26, 18, 255}, 3},
        {"ter_paint_sad.dds", {78, 112, 44, 255}, {70, 100, 40, 255}, 0},
    };
    for (const strBrush& brush : BRUSHES)
        out.Save2D(brush.name, FMT_BC3_UNORM, FieldBrushPicture(64, brush.colour, brush.band, brush.stripes));
}

// The ground the field drawing blends under a field's covering: fallow,
// ploughed, cultivated and sown soil, the orchard floor, the spring grass of
// the rear camera's and the map's orchards, each with its normal map; the
// ploughed ground's normal map keeps the furrow height in alpha (so it stays
// uncompressed). Then the fields' detail picture and the grass tufts' blades.
// A grass ground and its spring and autumn looks ("<name>_spring",
// "<name>_autumn"), with the summer picture's normal map.
void SaveSeasonalGrass(TextureFolder& out, const std::string& name, uint32_t size, float sandShare, uint32_t seed)
{
    const Picture grass = GrassPicture(size, Season::Summer, sandShare, seed);
    out.Save2D((name + ".dds").c_str(), FMT_BC1_UNORM, grass.colour);
    out.Save2D((name + "_spring.dds").c_str(), FMT_BC1_UNORM, GrassPicture(size, Season::Spring, sandShare, seed).colour);
    out.Save2D((name + "_autumn.dds").c_str(), FMT_BC1_UNORM, GrassPicture(size, Season::Autumn, sandShare, seed).colour);
    out.SaveNormalMap((name + "_normal.dds").c_str(), FMT_BC7_UNORM, grass.height, 3.0f);
}

void WriteFieldGroundTextures(TextureFolder& out)
{
    const Picture fallow = FallowGroundPicture(128);
    out.Save2D("ter_gleba_ugor.dds", FMT_BC1_UNORM, fallow.colour);
    out.SaveNormalMap("ter_gleba_ugor_normal.dds", FMT_BC7_UNORM, fallow.height, 3.0f);

    const Picture ploughed = PloughedGroundPicture(128, 8);
    out.Save2D("ter_gleba_zaorane.dds", FMT_BC1_UNORM, ploughed.colour);
    out.Save2D("ter_gleba_zaorane_normal.dds", FMT_B8G8R8A8_UNORM, NormalMapWithHeight(ploughed.height, 5.0f),
               true, false, true);

    const Picture cultivated = CultivatedGroundPicture(128);
    out.Save2D("ter_gleba_skultywowane.dds", FMT_BC1_UNORM, cultivated.colour);
    out.SaveNormalMap("ter_gleba_skultywowane_normal.dds", FMT_BC7_UNORM, cultivated.height, 3.0f);

    const Picture sown = SownGroundPicture(128, 8);
    out.Save2D("ter_gleba_obsiane.dds", FMT_BC1_UNORM, sown.colour);
    out.SaveNormalMap("ter_gleba_obsiane_normal.dds", FMT_BC7_UNORM, sown.height, 3.0f);

    const Picture farmland = FarmlandPicture(128);
    out.Save2D("ter_farmland001.dds", FMT_BC1_UNORM, farmland.colour);
    out.SaveNormalMap("ter_farmland001_normal.dds", FMT_BC7_UNORM, farmland.height, 3.0f);

    SaveSeasonalGrass(out, "ter_grass002", 128, 0.1f, 23);

    out.Save2D("det_fields.dds", FMT_BC1_UNORM, FieldDetailPicture(128));
    out.Save2D("grass_tuft.dds", FMT_BC3_UNORM, GrassBladesPicture(64, 761), true, true);
}

// The farm yard of the sample world: its grass ground with the seasons,
// the buildings' walls, roof, boards and windows, the fence wood and the
// yard lamp's light spot.
void WriteYardTextures(TextureFolder& out)
{
    SaveSeasonalGrass(out, "yard_grass", 256, 0.0f, 17);

    const Picture plaster = PlasterPicture(128);
    out.Save2D("house_wall.dds", FMT_BC1_UNORM, plaster.colour);
    out.SaveNormalMap("house_wall_normal.dds", FMT_BC7_UNORM, plaster.height, 2.0f);

    const Picture tiles = RoofTilesPicture(128, 6);
    out.Save2D("roof_tiles.dds", FMT_BC1_UNORM, tiles.colour);
    out.SaveNormalMap("roof_tiles_normal.dds", FMT_BC7_UNORM, tiles.height, 5.0f);

    const Picture boards = ShedBoardsPicture(128);
    out.Save2D("shed_planks.dds", FMT_BC1_UNORM, boards.colour);
    out.SaveNormalMap("shed_planks_normal.dds", FMT_BC7_UNORM, boards.height, 4.0f);

    const Picture fence = FenceWoodPicture(128);
    out.Save2D("fence_wood.dds", FMT_BC1_UNORM, fence.colour);
    out.SaveNormalMap("fence_wood_normal.dds", FMT_BC7_UNORM, fence.height, 3.0f);

    // The country road's asphalt (models\road\road_loop01_nocenter.x).
    const Picture asphalt = AsphaltPicture(256);
    out.Save2D("asphalt_road.dds", FMT_BC1_UNORM, asphalt.colour);
    out.SaveNormalMap("asphalt_road_normal.dds", FMT_BC7_UNORM, asphalt.height, 2.0f);

    out.Save2D("house_window.dds", FMT_BC1_UNORM, WindowPicture(64));
    out.Save2D("yard_lamp_spot.dds", FMT_BC1_UNORM, LightSpotPicture(64));
}

// A ground decal: diagonal strands of two tones on a see-through ground,
// thinning toward the edge so that the square does not show.
Image StrandPicture(uint32_t size, Rgba8 light, Rgba8 dark, uint32_t period)
{
    Image image = SolidPicture(size, {light.r, light.g, light.b, 0});
    const float half = static_cast<float>(size) * 0.5f;
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float dx = (static_cast<float>(x) - half) / half, dy = (static_cast<float>(y) - half) / half;
            const uint32_t h = (x * 7 + y * 3 + ((x * y) % 5)) % period;
            if (dx * dx + dy * dy < 0.85f && h < period / 2)
                image.At(x, y) = (h & 1) ? dark : light;
        }
    return image;
}

// The ground decals: hay, lying grass, fertiliser.
void WriteGroundDecalTextures(TextureFolder& out)
{
    out.Save2D("spr_siano.dds", FMT_B8G8R8A8_UNORM, StrandPicture(64, {214, 190, 96, 255}, {168, 142, 62, 255}, 6));
    out.Save2D("spr_trawa_lezy.dds", FMT_B8G8R8A8_UNORM,
               StrandPicture(64, {96, 150, 58, 255}, {64, 112, 40, 255}, 5));
    out.Save2D("spr_fertilizer_lezy.dds", FMT_B8G8R8A8_UNORM,
               StrandPicture(64, {236, 236, 228, 255}, {200, 200, 190, 255}, 9));
}

// The particle effects' sprites ("afx\*.afx") and the two blood-drop lists'
// textures. A sprite texture serves either blended or added sprites, never
// both: the flame sheet, the glow, the spark and the marker ring are the
// added ones.
void WriteSpriteTextures(TextureFolder& out)
{
    out.Save2D("fx_dym.dds", FMT_BC3_UNORM, SmokePuffPicture(64, 401));
    out.Save2D("fx_kurz.dds", FMT_BC3_UNORM, DustPicture(64, 402));
    out.Save2D("fx_sieczka.dds", FMT_BC3_UNORM, StrandsPicture(64, 40, 0.22f, 403));
    out.Save2D("fx_siano_kepka.dds", FMT_BC3_UNORM, StrandsPicture(64, 90, 0.4f, 404));
    out.Save2D("fx_ziarno.dds", FMT_BC3_UNORM, KernelsPicture(64, 405));
    out.Save2D("fx_bulwa.dds", FMT_BC3_UNORM, LumpPicture(64, 406));
    out.Save2D("fx_obornik.dds", FMT_BC3_UNORM, ClumpPicture(64, 407));
    out.Save2D("fx_liscie.dds", FMT_BC3_UNORM, LeavesPicture(64, 408));
    out.Save2D("fx_kropla.dds", FMT_B8G8R8A8_UNORM, DropletsPicture(32));
    out.Save2D("fx_fala.dds", FMT_BC3_UNORM, RipplePicture(64));
    out.Save2D("fx_zar.dds", FMT_BC3_UNORM, HeatHazePicture(64));
    out.SaveNormalMap("fx_distortion_normal.dds", FMT_B8G8R8A8_UNORM, HeatSwirlHeights(64, 409), 4.0f);

    out.Save2D("fx_ogien.dds", FMT_BC3_UNORM, FlameSheetPicture(256));
    out.Save2D("fx_blask.dds", FMT_BC3_UNORM, GlowPicture(64));
    out.Save2D("fx_iskra.dds", FMT_B8G8R8A8_UNORM, SparkPicture(16));
    out.Save2D("fx_znacznik.dds", FMT_BC3_UNORM, MarkerRingPicture(64));

    // Vehicle lights: the head and work lights' and the tail lights' glow
    // sprites, and the light the lamp projectors cast.
    out.Save2D("spr_swiatlo_przod.dds", FMT_BC3_UNORM, GlowPicture(64, 255.0f, 244.0f, 214.0f));
    out.Save2D("spr_swiatlo_tyl_red_nie_uzywac.dds", FMT_BC3_UNORM, GlowPicture(64, 255.0f, 36.0f, 24.0f));
    out.Save2D("proj_car_lamp.dds", FMT_BC1_UNORM, GlowPicture(128, 255.0f, 248.0f, 228.0f));
    out.Save2D("proj_red.dds", FMT_BC1_UNORM, GlowPicture(128, 255.0f, 40.0f, 30.0f));

    // "scripts\BloodDrops.txt" and "scripts\BloodDropsOF.txt".
    out.Save2D("fx_krew01.dds", FMT_B8G8R8A8_UNORM, BloodDropPicture(32, 411));
    out.Save2D("fx_krew02.dds", FMT_B8G8R8A8_UNORM, BloodDropPicture(32, 412));
    out.Save2D("fx_krew_of01.dds", FMT_B8G8R8A8_UNORM, BloodDropPicture(32, 413));
    out.Save2D("fx_krew_of02.dds", FMT_B8G8R8A8_UNORM, BloodDropPicture(32, 414));
}

void WriteEffectTextures(TextureFolder& out)
{
    // The texture is the animation's first picture, the frames the rest.
    constexpr uint32_t SIZE = 64;
    const Picture water = WaterPicture(SIZE, 0, WATER_FRAMES + 1);
    out.Save2D("fx_water.dds", FMT_BC1_UNORM, water.colour);
    for (uint32_t frame = 1; frame <= WATER_FRAMES; ++frame) {
        char name[64];
        std::snprintf(name, sizeof(name), "fx_water_frame%02u.dds", frame);
        out.Save2D(name, FMT_BC1_UNORM, WaterPicture(SIZE, frame, WATER_FRAMES + 1).colour);
    }
    out.SaveNormalMap("fx_water_normal.dds", FMT_B8G8R8A8_UNORM, water.height, 2.0f, true);

    out.Save2D("fx_wind_flow.dds", FMT_BC5_UNORM, WindFlowPicture(SIZE), true, true);

    // A volume of noise for clouds and mist, luminance bytes.
    constexpr uint32_t VOLUME = 32;
    const uint32_t levels = FullMipCount(VOLUME, VOLUME);
    Desc desc = MakeDesc(FMT_R8_UNORM, VOLUME, VOLUME, levels);
    desc.dimension = Dimension::Tex3D;
    desc.depth = VOLUME;
    std::vector<uint8_t> level = NoiseVolume(VOLUME, 111);
    std::vector<uint8_t> pixels;
    for (uint32_t size = VOLUME;; size /= 2) {
        pixels.insert(pixels.end(), level.begin(), level.end());
        if (size == 1)
            break;
        const uint32_t half = size / 2;
        std::vector<uint8_t> next(size_t{half} * half * half);
        for (uint32_t z = 0; z < half; ++z)
            for (uint32_t y = 0; y < half; ++y)
                for (uint32_t x = 0; x < half; ++x) {
                    uint32_t sum = 0;
                    for (uint32_t k = 0; k < 8; ++k)
                        sum += level[((size_t{2 * z + (k >> 2)} * size) + 2 * y + ((k >> 1) & 1)) * size + 2 * x +
                                     (k & 1)];
                    next[(size_t{z} * half + y) * half + x] = static_cast<uint8_t>((sum + 4) / 8);
                }
        level = std::move(next);
    }
    out.Save("fx_noise_volume.dds", desc, pixels);

    // Tyre tracks: the tread pressed into the ground, u across the tyre (its
    // edges fade out), v along the track (the pattern repeats). Tractor tyres
    // leave wide chevron lugs, small tyres fine cross bars.
    const auto tread = [](uint32_t size, uint32_t lugs, bool chevron) {
        Image image(size, size);
        for (uint32_t y = 0; y < size; ++y)
            for (uint32_t x = 0; x < size; ++x) {
                const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
                const float across = std::fabs(u - 0.5f) * 2.0f;
                const float shift = chevron ? 0.35f * across : 0.0f;
                const float along = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * static_cast<float>(lugs);
                const bool lug = std::fmod(along + shift, 1.0f) < 0.45f;
                const float edge = std::clamp((1.0f - across) / 0.2f, 0.0f, 1.0f);
                const float alpha = edge * (lug ? 0.85f : 0.45f);
                image.At(x, y) = lug ? Rgba8{46, 34, 22, 0} : Rgba8{74, 58, 40, 0};
                image.At(x, y).a = static_cast<uint8_t>(std::lround(alpha * 255.0f));
            }
        return image;
    };
    out.Save2D("special_tire_tractor.dds", FMT_BC3_UNORM, tread(64, 4, true));
    out.Save2D("special_tire.dds", FMT_BC3_UNORM, tread(64, 8, false));

    WriteGroundDecalTextures(out);
    WriteSpriteTextures(out);
}

} // namespace

// The sky: the hour skies the hour records and the console name, the
// cloudy skies, the stars, the translucent cloud layer; the rivers' waves.
void WriteSkyTextures(TextureFolder& out)
{
    struct strSky {
        const char* name;
        SkyLook look;
    };
    static constexpr strSky SKIES[] = {
        {"sky_night.dds", {{6, 9, 22}, {24, 30, 52}, {24, 30, 52}, 0.0f, 0.0f}},
        {"sky_morning.dds", {{74, 124, 196}, {226, 196, 170}, {255, 172, 96}, 0.25f, 0.8f}},
        {"sky_noon.dds", {{58, 118, 214}, {182, 208, 236}, {182, 208, 236}, 0.0f, 0.0f}},
        {"sky_evening.dds", {{62, 92, 164}, {232, 176, 138}, {255, 124, 64}, 0.75f, 0.9f}},
        {"sky_storm.dds", {{68, 74, 84}, {118, 124, 130}, {118, 124, 130}, 0.0f, 0.0f}},
        {"zachodzace.dds", {{40, 52, 112}, {248, 144, 84}, {255, 92, 40}, 0.75f, 1.0f}},
    };
    for (const strSky& sky : SKIES)
        out.Save2D(sky.name, FMT_BC1_UNORM, HourSkyPicture(256, 128, sky.look));
    out.Save2D("sky_cloudy.dds", FMT_BC1_UNORM, CloudySkyPicture(256, 128, false, 211));
    out.Save2D("sky_cloudy_night.dds", FMT_BC1_UNORM, CloudySkyPicture(256, 128, true, 212));
    out.Save2D("sky_stars.dds", FMT_BC1_UNORM, StarsPicture(1024, 213));
    out.Save2D("tc_clouds.dds", FMT_BC3_UNORM, CloudLayerPicture(256, 214));
    out.Save2D("water_normal.dds", FMT_B8G8R8A8_UNORM, WaterNormalPicture(128, 215), true, false, true);
}

// The repeated scenery: the pine's needles and bark, and the billboard atlas
// "multiple_objects.dds" with its normal map (the atlas the repeated objects'
// billboards are drawn from, the pine in cell (0, 0), the bush in (1, 0)).
void WriteSceneryTextures(TextureFolder& out)
{
    const Picture needles = PineNeedlesPicture(128);
    out.Save2D("pine_needles.dds", FMT_BC1_UNORM, needles.colour);
    out.SaveNormalMap("pine_needles_normal.dds", FMT_BC7_UNORM, needles.height, 3.0f);
    const Picture bark = PineBarkPicture(128);
    out.Save2D("pine_bark.dds", FMT_BC1_UNORM, bark.colour);
    out.SaveNormalMap("pine_bark_normal.dds", FMT_BC7_UNORM, bark.height, 4.0f);
    const Picture atlas = SceneryAtlasPicture(512);
    out.Save2D("multiple_objects.dds", FMT_BC3_UNORM, atlas.colour, true, true);
    out.SaveNormalMap("multiple_objects_normal.dds", FMT_BC7_UNORM, atlas.height, 3.0f);
}

// The rain's two sprites: the line's drop streak (narrow and tall, as the
// line's quad) and the sheet's faint streaks.
void WriteRainTextures(TextureFolder& out)
{
    out.Save2D("spr_deszcz_kropla.dds", FMT_B8G8R8A8_UNORM, RainStreakPicture(8, 64));
    out.Save2D("spr_deszcz.dds", FMT_B8G8R8A8_UNORM, RainSheetPicture(1024, 256, 431));
}

// The sun's lens flares ("scripts\lensflares\lensflare_dzien.txt").
void WriteFlareTextures(TextureFolder& out)
{
    out.Save2D("flara_slonce.dds", FMT_B8G8R8A8_UNORM, SunGlowPicture(128));
    out.Save2D("flara_pierscien.dds", FMT_B8G8R8A8_UNORM, FlareRingPicture(128));
    out.Save2D("flara_krazek.dds", FMT_B8G8R8A8_UNORM, FlareDiscPicture(64));
    out.Save2D("flara_szesciokat.dds", FMT_B8G8R8A8_UNORM, FlareHexagonPicture(64));
}

// The blowing leaves and litter: the atlas "liscie_smieci.dds" (16 x 8 cells
// of 32 texels, see-through around each piece).
void WriteLeafTextures(TextureFolder& out)
{
    out.Save2D("liscie_smieci.dds", FMT_BC3_UNORM, LeafAtlasPicture(32));
}
namespace {

// The power-line cables ("SlupMgr.tga"): dark twisted steel, u across the
// cable with a faint highlight along its middle and its edges a little see-
// through, v along it with the strands' slant.
void WritePowerLineTextures(TextureFolder& out)
{
    constexpr uint32_t SIZE = 32;
    Image image(SIZE, SIZE);
    for (uint32_t y = 0; y < SIZE; ++y)
        for (uint32_t x = 0; x < SIZE; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(SIZE);
            const float across = std::fabs(u - 0.5f) * 2.0f;
            const bool strand = (x + y) % 8 < 2;
            const int shade = 44 + static_cast<int>(std::lround(14.0f * (1.0f - across))) - (strand ? 10 : 0);
            const uint8_t c = static_cast<uint8_t>(std::clamp(shade, 0, 255));
            image.At(x, y) = Rgba8{c, c, static_cast<uint8_t>(c + 4), static_cast<uint8_t>(across > 0.9f ? 190 : 255)};
        }
    out.Save2D("SlupMgr.dds", FMT_B8G8R8A8_UNORM, image);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_textures <game folder>\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/textures";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "make_textures: cannot create %s\n", folder.c_str());
        return 1;
    }
    TextureFolder out(folder);
    WriteUtilityTextures(out);
    WriteAmbientCube(out);
    WriteTerrainTextures(out);
    WriteFarmTextures(out);
    WriteFieldGroundTextures(out);
    WriteYardTextures(out);
    WriteEffectTextures(out);
    WriteSkyTextures(out);
    WriteSceneryTextures(out);
    WriteRainTextures(out);
    WriteFlareTextures(out);
    WriteLeafTextures(out);
    WritePowerLineTextures(out);
    if (!out.Ok())
        return 1;
    std::printf("make_textures: %d textures in %s\n", out.Written(), folder.c_str());
    return 0;
}
