#pragma once
// Mixer: a tree of named groups under "Master", each with a volume in decibels
// exposed as a named parameter ("MasterVolume", "CockpitVolume", ...). A source
// plays into one group; what it hears is the product of the gains from its group
// up to Master. -80 dB or below is silence. The same mixer serves every backend.
// Authored in content as a MixerAsset:
//   {"groups": [{"name": "Cockpit"}, {"name": "Engines", "parent": "External", "volume": -3}]}

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/DataAsset.h"
#include "platform/core/Fields.h"

namespace propwash {

struct MixerGroupDef {
    void Reflect(Fields& f) { f("name", name)("parent", parent)("parameter", parameter)("volume", volume); }

    std::string name;
    std::string parent = "Master";
    std::string parameter;  ///< empty: name + "Volume"
    float volume = 0;       ///< dB
};

class MixerAsset final : public DataAsset {
public:
    void Reflect(Fields& f) override { f("groups", groups); }
    std::vector<MixerGroupDef> groups;
};

class Mixer {
public:
    static constexpr float silentDb = -80;  ///< dB at and below which a group is silent
    static constexpr int master = 0;        ///< index of the Master group

    Mixer();

    /// Adds a group under `parent`, its volume exposed as `parameter` (empty: name +
    /// "Volume"). False (logged) for a duplicate name or parameter or an unknown parent.
    bool AddGroup(std::string name, std::string_view parent = "Master", std::string parameter = {}, float volumeDb = 0);
    /// Adds the groups of an authored layout, in order (a parent before its children).
    void Apply(const MixerAsset& layout);
    /// The group's index, or -1.
    int GroupIndex(std::string_view name) const;
    /// The group's index, or Master's for an empty name; an unknown name is logged once
    /// and falls back to Master.
    int ResolveGroup(std::string_view name) const;
    int groupCount() const { return int(groups_.size()); }
    const std::string& GroupName(int index) const;

    /// Sets a parameter in dB (non-finite values refused). An unknown name is logged once; false.
    bool SetFloat(std::string_view parameter, float dB);
    /// The parameter's value in dB; false (and `dB` untouched) for an unknown name.
    bool GetFloat(std::string_view parameter, float& dB) const;
    /// Linear gain of group `index` through its parents; 0 for an unknown index.
    float Gain(int index) const;

    static float DbToGain(float dB);
    /// dB of a linear gain; silentDb for 0 or less.
    static float GainToDb(float gain);

private:
    struct Group {
        std::string name;
        std::string parameter;
        int parent;    ///< -1 for Master
        float volume;  ///< dB
    };
    int ParameterIndex(std::string_view parameter) const;
    void WarnOnce(const std::string& key, const std::string& message) const;

    std::vector<Group> groups_;
    mutable std::set<std::string, std::less<>> warned_;
};

}  // namespace propwash
