// The update files of the maker's site, checked before anything uses them:
// the remote update list and every file are accepted only when the signed
// manifest beside the list names them with their size and SHA-256 and its
// signature verifies with the maker's public key (the setting
// UpdatePublicKey). Shared by the message server's hand-over and the updater.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "release/maker_site.h"
#include "release/release_manifest.h"
#include "release/up_file.h"

namespace qmx {

enum class FetchFailure {
  kNone,
  kNoKey,          // no public key is set: nothing can be trusted
  kNotFetched,     // the site did not answer with the whole file
  kBadSignature,   // the manifest or its signature is missing or does not verify
  kNotInManifest,  // the signed manifest does not name the file
  kMismatch,       // size or SHA-256 differ from the manifest's entry
  kNotWritten,     // the file could not be put in place
};

// The file's path below "/Execute/": uDir, "/" and uFileName, or uFileName
// alone when uDir is empty; converted from code page 949 to UTF-8, the form
// the manifest and the site use.
std::string SitePathOf(const TUpFileItem& item);

// Whether an update list's uFileName names `program` ("UpSvQMX", "SvQMX",
// "DsQMX"): compared in upper case, with or without ".exe", since lists name
// the programs as either platform calls them.
bool NamesProgram(std::string_view file_name, std::string_view program);

// The notice for a refused or failed download of `site_path` (UTF-8), in
// code page 949, naming the file and the reason.
std::string FetchFailureText(FetchFailure failure, std::string_view site_path);

class UpdateSource {
 public:
  // Called with the bytes of the current file received so far.
  using Progress = std::function<void(uint64_t bytes)>;

  UpdateSource(const MakerSite& site, std::string public_key_hex);

  bool HasKey() const;

  // The remote update list's compressed bytes ("/Execute/QMX.SV"), verified.
  // Fetches and verifies the manifest on first use; the same manifest then
  // serves every later call of this object, so one installation is checked
  // against one release.
  std::optional<std::string> FetchList(FetchFailure* failure = nullptr);

  // Downloads `site_path` into `target`: the bytes go to a file beside the
  // target, are checked against the manifest while they arrive, and replace
  // the target only when complete and matching. On any failure the target
  // is untouched and no partial file is left.
  FetchFailure Download(std::string_view site_path, const std::filesystem::path& target,
                        const Progress& progress = {});

 private:
  // The verified manifest, or the failure.
  const ReleaseManifest* Manifest(FetchFailure* failure);

  const MakerSite& site_;
  std::string public_key_hex_;
  std::optional<ReleaseManifest> manifest_;
};

}  // namespace qmx
