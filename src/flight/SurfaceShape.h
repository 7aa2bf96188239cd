#pragma once
// The shape of a lifting surface (a wing section or a tail surface): an inactive child
// transform whose scale carries the span along x (signed by the side) and the root
// chord along z. Both kinds set it up and measure it the same way.

#include "platform/core/Math.h"

namespace propwash {

class Transform;

/// Signs the shape's span by the surface's side and returns the side: +1 right of the
/// aircraft's centre line, -1 left, always +1 for a fin. On an aircraft (`top` is its
/// root transform) the side follows from where the shape sits in the aircraft's frame;
/// torn off (`top` null) the span's sign keeps it. The scale becomes (side·|span|, 1, chord).
float SignShapeBySide(Transform& shape, const Transform* top, bool fin);

/// m², a straight-tapered surface of the given shape scale (m) whose tip chord is
/// `tipWidth` % of the root chord.
float TaperedArea(Vec3 shapeScale, float tipWidth);

}  // namespace propwash
