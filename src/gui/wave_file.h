// The notice's sound file: a RIFF WAVE file of plain PCM samples, read into
// memory and checked before anything is played.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qmx::gui {

struct WaveSound {
  uint16_t channels = 0;
  uint32_t sample_rate = 0;
  uint16_t bits_per_sample = 0;  // 8 (unsigned) or 16 (signed, little-endian)
  std::string samples;           // the data chunk, whole frames only

  size_t FrameBytes() const { return size_t{channels} * (bits_per_sample / 8); }
};

// Nothing for anything else than PCM of 8 or 16 bits, 1 or 2 channels and a
// rate between 8000 and 192000, or a file whose chunks run past its end.
std::optional<WaveSound> ParseWave(std::string_view file);

// The file, when it is at most kMaxWaveFileBytes and a wave ParseWave takes.
inline constexpr uintmax_t kMaxWaveFileBytes = 16 * 1024 * 1024;
std::optional<WaveSound> ReadWaveFile(const std::filesystem::path& path);

}  // namespace qmx::gui
