/*
 * Passes the headless program's closing message on as an ordinary notice.
 */
#include "msgserver/control/control_front_end.h"

#include "common/notice.h"

namespace qmx::sv {

void HeadlessControlFrontEnd::ShowLastNotice(const std::string& title, const std::string& text) {
  ShowNotice(title, text);
}

}  // namespace qmx::sv
