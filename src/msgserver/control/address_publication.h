// Tells the maker's site under which addresses this office's server can be
// reached, keyed by the customer number, unless the addresses published last
// time are still the same.
#pragma once

#include <string>
#include <string_view>

#include "common/rec_class.h"
#include "release/maker_site.h"

namespace qmx::sv {

struct ServerAddresses {
  std::string host_name;
  std::string inside;   // the first IPv4 address the host name resolves to
  std::string outside;  // the site's answer to "/QMB/ipget.php"; empty when it failed
};

// This machine's host name and inside address, and the outside address as
// the site sees it.
ServerAddresses CurrentAddresses(const MakerSite& site);

// The publication with its rtn handling: true when the addresses are
// published (or unchanged); on a refusal the rtn notice has been shown.
bool PublishServerAddresses(const MakerSite& site, TrecClass& settings);
// The same for addresses already determined.
bool PublishServerAddresses(const MakerSite& site, TrecClass& settings,
                            const ServerAddresses& current);

// The rtn of the publication's answer body: a field list whose rtn, with
// every "gu_" and "mb_" removed and trimmed, is an integer; -1 otherwise.
int PublicationResult(std::string_view answer_body);

}  // namespace qmx::sv
