// A stand-in maker's site whose release folder is signed by a key of its
// own, as a maker publishes a release with qmx-release.
#pragma once

#include <filesystem>
#include <string>

#include "running_site.h"
#include "tools/release_folder.h"

namespace qmx::test {

class SignedSite : public RunningSite {
 public:
  SignedSite() : public_key_(MakeReleaseKey(KeyFile())) {}

  const std::string& PublicKey() const { return public_key_; }
  // Signs the release folder as it is now.
  void Sign() const { SignReleaseFolder(ExecuteFolder(), KeyFile()); }

 private:
  std::filesystem::path KeyFile() const { return Folder() / "release.key"; }

  std::string public_key_;
};

}  // namespace qmx::test
