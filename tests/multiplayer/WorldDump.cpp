/*
 * Turns a world dump into text, reads such text back, and lists the differences between two dumps.
 * Writer and reader share one layout: a line starts with its kind and its values follow by
 * position, without labels, so a column added, dropped or moved on one side must change on the
 * other too. The comparison works on the structures alone, pairing vehicles by Pesel and fields by
 * their place in the list. No state is kept between calls.
 */
#include "tests/multiplayer/WorldDump.h"

#include <cmath>
#include <map>
#include <sstream>

namespace multitest {

namespace {

// For unit quaternions the dot product is the cosine of half the angle between them, hence the
// doubling. Two rotations 6 degrees apart give cos 3 = 0.99863 and come back as 6.
float AngleDegrees(const vm::Float4& a, const vm::Float4& b)
{
    // A quaternion and its negation are the same rotation; without the absolute value such a pair
    // would read as 360 degrees apart.
    const double dot = std::fabs(double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z + double(a.w) * b.w);
    // Rounding can lift the dot product of equal rotations just over 1, where acos returns NaN.
    return static_cast<float>(2.0 * std::acos(dot > 1.0 ? 1.0 : dot) * 180.0 / 3.14159265358979);
}

} // namespace

std::string WriteWorldDump(const WorldDump& dump)
{
    std::ostringstream out;
    // Nine significant digits bring any float back exactly; the default of six would turn 1234.567
    // into 1234.57. The double cargo is rounded to nine as well.
    out.precision(9);
    out << "money " << dump.money << "\ntraffic " << dump.trafficCars << "\n";
    // The reader splits at blanks, so no string here may be empty or hold a blank: either would
    // shift the columns after it.
    for (const DumpVehicle& v : dump.vehicles)
        out << "vehicle " << v.pesel << ' ' << v.model << ' ' << v.name << ' ' << v.rear << ' ' << v.front << ' '
            << v.lift[0] << ' ' << v.lift[1] << ' ' << v.work[0] << ' ' << v.work[1] << ' ' << v.work[2] << ' '
            << v.work[3] << ' ' << v.tipping << ' ' << v.fuel << ' ' << v.cargo << ' ' << v.position.x << ' '
            << v.position.y << ' ' << v.position.z << ' ' << v.rotation.x << ' ' << v.rotation.y << ' '
            << v.rotation.z << ' ' << v.rotation.w << '\n';
    for (const DumpField& f : dump.fields)
        out << "field " << f.index << ' ' << f.bought << ' ' << f.orchard << ' ' << f.cells << '\n';
    return out.str();
}

bool ReadWorldDump(const std::string& text, WorldDump* dump)
{
    *dump = WorldDump{};
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Each line gets its own stream, so a short row fails instead of taking values from the
        // next line.
        std::istringstream row(line);
        std::string kind;
        row >> kind;
        if (kind == "money") {
            row >> dump->money;
        } else if (kind == "traffic") {
            row >> dump->trafficCars;
        } else if (kind == "vehicle") {
            DumpVehicle v;
            row >> v.pesel >> v.model >> v.name >> v.rear >> v.front >> v.lift[0] >> v.lift[1] >> v.work[0] >>
                v.work[1] >> v.work[2] >> v.work[3] >> v.tipping >> v.fuel >> v.cargo >> v.position.x >>
                v.position.y >> v.position.z >> v.rotation.x >> v.rotation.y >> v.rotation.z >> v.rotation.w;
            dump->vehicles.push_back(v);
        } else if (kind == "field") {
            DumpField f;
            row >> f.index >> f.bought >> f.orchard >> f.cells;
            dump->fields.push_back(f);
        } else if (!kind.empty()) {
            return false;
        }
        // Catches a missing or unreadable value in the row. The caller gets false, with the items
        // read so far left in the dump.
        if (row.fail())
            return false;
    }
    return true;
}

// Fuel and cargo are in the dump but are not compared.
std::vector<std::string> CompareWorldDumps(const WorldDump& a, const WorldDump& b)
{
    std::vector<std::string> faults;
    auto fault = [&](const std::string& text) { faults.push_back(text); };
    for (const WorldDump* d : {&a, &b}) {
        if (d->trafficCars)
            fault("a traffic car in a multiplayer game");
        std::map<std::string, int> seen;
        // Testing for exactly 2 reports a repeated Pesel once per world, even with three or more
        // copies.
        for (const DumpVehicle& v : d->vehicles)
            if (++seen[v.pesel] == 2)
                fault("vehicle " + v.pesel + " (" + v.name + ") twice in one world");
    }
    // Holds the second world's vehicles still unmatched. Each match removes its entry, so what
    // remains after the loop is missing in the first world.
    std::map<std::string, const DumpVehicle*> others;
    for (const DumpVehicle& v : b.vehicles)
        others[v.pesel] = &v;
    for (const DumpVehicle& v : a.vehicles) {
        const auto it = others.find(v.pesel);
        if (it == others.end()) {
            fault("vehicle " + v.pesel + " (" + v.name + ") missing in the other world");
            continue;
        }
        // Refers to the vehicle in b, not to the map's entry, so it stays valid after the erase.
        const DumpVehicle& w = *it->second;
        others.erase(it);
        const std::string who = "vehicle " + v.name + ": ";
        if (v.model != w.model || v.name != w.name)
            fault(who + "model or name " + w.model + " " + w.name);
        if (v.rear != w.rear || v.front != w.front)
            fault(who + "partners " + v.rear + "/" + v.front + " against " + w.rear + "/" + w.front);
        if (v.lift[0] != w.lift[0] || v.lift[1] != w.lift[1])
            fault(who + "lift states differ");
        for (int i = 0; i < 4; ++i)
            if (v.work[i] != w.work[i])
                fault(who + "work byte " + std::to_string(i) + " differs");
        if (v.tipping != w.tipping)
            fault(who + "tipping state differs");
        const float dx = v.position.x - w.position.x, dy = v.position.y - w.position.y,
                    dz = v.position.z - w.position.z;
        // The limit is on the straight distance, not per axis: 0.4 m off in both x and y makes
        // 0.57 m and is a fault.
        if (std::sqrt(dx * dx + dy * dy + dz * dz) > 0.5f)
            fault(who + "places " + std::to_string(std::sqrt(dx * dx + dy * dy + dz * dz)) + " m apart");
        if (AngleDegrees(v.rotation, w.rotation) > 5.0f)
            fault(who + "turned " + std::to_string(AngleDegrees(v.rotation, w.rotation)) + " degrees apart");
    }
    for (const auto& [pesel, v] : others)
        fault("vehicle " + pesel + " (" + v->name + ") missing in the first world");
    if (a.fields.size() != b.fields.size())
        fault("field counts differ");
    // Stops at the shorter list, since differing counts are reported above but do not end the
    // comparison.
    for (size_t i = 0; i < a.fields.size() && i < b.fields.size(); ++i) {
        const DumpField& f = a.fields[i];
        const DumpField& g = b.fields[i];
        if (f.bought != g.bought || f.orchard != g.orchard)
            fault("field " + std::to_string(f.index) + ": flags differ");
        if (f.cells != g.cells)
            fault("field " + std::to_string(f.index) + ": cells differ");
    }
    return faults;
}

} // namespace multitest
