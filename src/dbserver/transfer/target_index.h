// What the office database holds, as far as a transfer needs to know it to
// skip what it carried over before and to find the persons, agents and cases
// that its rows refer to: read once when the transfer starts and kept up to
// date with every row the transfer writes, so that no row needs a look-up
// of its own.
//
// Keys compare as the office tables' collation compares them: ASCII letters
// in any case, trailing spaces ignored. Two source keys that differ only so
// would otherwise collide on the same primary key.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "sql/mysql_session.h"

namespace qmx {

class TargetIndex {
 public:
  // Reads the keys and identities that the transfer's steps look for.
  void Load(MySqlSession& session);

  bool HasPerson(std::string_view per_key) const;
  void AddPerson(std::string_view per_key);
  // The first contact of the person; "" when it has none.
  std::string FirstContact(std::string_view per_key) const;
  void AddContact(std::string_view per_key, std::string_view work_key);

  // The first agent of that name and number; nothing when none.
  std::optional<std::string> FindAgent(std::string_view name, std::string_view number) const;
  void AddAgent(std::string_view name, std::string_view number, std::string_view agent_key);

  bool HasCase(std::string_view suit_key) const;
  bool CaseHasName(std::string_view suit_key) const;
  void AddCase(std::string_view suit_key, std::string_view suit_name);

  // Hearings and documents by every column that tells them apart, the case
  // first.
  bool HasHearing(std::initializer_list<std::string_view> identity) const;
  // The date of the first hearing of the case, which this one becomes when
  // it is the first.
  std::string AddHearing(std::initializer_list<std::string_view> identity,
                         std::string_view judg_date);
  bool HasDocument(std::initializer_list<std::string_view> identity) const;
  void AddDocument(std::initializer_list<std::string_view> identity);
  bool HasRelation(std::string_view suit_key, std::string_view rela_suit_key) const;
  void AddRelation(std::string_view suit_key, std::string_view rela_suit_key);

  bool HasClient(std::string_view cl_key) const;
  void AddClient(std::string_view cl_key);

 private:
  std::unordered_set<std::string> persons_;
  std::unordered_map<std::string, std::string> first_contacts_;
  std::unordered_map<std::string, std::string> agents_;
  std::unordered_map<std::string, bool> cases_;  // true: the case has a name
  std::unordered_set<std::string> hearings_;
  std::unordered_map<std::string, std::string> first_hearing_dates_;
  std::unordered_set<std::string> documents_;
  std::unordered_set<std::string> relations_;
  std::unordered_set<std::string> clients_;
};

}  // namespace qmx
