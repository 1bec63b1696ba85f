/*
 * Finds the size lines in a reply, cuts a result into its named sections, and reads single
 * sections out of an upload. SectionSizesInReply collects the sizes as text, CutResultSections
 * turns them into lengths and slices the result from front to back, and FindSection searches the
 * slices. The slices are views, so the buffer behind `result` must outlive them. LoadSection takes
 * its size as a number and advances the caller's position.
 */
#include "common/result_sections.h"

#include <charconv>

#include "common/byte_io.h"
#include "common/memory_table_stream.h"

namespace qmx {
namespace {

// from_chars stops at the first character that is no digit, so "12x" leaves `end` short of the
// text's end and is refused. A number beyond 64 bits sets `error`.
size_t ParseSize(const SectionSize& size) {
  const std::string& text = size.size;
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Digits only: no sign, no spaces, nothing after them.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    throw ResultSectionError("section " + size.name + " has no size in bytes: \"" + text + "\"");
  }
  return value;
}

}  // namespace

std::vector<SectionSize> SectionSizesInReply(const FieldList& reply,
                                             std::span<const std::string_view> section_names) {
  std::vector<SectionSize> sizes;
  for (const std::string& line : reply.Lines()) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string_view name = std::string_view(line).substr(0, equals);
    for (std::string_view section_name : section_names) {
      if (EqualsIgnoreAsciiCase(name, section_name)) {
        sizes.push_back({std::string(name), line.substr(equals + 1)});
        // One line yields at most one entry, even if `section_names` lists a name twice.
        break;
      }
    }
  }
  return sizes;
}

std::vector<ResultSection> CutResultSections(std::string_view result,
                                             std::span<const SectionSize> sizes) {
  std::vector<ResultSection> sections;
  if (sizes.empty()) {
    if (!result.empty()) sections.push_back({"", result});
    return sections;
  }
  size_t start = 0;
  for (const SectionSize& size : sizes) {
    const size_t length = ParseSize(size);
    // Subtracting avoids the overflow that `start + length` could have with a huge size; `start`
    // never passes the result's end. With 10 bytes and sizes 6 and 5, the second finds 5 > 4 and
    // throws.
    if (length > result.size() - start) {
      throw ResultSectionError("the section sizes exceed the result's " +
                               std::to_string(result.size()) + " bytes");
    }
    sections.push_back({size.name, result.substr(start, length)});
    start += length;
  }
  if (start != result.size()) {
    throw ResultSectionError("the section sizes leave " + std::to_string(result.size() - start) +
                             " bytes of the result over");
  }
  return sections;
}

const ResultSection* FindSection(std::span<const ResultSection> sections, std::string_view name) {
  for (const ResultSection& section : sections) {
    if (EqualsIgnoreAsciiCase(section.name, name)) return &section;
  }
  return nullptr;
}

MemoryTable LoadSection(std::string_view stream, size_t& position, int64_t size) {
  if (size < 0) throw ResultSectionError("negative section size");
  if (static_cast<uint64_t>(size) == stream.size()) {
    position = stream.size();
    return ReadMemoryTableStream(stream);
  }
  ByteReader reader(stream);
  reader.Seek(position);
  const std::string_view section = reader.GetBytes(static_cast<size_t>(size));
  // Set before parsing, so that the caller can go on to the next section if this one throws.
  position = reader.Position();
  return ReadMemoryTableStream(section);
}

}  // namespace qmx
