// qmx-release's pieces: the maker's signing key, and the signed manifest of
// a release folder (the files the update site serves under "/Execute/").
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "release/release_manifest.h"

namespace qmx {

// A key, folder or file the tool cannot use; the message says why.
struct ReleaseError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Makes a key pair, writes the secret key (hex and a line break) to the new
// file `secret_file` for this account only and returns the public key hex.
// Throws ReleaseError when the file is already there or cannot be written.
std::string MakeReleaseKey(const std::filesystem::path& secret_file);

// The manifest of every regular file below `folder` (the manifest and its
// signature excepted), paths sorted byte for byte. Throws ReleaseError
// naming every link, special file or unfit name found, and when the
// folder's update list "QMX.SV" is missing.
ReleaseManifest ManifestOfFolder(const std::filesystem::path& folder);

// Writes the folder's manifest and its signature by the key in
// `secret_file`, each replacing its old file in one step. Throws
// ReleaseError, ManifestError or std::system_error.
void SignReleaseFolder(const std::filesystem::path& folder,
                       const std::filesystem::path& secret_file);

// What is wrong with the signed release in `folder` for the holder of
// `public_key_hex`, one line per problem; empty when the signature verifies
// and the files are exactly those listed.
std::vector<std::string> VerifyReleaseFolder(const std::filesystem::path& folder,
                                             std::string_view public_key_hex);

}  // namespace qmx
