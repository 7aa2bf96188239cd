#include "platform/sound/SoundSource.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace propwash {

void SoundSource::Reflect(Fields& f) {
    SourceSettings& s = settings_;
    f("clip", s.clip)("loop", s.loop)("volume", s.volume)("pitch", s.pitch)("playOnAwake", playOnAwake_);
    f("startTime", startTime_)("spatialBlend", s.spatialBlend)("dopplerLevel", s.dopplerLevel);
    f("rollOff", s.rollOff)("minDistance", s.minDistance)("maxDistance", s.maxDistance)("group", s.group);
}

SoundBackend* SoundSource::backend() const { return scene().services().sound; }

SourceSettings SoundSource::Settings() const {
    SourceSettings s = settings_;
    s.transform = &gameObject().transform();
    return s;
}

void SoundSource::Push() {
    if (SoundBackend* b = backend(); b && id_) b->UpdateSource(id_, Settings());
}

void SoundSource::OnEnable() {
    SoundBackend* b = backend();
    if (!b) return;
    id_ = b->CreateSource(Settings());
    if (playOnAwake_) b->Play(id_, startTime_);
}

void SoundSource::OnDisable() {
    if (SoundBackend* b = backend(); b && id_) b->DestroySource(id_);
    id_ = {};
}

void SoundSource::Play() { Play(startTime_); }

void SoundSource::Play(double startTime) {
    if (SoundBackend* b = backend(); b && id_) b->Play(id_, startTime);
}

void SoundSource::Stop() {
    if (SoundBackend* b = backend(); b && id_) b->Stop(id_);
}

void SoundSource::Pause() {
    if (SoundBackend* b = backend(); b && id_) b->Pause(id_, true);
}

void SoundSource::UnPause() {
    if (SoundBackend* b = backend(); b && id_) b->Pause(id_, false);
}

void SoundSource::PlayOneShot(ClipRef clip, float volumeScale) {
    if (SoundBackend* b = backend(); b && id_) b->PlayOneShot(id_, std::move(clip), volumeScale);
}

bool SoundSource::isPlaying() const {
    SoundBackend* b = backend();
    return b && id_ && b->IsPlaying(id_);
}

double SoundSource::time() const {
    SoundBackend* b = backend();
    return b && id_ ? b->Time(id_) : 0;
}

void SoundSource::SetTime(double seconds) {
    SoundBackend* b = backend();
    if (b && id_ && b->IsPlaying(id_))
        b->SetTime(id_, seconds);
    else
        startTime_ = seconds;
}

void SoundSource::SetClip(ClipRef clip) {
    settings_.clip = std::move(clip);
    Push();
}

void SoundSource::SetLoop(bool on) {
    settings_.loop = on;
    Push();
}

void SoundSource::SetVolume(float volume) {
    settings_.volume = volume;
    if (SoundBackend* b = backend(); b && id_) b->SetVolume(id_, volume);
}

void SoundSource::SetPitch(float pitch) {
    settings_.pitch = pitch;
    if (SoundBackend* b = backend(); b && id_) b->SetPitch(id_, pitch);
}

void SoundSource::SetSpatialBlend(float blend) {
    settings_.spatialBlend = blend;
    Push();
}

void SoundSource::SetDopplerLevel(float level) {
    settings_.dopplerLevel = level;
    Push();
}

void SoundSource::SetRollOff(RollOff model) {
    settings_.rollOff = model;
    Push();
}

void SoundSource::SetDistances(float minDistance, float maxDistance) {
    settings_.minDistance = minDistance;
    settings_.maxDistance = maxDistance;
    Push();
}

void SoundSource::SetGroup(std::string group) {
    settings_.group = std::move(group);
    Push();
}

}  // namespace propwash
