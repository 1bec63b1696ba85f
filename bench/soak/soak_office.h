// The office that the soak's users work in: its users in the registry (made
// beforehand, all with one password), the filled cases with their persons,
// and entries of the client directory.
#pragma once

#include <string>

#include "soak_client.h"

namespace qmx::soak {

struct SoakOffice {
  int users = 20;        // user01, user02, ...
  std::string password;  // every user's
  int cases = 300;
  int clients = 40;  // client entries, each with one contact
};

// "user01" for 1.
std::string UserId(int number);
// The name of client entry `number` (from 1), in code page 949.
std::string ClientName(int number);

// Fills the cases through the local account (bench::FillCases) and adds the
// client entries through DsQMX, shared with every user. Throws when either fails.
void PrepareOffice(const SoakOffice& office, SoakClient& client);

}  // namespace qmx::soak
