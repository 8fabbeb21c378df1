/*
 * Reads and writes PCM WAVE files. Decode walks the chunks after the 12-byte header, takes the
 * sample layout from the format chunk and returns a clip at the first data chunk, skipping other
 * chunks. EncodeWav writes the same layout with a fixed 44-byte header.
 */
#include "zemra/platform/catalog/audio_clip.h"

#include <cstdint>
#include <cstring>

namespace zemra {
namespace {

// Builds the value from the last byte down, for n up to 4: bytes 44 AC 00 00 (hex) give 0xAC44, or
// 44100.
uint32_t Le(const char *p, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | uint8_t(p[i]);
    return v;
}

void Put(std::string &out, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

} // namespace

std::shared_ptr<Asset> AudioClip::Decode(const AssetDecodeContext &ctx, std::string *error) {
    auto fail = [&](const std::string &why) {
        if (error) *error = "Bad AudioClip asset " + ctx.name + ": " + why;
        return nullptr;
    };
    std::string_view b = ctx.bytes;
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return fail("not a WAVE file");
    int channels = 0, frequency = 0, bits = 0;
    bool haveFormat = false;
    size_t pos = 12;
    // pos never exceeds the size here, so the unsigned subtraction cannot wrap.
    while (b.size() - pos >= 8) {
        std::string_view id = b.substr(pos, 4);
        uint32_t size = Le(b.data() + pos + 4, 4);
        pos += 8;
        if (size > b.size() - pos) return fail("chunk " + std::string(id) + " is cut short");
        if (id == "fmt ") {
            if (size < 16) return fail("format chunk too small");
            if (Le(b.data() + pos, 2) != 1) return fail("only PCM audio is supported");
            channels = int(Le(b.data() + pos + 2, 2));
            frequency = int(Le(b.data() + pos + 4, 4));
            bits = int(Le(b.data() + pos + 14, 2));
            if (channels < 1 || channels > 16 || frequency < 1 || frequency > 384000 ||
                (bits != 8 && bits != 16 && bits != 24 && bits != 32))
                return fail("unsupported format");
            haveFormat = true;
        } else if (id == "data") {
            // The frame check below divides by channels and sample bytes, which are zero until a
            // format chunk is read.
            if (!haveFormat) return fail("data before format");
            std::string pcm(b.substr(pos, size));
            // Stereo 16-bit has 4-byte frames, so 10 bytes of data are refused.
            if (pcm.size() % size_t(channels * (bits / 8)) != 0) return fail("partial sample frame");
            auto clip = std::shared_ptr<AudioClip>(new AudioClip(channels, frequency, bits, std::move(pcm)));
            clip->SetName(ctx.name);
            return clip;
        }
        // Chunks are padded to an even length: a size of 5 moves on by 6. If the pad byte is
        // absent at the end, pos passes the size and the next line leaves the loop.
        pos += size + (size & 1);
        if (pos > b.size()) break;
    }
    return fail("no data chunk");
}

std::string AudioClip::EncodeWav(int channels, int frequency, int bits, const std::string &pcm) {
    std::string out = "RIFF";
    // 36 is the "WAVE" tag (4), the format chunk (8 + 16) and the data chunk's header (8).
    Put(out, uint32_t(36 + pcm.size()), 4);
    out += "WAVEfmt ";
    Put(out, 16, 4);
    Put(out, 1, 2);
    Put(out, uint32_t(channels), 2);
    Put(out, uint32_t(frequency), 4);
    Put(out, uint32_t(frequency * channels * bits / 8), 4);
    Put(out, uint32_t(channels * bits / 8), 2);
    Put(out, uint32_t(bits), 2);
    out += "data";
    Put(out, uint32_t(pcm.size()), 4);
    return out + pcm;
}

} // namespace zemra
