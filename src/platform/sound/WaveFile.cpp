#include "platform/sound/WaveFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/app/FileRead.h"
#include "platform/app/FileWrite.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"

namespace propwash {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

float DecodeSample(const uint8_t* p, uint16_t format, int bits) {
    if (format == kFormatFloat) {
        float f;
        uint32_t u = U32(p);
        std::memcpy(&f, &u, 4);
        return f;
    }
    switch (bits) {
        case 8:
            return (float(p[0]) - 128.0f) / 128.0f;
        case 16:
            return float(int16_t(U16(p))) / 32768.0f;
        case 24: {
            int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
            return float(v) / 8388608.0f;
        }
        default:
            return float(double(int32_t(U32(p))) / 2147483648.0);
    }
}

}  // namespace

std::optional<SoundClip> ReadWav(const std::string& path) {
    FileReadResult read = ReadRegularFile(path, FileLimits::media);
    if (!read.bytes) {
        Log::Error(Cat(path, ": cannot read the sound file: ", read.why));
        return std::nullopt;
    }
    const std::string& bytes = *read.bytes;
    auto fail = [&](const std::string& why) {
        Log::Error(Cat(path, ": ", why));
        return std::nullopt;
    };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return fail("not a WAV file");

    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t* data = nullptr;
    std::size_t dataSize = 0;
    for (std::size_t pos = 12; pos + 8 <= bytes.size();) {
        const uint8_t* chunk = reinterpret_cast<const uint8_t*>(bytes.data()) + pos;
        std::size_t size = U32(chunk + 4);
        std::size_t available = std::min(size, bytes.size() - pos - 8);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && available >= 16) {
            format = U16(chunk + 8);
            channels = U16(chunk + 10);
            rate = U32(chunk + 12);
            bits = U16(chunk + 22);
            if (format == kFormatExtensible && available >= 40) format = U16(chunk + 8 + 24);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            dataSize = available;  // a truncated file keeps what it has
        }
        pos += 8 + size + (size & 1);
    }
    if (!format) return fail("has no format chunk");
    if (!data) return fail("has no data chunk");
    bool pcm = format == kFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    bool flt = format == kFormatFloat && bits == 32;
    if (!pcm && !flt) return fail(Cat("unsupported sample format ", format, " of ", bits, " bits"));
    if (channels == 0 || rate == 0) return fail("has no channels or no sample rate");

    SoundClip clip;
    clip.name = path;
    clip.sampleRate = int(rate);
    clip.channels = channels;
    std::size_t bytesPerSample = bits / 8;
    std::size_t frames = dataSize / (bytesPerSample * channels);
    clip.samples.resize(frames * channels);
    for (std::size_t i = 0; i < clip.samples.size(); ++i)
        clip.samples[i] = DecodeSample(data + i * bytesPerSample, format, bits);
    if (clip.samples.empty()) return fail("has no samples");
    return clip;
}

bool WriteWav(const std::string& path, const std::vector<float>& samples, int channels, int sampleRate) {
    if (channels <= 0 || sampleRate <= 0 || samples.size() % std::size_t(channels) != 0) {
        Log::Error(
            Cat(path, ": cannot write ", samples.size(), " samples as ", channels, " channels at ", sampleRate, " Hz"));
        return false;
    }
    uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    PutU32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, kFormatPcm);
    PutU16(out, uint16_t(channels));
    PutU32(out, uint32_t(sampleRate));
    PutU32(out, uint32_t(sampleRate * channels * 2));
    PutU16(out, uint16_t(channels * 2));
    PutU16(out, 16);
    PutTag(out, "data");
    PutU32(out, dataBytes);
    for (float s : samples) {
        float c = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
        PutU16(out, uint16_t(int16_t(std::lround(c * 32767.0f))));
    }
    WriteOptions options;
    options.mode = 0644;
    std::string error;
    if (!WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(out.data()), out.size()), error,
                             options)) {
        Log::Error(Cat("cannot write the sound file: ", error));
        return false;
    }
    return true;
}

}  // namespace propwash
