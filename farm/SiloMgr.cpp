// The silos: registering silo objects, buying bin upgrades and the goods
// that reach the silos (harvests, falling goods, the starting stock).
#include "farm/SiloMgr.h"

#include "core/base/Log.h"
#include "core/base/Orientation.h"
#include "core/base/TextCase.h"
#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "core/objects/ObjectOps.h"
#include "physics/cargo/CapacityShare.h"
#include "ui/Menu.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr int32_t MIN_SILO_RANGE = 10;          // an object's range below this is no silo
constexpr float HOME_RANGE = 180.0f;            // horizontal, from "home"
constexpr float STARTING_STOCK = 5000.0f;
constexpr float POUR_UNIT = 5.0f;
constexpr float POUR_RANGE = 9.0f;              // kinds 0-10, horizontal, strictly less
constexpr float POUR_RANGE_OTHER = 10.0f;       // any other kind
constexpr int32_t POUR_RANGE_LAST_KIND = 10;
constexpr float PARKING_RANGE = 3.0f;
constexpr uint32_t WARNING_SILO_FULL = 17;
constexpr float WARNING_SECONDS = 5.0f;
constexpr int32_t ROOT_CROP_FIRST = 8;          // potatoes; 9 beets
constexpr int32_t NOT_STORED_FIRST = 6;         // 6 and 7 are stored nowhere
constexpr float PI = 3.14159265f;

constexpr const char* SILO_FILE = "silo_base";
constexpr const char* STORE_FILE = "beets_storage";

// The goods of the bins, for the purchase line and the mesh files.
constexpr const char* BIN_GOODS[SILO_BINS] = {"wheat", "corn", "barley", "rape", "pea", "soya"};

// The table index of a registered silo object, -1 when it is not one.
int32_t FindEntry(HOBJECT object)
{
    for (uint32_t i = 0; i < SiloMgr::m_dwSilo && i < static_cast<uint32_t>(MAX_SILO); ++i)
        if (SiloMgr::m_Silos[i].hSilo == object)
            return static_cast<int32_t>(i);
    return -1;
}

bool IsRootCropKind(int32_t kind) { return kind == ROOT_CROP_FIRST || kind == ROOT_CROP_FIRST + 1; }

// The contents of a kind grow; above the capacity they are held there and
// the HUD's silo-full warning comes up.
void AddContents(strSilo& silo, int32_t kind, double amount)
{
    float& contents = silo.fContents[kind];
    contents = static_cast<float>(contents + amount);
    if (contents > silo.fCapacity[kind]) {
        contents = silo.fCapacity[kind];
        Panel.m_dwWarning = WARNING_SILO_FULL;
        Panel.m_fWarningTime = WARNING_SECONDS;
    }
}

// The bin's upgrade mesh at the silo's socket "1"-"6": the socket's place
// and the silo's orientation, bins 0-2 turned round about its up axis.
void PlaceUpgradeMesh(HOBJECT silo, HOBJECT mesh, int32_t bin)
{
    char socket[2] = {static_cast<char>('1' + bin), 0};
    vm::Float3 position = silo->vPosition;
    strOrientation orientation;
    if (!GetObjectSocket(silo, socket, &position, &orientation)) {
        char quoted[8];
        std::snprintf(quoted, sizeof(quoted), "\"%s\"", socket);
        char line[256];
        std::snprintf(line, sizeof(line), "%s%s%s%s", "FAILED to read socket ", quoted, " from ", silo->szFileName);
        LogLine(line);
        InitOrientation(&orientation);
    }
    if (bin <= 2) {
        const vm::Float3 up = orientation.vUp;
        RotateOrientationAxis(&up, &orientation, PI);
    }
    if (mesh)
        Engine.SetObjectTransform(mesh, &position, &orientation, false, true);
    char line[160];
    std::snprintf(line, sizeof(line), "%s(%.2f, %.2f, %.2f)", "Dodany upgrade umieszczono w ", position.x, position.y,
                  position.z);
    LogLine(line);
}

} // namespace

void SiloMgr::RegisterSilo(HOBJECT object)
{
    if (!object || !object->bActive || object->ObjectType != OBJECT_MESH || object->bVegetation ||
        object->iLightRange < MIN_SILO_RANGE)
        return;
    if (m_dwSilo >= static_cast<uint32_t>(MAX_SILO)) {
        LogLine("MAX_SILO exceeded!");
        return;
    }
    const bool silo = ContainsNoCase(object->szFileName, SILO_FILE);
    const bool store = ContainsNoCase(object->szFileName, STORE_FILE);
    if (!silo && !store)
        return;
    const HOBJECT home = Engine.FindObjectByName("home", false, false);
    if (home && HorizontalDistance(home->vPosition, object->vPosition) > HOME_RANGE) {
        LogStr2("Za daleko od home - odrzucam rejestracje silo ", object->szName);
        return;
    }
    if (FindEntry(object) >= 0) {
        LogStr2("Juz zarejestrowany - odrzucam rejestracje silo ", object->szName);
        return;
    }
    strSilo& entry = m_Silos[m_dwSilo];
    vm::Float3 parking;
    if (!GetObjectSocket(object, "parking", &parking, nullptr)) {
        LogStr2(object->szFileName, " - Silo failed to read socket parking");
        return;
    }
    entry = strSilo{};
    entry.vParking = parking;
    if (silo)
        m_iMainSilo = static_cast<int32_t>(m_dwSilo);
    LogStr4("Rejestruje silos ", "\"", object->szName, "\".");
    entry.bRootCropStore = store ? 1 : 0;
    object->bKeep = 1;   // never streamed out by distance
    entry.hSilo = object;
    ++m_dwSilo;
}

bool SiloMgr::Dokup(HOBJECT silo, int32_t bin, int32_t upgrade)
{
    // A bin or upgrade below 0 comes only from the network's sync: refused
    // with the line of its upper bound, like one above it.
    if (bin < 0 || bin >= SILO_BINS) {
        LogLine("SiloMgr.Dokup - wychodze bo dwJaki>5");
        return false;
    }
    if (upgrade < 0 || upgrade >= SILO_UPGRADES) {
        LogLine("SiloMgr.Dokup - wychodze bo dwUpgrade>3");
        return false;
    }
    if (!silo) {
        LogLine("SiloMgr.Dokup - wychodze bo !hSilo");
        return false;
    }
    const int32_t index = FindEntry(silo);
    if (index < 0) {
        LogLine("SiloMgr.Dokup - wychodze bo dw>=m_dwSilo");
        return false;
    }
    strSilo& entry = m_Silos[index];
    if (entry.bRootCropStore) {
        LogLine("SiloMgr.Dokup - wychodze bo ziemniaczany");
        return false;
    }
    char line[160];
    std::snprintf(line, sizeof(line), "Silo dokupuje %s, upgrade %i.", BIN_GOODS[bin], upgrade);
    LogLine(line);

    char file[OBJECT_FILE_NAME];
    std::snprintf(file, sizeof(file), "prefabs\\world\\buildings\\silo_%s_%d_nocenter.x", BIN_GOODS[bin], upgrade + 1);
    if (entry.hUpgradeMesh[bin]) {
        Engine.DeleteObject(entry.hUpgradeMesh[bin]);
        entry.hUpgradeMesh[bin] = nullptr;
    }
    const HOBJECT mesh = Engine.AddObjectFromFile(OBJECT_MESH, file, OBJECT_DEFAULT_FLAGS, 0, nullptr, nullptr, nullptr);
    entry.hUpgradeMesh[bin] = mesh;
    LogStr2(mesh ? "Stworzono " : "Nie stworzono ", file);

    PlaceUpgradeMesh(silo, mesh, bin);
    entry.iUpgrade[bin] = upgrade;
    entry.fCapacity[bin] = SILO_BIN_CAPACITY[upgrade];
    entry.iLevel[bin] = upgrade;
    return true;
}

void SiloMgr::SetStartingStock(HOBJECT silo, int32_t kind)
{
    const int32_t index = silo ? FindEntry(silo) : -1;
    if (index >= 0 && kind >= 0 && kind < SILO_GOODS)
        m_Silos[index].fContents[kind] = STARTING_STOCK;
}

void SiloMgr::AddHarvest(double amount, int32_t kind)
{
    const bool grain = kind >= 0 && kind < SILO_BINS;
    if (!grain && !IsRootCropKind(kind))
        return;
    for (uint32_t i = 0; i < m_dwSilo; ++i) {
        strSilo& silo = m_Silos[i];
        if (silo.hSilo && (silo.bRootCropStore != 0) == !grain)
            AddContents(silo, kind, amount);
    }
}

bool SiloMgr::PourAt(const vm::Float3& point, int32_t kind)
{
    const float range = kind >= 0 && kind <= POUR_RANGE_LAST_KIND ? POUR_RANGE : POUR_RANGE_OTHER;
    for (uint32_t i = 0; i < m_dwSilo; ++i) {
        strSilo& silo = m_Silos[i];
        if (!silo.hSilo || !(HorizontalDistance(silo.vParking, point) < range))
            continue;
        const bool ordinaryKind = kind >= 0 && kind <= NOT_STORED_FIRST;
        if ((ordinaryKind && silo.bRootCropStore) || (IsRootCropKind(kind) && !silo.bRootCropStore))
            return false;
        // Kind 6 has capacity 0, so it is held at 0 with the warning; kind 7,
        // silage and any other kind change nothing but are absorbed.
        if (ordinaryKind || IsRootCropKind(kind))
            AddContents(silo, kind, POUR_UNIT);
        return true;
    }
    return false;
}

bool SiloMgr::IsNearParking(const vm::Float3& point, bool rootCropStore)
{
    for (uint32_t i = 0; i < m_dwSilo; ++i) {
        const strSilo& silo = m_Silos[i];
        if (silo.hSilo && (silo.bRootCropStore != 0) == rootCropStore &&
            HorizontalDistance(silo.vParking, point) < PARKING_RANGE)
            return true;
    }
    return false;
}

bool SiloMgr::IsRootCropStore(uint32_t index)
{
    return index < m_dwSilo && index < static_cast<uint32_t>(MAX_SILO) && m_Silos[index].bRootCropStore;
}

double SiloMgr::FillShare(uint32_t index, int32_t kind)
{
    if (index >= static_cast<uint32_t>(MAX_SILO) || kind < 0 || kind >= SILO_GOODS)
        return 0.0;
    return CapacityShare(m_Silos[index].fContents[kind], m_Silos[index].fCapacity[kind]);
}

void SiloMgr::ReleaseAll()
{
    for (uint32_t i = 0; i < m_dwSilo && i < static_cast<uint32_t>(MAX_SILO); ++i)
        for (HOBJECT mesh : m_Silos[i].hUpgradeMesh)
            if (mesh)
                Engine.DeleteObject(mesh);
    for (strSilo& silo : m_Silos)
        silo = strSilo{};
    m_dwSilo = 0;
}
