// What the updater's window shows, kept by the updater's control and handed
// to a view after every change: the headless view prints it on the terminal,
// the window (later) draws it. No rule lives in a view.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace qmx::up {

struct ProgressBar {
  uint64_t position = 0;
  uint64_t max = 0;

  bool operator==(const ProgressBar&) const = default;
};

struct UpdaterModel {
  std::string status_label;    // cxLabel3, code page 949
  ProgressBar current;         // CuPB: the bytes of the file being downloaded
  ProgressBar total;           // TotPB: the bytes of all files
  bool run_enabled = false;    // bt_Excute
  std::string run_caption;     // its caption, code page 949
  bool check_enabled = false;  // bt_Sch

  bool operator==(const UpdaterModel&) const = default;
};

class UpdaterView {
 public:
  virtual ~UpdaterView() = default;
  // Main thread, after each change; `before` is what was shown until now.
  virtual void Show(const UpdaterModel& before, const UpdaterModel& now) = 0;
  // A message box titled with the program's title; `text` is code page 949.
  virtual void Report(const std::string& text) = 0;
};

// Without a window. On a terminal one line, rewritten in place, shows the
// label, the bytes of the current file and the share of all files; into a
// file or a pipe every step is one line (the label, whenever it changes by
// more than the dots of a wait), so that a log never gets a line per
// progress tick. Reports are notices.
class HeadlessUpdaterView : public UpdaterView {
 public:
  HeadlessUpdaterView(std::ostream& out, bool terminal) : out_(out), terminal_(terminal) {}
  ~HeadlessUpdaterView() override;
  HeadlessUpdaterView(const HeadlessUpdaterView&) = delete;
  HeadlessUpdaterView& operator=(const HeadlessUpdaterView&) = delete;

  void Show(const UpdaterModel& before, const UpdaterModel& now) override;
  void Report(const std::string& text) override;

 private:
  void EndLine();

  std::ostream& out_;
  bool terminal_;
  std::string shown_line_;  // the terminal line as last written; empty when none is open
};

}  // namespace qmx::up
