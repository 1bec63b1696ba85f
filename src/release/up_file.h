// The update list: every program and data file of an installation with its
// version, kept locally, offered by the update site and handed to the
// updater as a change list. Texts are code page 949.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "common/pa_file.h"

namespace qmx {

struct TUpFileItem {
  std::string uType;      // kind of entry, as the update site gives it
  std::string uDir;       // sub-folder of the installation; empty for the top level
  std::string uFileName;  // file name without folder: the key of the list
  std::string uFileVer;   // compared as text, for equality only
  double uFileSize = 0;   // in bytes
  std::string uFileKind;  // further kind text of the update site

  bool operator==(const TUpFileItem&) const = default;
};

class TUpFileItems {
 public:
  // A new empty item at the end. References to items stay valid while more
  // are added.
  TUpFileItem& Add() { return items_.emplace_back(); }
  // Throws std::out_of_range for an index outside 0 .. Count() - 1.
  TUpFileItem& Items(int index) { return items_.at(static_cast<std::size_t>(index)); }
  const TUpFileItem& Items(int index) const { return items_.at(static_cast<std::size_t>(index)); }
  TUpFileItem& operator[](int index) { return Items(index); }
  const TUpFileItem& operator[](int index) const { return Items(index); }
  int Count() const { return static_cast<int>(items_.size()); }
  void Clear() { items_.clear(); }

  // The first item whose uFileName equals `file_name` byte for byte, or -1.
  int IndexOfFile(std::string_view file_name) const;

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

  bool operator==(const TUpFileItems&) const = default;

 private:
  std::deque<TUpFileItem> items_;
};

class TUpFile : public TpaFile {
 public:
  // Streamed twice, as "Items" and as "changeItems": one collection under
  // two names. Assigning another list's Items copies its items.
  TUpFileItems Items;

 protected:
  std::string_view ClassName() const override { return "TUpFile"; }
  void WriteProperties(ComponentWriter& writer) const override;
  void ReadProperty(std::string_view name, ComponentReader& reader) override;

 private:
  void ReadItems(ComponentReader& reader);
};

}  // namespace qmx
