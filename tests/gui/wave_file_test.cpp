/*
 * Builds small RIFF files in memory from nested helpers and checks which of them ParseWave accepts
 * and which sample bytes it hands back. Chunk frames a body, Format fills the "fmt " chunk and
 * Riff wraps the joined chunks, so a case can reorder, drop or cut parts. A last test reads the
 * sound file in the source tree.
 */
#include "gui/wave_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/byte_io.h"

namespace qmx::gui {
namespace {

std::string Chunk(std::string_view id, std::string_view body) {
  std::string chunk(id);
  ByteWriter(chunk).Put<uint32_t>(static_cast<uint32_t>(body.size()));
  chunk += body;
  // The pad byte keeps the next chunk on an even offset and is not counted in the size: "odd" is
  // written as size 3 followed by 4 bytes.
  if (body.size() % 2 != 0) chunk += '\0';
  return chunk;
}

std::string Format(uint16_t kind, uint16_t channels, uint32_t rate, uint16_t bits) {
  std::string body;
  ByteWriter out(body);
  out.Put(kind);
  out.Put(channels);
  out.Put(rate);
  out.Put<uint32_t>(rate * channels * bits / 8);
  out.Put<uint16_t>(channels * bits / 8);
  out.Put(bits);
  return Chunk("fmt ", body);
}

std::string Riff(const std::string& chunks) {
  std::string file = "RIFF";
  ByteWriter(file).Put<uint32_t>(static_cast<uint32_t>(chunks.size() + 4));
  return file + "WAVE" + chunks;
}

struct WaveCase {
  const char* what;
  std::string file;
  std::optional<std::string> samples;  // nothing: refused
};

TEST(WaveFileTest, TakesPlainPcmOnlyAndNeverReadsPastTheEnd) {
  const std::string mono16 = Format(1, 1, 22050, 16);
  // The cuts follow from the layout: 12 bytes of RIFF header and 24 of format chunk put the
  // samples at 44, so 46 bytes leave 2 of the 4 declared, and 24 bytes end 4 bytes into the
  // format's body.
  const std::vector<WaveCase> cases = {
      {"mono 16 bits", Riff(mono16 + Chunk("data", "abcd")), "abcd"},
      {"stereo 8 bits after an odd-sized chunk",
       Riff(Format(1, 2, 8000, 8) + Chunk("LIST", "odd") + Chunk("data", "wxyz")), "wxyz"},
      {"a part frame at the end is left out", Riff(mono16 + Chunk("data", "abcde")), "abcd"},
      {"floating-point samples", Riff(Format(3, 1, 22050, 32) + Chunk("data", "abcd")), {}},
      {"24 bits", Riff(Format(1, 1, 22050, 24) + Chunk("data", "abc")), {}},
      {"six channels", Riff(Format(1, 6, 22050, 16) + Chunk("data", "abcd")), {}},
      {"data before its format", Riff(Chunk("data", "abcd") + mono16), {}},
      {"no data", Riff(mono16), {}},
      {"a data chunk longer than the file", Riff(mono16 + Chunk("data", "abcd")).substr(0, 46), {}},
      {"a format chunk cut short", Riff(mono16).substr(0, 24), {}},
      {"not a wave", std::string("RIFF\x04\0\0\0AVI ", 12), {}},
      {"empty", "", {}},
  };
  for (const WaveCase& row : cases) {
    SCOPED_TRACE(row.what);
    const std::optional<WaveSound> sound = ParseWave(row.file);
    ASSERT_EQ(sound.has_value(), row.samples.has_value());
    if (sound) {
      EXPECT_EQ(sound->samples, *row.samples);
    }
  }
}

TEST(WaveFileTest, TheShippedNoticeSoundIsPlayable) {
  const std::optional<WaveSound> sound =
      ReadWaveFile(std::filesystem::path(QMX_SOURCE_DIR) / "data/sound/trans_comp.wav");
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->channels, 1);
  EXPECT_EQ(sound->bits_per_sample, 16);
  // Mono 16-bit sound takes 2 bytes a sample, so a quarter second is rate / 4 * 2 bytes.
  EXPECT_GT(sound->samples.size(), sound->sample_rate / 2) << "at least a quarter second";
}

}  // namespace
}  // namespace qmx::gui
