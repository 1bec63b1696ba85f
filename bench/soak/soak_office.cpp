/*
 * Prepares the data that the desk users search for: cases go straight into the database, client
 * entries through the server under test. The name and id helpers are shared with the searches, so
 * both sides spell them alike.
 */
#include "soak_office.h"

#include <stdexcept>

#include "common/codepage.h"
#include "office_fill.h"
#include "sql/mysql_session.h"

namespace qmx::soak {

std::string UserId(int number) {
  return bench::Numbered("user", number, 2);
}

std::string ClientName(int number) {
  return Ko("의뢰법인 ") + std::to_string(number);
}

void PrepareOffice(const SoakOffice& office, SoakClient& client) {
  MySqlSession session;
  session.Connect(bench::LocalTarget());
  bench::FillCases(session, office.cases);
  for (int number = 1; number <= office.clients; ++number) {
    FieldList fields;
    fields.Set("cl_kind", Ko("법인"));
    fields.Set("cl_name", ClientName(number));
    fields.Set("cl_num", bench::Numbered("110-81-", number, 5));
    fields.Set("view_type", "ALL");
    fields.Set("write_user", UserId(1));
    fields.Set("work_Input", "yes");
    fields.Set("work_name", Ko("본사"));
    fields.Set("work_phone", bench::Numbered("02-555-", number, 4));
    // The first refusal stops the preparation, since later searches expect each numbered client to
    // exist; entries already added stay.
    if (!client.Call({"addClientsClient", fields, "addClient"})) {
      throw std::runtime_error("adding client entries: " + client.LastError());
    }
  }
}

}  // namespace qmx::soak
