/*
 * Draws the program's picture, a white letter on a blue rounded square, and gathers five sizes
 * into one icon so that Qt can choose a fitting one.
 */
#include "gui/program_icon.h"

#include <QFont>
#include <QPainter>

namespace qmx::gui {

QPixmap ProgramPicture(int size) {
  QPixmap picture(size, size);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x1f, 0x3c, 0x88));
  painter.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
  QFont font;
  font.setBold(true);
  // Integer arithmetic: 48 gives 32 pixels and 16 gives 10. Qt wants a pixel size above zero, so
  // the picture must be at least 2 wide.
  font.setPixelSize(size * 2 / 3);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("T"));
  return picture;
}

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 22, 32, 48, 64}) icon.addPixmap(ProgramPicture(size));
  return icon;
}

}  // namespace qmx::gui
