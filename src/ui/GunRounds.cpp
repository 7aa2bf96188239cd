#include "ui/GunRounds.h"

#include "objects/ObjectData.h"
#include "objects/OrvAircraft.h"
#include "weapons/Gun.h"

namespace propwash {
namespace {

/// Calls `f` with every gun among the aircraft's parts.
template <typename F>
void ForEachGun(const OrvAircraft& aircraft, F&& f) {
    const ObjectData* d = aircraft.data.get();
    if (!d) return;
    for (const Ref<Part>& ref : d->parts)
        if (const auto* gun = dynamic_cast<const Gun*>(ref.get())) f(*gun);
}

/// A gun shot off, or carried away on a piece torn off its object, has no rounds to give.
bool Attached(const Gun& g) { return !g.ripped && bool(g.orvObject); }

}  // namespace

int32_t GunRounds::Left(const std::vector<Ref<Gun>>& guns) {
    int32_t left = 0;
    for (const Ref<Gun>& ref : guns)
        if (const Gun* g = ref.get(); g && Attached(*g)) left += g->RoundsLeft();
    return left;
}

int32_t GunRounds::Fired(const OrvAircraft& aircraft) {
    int32_t fired = 0;
    ForEachGun(aircraft, [&](const Gun& g) { fired += g.roundsFired; });
    return fired;
}

int32_t GunRounds::Left(const OrvAircraft& aircraft) {
    int32_t left = 0;
    ForEachGun(aircraft, [&](const Gun& g) {
        if (Attached(g)) left += g.RoundsLeft();
    });
    return left;
}

}  // namespace propwash
