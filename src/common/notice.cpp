#include "common/notice.h"

#include <cstdio>

#include "common/codepage.h"

namespace qmx {
namespace {

// The terminal speaks UTF-8; a text that does not convert is printed as it is
// rather than lost. Line breaks become spaces so that a notice stays one line.
std::string ForTerminal(const std::string& text) {
  std::string printable;
  try {
    printable = Cp949ToUtf8(text);
  } catch (const CodePageError&) {
    printable = text;
  }
  for (char& c : printable) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return printable;
}

std::mutex& PortMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<Notice>& Port() {
  static std::shared_ptr<Notice> port = std::make_shared<HeadlessNotice>();
  return port;
}

}  // namespace

void HeadlessNotice::Show(const std::string& title, const std::string& text, NoticeIcon) {
  std::string line = "[" + ForTerminal(title) + "] " + ForTerminal(text) + "\n";
  // One write, so that lines of several threads do not interleave.
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void RecordingNotice::Show(const std::string& title, const std::string& text, NoticeIcon) {
  std::lock_guard lock(mutex_);
  shown_.emplace_back(title, text);
}

std::vector<std::pair<std::string, std::string>> RecordingNotice::Shown() const {
  std::lock_guard lock(mutex_);
  return shown_;
}

void ShowNotice(const std::string& title, const std::string& text, NoticeIcon icon) {
  std::shared_ptr<Notice> port;
  {
    std::lock_guard lock(PortMutex());
    port = Port();
  }
  // Shown outside the lock: a dialog may take long, and other threads may
  // show or install notices meanwhile.
  port->Show(title, text, icon);
}

std::shared_ptr<Notice> SetNotice(std::shared_ptr<Notice> notice) {
  if (!notice) notice = std::make_shared<HeadlessNotice>();
  std::lock_guard lock(PortMutex());
  std::swap(Port(), notice);
  return notice;
}

}  // namespace qmx
