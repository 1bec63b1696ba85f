// The office's user directory (TUserDataList): who the users are and the
// firm's details, refreshed from DsQMX's getAllUserStrings reply on the main
// thread and read by the connection threads, under its own lock.
#pragma once

#include <array>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "common/field_list.h"

namespace qmx::sv {

struct TUserData {
  std::string GroupId, GroupName, UserId, NickName, UserName, Mobile, Position, EMail, LineNum;
};

// The one group every user of the office belongs to.
inline constexpr std::string_view kGroupAll = "myGroupAll";

class TUserDataList {
 public:
  static constexpr std::array<std::string_view, 14> kFirmFields = {
      "firm_owner", "firm_name",  "firm_phone",  "firm_mobile", "firm_fax",
      "firm_pos1",  "firm_pos2",  "firm_addr_1", "firm_addr_2", "tax_name",
      "tax_addr_1", "tax_addr_2", "tax_status",  "tax_item"};

  // Replaces the whole contents from a getAllUserStrings reply.
  void Refresh(const FieldList& reply);

  // Reads below take the directory lock themselves.
  bool Empty() const;
  // True when an entry's UserId equals `id` exactly.
  bool Contains(std::string_view id) const;
  // The user directory text for `id`, who is left out of it.
  std::string DirectoryText(std::string_view id) const;
  // The UserId of every entry of `group_id` except `sender`, in order.
  std::vector<std::string> GroupMembers(std::string_view group_id, std::string_view sender) const;
  // A copy of the entries, for the status and tests.
  std::vector<TUserData> Entries() const;

 private:
  mutable std::mutex mutex_;
  std::vector<TUserData> entries_;
  std::array<std::string, kFirmFields.size()> firm_;
};

}  // namespace qmx::sv
