/*
 * Turns one simulated office worker into a stream of server requests. Each DoSomething call draws
 * one task, which builds its field lists, sends them through the shared SoakClient reference and
 * hands over checks that look inside the replies. The client does the timing and counts failures,
 * so tasks look at a result only where a later step depends on it. Choices and document contents
 * come from one generator seeded with the user's number. The writing tasks create their entries
 * under fresh GUIDs and send the delete for them last.
 */
#include "desk_user.h"

#include <cstddef>
#include <optional>
#include <vector>

#include "common/codepage.h"
#include "common/guid.h"
#include "office_fill.h"

namespace qmx::soak {
namespace {

// The largest document a user stores; each is a slice of the user's own bytes.
constexpr size_t kDocumentBytes = 64 * 1024;
constexpr size_t kSmallestDocument = 1024;

// For the delete operations, which take bare keys as lines instead of named fields.
FieldList KeyLines(const std::string& key) {
  FieldList keys;
  keys.AddLine(key);
  return keys;
}

FieldList KeyField(std::string_view name, const std::string& key) {
  FieldList fields;
  fields.Set(name, key);
  return fields;
}

// A search reply names the key of the first entry it found.
ReplyCheck Finds(std::string_view key_field, std::string what) {
  // The lambda keeps `key_field` as a view, so its characters must outlive the returned check; the
  // callers pass string literals. `what` is copied.
  return [key_field, what](const DbReply& reply) {
    return ReplyFields(reply).Get(key_field).empty() ? "found no " + what : std::string();
  };
}

}  // namespace

// Equal numbers give equal sequences of choices and equal document bytes, so a run's load can be
// repeated per user. Office and client are held by reference and must outlive the user.
DeskUser::DeskUser(int number, const SoakOffice& office, SoakClient& client)
    : number_(number), office_(office), client_(client), random_(static_cast<unsigned>(number)) {
  std::uniform_int_distribution<int> byte(0, 255);
  document_bytes_.resize(kDocumentBytes);
  for (char& c : document_bytes_) c = static_cast<char>(byte(random_));
}

void DeskUser::DoSomething() {
  // Mostly looking things up; the writing tasks make several requests each.
  struct Task {
    void (DeskUser::*run)();
    double weight;
  };
  // The weights add up to 12, so each of the four lookups is drawn 3 times in 12 (25 %) and each
  // of the two writing tasks once in 12 (about 8 %).
  static constexpr Task kTasks[] = {
      {&DeskUser::LogIn, 3},    {&DeskUser::FindPersons, 3}, {&DeskUser::FindClients, 3},
      {&DeskUser::OpenCase, 3}, {&DeskUser::WriteCase, 1},   {&DeskUser::StoreDocument, 1},
  };
  std::vector<double> weights;
  for (const Task& task : kTasks) weights.push_back(task.weight);
  std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
  (this->*kTasks[pick(random_)].run)();
}

// Drawn anew for each request and independent of `number_`, so one desk user acts under many user
// ids.
std::string DeskUser::RandomUser() {
  return UserId(std::uniform_int_distribution<int>(1, office_.users)(random_));
}

// Every tenth filled case is one user's own.
int DeskUser::RandomSharedCase() {
  // Multiples of ten are drawn again: of 300 cases, 270 numbers can come out. The loop ends
  // because 1 is in the range whenever there is a case at all.
  std::uniform_int_distribution<int> pick(1, office_.cases);
  int number = pick(random_);
  while (number % 10 == 0) number = pick(random_);
  return number;
}

void DeskUser::LogIn() {
  FieldList fields;
  fields.Set("user_id", RandomUser());
  fields.Set("user_pw", office_.password);
  fields.Set("Host", "WAN");
  client_.Call({"LogIn", fields, "LogOn"});
}

void DeskUser::FindPersons() {
  FieldList fields;
  fields.Set("per_kind", Ko("개인"));
  fields.Set("schCnt", "1");
  fields.Set("sch_type1", "AA");
  // The closing hyphen ends the number, so the text for case 1 is not also the beginning of the
  // text for case 12.
  fields.Set("sch_text1", Ko("당사자 ") + std::to_string(RandomSharedCase()) + "-");
  client_.Call({"findClientsPerson", fields, "findClientsPerson"}, Finds("per_key", "person"));
}

void DeskUser::FindClients() {
  FieldList fields;
  fields.Set("UserId", RandomUser());
  fields.Set("cl_kind", Ko("법인"));
  fields.Set("schCnt", "1");
  fields.Set("sch_type1", "AA");
  fields.Set("sch_text1",
             ClientName(std::uniform_int_distribution<int>(1, office_.clients)(random_)));
  client_.Call({"findClientsClient", fields, "findClientsClient"}, Finds("cl_key", "client"));
}

// A case found by its name, then its frames opened as the case window does.
void DeskUser::OpenCase() {
  const int number = RandomSharedCase();
  FieldList search;
  search.Set("suit_date", "AA");
  search.Set("suit_status", "AA");
  search.Set("suit_kind", "CI%CR%FA%GT%ET");
  search.Set("schCnt", "1");
  search.Set("sch_type1", "AF");
  search.Set("sch_text1", Ko("사건 ") + std::to_string(number));
  search.Set("write_user", RandomUser());
  client_.Call({"findSuits", search, "findSuits"}, Finds("suit_key", "case"));
  // The key is built from the number instead of being read from the search reply, so the frames
  // are requested even when the search failed.
  client_.Call(
      {"viewFramesData", KeyField("suit_key", bench::Numbered("S", number)), "viewFramesData"});
}

// Runs a case through its whole life: add, party, edit, view, delete. The GUID made here is the
// key that ties these requests together.
void DeskUser::WriteCase() {
  const std::string suit_key = NewGuidText();
  FieldList suit;
  suit.Set("suit_key", suit_key);
  suit.Set("suit_no", bench::Numbered("9", number_, 5));
  suit.Set("suit_name", Ko("새 사건 ") + std::to_string(number_));
  suit.Set("suit_kind", Ko("민사"));
  suit.Set("suit_status", Ko("진행"));
  suit.Set("price_suit", "10,000,000");
  suit.Set("write_user", RandomUser());
  suit.Set("view_type", "ALL");
  // Without a case there is nothing to change or delete, so a failed add ends the task.
  if (!client_.Call({"addSuits", suit, "addSuits"})) return;
  WriteParty(suit_key);
  // Kept in a variable because the same encoded text is sent in the edit and compared with what
  // the view returns. The check may capture it by reference, as it runs before Call returns.
  const std::string closed = Ko("종결");
  suit.Set("suit_status", closed);
  suit.Set("memo", Ko("판결 선고"));
  if (client_.Call({"editSuits", suit, "editSuits"})) {
    client_.Call({"viewSuits", KeyField("suit_key", suit_key), "viewSuits"},
                 [&closed](const DbReply& reply) {
                   return ReplyFields(reply).Get("suit_status") == closed
                              ? std::string()
                              : "the view does not show the edit";
                 });
  }
  // Sent whatever became of the party, the edit and the view; an early return above this line
  // would leave the case behind.
  client_.Call({"delSuits", KeyLines(suit_key), "delSuits"});
}

// The party stands for the user's own person, which the first party makes
// and every later one finds again, so that persons do not pile up.
void DeskUser::WriteParty(const std::string& suit_key) {
  // `number_` goes into both the name and the number of the person, so each desk user has one of
  // its own and repeated tasks send the same one.
  FieldList party;
  party.Set("suit_key", suit_key);
  party.Set("per_kind", Ko("개인"));
  party.Set("per_name", Ko("소송 당사자 ") + std::to_string(number_));
  party.Set("per_num", bench::Numbered("800101-", number_, 7));
  party.Set("branch_name", Ko("본인"));
  party.Set("req_per", Ko("의뢰인"));
  party.Set("req_suit", Ko("원고"));
  party.Set("work_Input", "yes");
  party.Set("work_name", Ko("자택"));
  party.Set("work_mobile", bench::Numbered("010-5555-", number_, 4));
  const std::optional<DbReply> added =
      client_.Call({"addSuitPer", party, "addSuitPer"}, Finds("suit_per_key", "party key"));
  if (!added) return;
  const FieldList reply = ReplyFields(*added);
  // The add's reply supplies the keys of the party and its work entry; with them in the list, the
  // edit refers to the entries just made.
  party.Set("suit_per_key", reply.Get("suit_per_key"));
  party.Set("work_key", reply.Get("work_key"));
  party.Set("delivery_1", Ko("서울특별시 서초구 송달"));
  client_.Call({"editSuitPer", party, "editSuitPer"});
}

void DeskUser::StoreDocument() {
  const std::string key = NewGuidText();
  // The size is drawn first because it limits the offset: 1024 bytes may start anywhere from 0 to
  // 64512, while a full 65536 can start only at 0. The slice therefore never runs past the buffer
  // and comes out shorter.
  const size_t size =
      std::uniform_int_distribution<size_t>(kSmallestDocument, kDocumentBytes)(random_);
  const size_t from = std::uniform_int_distribution<size_t>(0, kDocumentBytes - size)(random_);
  const std::string bytes = document_bytes_.substr(from, size);
  FieldList document;
  document.Set("user_key", key);
  document.Set("suit_kind", Ko("민사"));
  document.Set("doc_name", Ko("준비서면"));
  document.Set("doc_ext", "hwp");
  document.Set("write_user", RandomUser());
  document.Set("view_type", "ALL");
  const bool stored = client_
                          .Call({"addUserFile", document, "addUserFile", bytes},
                                [](const DbReply& reply) {
                                  // A refused upload can arrive with the expected status, so this
                                  // field has to be read for it to count as an error.
                                  return ReplyFields(reply).Get("doc_save") == "UpError"
                                             ? "the upload was not stored"
                                             : std::string();
                                })
                          .has_value();
  if (stored) {
    client_.Call({"getSaveUserFileSuit", KeyField("user_key", key), "getSaveUserFileSuit"},
                 [&bytes](const DbReply& reply) {
                   // A missing file is told apart from a changed one; otherwise the result must
                   // equal the upload byte for byte.
                   if (ReplyFields(reply).Get("File") == "Error") return "the document is missing";
                   return reply.result_file == bytes ? "" : "the document came back changed";
                 });
  }
  // Also sent after a failed upload, unlike the delete in WriteCase, which is skipped when the add
  // fails.
  client_.Call({"delUserFile", KeyLines(key), "delUserFile"});
}

}  // namespace qmx::soak
