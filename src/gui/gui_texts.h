// The core keeps its texts in code page 949 (what the clients and the
// settings speak) or as UTF-8 literals; Qt wants QString.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace qmx::gui {

// A text that does not convert is shown as Latin-1 rather than lost.
QString FromCp949(const std::string& text);
QString FromUtf8(std::string_view text);

}  // namespace qmx::gui
