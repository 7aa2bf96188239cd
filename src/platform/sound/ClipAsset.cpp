#include "platform/sound/ClipAsset.h"

#include "platform/assets/Assets.h"
#include "platform/sound/ToneGenerator.h"
#include "platform/sound/WaveFile.h"

namespace propwash {

bool FieldTraits<ClipRef>::Read(ClipRef& v, const Json& j, LoadContext& ctx) {
    if (j.is_null()) {
        v.reset();
        return true;
    }
    if (j.is_string()) {
        const std::string& path = j.get_ref<const std::string&>();
        if (!ctx.assets()) {
            ctx.Error("a sound file path needs the content folder, and none is loaded");
            return false;
        }
        auto file = ctx.assets()->FilePath(path, ".wav");
        std::optional<SoundClip> clip = file ? ReadWav(*file) : std::nullopt;
        if (!clip) {
            ctx.Error("sound \"" + path + "\" could not be read");
            return false;
        }
        clip->name = path;
        v = std::make_shared<const SoundClip>(std::move(*clip));
        return true;
    }
    if (!j.is_object()) {
        ctx.Error(std::string("expected a sound file path or a tone, found ") + detail::JsonTypeName(j));
        return false;
    }
    ToneSpec tone;
    bool ok = Fields::Load(tone, j, ctx);
    v = std::make_shared<const SoundClip>(ToneGenerator::Make(tone));
    return ok;
}

void FieldTraits<ClipRef>::Write(const ClipRef& v, Json& out) {
    if (!v)
        out = nullptr;
    else
        out = v->name;
}

}  // namespace propwash
