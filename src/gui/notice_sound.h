// The sound of the update notice: played once when the notice opens, stopped
// by a click on the notice. Tests put a recorder in its place.
#pragma once

#include <atomic>
#include <filesystem>
#include <thread>

namespace qmx::gui {

class NoticeSound {
 public:
  virtual ~NoticeSound() = default;
  virtual void Play(const std::filesystem::path& wave_file) = 0;
  virtual void Stop() = 0;
};

// Through the desktop's sound server (PulseAudio, or PipeWire's stand-in for
// it), on a thread of its own. A file that is no plain PCM wave, or a
// desktop without a sound server, plays nothing and changes nothing else.
class SpeakerNoticeSound : public NoticeSound {
 public:
  ~SpeakerNoticeSound() override;
  void Play(const std::filesystem::path& wave_file) override;
  void Stop() override;

 private:
  std::thread player_;
  std::atomic<bool> stopping_ = false;
};

}  // namespace qmx::gui
