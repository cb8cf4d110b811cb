/*
 * Builds a whole WAV image in memory, a 44-byte header followed by the samples as 16-bit integers,
 * and writes it in one go. Peak scaling is a separate step, to be run before saving if wanted.
 */
#include "tools/assetgen/wave_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>

namespace {
// Low byte first, as RIFF requires: 44100 (0xAC44) is stored as 44 AC.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v & 255));
  out.push_back(static_cast<uint8_t>((v >> 8) & 255));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }
}  // namespace

void SaveWave(const std::string& path, const std::vector<float>& samples, int channels) {
  const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  // The RIFF size leaves out its own tag and size field, hence 36 rather than 44.
  Put32(out, 36 + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, static_cast<uint32_t>(channels));
  Put32(out, kSampleRate);
  // Bytes per second; stereo gives 44100 * 2 * 2 = 176400.
  Put32(out, static_cast<uint32_t>(kSampleRate * channels * 2));
  Put16(out, static_cast<uint32_t>(channels * 2));
  Put16(out, 16);
  PutTag(out, "data");
  Put32(out, dataBytes);
  for (float s : samples) {
    const float clipped = std::clamp(s, -1.0f, 1.0f);
    // Scaling by 32767 keeps +1 within int16_t; -1 becomes -32767.
    const auto value = static_cast<int16_t>(std::lround(clipped * 32767.0f));
    Put16(out, static_cast<uint16_t>(value));
  }
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  if (!file) throw std::runtime_error("cannot write " + path);
}

void NormalisePeak(std::vector<float>& samples, float peak) {
  float largest = 0;
  for (float s : samples) largest = std::max(largest, std::fabs(s));
  // Silent or empty input stays as it is, which also avoids dividing by zero.
  if (largest <= 0) return;
  const float gain = peak / largest;
  for (float& s : samples) s *= gain;
}
