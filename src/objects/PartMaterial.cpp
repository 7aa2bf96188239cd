#include "objects/PartMaterial.h"

#include "platform/core/Fields.h"

namespace propwash {

void PartMaterial::Reflect(Fields& f) {
    f("hp", hp).Range(0, 1e9)("hpPerSq", hpPerSq).Range(0, 1e9)("ignitable", ignitable);
    f("burningChance", burningChance).Range(0, 1);
    f("burningEffect", burningEffect)("armor", armor).Range(0, 1e4)("totalThickness", totalThickness).Range(0, 1e4);
}

}  // namespace propwash
