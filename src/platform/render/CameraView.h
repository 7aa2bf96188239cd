#pragma once
// CameraView: one camera's projection, as plain numbers, so game code and tests
// can project without a renderer. Screen pixels run from the bottom-left corner,
// x to the right and y up; +x in the world shows to the right of a camera
// looking along +z.

#include "platform/core/Math.h"
#include "platform/render/Matrix4.h"

namespace propwash {

struct Ray {
    Vec3 origin;     ///< m, world
    Vec3 direction;  ///< unit, world
};

struct CameraView {
    /// World point to screen: x and y in pixels from the bottom-left corner, z the depth
    /// in m along the view axis. A point behind the camera has z < 0, and its x and y
    /// mirror through the screen centre (as a true projection does), so a marker for
    /// it can be pushed to the opposite edge.
    Vec3 WorldToScreen(Vec3 world) const;
    /// The ray from the near plane through a pixel (x, y from the bottom-left; z ignored).
    Ray ScreenToRay(Vec3 pixel) const;
    /// Whether the world point lies inside the view volume (between the clip planes).
    bool Sees(Vec3 world) const;

    /// World to view space: x right, y up, z forward (depth).
    Mat4 ViewMatrix() const;
    /// View space to GL clip space (-1..1 in x, y and z, z = -1 at the near plane),
    /// for a view space whose depth runs along +z.
    Mat4 ProjectionMatrix() const;
    /// Width over height in use: `aspectRatio`, or the pixel size's.
    float aspect() const {
        if (aspectRatio > 0) return aspectRatio;
        return pixelHeight > 0 ? float(pixelWidth) / float(pixelHeight) : 1.0f;
    }

    Vec3 position;           ///< m, world
    Quat rotation;           ///< world; the camera looks along its +z
    float fieldOfView = 60;  ///< degrees, vertical
    float nearClip = 0.3f;   ///< m
    float farClip = 1000;    ///< m
    int pixelWidth = 1280;   ///< pixels
    int pixelHeight = 720;   ///< pixels
    float aspectRatio = 0;   ///< width over height; 0: from the pixel size
};

}  // namespace propwash
