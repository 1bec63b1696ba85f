// Hands a stream of models from the core's thread to the window's: however
// fast the core changes its model (a download's progress, a flood of
// connections changing the count), at most one draw waits in the window's
// queue, and it draws the newest model. A draw still waiting when this goes
// is dropped with it.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <functional>
#include <mutex>
#include <utility>

namespace qmx::gui {

template <typename Model>
class LatestOnGui {
 public:
  // Make it on the window's thread; `draw` runs there.
  explicit LatestOnGui(std::function<void(const Model&)> draw) : draw_(std::move(draw)) {}

  // Any thread.
  void Post(const Model& model) {
    {
      std::lock_guard lock(mutex_);
      latest_ = model;
      if (draw_waiting_) return;
      draw_waiting_ = true;
    }
    QMetaObject::invokeMethod(
        &context_, [this] { DrawLatest(); }, Qt::QueuedConnection);
  }

 private:
  void DrawLatest() {
    Model model;
    {
      std::lock_guard lock(mutex_);
      draw_waiting_ = false;
      model = latest_;
    }
    draw_(model);
  }

  std::function<void(const Model&)> draw_;
  std::mutex mutex_;
  Model latest_{};
  bool draw_waiting_ = false;
  // The queued draws belong to it: Qt drops them when it goes.
  QObject context_;
};

}  // namespace qmx::gui
