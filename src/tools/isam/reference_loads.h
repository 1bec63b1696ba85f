// The loads of the reference tables that the tool fills from data: each
// checks all of its input first and then replaces its table in one
// transaction, so that nothing is ever half loaded. Each gives the count of
// rows loaded.
#pragma once

#include <string>
#include <string_view>

#include "sql/isam_store.h"
#include "tools/isam/office_lists.h"

namespace qmx {

// A list file of courts or prosecutors' offices (UTF-8).
size_t LoadOfficeList(IsamStore& store, const OfficeList& list, std::string_view utf8,
                      const std::string& source);

// The case symbols of every sub-kind code, from the built-in case codes.
size_t LoadSuitCodes(IsamStore& store);

// The register of legal-dong codes as published (UTF-8 or code page 949).
size_t LoadAddresses(IsamStore& store, std::string_view bytes, const std::string& source);

// A web link file (UTF-8): columns code, jiga, hs.
size_t LoadLinks(IsamStore& store, std::string_view utf8, const std::string& source);

}  // namespace qmx
