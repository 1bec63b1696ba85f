// The files that the last installation replaced or added, kept so that it can
// be undone ("UpSvQMX --rollback", and automatically when the database server
// does not start after an installation that replaced it). The backup lives in
// "Temp/Rollback/" of the installation: the old files under their paths
// below the installation's root, the local update list as it was before the
// installation, and a journal naming each kept path, written before the
// target is touched, so that a crash mid-installation can still be undone.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qmx::up {

class InstallationBackup {
 public:
  // `root`: the installation's folder (the parent of "Bin", "Data", "Temp").
  explicit InstallationBackup(std::filesystem::path root);

  // Starts the backup of a new installation: the previous backup is
  // forgotten and the current local update list ("Data/QMX.SV", when there
  // is one) is kept. Throws std::system_error.
  void Begin();

  // Called before `target` (a path below the root) is replaced or created:
  // keeps a copy of its current content, or notes that it did not exist.
  // Keeping the same target twice keeps the first content. Throws
  // std::system_error; the caller then must not touch the target.
  void Keep(const std::filesystem::path& target);

  // True when a backup with at least one kept path or a kept list exists.
  bool Exists() const;

  // The paths below the root that Restore would put back, in journal order.
  std::vector<std::filesystem::path> KeptPaths() const;

  // Puts every kept file back in place (durably, with its old permissions),
  // removes the files that did not exist before, and restores the local
  // update list; then forgets the backup. Throws std::system_error or
  // std::runtime_error (a damaged journal) and leaves the backup for
  // another try.
  void Restore();

 private:
  std::filesystem::path root_;
  std::filesystem::path folder_;
};

}  // namespace qmx::up
