/*
 * Splits CSV text into records in one forward pass and checks bytes for well-formed UTF-8. Next
 * gathers fields by calling QuotedField or PlainField, which leave pos_ on the delimiter, and
 * SkipLineEnd then moves to the next record. All of them share pos_ and line_, so each consumed
 * line feed must be counted once for error messages to name the right line.
 */
#include "tools/isam/csv_reader.h"

#include <cstdint>

namespace qmx {

bool CsvReader::SkipLineEnd() {
  if (text_.substr(pos_).starts_with("\r\n")) {
    pos_ += 2;
  } else if (pos_ < text_.size() && text_[pos_] == '\n') {
    ++pos_;
  } else {
    return false;
  }
  ++line_;
  return true;
}

std::string CsvReader::QuotedField(size_t record_line) {
  std::string field;
  ++pos_;  // the opening quote
  while (true) {
    // By now line_ may be far below the opening quote, so the start of the record is named
    // instead.
    if (pos_ >= text_.size()) throw CsvFormatError(record_line, "a quoted field does not close");
    const char c = text_[pos_];
    if (c == '"') {
      // A doubled quote stands for one and does not end the field: "a""b" in the text gives a"b.
      if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
        field += '"';
        pos_ += 2;
        continue;
      }
      ++pos_;
      break;
    }
    // Counting the LF alone makes a CR LF inside quotes one line; both bytes stay in the field.
    if (c == '\n') ++line_;
    field += c;
    ++pos_;
  }
  const bool delimited = pos_ >= text_.size() || text_[pos_] == ',' || text_[pos_] == '\n' ||
                         text_.substr(pos_).starts_with("\r\n");
  if (!delimited) throw CsvFormatError(line_, "text follows a closing quote");
  return field;
}

std::string CsvReader::PlainField() {
  const size_t start = pos_;
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    // A CR without an LF after it is ordinary content.
    if (c == ',' || c == '\n' || text_.substr(pos_).starts_with("\r\n")) break;
    if (c == '"') throw CsvFormatError(line_, "a quote inside an unquoted field");
    ++pos_;
  }
  return std::string(text_.substr(start, pos_ - start));
}

bool CsvReader::Next(CsvRecord& record) {
  if (pos_ >= text_.size()) return false;
  record.line = line_;
  record.fields.clear();
  while (true) {
    // After a comma this runs even at the end of the text, so "a," gives two fields, the second
    // empty. An empty line likewise gives a record with one empty field.
    const bool quoted = pos_ < text_.size() && text_[pos_] == '"';
    record.fields.push_back(quoted ? QuotedField(record.line) : PlainField());
    if (pos_ < text_.size() && text_[pos_] == ',') {
      ++pos_;
      continue;
    }
    SkipLineEnd();
    return true;
  }
}

bool IsValidUtf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    size_t length = 0;
    uint32_t code = 0;
    uint32_t least = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, code = lead & 0x07, least = 0x10000;
    } else {
      return false;
    }
    if (i + length > bytes.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    // `least` catches overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must
    // reach.
    if (code < least || code > 0x10FFFF || surrogate) return false;
    i += length;
  }
  return true;
}

}  // namespace qmx
