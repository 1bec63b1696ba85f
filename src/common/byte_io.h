// Little-endian building and bounded reading of binary streams (component
// files, memory-table streams). The reader never reads past its end: a short
// or damaged stream raises TruncatedData instead.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace qmx {

static_assert(std::endian::native == std::endian::little,
              "the stream formats are little-endian and are copied as such");

struct TruncatedData : std::runtime_error {
  TruncatedData() : std::runtime_error("the data ends too early") {}
};

// Appends to a string it does not own: what the string already holds stays in front, and the
// string must outlive the writer.
class ByteWriter {
 public:
  explicit ByteWriter(std::string& out) : out_(out) {}

  // The argument's type decides the width: Put(5) writes four bytes, so a one-byte field needs a
  // cast to std::uint8_t.
  template <typename T>
    requires std::is_arithmetic_v<T>
  void Put(T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out_.append(bytes, sizeof(T));
  }
  void PutBytes(std::string_view bytes) { out_.append(bytes); }
  void PutZeros(size_t count) { out_.append(count, '\0'); }

 private:
  std::string& out_;
};

// Keeps only a view, so the data must outlive the reader and also the views that GetBytes returns.
// A read that fails leaves the position where it was.
class ByteReader {
 public:
  explicit ByteReader(std::string_view data) : data_(data) {}

  template <typename T>
    requires std::is_arithmetic_v<T>
  T Get() {
    Need(sizeof(T));
    T value;
    std::memcpy(&value, data_.data() + pos_, sizeof(T));
    pos_ += sizeof(T);
    return value;
  }
  std::string_view GetBytes(size_t count) {
    Need(count);
    std::string_view bytes = data_.substr(pos_, count);
    pos_ += count;
    return bytes;
  }
  void Skip(size_t count) { GetBytes(count); }

  bool AtEnd() const { return pos_ == data_.size(); }
  size_t Position() const { return pos_; }
  size_t Remaining() const { return data_.size() - pos_; }
  void Seek(size_t pos) {
    if (pos > data_.size()) throw TruncatedData();
    pos_ = pos;
  }

 private:
  void Need(size_t count) const {
    // pos_ never exceeds the size, so the subtraction cannot wrap, while pos_ + count could. With
    // 10 bytes and pos_ 8, a count of 2 passes and 3 throws.
    if (count > data_.size() - pos_) throw TruncatedData();
  }

  std::string_view data_;
  size_t pos_ = 0;
};

}  // namespace qmx
