// What each command of qmx-isam does on its store. Each gives its report
// (or the listing it prints) for standard output and throws IsamToolError,
// IsamError or FileError when it cannot do its work.
#pragma once

#include <string>

#include "sql/isam_store.h"
#include "tools/isam/isam_commands.h"

namespace qmx {

std::string RunInstall(IsamStore& store, const IsamCommand& command);
std::string RunOfficeListLoad(IsamStore& store, const IsamCommand& command);
std::string RunOfficeListExport(IsamStore& store, const IsamCommand& command);
std::string RunAddressLoad(IsamStore& store, const IsamCommand& command);
std::string RunLinkLoad(IsamStore& store, const IsamCommand& command);
std::string RunLinkList(IsamStore& store, const IsamCommand& command);
std::string RunLinkExport(IsamStore& store, const IsamCommand& command);
std::string RunTemplateAdd(IsamStore& store, const IsamCommand& command);
std::string RunTemplateList(IsamStore& store, const IsamCommand& command);
std::string RunTemplateExport(IsamStore& store, const IsamCommand& command);
std::string RunTemplateRemove(IsamStore& store, const IsamCommand& command);
std::string RunOptionList(IsamStore& store, const IsamCommand& command);
std::string RunOptionExport(IsamStore& store, const IsamCommand& command);

}  // namespace qmx
