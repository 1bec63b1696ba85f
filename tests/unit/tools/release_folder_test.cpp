/*
 * Checks the making of a release key, the signing of a release folder and its verification, first
 * through the functions and at the end through the qmx-release program. The fixture makes a fresh
 * key for each test and builds small releases under one temporary folder. Signing writes a
 * manifest and a signature into the release, and verifying compares the folder with them and
 * returns a list of problems, empty when all is well. The tests therefore change a folder either
 * before signing, to see it refused, or after it, to see the change reported.
 */
#include "tools/release_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "release/release_signature.h"
#include "test_support.h"

namespace qmx {
namespace {

namespace fs = std::filesystem;

constexpr fs::perms kOwnerReadWrite = fs::perms::owner_read | fs::perms::owner_write;

// The constructor makes the key pair: the secret half goes to a file, the public half is kept as
// text.
class ReleaseFolder : public ::testing::Test {
 protected:
  ReleaseFolder() : secret_file_(temp_.Path() / "maker.key") {
    public_key_ = MakeReleaseKey(secret_file_);
  }

  // A release with its list, a program and a file two folders down.
  fs::path MakeRelease(const std::string& name) const {
    const fs::path folder = temp_.Path() / name;
    fs::create_directories(folder / "Bin");
    fs::create_directories(folder / "Data" / "한글 폴더");
    test::WriteTextFile(folder / "QMX.SV", "list");
    test::WriteTextFile(folder / "Bin" / "DsQMX", "program");
    // Gives the file its execute permission, which the manifest records and verification checks
    // later.
    fs::permissions(folder / "Bin" / "DsQMX", fs::perms::owner_all);
    test::WriteTextFile(folder / "Data" / "한글 폴더" / "a b.dat", "data");
    return folder;
  }

  fs::path SignedRelease(const std::string& name) const {
    const fs::path folder = MakeRelease(name);
    SignReleaseFolder(folder, secret_file_);
    return folder;
  }

  // Has to stay the first member: secret_file_ is initialized from its path, and members are
  // initialized in the order of declaration.
  test::TempFolder temp_;
  fs::path secret_file_;
  std::string public_key_;
};

TEST_F(ReleaseFolder, KeyFileIsPrivateAndNeverReplaced) {
  EXPECT_TRUE(IsPublicKeyText(public_key_));
  EXPECT_EQ(fs::status(secret_file_).permissions(), kOwnerReadWrite);
  const std::string secret = test::ReadTextFile(secret_file_);
  // The key is written as hex digits, and the extra character is the line feed checked next.
  EXPECT_EQ(secret.size(), kSecretKeyHexLength + 1);
  EXPECT_EQ(secret.back(), '\n');
  // The text of the file, line feed included, works as the signing key and belongs to the public
  // key that was returned.
  EXPECT_TRUE(VerifyDetached("m", SignDetached("m", secret), public_key_));

  // A second call for the same path must fail and leave the first key as it was; replacing it
  // would lose the secret that belongs to public_key_.
  EXPECT_THROW(MakeReleaseKey(secret_file_), ReleaseError);
  EXPECT_EQ(test::ReadTextFile(secret_file_), secret);
  // Not through a link either, even one that leads nowhere yet.
  fs::create_symlink(temp_.Path() / "elsewhere", temp_.Path() / "link.key");
  EXPECT_THROW(MakeReleaseKey(temp_.Path() / "link.key"), ReleaseError);
  // The link target must not have been created by writing through the link.
  EXPECT_FALSE(fs::exists(temp_.Path() / "elsewhere"));
}

TEST_F(ReleaseFolder, SignedReleaseListsEveryFileAndVerifies) {
  const fs::path folder = SignedRelease("release");
  const ReleaseManifest manifest =
      ReleaseManifest::Parse(test::ReadTextFile(folder / kManifestFileName));
  // Entries are sorted by path and hold the size in bytes, the SHA-256 and whether the file is
  // executable. The manifest and its signature are not listed themselves.
  const std::vector<ManifestEntry> expected = {
      {"Bin/DsQMX", 7, Sha256Hex("program"), true},
      {"Data/한글 폴더/a b.dat", 4, Sha256Hex("data"), false},
      {"QMX.SV", 4, Sha256Hex("list"), false},
  };
  EXPECT_EQ(manifest.Entries(), expected);
  for (std::string_view name : {kManifestFileName, kManifestSignatureFileName}) {
    EXPECT_EQ(fs::status(folder / name).permissions(), kOwnerReadWrite) << name;
  }
  EXPECT_EQ(VerifyReleaseFolder(folder, public_key_), std::vector<std::string>());

  // Signing again over its own manifest gives the same manifest.
  SignReleaseFolder(folder, secret_file_);
  EXPECT_EQ(test::ReadTextFile(folder / kManifestFileName), manifest.Text());
}

TEST_F(ReleaseFolder, VerifyReportsEveryChange) {
  struct Case {
    std::string name;
    std::function<void(const fs::path&)> change;
    std::string problem;
  };
  // Each change is made after signing and must give exactly one problem. "LIST" is as long as
  // "list", so just the hash can tell them apart, while "program!" already differs in size, 8
  // bytes against 7. After an edit of the manifest, the signature is the one thing reported.
  const std::vector<Case> cases = {
      {"same-size", [](const fs::path& f) { test::WriteTextFile(f / "QMX.SV", "LIST"); },
       "QMX.SV: content differs"},
      {"longer", [](const fs::path& f) { test::WriteTextFile(f / "Bin" / "DsQMX", "program!"); },
       "Bin/DsQMX: 8 bytes, the manifest lists 7"},
      {"unlisted", [](const fs::path& f) { test::WriteTextFile(f / "Bin" / "extra", ""); },
       "Bin/extra: not in the manifest"},
      {"removed", [](const fs::path& f) { fs::remove(f / "Data" / "한글 폴더" / "a b.dat"); },
       "Data/한글 폴더/a b.dat: listed in the manifest but missing"},
      {"not-executable",
       [](const fs::path& f) { fs::permissions(f / "Bin" / "DsQMX", kOwnerReadWrite); },
       "Bin/DsQMX: listed as a program but not executable"},
      {"link", [](const fs::path& f) { fs::create_symlink("/etc/passwd", f / "Bin" / "link"); },
       "Bin/link: a link"},
      {"manifest-edited",
       [](const fs::path& f) {
         test::WriteTextFile(f / kManifestFileName,
                             test::ReadTextFile(f / kManifestFileName) + "# more\n");
       },
       "QMX.SV.manifest.sig: not a signature"},
      {"signature-missing", [](const fs::path& f) { fs::remove(f / kManifestSignatureFileName); },
       "cannot read"},
  };
  for (const Case& c : cases) {
    // Every case signs a folder of its own, so no change carries over to the next.
    const fs::path folder = SignedRelease(c.name);
    c.change(folder);
    const std::vector<std::string> problems = VerifyReleaseFolder(folder, public_key_);
    ASSERT_EQ(problems.size(), 1u) << c.name << ": " << ::testing::PrintToString(problems);
    // Position 0 means that the message begins with this text, so the path it names is checked
    // too.
    EXPECT_EQ(problems[0].find(c.problem), 0u) << c.name << ": " << problems[0];
  }
  // Here the folder is unchanged and the key is wrong: a new pair's public key does not fit the
  // signature.
  const std::vector<std::string> problems =
      VerifyReleaseFolder(SignedRelease("other-key"), MakeSigningKeyPair().public_key_hex);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("not a signature"), std::string::npos) << problems[0];
}

TEST_F(ReleaseFolder, SigningRefusesWhatAReleaseMayNotHold) {
  struct Case {
    std::string name;
    std::function<void(const fs::path&)> change;
    std::string reason;
  };
  // These changes come before signing. A link is refused even when it points to a file within the
  // release, as "copy" does. The last name holds a single backslash.
  const std::vector<Case> cases = {
      {"link-out", [](const fs::path& f) { fs::create_symlink("/etc", f / "Data" / "etc"); },
       "Data/etc: a link"},
      {"link-in", [](const fs::path& f) { fs::create_symlink("QMX.SV", f / "copy"); },
       "copy: a link"},
      {"no-list", [](const fs::path& f) { fs::remove(f / "QMX.SV"); }, "has no update list"},
      {"bad-name", [](const fs::path& f) { test::WriteTextFile(f / "a\\b", ""); }, "holds \"\\\""},
  };
  for (const Case& c : cases) {
    const fs::path folder = MakeRelease(c.name);
    c.change(folder);
    // Caught by hand instead of with EXPECT_THROW, because the reason in the message is checked as
    // well. Reaching the line after the call is itself a failure.
    try {
      SignReleaseFolder(folder, secret_file_);
      ADD_FAILURE() << c.name << ": signed";
    } catch (const ReleaseError& error) {
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos)
          << c.name << ": " << error.what();
    }
    // A refused folder must not be left with half of the pair, so both files are looked for.
    EXPECT_FALSE(fs::exists(folder / kManifestFileName)) << c.name;
    EXPECT_FALSE(fs::exists(folder / kManifestSignatureFileName)) << c.name;
  }
}

TEST_F(ReleaseFolder, SigningRefusesAKeyFileOthersCanRead) {
  // Adds to the permissions instead of replacing them, so the owner can still read the key and the
  // reading right of others is the one difference.
  fs::permissions(secret_file_, fs::perms::others_read, fs::perm_options::add);
  EXPECT_THROW(SignReleaseFolder(MakeRelease("release"), secret_file_), ReleaseError);
  test::WriteTextFile(temp_.Path() / "short.key", "00ff\n");
  // With the permissions put right, the key's length of four digits is what remains to be refused.
  fs::permissions(temp_.Path() / "short.key", kOwnerReadWrite);
  EXPECT_THROW(SignReleaseFolder(MakeRelease("release"), temp_.Path() / "short.key"), ReleaseError);
}

TEST_F(ReleaseFolder, ProgramSignsAndVerifiesAsTheAdministratorCallsIt) {
  const std::string program = std::string(QMX_STAGE_BIN) + "/qmx-release";
  const fs::path run_folder = temp_.Path();
  const std::string key_file = (temp_.Path() / "program.key").string();
  const test::ToolRun keygen = test::RunProgram(run_folder, program, {"keygen", key_file});
  ASSERT_EQ(keygen.exit_code, 0) << keygen.err;
  // The public key is the first line of what keygen prints; any further output is cut off.
  const std::string public_key = keygen.out.substr(0, keygen.out.find('\n'));
  EXPECT_TRUE(IsPublicKeyText(public_key)) << keygen.out;

  const std::string folder = MakeRelease("release").string();
  const test::ToolRun sign = test::RunProgram(run_folder, program, {"sign", folder, key_file});
  ASSERT_EQ(sign.exit_code, 0) << sign.err;
  const test::ToolRun verify =
      test::RunProgram(run_folder, program, {"verify", folder, public_key});
  EXPECT_EQ(verify.exit_code, 0) << verify.out << verify.err;

  // The same folder has just been verified, so the exit code of 1 below comes from this change
  // alone. The size stays at four bytes, which is why the message speaks of the content.
  test::WriteTextFile(fs::path(folder) / "QMX.SV", "LIST");
  const test::ToolRun tampered =
      test::RunProgram(run_folder, program, {"verify", folder, public_key});
  EXPECT_EQ(tampered.exit_code, 1);
  EXPECT_EQ(tampered.out, "QMX.SV: content differs from the manifest (SHA-256)\n");

  // Code 2 marks wrong usage, apart from the 1 for a release that does not verify. The second call
  // lacks the key file.
  EXPECT_EQ(test::RunProgram(run_folder, program, {}).exit_code, 2);
  EXPECT_EQ(test::RunProgram(run_folder, program, {"sign", folder}).exit_code, 2);
}

}  // namespace
}  // namespace qmx
