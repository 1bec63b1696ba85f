/*
 * Cuts a result file into tables by trying the reply's numeric lines as section sizes. The
 * constructor gathers the candidates, and Search looks for some of them, in reply order, whose
 * pieces each parse as a table and together fill the file exactly. When no such cut exists,
 * FindTableSections tries the file as one unnamed table.
 */
#include "tools/section_finder.h"

#include <charconv>
#include <cstdint>
#include <exception>
#include <set>
#include <utility>

#include "common/memory_table_stream.h"

namespace qmx {
namespace {

constexpr std::string_view kStreamSignature = "Ver";

// A section as the server writes it: a memory-table stream with its
// signature, readable to its end.
std::optional<MemoryTable> TableOf(std::string_view bytes) {
  if (!bytes.starts_with(kStreamSignature)) return std::nullopt;
  try {
    return ReadMemoryTableStream(bytes);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// A depth-first search over the numeric reply lines, remembering the cuts
// and pieces that failed so that many candidates stay quick.
class SectionFinder {
 public:
  SectionFinder(const FieldList& reply, std::string_view file) : file_(file) {
    for (const std::string& line : reply.Lines()) {
      const size_t equals = line.find('=');
      if (equals == std::string::npos || equals == 0) continue;
      const std::string_view value = std::string_view(line).substr(equals + 1);
      uint64_t size = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), size);
      // The whole value has to be digits, so "12 KB", "-1" and an empty value are passed over. A
      // zero is left out because it would cut an empty piece.
      if (error == std::errc() && end == value.data() + value.size() && size > 0) {
        candidates_.push_back({line.substr(0, equals), size});
      }
    }
  }

  std::optional<std::vector<TableSection>> Find() {
    // An empty file is refused first, because Search would see position 0 as the end and succeed
    // with no sections.
    if (file_.empty() || !Search(0, 0)) return std::nullopt;
    return std::move(chosen_);
  }

 private:
  // Bytes before `position` are already cut, and only candidates from `from` on may still be used.
  // With sizes 5, 100 and 40 and a file of 140 bytes, the 5 fails to parse, the 100 is chosen, and
  // the 40 then ends at 140.
  bool Search(size_t from, size_t position) {
    if (position == file_.size()) return true;
    if (dead_ends_.contains({from, position})) return false;
    for (size_t i = from; i < candidates_.size(); ++i) {
      const uint64_t size = candidates_[i].size;
      // Subtracting from the file's size, which `position` never exceeds, avoids the overflow that
      // position + size could meet with a huge number.
      if (size > file_.size() - position || bad_pieces_.contains({position, size})) continue;
      std::optional<MemoryTable> table = TableOf(file_.substr(position, size));
      if (!table) {
        bad_pieces_.insert({position, size});
        continue;
      }
      chosen_.push_back({candidates_[i].name, size, std::move(*table)});
      if (Search(i + 1, position + size)) return true;
      chosen_.pop_back();
    }
    // What follows depends on this pair alone and not on chosen_, so a failure holds for every
    // path that arrives here.
    dead_ends_.insert({from, position});
    return false;
  }

  struct Candidate {
    std::string name;
    uint64_t size;
  };

  std::string_view file_;
  std::vector<Candidate> candidates_;
  std::vector<TableSection> chosen_;
  std::set<std::pair<size_t, size_t>> dead_ends_;     // (candidate, position)
  std::set<std::pair<size_t, uint64_t>> bad_pieces_;  // (position, size)
};

}  // namespace

std::optional<std::vector<TableSection>> FindTableSections(const FieldList& reply,
                                                           std::string_view file) {
  if (std::optional<std::vector<TableSection>> named = SectionFinder(reply, file).Find()) {
    return named;
  }
  std::optional<MemoryTable> whole = TableOf(file);
  if (!whole) return std::nullopt;
  std::vector<TableSection> sections;
  sections.push_back({"", file.size(), std::move(*whole)});
  return sections;
}

}  // namespace qmx
