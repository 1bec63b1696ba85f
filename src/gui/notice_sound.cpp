/*
 * Plays a wave file through PulseAudio's simple interface on a separate thread. Stop raises
 * stopping_ and joins; the thread reads the flag before each piece, so Stop can wait for the piece
 * being written. Play stops the previous sound first, so one sound plays at a time.
 */
#include "gui/notice_sound.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <optional>

#include "gui/wave_file.h"

namespace qmx::gui {
namespace {

// Written a tenth of a second at a time, so that a stop is heard at once.
constexpr uint32_t kPiecesPerSecond = 10;

void PlayWave(const WaveSound& wave, const std::atomic<bool>& stopping) {
  const pa_sample_spec sample_format{
      .format = wave.bits_per_sample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE,
      .rate = wave.sample_rate,
      .channels = static_cast<uint8_t>(wave.channels)};
  int error = 0;
  pa_simple* stream = pa_simple_new(nullptr, "Tarvo", PA_STREAM_PLAYBACK, nullptr, "update notice",
                                    &sample_format, nullptr, nullptr, &error);
  if (stream == nullptr) return;
  // A piece is a whole number of frames: 4410 at 44100 Hz. Below 10 Hz the division gives 0, and
  // the maximum keeps one frame so that the loop advances.
  const size_t piece =
      std::max<size_t>(wave.FrameBytes(), wave.sample_rate / kPiecesPerSecond * wave.FrameBytes());
  bool whole = true;
  for (size_t at = 0; at < wave.samples.size(); at += piece) {
    if (stopping || pa_simple_write(stream, wave.samples.data() + at,
                                    std::min(piece, wave.samples.size() - at), &error) < 0) {
      whole = false;
      break;
    }
  }
  // Draining waits until everything written has been heard; flushing discards what is still
  // buffered, so a stop takes effect quickly.
  if (whole) {
    pa_simple_drain(stream, &error);
  } else {
    pa_simple_flush(stream, &error);
  }
  pa_simple_free(stream);
}

}  // namespace

SpeakerNoticeSound::~SpeakerNoticeSound() {
  // Destroying a std::thread that is still joinable would end the program.
  Stop();
}

void SpeakerNoticeSound::Play(const std::filesystem::path& wave_file) {
  Stop();
  std::optional<WaveSound> wave = ReadWaveFile(wave_file);
  if (!wave) return;
  // Lowered only after the old thread has been joined; earlier, that thread could miss the stop
  // and play on.
  stopping_ = false;
  player_ = std::thread([this, wave = std::move(*wave)] { PlayWave(wave, stopping_); });
}

void SpeakerNoticeSound::Stop() {
  stopping_ = true;
  if (player_.joinable()) player_.join();
}

}  // namespace qmx::gui
