#include "main/MissionFile.h"

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/settings/Settings.h"

namespace propwash {
namespace {

enum class KeyType { Int, Float, Unknown };

KeyType TypeOfKey(const std::string& key) {
    static const char* ints[] = {"SquadronsAmount", "War", "Winter", "TargetFrameRate", "Quality"};
    static const char* floats[] = {"Hour"};
    for (auto* k : ints)
        if (key == k) return KeyType::Int;
    for (auto* k : floats)
        if (key == k) return KeyType::Float;
    static const std::regex squadron(
        R"(Squadron(0|[1-9][0-9]*)(Team|Aircraft|Amount|Player|Airfield|PosX|PosY|PosZ|Heading))");
    std::smatch m;
    if (std::regex_match(key, m, squadron)) {
        std::string suffix = m[2];
        return suffix.rfind("Pos", 0) == 0 || suffix == "Heading" ? KeyType::Float : KeyType::Int;
    }
    return KeyType::Unknown;
}

}  // namespace

std::optional<MissionFile> MissionFile::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error(Cat(path, ": the mission file cannot be read"));
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    Json j = Json::parse(text.str(), nullptr, false, true);
    if (j.is_discarded()) {
        Log::Error(Cat(path, ": the mission file is not valid JSON"));
        return std::nullopt;
    }
    LoadContext ctx(path, nullptr);
    if (!j.is_object() || !j.contains("map") || !j["map"].is_string()) {
        ctx.Error("expected {\"map\": content path of the map, \"keys\": {...}}");
        return std::nullopt;
    }
    MissionFile m;
    m.map = j["map"].get<std::string>();
    m.keys = j.value("keys", Json::object());
    if (!m.keys.is_object()) {
        auto s = ctx.Enter("keys");
        ctx.Error("expected an object of mission keys");
        return std::nullopt;
    }
    return m;
}

void MissionFile::WriteKeys(Settings& settings, const std::string& file) const {
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        const std::string& key = it.key();
        if (IsCommentKey(key)) continue;
        const Json& v = it.value();
        KeyType type = TypeOfKey(key);
        if (type == KeyType::Unknown) Log::Warning(Cat(file, ": /keys/", key, ": not a mission key the game reads"));
        bool whole = v.is_number_integer() || (v.is_number_float() && std::floor(v.get<double>()) == v.get<double>() &&
                                               std::fabs(v.get<double>()) < 2e9);
        if (v.is_number() && type == KeyType::Int && whole)
            settings.SetInt(key, int(v.get<double>()));
        else if (v.is_number() && type != KeyType::Int && !(type == KeyType::Unknown && v.is_number_integer()))
            settings.SetFloat(key, v.get<float>());
        else if (v.is_number_integer())
            settings.SetInt(key, v.get<int>());
        else if (v.is_number())
            settings.SetFloat(key, v.get<float>());
        else if (v.is_string())
            settings.SetString(key, v.get<std::string>());
        else if (v.is_boolean())
            settings.SetInt(key, v.get<bool>() ? 1 : 0);
        else
            Log::Error(Cat(file, ": /keys/", key, ": expected a number or a text"));
    }
}

}  // namespace propwash
