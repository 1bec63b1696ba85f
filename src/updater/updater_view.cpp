#include "updater/updater_view.h"

#include "common/codepage.h"
#include "common/notice.h"
#include "updater/updater_texts.h"

namespace qmx::up {
namespace {

// The terminal speaks UTF-8; a label that does not convert is shown as it is.
std::string ForTerminal(const std::string& cp949) {
  try {
    return Cp949ToUtf8(cp949);
  } catch (const CodePageError&) {
    return cp949;
  }
}

// A waiting label grows dots; it is the same step for a log.
std::string_view WithoutTrailingDots(std::string_view label) {
  const size_t end = label.find_last_not_of('.');
  return end == std::string_view::npos ? std::string_view() : label.substr(0, end + 1);
}

std::string ProgressLine(const UpdaterModel& model) {
  std::string line = ForTerminal(model.status_label);
  if (model.current.max > 0) {
    line += "  " + std::to_string(model.current.position) + "/" +
            std::to_string(model.current.max) + " bytes";
  }
  if (model.total.max > 0) {
    line += "  " + std::to_string(model.total.position * 100 / model.total.max) + "%";
  }
  return line;
}

}  // namespace

HeadlessUpdaterView::~HeadlessUpdaterView() {
  EndLine();
}

void HeadlessUpdaterView::Show(const UpdaterModel& before, const UpdaterModel& now) {
  if (!terminal_) {
    if (!now.status_label.empty() &&
        WithoutTrailingDots(now.status_label) != WithoutTrailingDots(before.status_label)) {
      out_ << ForTerminal(now.status_label) << std::endl;
    }
    return;
  }
  // An empty label ends a step: its last line stays on the screen.
  if (now.status_label.empty()) {
    EndLine();
    return;
  }
  const std::string line = ProgressLine(now);
  if (line == shown_line_) return;
  out_ << "\r" << line << "\x1b[K" << std::flush;
  shown_line_ = line;
}

void HeadlessUpdaterView::Report(const std::string& text) {
  EndLine();
  ShowNotice(Ko(kProgramTitle), text);
}

void HeadlessUpdaterView::EndLine() {
  if (shown_line_.empty()) return;
  out_ << std::endl;
  shown_line_.clear();
}

}  // namespace qmx::up
