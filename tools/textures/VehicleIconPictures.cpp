// Side views facing right: a body, a cab with its window and the wheels,
// each kind in its own colour and shape so that the pictures tell apart.
#include "tools/textures/VehicleIconPictures.h"
#include "tools/textures/Drawing.h"
#include "tools/textures/Pictures.h"

namespace ddsw {

namespace {

// The drawing functions below place their shapes by fixed pixel numbers meant for this size, with
// y growing downwards. Changing it alone would not scale them.
constexpr uint32_t SIZE = 64;
constexpr Rgba8 CLEAR{0, 0, 0, 0};
constexpr Rgba8 TYRE{30, 30, 32, 255};
constexpr Rgba8 HUB{200, 200, 190, 255};
constexpr Rgba8 GLASS{150, 200, 230, 255};
constexpr Rgba8 STEEL{120, 124, 130, 255};

// The hub is drawn second because it lies over the tyre; a radius of 10 gives a hub of 4.
void Wheel(Image& image, float cx, float cy, float radius)
{
    FillDisc(image, cx, cy, radius, TYRE);
    FillDisc(image, cx, cy, radius * 0.4f, HUB);
}

// Later shapes cover earlier ones, so the glass follows the cab and the wheels come last to
// overlap the body. The wheels end at nearly the same depth, 46 + 14 = 60 and 50 + 9 = 59, as if
// on level ground.
Image Tractor(Rgba8 paint)
{
    Image image = SolidPicture(SIZE, CLEAR);
    FillRect(image, 26, 30, 58, 42, paint);   // bonnet
    FillRect(image, 10, 14, 30, 42, paint);   // cab
    FillRect(image, 13, 17, 27, 28, GLASS);
    Wheel(image, 18.0f, 46.0f, 14.0f);
    Wheel(image, 50.0f, 50.0f, 9.0f);
    return image;
}

Image Combine(Rgba8 paint)
{
    Image image = SolidPicture(SIZE, CLEAR);
    FillRect(image, 6, 20, 50, 46, paint);    // body and grain tank
    FillRect(image, 36, 8, 54, 22, paint);    // cab
    FillRect(image, 40, 11, 52, 19, GLASS);
    FillRect(image, 52, 40, 63, 50, STEEL);   // header
    Wheel(image, 40.0f, 50.0f, 12.0f);
    Wheel(image, 14.0f, 54.0f, 7.0f);
    return image;
}

// Draws over a finished tractor, so any change to the tractor's shape also shows here and the arm
// must still start at its cab.
Image Loader(Rgba8 paint)
{
    Image image = Tractor(paint);
    DrawLine(image, 30.0f, 20.0f, 56.0f, 40.0f, 4.0f, STEEL);   // the arm
    FillRect(image, 54, 36, 63, 50, STEEL);                     // the grab
    return image;
}

Image BushHarvester(Rgba8 paint)
{
    Image image = SolidPicture(SIZE, CLEAR);
    // The top beam and two legs leave the space between x 16 and 48 clear.
    FillRect(image, 8, 10, 56, 18, paint);    // the straddling frame
    FillRect(image, 8, 10, 16, 52, paint);
    FillRect(image, 48, 10, 56, 52, paint);
    FillRect(image, 44, 2, 60, 12, GLASS);    // cab
    Wheel(image, 12.0f, 54.0f, 8.0f);
    Wheel(image, 52.0f, 54.0f, 8.0f);
    return image;
}

Image Pickup(Rgba8 paint)
{
    Image image = SolidPicture(SIZE, CLEAR);
    FillRect(image, 4, 32, 60, 46, paint);    // body and load bed
    FillRect(image, 30, 20, 50, 32, paint);   // cab
    FillRect(image, 34, 23, 48, 31, GLASS);
    Wheel(image, 16.0f, 48.0f, 8.0f);
    Wheel(image, 48.0f, 48.0f, 8.0f);
    return image;
}

} // namespace

// Some kinds share a silhouette and differ only in paint, so those colours must stay distinct.
std::vector<strHudPicture> VehicleIconPictures()
{
    return {
        {"vehicle_icon_tractor.dds", Tractor(Rgba8{200, 40, 30, 255})},
        {"vehicle_icon_tractor_big.dds", Tractor(Rgba8{40, 130, 60, 255})},
        {"vehicle_icon_loader.dds", Loader(Rgba8{220, 150, 30, 255})},
        {"vehicle_icon_combine.dds", Combine(Rgba8{60, 150, 50, 255})},
        {"vehicle_icon_combine_big.dds", Combine(Rgba8{210, 190, 40, 255})},
        {"vehicle_icon_bush_harvester.dds", BushHarvester(Rgba8{60, 90, 180, 255})},
        {"vehicle_icon_pickup.dds", Pickup(Rgba8{90, 100, 120, 255})},
    };
}

} // namespace ddsw
