// Writes "xfer.wav", the end-of-transfer sound: a short two-note chime, 8-bit mono PCM.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{

void put16(std::vector<uint8_t> &out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t> &out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void putText(std::vector<uint8_t> &out, const char *text)
{
    for (; *text; ++text)
        out.push_back(static_cast<uint8_t>(*text));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: xfertone <output.wav>\n");
        return 2;
    }
    constexpr uint32_t kRate = 22050;
    constexpr double kPi = 3.14159265358979323846;
    std::vector<uint8_t> samples;
    // Two notes of 0.1 s each, faded in and out so they do not click.
    for (double freq : {880.0, 1318.5}) {
        const uint32_t n = kRate / 10;
        for (uint32_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double fade = std::min(1.0, std::min(i, n - i) / (kRate * 0.01));
            const double v = 0.5 * fade * std::sin(2 * kPi * freq * t);
            samples.push_back(static_cast<uint8_t>(std::lround(128 + 127 * v)));
        }
    }
    std::vector<uint8_t> wav;
    putText(wav, "RIFF");
    put32(wav, static_cast<uint32_t>(36 + samples.size()));
    putText(wav, "WAVEfmt ");
    put32(wav, 16);
    put16(wav, 1); // PCM
    put16(wav, 1); // mono
    put32(wav, kRate);
    put32(wav, kRate); // bytes per second
    put16(wav, 1);     // block align
    put16(wav, 8);     // bits per sample
    putText(wav, "data");
    put32(wav, static_cast<uint32_t>(samples.size()));
    wav.insert(wav.end(), samples.begin(), samples.end());

    std::FILE *f = std::fopen(argv[1], "wb");
    if (!f)
        return 1;
    const bool ok = std::fwrite(wav.data(), 1, wav.size(), f) == wav.size();
    return std::fclose(f) == 0 && ok ? 0 : 1;
}
