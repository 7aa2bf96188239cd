#include "platform/render/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/app/FileWrite.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace propwash {
namespace {

uint8_t ToByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

Image Image::Solid(int width, int height, Color color) {
    Image img;
    img.width = std::max(width, 0);
    img.height = std::max(height, 0);
    img.pixels.resize(std::size_t(img.width) * std::size_t(img.height) * 4);
    const uint8_t px[4] = {ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)};
    for (std::size_t i = 0; i < img.pixels.size(); i += 4)
        std::copy(px, px + 4, img.pixels.begin() + std::ptrdiff_t(i));
    return img;
}

Color Image::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
    const uint8_t* p = &pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Image::SetPixel(int x, int y, Color color) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
    p[0] = ToByte(color.r);
    p[1] = ToByte(color.g);
    p[2] = ToByte(color.b);
    p[3] = ToByte(color.a);
}

bool WritePng(const Image& image, const std::string& path) {
    if (!image.valid()) {
        Log::Error(Cat("cannot write ", path, ": the image is empty or its pixels do not match its size"));
        return false;
    }
    std::string png;
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), std::size_t(size));
    };
    if (!stbi_write_png_to_func(append, &png, image.width, image.height, 4, image.pixels.data(), image.width * 4)) {
        Log::Error(Cat("cannot write the PNG file ", path, ": the image could not be encoded"));
        return false;
    }
    WriteOptions options;
    options.mode = 0644;
    std::string error;
    if (!WriteFileAtomically(path, png, error, options)) {
        Log::Error(Cat("cannot write the PNG file: ", error));
        return false;
    }
    return true;
}

}  // namespace propwash
