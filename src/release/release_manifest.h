// The signed manifest that travels beside the update list on the maker's
// site. The update list's own format is fixed and has no room for hashes, so
// the site serves, next to "QMX.SV", a text file naming every file of the
// release (the list included) with its size and SHA-256, and a detached
// Ed25519 signature of that text. A download is trusted only when the
// manifest's signature verifies with the maker's public key and the file's
// size and hash match its entry.
//
// Text format (UTF-8, lines ending in "\n"):
//   QMX-RELEASE-MANIFEST 1
//   <sha256, 64 lower-case hex digits> <size in bytes> <x|-> <path>
// where the path is the file's path below "/Execute/" on the site with "/"
// between folders (such as "QMX.SV" or "Bin/DsQMX"), and "x" marks a program
// (installed executable for its own account) and "-" any other file.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qmx {

inline constexpr std::string_view kManifestFileName = "QMX.SV.manifest";
inline constexpr std::string_view kManifestSignatureFileName = "QMX.SV.manifest.sig";
inline constexpr std::string_view kManifestHeader = "QMX-RELEASE-MANIFEST 1";

// A manifest text or path that cannot be accepted; the message says why.
struct ManifestError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ManifestEntry {
  std::string path;  // below "/Execute/", "/" between folders
  uint64_t size = 0;
  std::string sha256_hex;  // 64 lower-case hex digits
  bool executable = false;

  bool operator==(const ManifestEntry&) const = default;
};

// A path that may stand in a manifest: not empty, relative, made of "/"
// separated names that are neither empty, "." nor "..", without "\\" or
// control characters. Throws ManifestError naming the path otherwise.
void CheckManifestPath(std::string_view path);

class ReleaseManifest {
 public:
  // Throws ManifestError for a wrong header, a malformed line, a refused
  // path or a path named twice.
  static ReleaseManifest Parse(std::string_view text);

  // Throws ManifestError for a refused path or one that is already there.
  void Add(ManifestEntry entry);
  // The entry for `path` (compared byte for byte), or null.
  const ManifestEntry* Find(std::string_view path) const;
  const std::vector<ManifestEntry>& Entries() const { return entries_; }
  // The text above, entries in the order they were added.
  std::string Text() const;

 private:
  std::vector<ManifestEntry> entries_;
};

}  // namespace qmx
