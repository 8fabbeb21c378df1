// Audio clips (".wav", PCM RIFF/WAVE with 8, 16, 24 or 32-bit samples): channels, frequency,
// samples per channel and length in seconds, with the PCM bytes kept for playback layers.
// Anything but uncompressed PCM is a decode error.
#pragma once

#include "zemra/platform/catalog/asset.h"

namespace zemra {

class AudioClip : public Asset {
public:
    int Channels() const { return _channels; }
    int Frequency() const { return _frequency; }
    int BitsPerSample() const { return _bits; }
    int64_t Samples() const { return _samples; }
    float Length() const { return _frequency ? float(double(_samples) / _frequency) : 0.0f; }
    const std::string &PcmBytes() const { return _pcm; }

    static std::shared_ptr<Asset> Decode(const AssetDecodeContext &ctx, std::string *error);
    // A PCM WAV file, for the builder's tests and samples.
    static std::string EncodeWav(int channels, int frequency, int bits, const std::string &pcm);

private:
    AudioClip(int channels, int frequency, int bits, std::string pcm)
        : _channels(channels), _frequency(frequency), _bits(bits),
          _samples(int64_t(pcm.size()) / (channels * (bits / 8))), _pcm(std::move(pcm)) {}
    int _channels, _frequency, _bits;
    int64_t _samples;
    std::string _pcm;
};

} // namespace zemra
