#include "tools/release_folder.h"

#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/durable_file.h"
#include "release/release_signature.h"
#include "tools/whole_file.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

// The release's update list, which the manifest exists to vouch for.
constexpr std::string_view kUpdateListName = "QMX.SV";
// A secret key file holds 128 hex digits and a line break; anything much
// longer is not one.
constexpr size_t kMaxSecretFileBytes = 1024;
constexpr size_t kHashBufferBytes = 64 * 1024;
constexpr fs::perms kAnyExecute =
    fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
constexpr fs::perms kOthersAccess = fs::perms::group_all | fs::perms::others_all;

// Wipes a secret key's text when it goes out of use.
class WipeGuard {
 public:
  explicit WipeGuard(std::string& text) : text_(text) {}
  ~WipeGuard() { sodium_memzero(text_.data(), text_.size()); }
  WipeGuard(const WipeGuard&) = delete;
  WipeGuard& operator=(const WipeGuard&) = delete;

 private:
  std::string& text_;
};

// Reads into `text`, which holds room for the largest key file made
// beforehand, so that no copy of the key is left behind in memory that a
// growing string gave back.
void ReadSecretKey(const fs::path& secret_file, std::string& text) {
  std::error_code error;
  const fs::file_status status = fs::status(secret_file, error);
  if (error || !fs::is_regular_file(status)) {
    throw ReleaseError("cannot read the secret key file " + secret_file.string());
  }
  if ((status.permissions() & kOthersAccess) != fs::perms::none) {
    throw ReleaseError("the secret key file " + secret_file.string() +
                       " is open to other accounts; make it private (chmod 600) and consider "
                       "the key exposed");
  }
  std::ifstream in(secret_file, std::ios::binary);
  if (in.is_open()) in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (!in.is_open() || in.bad()) {
    throw ReleaseError("cannot read the secret key file " + secret_file.string());
  }
  if (static_cast<size_t>(in.gcount()) == text.size()) {
    throw ReleaseError(secret_file.string() + " does not hold a secret key");
  }
  text.resize(static_cast<size_t>(in.gcount()));
}

// The files below a folder that a release may hold, and a line for each
// thing found there that it may not.
struct FolderFiles {
  std::vector<std::string> paths;  // "/" between folders, sorted byte for byte
  std::vector<std::string> refused;
};

FolderFiles ListFolder(const fs::path& folder) {
  if (!fs::is_directory(folder)) throw ReleaseError(folder.string() + " is not a folder");
  // Every entry's path is this prefix and its relative path.
  const size_t prefix = (folder / "").native().size();
  FolderFiles files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    const fs::file_status status = entry.symlink_status();
    if (fs::is_directory(status)) continue;
    const std::string path = entry.path().native().substr(prefix);
    if (path == kManifestFileName || path == kManifestSignatureFileName) continue;
    try {
      CheckManifestPath(path);
    } catch (const ManifestError& error) {
      files.refused.push_back(error.what());
      continue;
    }
    // A link could make the release serve files from outside it.
    if (fs::is_symlink(status)) {
      files.refused.push_back(path + ": a link; a release holds only files of its own");
    } else if (!fs::is_regular_file(status)) {
      files.refused.push_back(path + ": not a regular file");
    } else {
      files.paths.push_back(path);
    }
  }
  std::sort(files.paths.begin(), files.paths.end());
  return files;
}

bool Holds(const FolderFiles& files, std::string_view path) {
  return std::binary_search(files.paths.begin(), files.paths.end(), path);
}

// The entry that describes the file `path` below `folder` as it is now.
ManifestEntry DescribeFile(const fs::path& folder, const std::string& path) {
  const fs::path file = folder / path;
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ReleaseError(path + ": cannot be read");
  Sha256 hash;
  ManifestEntry entry;
  entry.path = path;
  std::string buffer(kHashBufferBytes, '\0');
  while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
    const auto count = static_cast<size_t>(in.gcount());
    hash.Update(std::string_view(buffer).substr(0, count));
    entry.size += count;
  }
  if (in.bad()) throw ReleaseError(path + ": cannot be read");
  entry.sha256_hex = hash.FinishHex();
  entry.executable = (fs::status(file).permissions() & kAnyExecute) != fs::perms::none;
  return entry;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "\n  " + line;
  return text;
}

// The problems of one listed file against the folder.
void CompareEntry(const fs::path& folder, const ManifestEntry& listed,
                  std::vector<std::string>& problems) {
  const ManifestEntry found = DescribeFile(folder, listed.path);
  if (found.size != listed.size) {
    problems.push_back(listed.path + ": " + std::to_string(found.size) +
                       " bytes, the manifest lists " + std::to_string(listed.size));
  } else if (found.sha256_hex != listed.sha256_hex) {
    problems.push_back(listed.path + ": content differs from the manifest (SHA-256)");
  }
  if (found.executable != listed.executable) {
    problems.push_back(listed.path + (listed.executable
                                          ? ": listed as a program but not executable"
                                          : ": executable but not listed as a program"));
  }
}

}  // namespace

std::string MakeReleaseKey(const fs::path& secret_file) {
  SigningKeyPair pair = MakeSigningKeyPair();
  const WipeGuard wipe(pair.secret_key_hex);
  // "x": never replace a file, nor follow a link to one.
  std::FILE* file = std::fopen(secret_file.c_str(), "wx");
  if (!file) {
    std::error_code ignored;
    throw ReleaseError(fs::exists(fs::symlink_status(secret_file, ignored))
                           ? secret_file.string() +
                                 " is already there; a key file is never replaced"
                           : "cannot create the secret key file " + secret_file.string());
  }
  std::error_code error;
  // Private before the key goes in.
  fs::permissions(secret_file, platform::kPrivateFile, error);
  const std::string& hex = pair.secret_key_hex;
  const bool written = !error && std::fwrite(hex.data(), 1, hex.size(), file) == hex.size() &&
                       std::fputc('\n', file) != EOF;
  if (std::fclose(file) != 0 || !written) {
    fs::remove(secret_file, error);
    throw ReleaseError("cannot write the secret key file " + secret_file.string());
  }
  return pair.public_key_hex;
}

ReleaseManifest ManifestOfFolder(const fs::path& folder) {
  const FolderFiles files = ListFolder(folder);
  if (!files.refused.empty()) {
    throw ReleaseError(folder.string() + " holds what a release may not:" + Joined(files.refused));
  }
  if (!Holds(files, kUpdateListName)) {
    throw ReleaseError(folder.string() + " has no update list " + std::string(kUpdateListName) +
                       "; a release is signed with its list");
  }
  ReleaseManifest manifest;
  for (const std::string& path : files.paths) manifest.Add(DescribeFile(folder, path));
  return manifest;
}

void SignReleaseFolder(const fs::path& folder, const fs::path& secret_file) {
  const std::string text = ManifestOfFolder(folder).Text();
  std::string signature;
  {
    std::string secret(kMaxSecretFileBytes, '\0');
    const WipeGuard wipe(secret);
    ReadSecretKey(secret_file, secret);
    try {
      signature = SignDetached(text, secret);
    } catch (const std::invalid_argument&) {
      throw ReleaseError(secret_file.string() + " does not hold a secret key (" +
                         std::to_string(kSecretKeyHexLength) + " hex digits)");
    }
  }
  // The manifest first: a failure in between leaves a signature that does
  // not verify, never a release that verifies with the wrong files.
  platform::WriteFileDurably(folder / kManifestFileName, text);
  platform::WriteFileDurably(folder / kManifestSignatureFileName, signature + '\n');
}

std::vector<std::string> VerifyReleaseFolder(const fs::path& folder,
                                             std::string_view public_key_hex) {
  if (!IsPublicKeyText(public_key_hex)) {
    return {"the public key is not " + std::to_string(kPublicKeyHexLength) + " hex digits"};
  }
  std::string text;
  std::string signature;
  try {
    text = ReadWholeFile((folder / kManifestFileName).string());
    signature = ReadWholeFile((folder / kManifestSignatureFileName).string());
  } catch (const FileError& error) {
    return {error.what()};
  }
  // Nothing in a manifest that does not verify is worth reporting.
  if (!VerifyDetached(text, signature, public_key_hex)) {
    return {std::string(kManifestSignatureFileName) + ": not a signature of " +
            std::string(kManifestFileName) + " by this public key"};
  }
  ReleaseManifest manifest;
  try {
    manifest = ReleaseManifest::Parse(text);
  } catch (const ManifestError& error) {
    return {std::string(kManifestFileName) + ": " + error.what()};
  }

  const FolderFiles files = ListFolder(folder);
  std::vector<std::string> problems = files.refused;
  if (!manifest.Find(kUpdateListName)) {
    problems.push_back("the manifest does not list the update list " +
                       std::string(kUpdateListName));
  }
  for (const ManifestEntry& listed : manifest.Entries()) {
    if (!Holds(files, listed.path)) {
      problems.push_back(listed.path + ": listed in the manifest but missing");
      continue;
    }
    try {
      CompareEntry(folder, listed, problems);
    } catch (const ReleaseError& error) {
      problems.push_back(error.what());
    }
  }
  for (const std::string& path : files.paths) {
    if (!manifest.Find(path)) problems.push_back(path + ": not in the manifest");
  }
  return problems;
}

}  // namespace qmx
