#include "msgserver/port/user_directory.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "common/codepage.h"
#include "common/wire_codec.h"

namespace qmx::sv {
namespace {

// An office has a few hundred users; the bound keeps a malformed count from
// filling the memory with empty entries.
constexpr int kMaxEntries = 65'536;

int EntryCount(const FieldList& reply) {
  const std::string text(Trim(reply.Get("nCnt")));
  int count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return std::min(count, kMaxEntries);
}

// The reply's values by name, ASCII letters folded, the first line of a name
// winning as in a field list: the directory is read in one pass instead of a
// search through the whole reply for every field of every user.
class ReplyIndex {
 public:
  explicit ReplyIndex(const FieldList& reply) {
    for (const std::string& line : reply.Lines()) {
      const size_t equals = line.find('=');
      if (equals == std::string::npos) continue;
      values_.try_emplace(Folded(std::string_view(line).substr(0, equals)),
                          std::string_view(line).substr(equals + 1));
    }
  }

  std::string Get(std::string_view name, int number) const {
    const auto found = values_.find(Folded(name) + std::to_string(number));
    return found == values_.end() ? std::string() : std::string(found->second);
  }

 private:
  static std::string Folded(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
  }

  std::unordered_map<std::string, std::string_view> values_;
};

const std::string& GroupAllName() {
  static const std::string name = Ko("전체");
  return name;
}

}  // namespace

void TUserDataList::Refresh(const FieldList& reply) {
  std::lock_guard lock(mutex_);
  entries_.clear();
  for (size_t i = 0; i < kFirmFields.size(); ++i) firm_[i] = reply.Get(kFirmFields[i]);
  const int count = EntryCount(reply);
  const ReplyIndex index(reply);
  for (int n = 1; n <= count; ++n) {
    entries_.push_back({.GroupId = std::string(kGroupAll),
                        .GroupName = GroupAllName(),
                        .UserId = index.Get("userId", n),
                        .NickName = index.Get("nickname", n),
                        .UserName = index.Get("username", n),
                        .Mobile = index.Get("mobile", n),
                        // The reply spells the key so.
                        .Position = index.Get("postion", n),
                        .EMail = index.Get("email", n),
                        .LineNum = index.Get("linenum", n)});
  }
}

bool TUserDataList::Empty() const {
  std::lock_guard lock(mutex_);
  return entries_.empty();
}

bool TUserDataList::Contains(std::string_view id) const {
  std::lock_guard lock(mutex_);
  for (const TUserData& entry : entries_) {
    if (entry.UserId == id) return true;
  }
  return false;
}

// Every name of the text is distinct, so lines are appended as they come:
// looking each name up first made a directory of a thousand users cost
// seconds per login.
std::string TUserDataList::DirectoryText(std::string_view id) const {
  std::lock_guard lock(mutex_);
  FieldList text;
  const auto add = [&text](std::string name, std::string_view value) {
    if (!value.empty()) text.AddLine(name.append("=").append(value));
  };
  int number = 0;
  for (const TUserData& entry : entries_) {
    if (entry.UserId == id) continue;
    const std::string n = std::to_string(++number);
    add("GroupId" + n, entry.GroupId);
    add("GroupName" + n, entry.GroupName);
    add("UserId" + n, entry.UserId);
    add("NickName" + n, entry.NickName);
    add("UserName" + n, entry.UserName);
    add("Mobile" + n, entry.Mobile);
    add("LineNum" + n, entry.LineNum);
    add("Position" + n, entry.Position);
    add("EMail" + n, entry.EMail);
  }
  for (size_t i = 0; i < kFirmFields.size(); ++i) add(std::string(kFirmFields[i]), firm_[i]);
  add("nCnt", std::to_string(number));
  return text.Text();
}

std::vector<std::string> TUserDataList::GroupMembers(std::string_view group_id,
                                                     std::string_view sender) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> members;
  for (const TUserData& entry : entries_) {
    if (entry.GroupId == group_id && entry.UserId != sender) members.push_back(entry.UserId);
  }
  return members;
}

std::vector<TUserData> TUserDataList::Entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

}  // namespace qmx::sv
