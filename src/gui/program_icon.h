// The program's picture: the tray icon, the windows' icon and the picture on
// the control window's status page. Drawn here rather than shipped as a file,
// so no installation can lose it.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace qmx::gui {

QPixmap ProgramPicture(int size);
QIcon ProgramIcon();

}  // namespace qmx::gui
