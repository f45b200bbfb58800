/*
 * Asks CStations for the current station and turns its kind into prompt text.
 */
#include "ui/StationPrompt.h"

#include "farm/Stations.h"

namespace StationPrompt {

const char* Text()
{
    int32_t kind = STATION_NONE;
    if (!CStations::GetCurrentStation(&kind))
        return "";
    return CStations::GetStationPrompt(kind);
}

} // namespace StationPrompt
