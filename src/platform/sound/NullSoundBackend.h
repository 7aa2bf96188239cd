#pragma once
// NullSoundBackend: the silent backend (CI, `propwash run`). It accepts every
// call and keeps what a real backend would (each source's settings, playing and
// paused state, time in the clip, its one-shots), and Update advances time at
// the source's pitch so one-shots end and loops wrap. It makes no sound and
// applies no Doppler shift. WaveFileSoundBackend builds on it.

#include <map>
#include <vector>

#include "platform/sound/SoundBackend.h"

namespace propwash {

class NullSoundBackend : public SoundBackend {
public:
    NullSoundBackend();
    ~NullSoundBackend() override;

    SourceId CreateSource(const SourceSettings& settings) override;
    void UpdateSource(SourceId id, const SourceSettings& settings) override;
    void SetVolume(SourceId id, float volume) override;
    void SetPitch(SourceId id, float pitch) override;
    void DestroySource(SourceId id) override;

    void Play(SourceId id, double startTime = 0) override;
    void Stop(SourceId id) override;
    void Pause(SourceId id, bool paused) override;
    void PlayOneShot(SourceId id, ClipRef clip, float volumeScale = 1) override;
    bool IsPlaying(SourceId id) const override;
    double Time(SourceId id) const override;
    void SetTime(SourceId id, double seconds) override;

    void SetListener(const Transform* transform) override { listener_ = transform; }
    const Transform* listener() const override { return listener_; }
    void SetListenerPose(Vec3 position, Quat rotation) override;
    void SetListenerVolume(float volume) override;
    float listenerVolume() const override { return listenerVolume_; }

    void Update(float dt) override;
    SoundStats stats() const override;

    /// One clip playing on a source.
    struct Voice {
        ClipRef clip;
        double position = 0;    ///< frames into the clip (fractional while resampling)
        float volumeScale = 1;  ///< one-shots: the scale they were played at
        float lastGain = -1;    ///< gain at the end of the last mixed block; -1 before the first
    };
    struct Source {
        SourceSettings settings;
        int group = Mixer::master;  ///< resolved from settings.group
        Voice main;
        bool playing = false;
        bool paused = false;
        std::vector<Voice> oneShots;
        Vec3 lastPosition;   ///< m, world, at the last Update
        bool moved = false;  ///< lastPosition is set
        Vec3 velocity;       ///< m/s, from the movement between updates
    };
    /// What the backend holds for a source, or nullptr (for tests and tools).
    const Source* Find(SourceId id) const;

protected:
    Source* Lookup(SourceId id, const char* call);
    /// Moves a voice on by `frames` of its clip: a loop wraps, otherwise the end
    /// finishes it. False when it has finished.
    static bool Advance(Voice& voice, double frames, bool loop);
    /// The source's world position now.
    static Vec3 PositionOf(const Source& s);
    /// The listener's world pose now.
    void ListenerPose(Vec3& position, Quat& rotation) const;
    /// Settings with out-of-range numbers clamped (logged when not finite).
    static SourceSettings Sanitised(const SourceSettings& s);

    std::map<uint32_t, Source> sources_;
    const Transform* listener_ = nullptr;
    Vec3 listenerPosition_;
    Quat listenerRotation_;
    float listenerVolume_ = 1;

private:
    uint32_t nextId_ = 1;
};

}  // namespace propwash
