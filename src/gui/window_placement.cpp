/*
 * Centres a window's outer frame, not just its client area, in the screen space taskbars leave
 * free.
 */
#include "gui/window_placement.h"

#include <QScreen>

namespace qmx::gui {

void CentreOnScreen(QWidget& window) {
  const QScreen* screen = window.screen();
  if (screen == nullptr) return;
  QRect frame = window.frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window.move(frame.topLeft());
}

}  // namespace qmx::gui
