// The Notice port: how the programs tell the person at the server something.
// Headless, a notice is one line on stderr; a windowed front end installs a
// message box; tests install a recorder.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace qmx {

// The icon of a message box; a line on the terminal does not show it.
enum class NoticeIcon { kInformation, kWarning, kError };

class Notice {
 public:
  virtual ~Notice() = default;
  // Title and text are code page 949. May be called from any thread.
  virtual void Show(const std::string& title, const std::string& text, NoticeIcon icon) = 0;
};

// Prints "[title] text" as one line to stderr, in UTF-8 where the texts convert.
class HeadlessNotice : public Notice {
 public:
  void Show(const std::string& title, const std::string& text, NoticeIcon icon) override;
};

// Keeps every notice shown, for tests.
class RecordingNotice : public Notice {
 public:
  void Show(const std::string& title, const std::string& text, NoticeIcon icon) override;
  // (title, text) pairs in the order shown.
  std::vector<std::pair<std::string, std::string>> Shown() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> shown_;
};

// Shows a notice through the installed port.
void ShowNotice(const std::string& title, const std::string& text,
                NoticeIcon icon = NoticeIcon::kInformation);

// Installs `notice` for the whole process (nullptr: the headless default) and
// returns the one it replaces.
std::shared_ptr<Notice> SetNotice(std::shared_ptr<Notice> notice);

// Installs a notice for its own lifetime and then restores the previous one.
class ScopedNotice {
 public:
  explicit ScopedNotice(std::shared_ptr<Notice> notice) : previous_(SetNotice(std::move(notice))) {}
  ~ScopedNotice() { SetNotice(std::move(previous_)); }
  ScopedNotice(const ScopedNotice&) = delete;
  ScopedNotice& operator=(const ScopedNotice&) = delete;

 private:
  std::shared_ptr<Notice> previous_;
};

}  // namespace qmx
