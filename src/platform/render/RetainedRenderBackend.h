#pragma once
// RetainedRenderBackend: the bookkeeping of instances that every backend keeps the same
// way, between the interface and a backend that draws (or only counts). One table per
// kind of instance, all numbered from one counter (an id is unique across kinds, and a
// particle system's random seed is its id), lookups that warn once per call on an
// unknown id, and the parts of the interface that only touch CPU-side state: playing
// and emitting particles, trails, lights, cameras, shifting the origin, and the
// alive-now half of the stats.
//
// A backend names its entry types, each holding at least what the base entries below
// hold; it creates, updates and destroys renderers, particle systems and lines itself,
// since what it uploads for them differs.

#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/render/InstancePose.h"
#include "platform/render/ParticleSimulation.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/TrailSimulation.h"

namespace propwash {

struct RendererEntry {
    RendererDesc desc;
};
struct ParticlesEntry {
    ParticleDesc desc;
    ParticleSimulation sim;
    int awakeSlot = -1;  ///< index in its table's awake list, or -1
};
struct LineEntry {
    LineDesc desc;
    TrailSimulation trail;
    int awakeSlot = -1;  ///< index in its table's awake list, or -1
};

/// The live instances of one kind, by id, in id (creation) order.
template <class Id, class Entry>
class InstanceTable {
    /// Entries that carry a slot in the awake list can be woken. Declared first, where the
    /// member functions' constraints can see it.
    static constexpr bool kCanWake = requires(Entry & e) { e.awakeSlot; };

public:
    /// `what` names the kind in warnings ("no particle system with id 7").
    explicit InstanceTable(const char* what) : what_(what) {}

    /// Stores `entry` under a new `id`.
    Entry& Add(Id id, Entry entry) { return entries_.try_emplace(id.value, std::move(entry)).first->second; }
    /// The entry, or nullptr and a warning naming the kind and the id.
    Entry* Get(Id id) {
        auto it = entries_.find(id.value);
        if (it != entries_.end()) return &it->second;
        Log::Warning(Cat("render: no ", what_, " with id ", id.value));
        return nullptr;
    }
    /// The entry, or nullptr without a word (queries and tests).
    const Entry* Find(Id id) const {
        auto it = entries_.find(id.value);
        return it == entries_.end() ? nullptr : &it->second;
    }
    /// Forgets the entry once `release` has seen it; a warning for an unknown id.
    template <class Release>
    void Remove(Id id, Release&& release) {
        if (Entry* e = Get(id)) {
            release(*e);
            if constexpr (kCanWake) Sleep(*e);
            entries_.erase(id.value);
        }
    }
    void Remove(Id id) {
        Remove(id, [](Entry&) {});
    }

    /// Puts the entry on the awake list: the entries that have work to do every frame (a
    /// particle system that is not idle, a shown trail), so that a frame walks only those.
    /// An entry is listed once; removing it takes it off.
    void Wake(Entry& e) requires kCanWake {
        if (e.awakeSlot >= 0) return;
        e.awakeSlot = int(awake_.size());
        awake_.push_back(&e);
    }
    /// Calls `work` on every awake entry, in no set order; an entry for which it returns
    /// false leaves the list. `work` must not add or remove entries.
    template <class Work>
    void ForEachAwake(Work&& work) requires kCanWake {
        for (std::size_t i = 0; i < awake_.size();)
            if (Entry& e = *awake_[i]; work(e))
                ++i;
            else
                Sleep(e);  // the last entry moves into slot i and is visited next
    }

    int size() const { return int(entries_.size()); }
    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    void Sleep(Entry& e) {
        if (e.awakeSlot < 0) return;
        Entry* last = awake_.back();
        awake_[std::size_t(e.awakeSlot)] = last;
        last->awakeSlot = e.awakeSlot;
        awake_.pop_back();
        e.awakeSlot = -1;
    }

    const char* what_;
    std::map<uint32_t, Entry> entries_;
    std::vector<Entry*> awake_;  ///< entries with work every frame; std::map keeps their addresses
};

template <class Renderer, class Particles, class Line>
class RetainedRenderBackend : public RenderBackend {
public:
    void PlayParticles(ParticlesId id) override {
        if (Particles* p = particles_.Get(id)) {
            p->sim.Play();
            particles_.Wake(*p);
        }
    }
    void StopParticles(ParticlesId id, bool clear = false) override {
        if (Particles* p = particles_.Get(id)) p->sim.Stop(clear);
    }
    void EmitParticles(ParticlesId id, int count) override {
        if (Particles* p = particles_.Get(id)) {
            p->sim.Emit(count, InstanceToWorld(p->desc));
            particles_.Wake(*p);
        }
    }
    bool IsPlaying(ParticlesId id) const override {
        const Particles* p = particles_.Find(id);
        return p && p->sim.isPlaying();
    }
    int ParticleCount(ParticlesId id) const override {
        const Particles* p = particles_.Find(id);
        return p ? p->sim.count() : 0;
    }

    void ClearTrail(LineId id) override {
        if (Line* l = lines_.Get(id)) l->trail.Clear();
    }
    int LinePointCount(LineId id) const override {
        const Line* l = lines_.Find(id);
        if (!l) return 0;
        return l->desc.settings.mode == LineMode::Trail ? int(l->trail.points().size()) : int(l->desc.points.size());
    }

    void SetLinePoint(LineId id, int index, Vec3 point) override {
        Line* l = lines_.Get(id);
        if (!l) return;
        if (index < 0 || index >= int(l->desc.points.size())) {
            Log::Warning(
                Cat("render: line ", id.value, " has no point ", index, " (it has ", l->desc.points.size(), ")"));
            return;
        }
        l->desc.points[std::size_t(index)] = point;
    }
    void SetLineVisible(LineId id, bool visible) override {
        if (Line* l = lines_.Get(id)) {
            l->desc.visible = visible;
            WakeIfShownTrail(*l);
        }
    }

    LightId CreateLight(const LightDesc& desc) override { return Insert(lights_, desc); }
    void UpdateLight(LightId id, const LightDesc& desc) override {
        if (LightDesc* l = lights_.Get(id)) *l = desc;
    }
    void DestroyLight(LightId id) override { lights_.Remove(id); }

    CameraId CreateCamera(const CameraDesc& desc) override { return Insert(cameras_, desc); }
    void UpdateCamera(CameraId id, const CameraDesc& desc) override {
        if (CameraDesc* c = cameras_.Get(id)) *c = desc;
    }
    void DestroyCamera(CameraId id) override { cameras_.Remove(id); }

    void ShiftOrigin(Vec3 offset) override {
        for (auto& [id, p] : particles_) p.sim.Shift(offset);
        for (auto& [id, l] : lines_) l.trail.Shift(offset);
    }

    /// The last frame's counters with what is alive now.
    RenderStats stats() const override {
        RenderStats s = frame_;
        DistinctResources used;
        for (auto& [id, r] : renderers_) {
            used.Add(r.desc.mesh.get());
            used.Add(r.desc.material);
        }
        for (auto& [id, p] : particles_) {
            used.Add(p.desc.emitMesh.get());
            used.Add(p.desc.material);
            s.particles += p.sim.count();
            if (p.sim.isPlaying()) s.playingParticleSystems++;
        }
        for (auto& [id, l] : lines_) used.Add(l.desc.material);
        used.WriteTo(s);
        s.renderers = renderers_.size();
        s.particleSystems = particles_.size();
        s.lines = lines_.size();
        s.lights = lights_.size();
        s.cameras = cameras_.size();
        return s;
    }

protected:
    uint32_t NextId() { return nextId_++; }
    /// Stores `entry` in `table` under a new id.
    template <class Id, class Entry>
    Id Insert(InstanceTable<Id, Entry>& table, Entry entry) {
        const Id id{NextId()};
        table.Add(id, std::move(entry));
        return id;
    }

    /// Stores a new line under a new id (a shown trail joins the awake list).
    LineId InsertLine(Line line) {
        const LineId id{NextId()};
        WakeIfShownTrail(lines_.Add(id, std::move(line)));
        return id;
    }
    /// A line created or given a new description: a shown trail joins the awake list.
    void WakeIfShownTrail(Line& l) {
        if (l.desc.settings.mode == LineMode::Trail && l.desc.visible) lines_.Wake(l);
    }

    /// Advances every particle system and shown trail by `dt` s of game time; a negative
    /// or non-finite `dt` counts as 0. Only the awake ones are walked: an idle system
    /// stays idle until it is played or emits, and a line is a trail to advance only
    /// while it is one and shown.
    void AdvanceEffects(float dt) {
        if (!std::isfinite(dt) || dt < 0) dt = 0;
        particles_.ForEachAwake([&](Particles& p) {
            // Most awake systems are muzzle flashes waiting in their own frame with nothing
            // alive: skip composing a pose they would not read.
            p.sim.Advance(dt, p.sim.needsPose() ? InstanceToWorld(p.desc) : Mat4::Identity());
            return !(dt > 0 && p.sim.idle());
        });
        lines_.ForEachAwake([&](Line& l) {
            if (l.desc.settings.mode != LineMode::Trail || !l.desc.visible) return false;
            l.trail.Advance(dt, InstanceToWorld(l.desc).TransformPoint({}), l.desc.settings);
            return true;
        });
    }

    RenderStats frame_;  ///< counters of the last frame drawn
    InstanceTable<RendererId, Renderer> renderers_{"renderer"};
    InstanceTable<ParticlesId, Particles> particles_{"particle system"};
    InstanceTable<LineId, Line> lines_{"line"};
    InstanceTable<LightId, LightDesc> lights_{"light"};
    InstanceTable<CameraId, CameraDesc> cameras_{"camera"};

private:
    uint32_t nextId_ = 1;
};

}  // namespace propwash
