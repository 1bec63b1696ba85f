/*
 * Reads the installed list and works out which remote items have to be installed. The remote list
 * is fetched first, so `changes` keeps its former content when that fetch fails.
 */
#include "release/update_check.h"

#include <optional>
#include <string>

namespace qmx {

TUpFile LoadLocalUpdateList(const std::filesystem::path& file) {
  TUpFile list;
  list.FileName = file.string();
  list.LoadFromFile();
  return list;
}

UpdateOutcome CompareUpdateLists(const TUpFile& local, UpdateSource& source, TUpFile& changes,
                                 FetchFailure* failure) {
  const std::optional<std::string> bytes = source.FetchList(failure);
  if (!bytes) return UpdateOutcome::kListUnreadable;
  // Bytes that do not read as a list leave it empty, so nothing is updated.
  TUpFile remote;
  remote.LoadFromStream(*bytes);

  changes.Items.Clear();
  for (const TUpFileItem& item : remote.Items) {
    const int index = local.Items.IndexOfFile(item.uFileName);
    // Versions are tested for inequality, not order: local "1.10" against remote "1.9" is a change
    // too.
    if (index >= 0 && local.Items[index].uFileVer == item.uFileVer) continue;
    TUpFileItem& change = changes.Items.Add();
    change = item;
    change.uFileKind.clear();
  }
  return changes.Items.Count() > 0 ? UpdateOutcome::kUpdateNeeded : UpdateOutcome::kNoUpdate;
}

}  // namespace qmx
