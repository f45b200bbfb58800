// A game controller whose state the test sets, and which records what the
// engine does with its force-feedback effects.
#pragma once

#include "platform/input/Joystick.h"

#include <memory>
#include <string>
#include <vector>

namespace testjoy {

// What happened to the effects of all scripted devices, in order: "create
// <kind>", "start <n> x<iterations>", "stop <n>", "release <n>", with n the
// effect's creation number.
struct EffectLog {
    // One log may serve several devices, which keeps their lines in a single order.
    std::vector<std::string> lines;
    // Raised before use, so the first effect is number 1. The number runs across all devices that
    // share the log.
    int created = 0;
    void Add(const std::string& line) { lines.push_back(line); }
    // Only a match at the very start of a line counts. "start 1" also matches "start 12 x1"; with
    // the blank after the number it means effect 1 alone.
    int Count(const std::string& prefix) const
    {
        int n = 0;
        for (const std::string& l : lines)
            n += l.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
};

// Holds a plain pointer to the log and writes to it even in its destructor, so the log must
// outlive every effect made with it.
class RecordedEffect final : public plat::ForceEffect {
public:
    RecordedEffect(EffectLog* log, int number) : m_Log(log), m_Number(number) {}
    ~RecordedEffect() override { m_Log->Add("release " + std::to_string(m_Number)); }
    bool Start(uint32_t iterations) override
    {
        // The count follows the "x" directly: "start 2 x3", or "start 2 xendless" for endless
        // repeat.
        m_Log->Add("start " + std::to_string(m_Number) + " x" +
                   (iterations == plat::FORCE_REPEAT_ENDLESS ? std::string("endless") : std::to_string(iterations)));
        return true;
    }
    void Stop() override { m_Log->Add("stop " + std::to_string(m_Number)); }

private:
    EffectLog* m_Log;
    int m_Number;
};

inline const char* KindName(plat::ForceEffectKind kind)
{
    // Indexed by the enum's value, so the names must stay in the order of ForceEffectKind and a
    // new kind needs its name at the same place. The index is not checked.
    static const char* const NAMES[] = {"constant", "ramp",   "sine",   "triangle", "sawtoothup",
                                        "sawtoothdown", "spring", "damper", "inertia",  "friction"};
    return NAMES[static_cast<int>(kind)];
}

// The test sets the public fields to steer what the device answers, and reads them back to see
// what the engine asked of it.
class ScriptedJoystick final : public plat::JoystickDevice {
public:
    // A null name is remembered apart from the empty one, because a std::string can't be built
    // from null; ProductName then returns null again. Without a log the device creates no effects.
    // The log is not owned.
    explicit ScriptedJoystick(const char* name, bool slider = false, EffectLog* log = nullptr)
        : m_Name(name ? name : ""), m_bNamed(name != nullptr), m_Log(log)
    {
        for (uint32_t id = 0; id < 4; ++id)
            m_Objects.push_back({id, true, false});
        if (slider)
            m_Objects.push_back({4, true, true});
        // Comes last with id 5. Without a slider it sits at index 4, so an object's index and id
        // can differ.
        m_Objects.push_back({5, false, false});
    }

    const char* ProductName() const override { return m_bNamed ? m_Name.c_str() : nullptr; }
    int ObjectCount() const override { return static_cast<int>(m_Objects.size()); }
    // The index must be from 0 to ObjectCount() - 1.
    plat::JoystickObject Object(int index) const override { return m_Objects[static_cast<size_t>(index)]; }
    // The range is recorded even when the call is set to fail, so a test can see the attempt.
    bool SetAxisRange(uint32_t id, int32_t minimum, int32_t maximum) override
    {
        ranges.push_back({static_cast<int32_t>(id), minimum, maximum});
        return !refuseRanges;
    }
    // Counts every call, also when already acquired. It does not clear lost, so Poll keeps failing
    // until the test resets that flag.
    bool Acquire() override
    {
        ++acquisitions;
        acquired = true;
        return true;
    }
    void Unacquire() override { acquired = false; }
    bool Poll() override { return acquired && !lost; }
    // Hands out a copy of the state whether or not the device is acquired.
    bool ReadState(plat::JoystickState* out) override
    {
        *out = state;
        return true;
    }
    // A refused effect gets neither a number nor a log line. A created one belongs to the caller,
    // and its "release" line appears when the caller drops it.
    std::unique_ptr<plat::ForceEffect> CreateEffect(const plat::ForceEffectDesc& desc) override
    {
        if (!m_Log || refuseEffects)
            return nullptr;
        const int number = ++m_Log->created;
        m_Log->Add(std::string("create ") + KindName(desc.kind) + " " + std::to_string(number));
        return std::make_unique<RecordedEffect>(m_Log, number);
    }

    struct Range {
        int32_t id, minimum, maximum;
    };
    plat::JoystickState state;
    std::vector<Range> ranges;
    bool refuseRanges = false;
    bool refuseEffects = false;
    bool acquired = false;
    bool lost = false;
    int acquisitions = 0;

private:
    std::string m_Name;
    bool m_bNamed;
    EffectLog* m_Log;
    std::vector<plat::JoystickObject> m_Objects;
};

} // namespace testjoy
