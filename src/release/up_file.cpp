#include "release/up_file.h"

#include <algorithm>
#include <iterator>

#include "common/field_list.h"

namespace qmx {
namespace {

// The streamed properties of an item, in the order they are written. Every
// one is a text except uFileSize, which has no text member here.
struct ItemProperty {
  std::string_view name;
  std::string TUpFileItem::*text;
};

constexpr ItemProperty kItemProperties[] = {
    {"uType", &TUpFileItem::uType},
    {"uDir", &TUpFileItem::uDir},
    {"uFileName", &TUpFileItem::uFileName},
    {"uFileVer", &TUpFileItem::uFileVer},
    {"uFileSize", nullptr},
    {"uFileKind", &TUpFileItem::uFileKind},
};

constexpr std::string_view kCollectionNames[] = {"Items", "changeItems"};

void WriteItem(ComponentWriter& writer, const TUpFileItem& item) {
  writer.BeginItem();
  // Only values that differ from the default are written.
  for (const ItemProperty& property : kItemProperties) {
    if (property.text != nullptr) {
      const std::string& text = item.*property.text;
      if (text.empty()) continue;
      writer.WritePropertyName(property.name);
      writer.WriteText(text);
    } else if (item.uFileSize != 0) {
      writer.WritePropertyName(property.name);
      writer.WriteFloat(item.uFileSize);
    }
  }
  writer.WriteEndOfList();
}

void ReadItemProperty(ComponentReader& reader, std::string_view name, TUpFileItem& item) {
  const auto* property = std::find_if(
      std::begin(kItemProperties), std::end(kItemProperties),
      [&](const ItemProperty& known) { return EqualsIgnoreAsciiCase(known.name, name); });
  if (property == std::end(kItemProperties)) {
    throw ComponentFormatError("component stream: unknown item property " + std::string(name));
  }
  if (property->text != nullptr) {
    item.*property->text = reader.ReadText();
  } else {
    item.uFileSize = reader.ReadFloat();
  }
}

}  // namespace

int TUpFileItems::IndexOfFile(std::string_view file_name) const {
  const auto found = std::find_if(items_.begin(), items_.end(), [&](const TUpFileItem& item) {
    return item.uFileName == file_name;
  });
  return found == items_.end() ? -1 : static_cast<int>(found - items_.begin());
}

void TUpFile::WriteProperties(ComponentWriter& writer) const {
  TpaFile::WriteProperties(writer);
  for (std::string_view collection : kCollectionNames) {
    writer.WritePropertyName(collection);
    writer.BeginCollection();
    for (const TUpFileItem& item : Items) WriteItem(writer, item);
    writer.WriteEndOfList();
  }
}

void TUpFile::ReadProperty(std::string_view name, ComponentReader& reader) {
  const bool is_collection =
      std::any_of(std::begin(kCollectionNames), std::end(kCollectionNames),
                  [&](std::string_view known) { return EqualsIgnoreAsciiCase(known, name); });
  if (is_collection) {
    ReadItems(reader);
  } else {
    TpaFile::ReadProperty(name, reader);
  }
}

// An empty collection leaves the list as it was; one with items replaces it.
// Items are added as they are read, so an error part-way keeps the items
// before it and the properties read so far of the item it broke in.
void TUpFile::ReadItems(ComponentReader& reader) {
  reader.ReadCollectionStart();
  if (reader.ReadEndOfList()) return;
  Items.Clear();
  do {
    reader.ReadItemStart();
    TUpFileItem& item = Items.Add();
    while (std::optional<std::string> name = reader.NextProperty()) {
      ReadItemProperty(reader, *name, item);
    }
  } while (!reader.ReadEndOfList());
}

}  // namespace qmx
