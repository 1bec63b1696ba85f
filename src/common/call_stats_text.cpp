/*
 * Turns call figures into tab-separated lines and back. CallFiguresText writes a row as six fields
 * and ParseLine takes them apart again, so the field order and the separators must change in both
 * together. Nothing is escaped: a tab or line break inside a group or name would shift the fields.
 */
#include "common/call_stats_text.h"

#include <charconv>

namespace qmx {
namespace {

constexpr char kFieldSeparator = '\t';
constexpr char kOutcomeSeparator = ',';
constexpr std::string_view kNoTime = "-";

// The pieces of `text` between `separator`s; an empty text has none.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  // Adjacent separators give an empty piece, and so does one at the end. An event row relies on
  // that: its line ends in a tab, and the empty outcomes after it still count as the sixth field.
  std::vector<std::string_view> pieces;
  if (text.empty()) return pieces;
  for (size_t start = 0;;) {
    const size_t end = text.find(separator, start);
    pieces.push_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return pieces;
    start = end + 1;
  }
}

uint64_t Number(std::string_view text) {
  uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be digits: "12x" stops before the end and is refused, as are an empty
  // text, a sign and a number too large for 64 bits.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    throw CallFiguresTextError("not a count: \"" + std::string(text) + "\"");
  }
  return value;
}

CallFigures ParseLine(std::string_view line) {
  const std::vector<std::string_view> fields = Split(line, kFieldSeparator);
  if (fields.size() != 6) throw CallFiguresTextError("a line of figures needs six fields");
  CallFigures row{.group = std::string(fields[0]),
                  .name = std::string(fields[1]),
                  .calls = Number(fields[2]),
                  .timed = fields[3] != kNoTime};
  // For an untimed row the fifth field is not looked at, and both times keep their zero.
  if (row.timed) {
    row.total = std::chrono::microseconds(Number(fields[3]));
    row.largest = std::chrono::microseconds(Number(fields[4]));
  }
  for (std::string_view outcome : Split(fields[5], kOutcomeSeparator)) {
    // Searches from the right, so a word may itself hold "=": "a=b=3" gives the word "a=b" with
    // count 3.
    const size_t equals = outcome.rfind('=');
    if (equals == std::string_view::npos) throw CallFiguresTextError("an outcome needs a count");
    row.outcomes.emplace_back(outcome.substr(0, equals), Number(outcome.substr(equals + 1)));
  }
  return row;
}

}  // namespace

std::string CallFiguresText(const std::vector<CallFigures>& figures) {
  std::string text;
  for (const CallFigures& row : figures) {
    text += row.group + kFieldSeparator + row.name + kFieldSeparator + std::to_string(row.calls) +
            kFieldSeparator;
    if (row.timed) {
      text +=
          std::to_string(row.total.count()) + kFieldSeparator + std::to_string(row.largest.count());
    } else {
      text += std::string(kNoTime) + kFieldSeparator + std::string(kNoTime);
    }
    text += kFieldSeparator;
    for (size_t i = 0; i < row.outcomes.size(); ++i) {
      if (i > 0) text += kOutcomeSeparator;
      text += row.outcomes[i].first + "=" + std::to_string(row.outcomes[i].second);
    }
    text += '\n';
  }
  return text;
}

std::string AnswerStatsQuery(CallStats& stats, std::string_view query) {
  return CallFiguresText(stats.Figures(query == kStatsResetQuery));
}

std::vector<CallFigures> ParseCallFigures(std::string_view text) {
  std::vector<CallFigures> figures;
  for (std::string_view line : Split(text, '\n')) {
    // The line break that ends the last row leaves an empty piece behind it, which would otherwise
    // fail as a line without six fields.
    if (!line.empty()) figures.push_back(ParseLine(line));
  }
  return figures;
}

}  // namespace qmx
