// The sections of a result file and of an upload: memory-table streams one
// after the other, whose sizes the reply text names as name=size lines in the
// order in which they were appended.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/field_list.h"
#include "common/memory_table.h"

namespace qmx {

struct ResultSectionError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A section's name and its size as the reply text gives it.
struct SectionSize {
  std::string name;
  std::string size;
};

struct ResultSection {
  std::string name;
  std::string_view bytes;
};

// The lines of `reply` whose names are among `section_names` (ASCII case
// ignored), in the reply's order: operations add a section's line only when
// they append the section, and other reply fields may stand between.
std::vector<SectionSize> SectionSizesInReply(const FieldList& reply,
                                             std::span<const std::string_view> section_names);

// Cuts `result` at the sizes. With no sizes a non-empty result is one section
// with an empty name. Throws ResultSectionError for a size that is not a
// decimal number or sizes whose sum is not the result's length.
std::vector<ResultSection> CutResultSections(std::string_view result,
                                             std::span<const SectionSize> sizes);

// The first section of that name (ASCII case ignored), or nullptr.
const ResultSection* FindSection(std::span<const ResultSection> sections, std::string_view name);

// Reads one section of an upload stream positioned at its start. A `size` of
// the whole stream means the stream is that section and is read from its
// start; otherwise exactly `size` bytes from `position` are the section and
// `position` moves past them even when they turn out damaged. Throws
// TruncatedData when fewer bytes remain, ResultSectionError for a negative
// size, and whatever ReadMemoryTableStream throws.
MemoryTable LoadSection(std::string_view stream, size_t& position, int64_t size);

}  // namespace qmx
