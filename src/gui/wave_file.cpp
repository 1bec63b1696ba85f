#include "gui/wave_file.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "common/byte_io.h"

namespace qmx::gui {
namespace {

constexpr uint16_t kFormatPcm = 1;

bool FormatIsPlayable(const WaveSound& sound) {
  return (sound.channels == 1 || sound.channels == 2) &&
         (sound.bits_per_sample == 8 || sound.bits_per_sample == 16) && sound.sample_rate >= 8000 &&
         sound.sample_rate <= 192000;
}

}  // namespace

std::optional<WaveSound> ParseWave(std::string_view file) {
  try {
    ByteReader reader(file);
    if (reader.GetBytes(4) != "RIFF") return std::nullopt;
    reader.Skip(4);  // the RIFF size: the chunks below are checked one by one
    if (reader.GetBytes(4) != "WAVE") return std::nullopt;
    WaveSound sound;
    bool format_seen = false;
    // Chunks: a four-letter id, a 32-bit size, the body, padded to even size.
    while (!reader.AtEnd()) {
      const std::string_view id = reader.GetBytes(4);
      const auto size = reader.Get<uint32_t>();
      ByteReader body(reader.GetBytes(size));
      if (size % 2 != 0 && !reader.AtEnd()) reader.Skip(1);
      if (id == "fmt ") {
        if (body.Get<uint16_t>() != kFormatPcm) return std::nullopt;
        sound.channels = body.Get<uint16_t>();
        sound.sample_rate = body.Get<uint32_t>();
        body.Skip(6);  // bytes per second and per frame follow from the rest
        sound.bits_per_sample = body.Get<uint16_t>();
        if (!FormatIsPlayable(sound)) return std::nullopt;
        format_seen = true;
      } else if (id == "data") {
        if (!format_seen) return std::nullopt;
        sound.samples.assign(body.GetBytes(size - size % sound.FrameBytes()));
        return sound;
      }
    }
  } catch (const TruncatedData&) {
    // A chunk runs past the file's end: not a sound to play.
  }
  return std::nullopt;
}

std::optional<WaveSound> ReadWaveFile(const std::filesystem::path& path) {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size > kMaxWaveFileBytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ParseWave(bytes);
}

}  // namespace qmx::gui
