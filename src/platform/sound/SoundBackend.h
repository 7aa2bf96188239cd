#pragma once
// SoundBackend: what the game asks of the sound system. Sources are retained:
// a component creates one from its settings, updates it when they change and
// destroys it when it goes. A source that follows a Transform reads its position
// at each Update; velocities for the Doppler shift come from the movement between
// updates. Each source plays one main voice (clip, loop, start time) and any number
// of one-shots on top, all through its mixer group.
//
// Implementations: NullSoundBackend (tracks state and time, no audio),
// WaveFileSoundBackend (mixes into a buffer and writes a .wav; for tests) and
// OpenAlSoundBackend (OpenAL Soft; without a device its OpenDefault falls back to the
// null backend). The backend must outlive every scene that uses it.

#include <cstdint>
#include <string>

#include "platform/core/Math.h"
#include "platform/render/NamedEnum.h"
#include "platform/sound/Mixer.h"
#include "platform/sound/SoundClip.h"

namespace propwash {

class Transform;

/// A source's id in its backend; 0 is never used.
struct SourceId {
    uint32_t value = 0;
    explicit operator bool() const { return value != 0; }
    constexpr bool operator==(const SourceId&) const = default;
};

/// How a 3-D source fades with distance d beyond minDistance:
/// Logarithmic: gain = minDistance / d, held at its maxDistance value further out;
/// Linear: gain falls in a straight line from 1 at minDistance to 0 at maxDistance.
enum class RollOff { Logarithmic, Linear };
inline constexpr EnumName<RollOff> kRollOffNames[] = {{RollOff::Logarithmic, "Logarithmic"},
                                                      {RollOff::Linear, "Linear"}};
template <>
struct FieldTraits<RollOff> : NamedEnumTraits<RollOff, kRollOffNames> {};

/// Distance gain (0..1) of the roll-off model at `distance` m.
float RollOffGain(RollOff model, float minDistance, float maxDistance, float distance);

struct SourceSettings {
    ClipRef clip;
    bool loop = false;
    float volume = 1;        ///< 0..1
    float pitch = 1;         ///< playback rate, 1 as recorded, 2 an octave up; 0..8
    float spatialBlend = 0;  ///< 0: 2-D (no distance fade, no Doppler), 1: fully 3-D
    float dopplerLevel = 1;  ///< scales the Doppler shift; 0 for none
    RollOff rollOff = RollOff::Logarithmic;
    float minDistance = 1;                 ///< m
    float maxDistance = 500;               ///< m
    std::string group;                     ///< mixer group; empty: Master
    const Transform* transform = nullptr;  ///< where it sounds, read at each Update
    Vec3 position;                         ///< m, world; used without a transform
};

struct SoundStats {
    int sources = 0;
    int playing = 0;   ///< main voices playing (not paused)
    int oneShots = 0;  ///< one-shots still sounding
};

class SoundBackend {
public:
    virtual ~SoundBackend();

    Mixer& mixer() { return mixer_; }
    const Mixer& mixer() const { return mixer_; }

    virtual SourceId CreateSource(const SourceSettings& settings) = 0;
    /// New settings; playback state and time are kept.
    virtual void UpdateSource(SourceId id, const SourceSettings& settings) = 0;
    /// The per-frame knobs, without the rest of the settings.
    virtual void SetVolume(SourceId id, float volume) = 0;
    virtual void SetPitch(SourceId id, float pitch) = 0;
    virtual void DestroySource(SourceId id) = 0;

    /// Starts the main voice `startTime` s into the clip (wrapped into its length).
    virtual void Play(SourceId id, double startTime = 0) = 0;
    /// Stops the main voice and the one-shots; time returns to 0.
    virtual void Stop(SourceId id) = 0;
    virtual void Pause(SourceId id, bool paused) = 0;
    /// Plays `clip` once on top of whatever the source plays, at volume x volumeScale.
    virtual void PlayOneShot(SourceId id, ClipRef clip, float volumeScale = 1) = 0;
    /// The main voice plays and is not paused.
    virtual bool IsPlaying(SourceId id) const = 0;
    /// s into the main voice's clip.
    virtual double Time(SourceId id) const = 0;
    virtual void SetTime(SourceId id, double seconds) = 0;

    /// The listener follows this transform (nullptr: it stands at its fixed pose).
    virtual void SetListener(const Transform* transform) = 0;
    virtual const Transform* listener() const = 0;
    /// The listener's pose when it follows no transform.
    virtual void SetListenerPose(Vec3 position, Quat rotation) = 0;
    /// Scales everything heard, 0..1.
    virtual void SetListenerVolume(float volume) = 0;
    virtual float listenerVolume() const = 0;

    /// Advances playback by `dt` s of real time: one-shots end, loops wrap.
    virtual void Update(float dt) = 0;
    virtual SoundStats stats() const = 0;

protected:
    Mixer mixer_;
};

}  // namespace propwash
