#include "objects/FlightModel.h"

#include <cmath>

#include "objects/ObjectData.h"
#include "objects/Part.h"
#include "platform/core/Scene.h"

namespace propwash {

float FlightModel::TotalMass(std::span<Part* const> parts, bool empty) {
    float total = 0;
    for (const Part* p : parts)
        if (p) total += empty ? p->EmptyMass() : p->Mass();
    return total;
}

std::vector<float> FlightModel::BurningCollateralRatios(const Part& part) {
    std::vector<float> ratios;
    const ObjectData* d = part.data.get();
    if (!d) return ratios;
    Random& random = part.scene().random();
    const Vec3 origin = part.transform().position();
    ratios.reserve(d->parts.size());
    for (const Ref<Part>& ref : d->parts) {
        const Part* other = ref.get();
        // A part that is gone keeps its slot, so the factors stay aligned with `parts`.
        float distance = other ? Distance(other->transform().position(), origin) : 0;
        float r = random.Range(0.7f, 1.4f);
        if (!(distance < fireMaxDmg)) r *= std::exp2(fireMaxDmg - distance);
        ratios.push_back(r);
    }
    return ratios;
}

float FlightModel::OverGCoeff(bool parent, bool child) { return (parent ? 1.15f : 1.0f) + (child ? 0.0f : 0.15f); }

float FlightModel::OverSpeedCoeff(bool parent, bool child) { return (parent ? 1.0f : 1.1f) + (child ? 0.1f : 0.0f); }

Transform& FlightModel::AirfoilShapeTransform(Transform& transform, Transform* tr) {
    const std::string name = transform.gameObject().name() + " Shape";
    if (!tr)
        for (Transform* c : transform.children())
            if (c->gameObject().name() == name) {
                tr = c;
                break;
            }
    if (!tr || tr == &transform)
        tr = &transform.gameObject().scene().Create(name, &transform.gameObject())->transform();
    tr->SetParent(&transform);
    GameObject& shape = tr->gameObject();
    shape.SetActive(false);
    shape.SetName(name);
    return *tr;
}

}  // namespace propwash
