#pragma once

#include <QWidget>

namespace qmx::gui {

// Centres a top-level window on the screen it is on.
void CentreOnScreen(QWidget& window);

}  // namespace qmx::gui
