/*
 * Passes the last message of a windowless run on to ShowNotice.
 */
#include "updater/updater_front_end.h"

#include "common/notice.h"

namespace qmx::up {

void HeadlessUpdaterFrontEnd::ShowLastNotice(const std::string& title, const std::string& text) {
  ShowNotice(title, text);
}

}  // namespace qmx::up
