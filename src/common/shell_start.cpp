#include "common/shell_start.h"

#include <string>

#include "common/codepage.h"
#include "common/notice.h"
#include "common/settings_store.h"
#include "platform/process.h"

namespace qmx {

void ShellStart(std::string_view file, std::string_view folder, std::string_view parameters) {
  // Runs of spaces make no empty arguments, as a command line is read.
  std::string reason =
      platform::StartProgram(std::string(file), SplitList(parameters, ' '), std::string(folder));
  if (reason.empty()) return;
  static const std::string kUnknownType =
      Ko(" 파일은 알수 없는 형식입니다. 직접 파일을 열어야 합니다.");
  ShowNotice("Tarvo", "\"" + std::string(file) + "\"" + kUnknownType);
}

}  // namespace qmx
