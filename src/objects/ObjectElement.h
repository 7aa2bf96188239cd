#pragma once
// ObjectElement: the base of every element of a simulated object (parts, sounds,
// hard points and the like). The object's data initialises each element once and
// hands it the references it needs, so that elements reach their owner, its data
// and its rigid body without searching.

#include "platform/core/Component.h"

namespace propwash {

class ObjectData;
class OrvAircraft;
class OrvComplex;
class OrvObject;
class OrvSimple;
class RigidBody;

class ObjectElement : public Component {
public:
    /// kg, the element's current mass including its contents; 0 in the base.
    virtual float Mass() const;
    /// kg, the mass without consumables; 0 in the base.
    virtual float EmptyMass() const;
    /// Takes `d`'s rigid body, object references and `d` itself. `firstTime` is true when
    /// the object is created and false when a detached piece becomes an object of its own
    /// (its elements then keep their hit points).
    virtual void Initialize(ObjectData* d, bool firstTime);

    Ref<RigidBody> rb;          ///< the object's rigid body
    Ref<OrvObject> orvObject;   ///< the owning object; empty for a detached piece
    Ref<OrvSimple> simple;      ///< the owner if it is simple
    Ref<OrvComplex> complex;    ///< the owner if it is complex or an aircraft
    Ref<OrvAircraft> aircraft;  ///< the owner if it is an aircraft
    Ref<ObjectData> data;       ///< the owner's data component

protected:
    ObjectElement() = default;
};

}  // namespace propwash
