/*
 * Turns the core's texts into QString; code page 949 goes through UTF-8, and the Latin-1 fallback
 * gives one character per byte.
 */
#include "gui/gui_texts.h"

#include "common/codepage.h"

namespace qmx::gui {

QString FromCp949(const std::string& text) {
  try {
    return FromUtf8(Cp949ToUtf8(text));
  } catch (const CodePageError&) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
  }
}

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace qmx::gui
