/*
 * Registers the office server's addresses at the site and remembers what was registered.
 * CurrentAddresses collects the host name and both addresses, and PublishServerAddresses compares
 * them with those in the settings and posts a form only if they differ. PublicationResult reduces
 * the answer to a number. Only 0 stores the new values, so after a failure the next call compares
 * with the old ones and posts again.
 */
#include "msgserver/control/address_publication.h"

#include <asio.hpp>
#include <limits>
#include <optional>

#include "common/codepage.h"
#include "common/field_list.h"
#include "common/notice.h"
#include "common/settings_store.h"
#include "msgserver/server_texts.h"

namespace qmx::sv {
namespace {

// The first IPv4 address of the host name; empty when it has none or does
// not resolve.
std::string InsideAddress(const std::string& host_name) {
  // The context only serves to build the resolver and is not run: this form of resolve blocks the
  // calling thread until the lookup has ended.
  asio::io_context io;
  asio::ip::tcp::resolver resolver(io);
  asio::error_code error;
  const auto results = resolver.resolve(asio::ip::tcp::v4(), host_name, "", error);
  if (error || results.empty()) return {};
  return results.begin()->endpoint().address().to_string();
}

// Every occurrence, in one pass from the left, as the site's prefixes are
// stripped.
std::string RemoveAll(std::string_view text, std::string_view part) {
  // `part` must not be empty, or the search would never move on. Text that only comes together
  // through a removal stays: taking "gu_" out of "gugu__" leaves "gu_".
  std::string kept;
  size_t start = 0;
  for (size_t found; (found = text.find(part, start)) != std::string::npos;
       start = found + part.size()) {
    kept.append(text.substr(start, found - start));
  }
  kept.append(text.substr(start));
  return kept;
}

// Control characters and spaces at both ends go, as a trim does.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

std::string_view RefusalText(int rtn) {
  switch (rtn) {
    case 201:
      return kTextRtn201;
    case 202:
      return kTextRtn202;
    case 203:
      return kTextRtn203;
    case 204:
      return kTextRtn204;
    default:
      return kTextRtnOther;
  }
}

}  // namespace

ServerAddresses CurrentAddresses(const MakerSite& site) {
  ServerAddresses addresses;
  asio::error_code error;
  // A failure shows as an empty name, which skips the lookup and leaves `inside` empty as well.
  addresses.host_name = asio::ip::host_name(error);
  if (!addresses.host_name.empty()) addresses.inside = InsideAddress(addresses.host_name);
  addresses.outside = site.Get(kPathOutsideAddress).value_or(std::string());
  return addresses;
}

int PublicationResult(std::string_view answer_body) {
  // Trimming has to follow the removals, because a blank behind a prefix is at the front only
  // then: "gu_mb_ 201" becomes " 201" and then 201.
  const std::string rtn =
      RemoveAll(RemoveAll(FieldList::FromText(answer_body).Get("rtn"), "gu_"), "mb_");
  const std::optional<int64_t> value = ParseIntegerText(Trimmed(rtn));
  // The range is tested on the 64-bit value before the cast; otherwise 4294967296 could wrap to 0
  // and pass for success.
  if (!value || *value < std::numeric_limits<int>::min() ||
      *value > std::numeric_limits<int>::max()) {
    return -1;
  }
  return static_cast<int>(*value);
}

bool PublishServerAddresses(const MakerSite& site, TrecClass& settings) {
  return PublishServerAddresses(site, settings, CurrentAddresses(site));
}

bool PublishServerAddresses(const MakerSite& site, TrecClass& settings,
                            const ServerAddresses& current) {
  // An empty stored address counts as not yet published, so the form is posted even when the
  // current address is empty too.
  const std::string published_lan = settings.PublishedLan();
  const std::string published_wan = settings.PublishedWan();
  // The host name is left out on purpose: only the addresses matter to the
  // clients that look the office up.
  if (!published_lan.empty() && !published_wan.empty() && current.inside == published_lan &&
      current.outside == published_wan) {
    return true;
  }

  const std::optional<std::string> answer =
      site.PostForm(kPathPublishAddress, {{"pk", settings.CustomerNumber()},
                                          {"pc_name", current.host_name},
                                          {"real_ip", current.outside},
                                          {"self_ip", current.inside}});
  // No answer at all is treated like an unreadable one: -1, which RefusalText maps to its general
  // text.
  const int rtn = answer ? PublicationResult(*answer) : -1;
  if (rtn == 0) {
    settings.SetPublishedPc(current.host_name);
    settings.SetPublishedWan(current.outside);
    settings.SetPublishedLan(current.inside);
    return true;
  }
  ShowNotice(Ko(kTitleTarvo), Ko(RefusalText(rtn)), NoticeIcon::kError);
  return false;
}

}  // namespace qmx::sv
