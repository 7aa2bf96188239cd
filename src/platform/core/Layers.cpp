#include "platform/core/Layers.h"

#include "platform/core/Log.h"
#include "platform/core/Text.h"

namespace propwash {

Layers::Layers() {
    names_[0] = "Default";
    collides_.fill(kAllLayers);
}

int Layers::NameToLayer(std::string_view name) const {
    for (int i = 0; i < 32; ++i)
        if (!names_[i].empty() && names_[i] == name) return i;
    return -1;
}

const std::string& Layers::LayerToName(int layer) const {
    static const std::string none;
    return layer >= 0 && layer < 32 ? names_[layer] : none;
}

uint32_t Layers::Mask(std::initializer_list<std::string_view> names) const {
    uint32_t mask = 0;
    for (auto n : names) {
        int l = NameToLayer(n);
        if (l < 0)
            Log::Error(Cat("layer mask: no layer named \"", n, "\""));
        else
            mask |= 1u << l;
    }
    return mask;
}

void Layers::SetName(int layer, std::string name) {
    if (layer < 0 || layer >= 32) return;
    names_[layer] = std::move(name);
}

bool Layers::Collides(int a, int b) const {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
    return (collides_[a] >> b) & 1u;
}

void Layers::SetCollides(int a, int b, bool collide) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
    if (collide) {
        collides_[a] |= 1u << b;
        collides_[b] |= 1u << a;
    } else {
        collides_[a] &= ~(1u << b);
        collides_[b] &= ~(1u << a);
    }
}

uint32_t Layers::CollisionMask(int layer) const { return layer >= 0 && layer < 32 ? collides_[layer] : 0; }

}  // namespace propwash
