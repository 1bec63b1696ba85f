/*
 * Fixes the text format of the release manifest and the rules for what may enter it. A manifest is
 * built either with Add or by parsing a text, and both ways must refuse the same paths with
 * ManifestError. Text and Parse are held to be exact inverses, so one set of entries in one order
 * has one spelling. That is why sizes, hashes, spaces and line ends are checked so strictly.
 */
#include "release/release_manifest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qmx {
namespace {

const std::string kHashA(64, 'a');
const std::string kHashB = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// Supplies the header line, so that the cases differ only in their entry lines.
std::string WithHeader(const std::string& lines) {
  return std::string(kManifestHeader) + "\n" + lines;
}

TEST(ReleaseManifest, TextReadsBackEntryForEntry) {
  ReleaseManifest manifest;
  manifest.Add({"QMX.SV", 1234, kHashA, false});
  manifest.Add({"Bin/DsQMX", 0, kHashB, true});
  // The size is 2^64 - 1, the largest a 64-bit field holds, and the path has spaces and Korean
  // letters.
  manifest.Add({"Data/한글 파일 이름.dat", 18446744073709551615u, kHashA, false});

  const std::string text = manifest.Text();
  // An entry is the hash, the size, "x" for executable or "-" for not, and the path, parted by
  // single spaces. The path comes last and runs to the line's end, so it may hold spaces itself.
  EXPECT_EQ(text, WithHeader(kHashA + " 1234 - QMX.SV\n" + kHashB + " 0 x Bin/DsQMX\n" + kHashA +
                             " 18446744073709551615 - Data/한글 파일 이름.dat\n"));
  const ReleaseManifest read = ReleaseManifest::Parse(text);
  EXPECT_EQ(read.Entries(), manifest.Entries());
  EXPECT_EQ(read.Text(), text);

  ASSERT_NE(read.Find("Bin/DsQMX"), nullptr);
  EXPECT_TRUE(read.Find("Bin/DsQMX")->executable);
  // Find wants the whole path in its exact case: neither another case nor the bare file name will
  // do.
  EXPECT_EQ(read.Find("bin/dsqmx"), nullptr);
  EXPECT_EQ(read.Find("DsQMX"), nullptr);
}

TEST(ReleaseManifest, HeaderAloneIsAnEmptyManifest) {
  EXPECT_TRUE(ReleaseManifest::Parse(WithHeader("")).Entries().empty());
  EXPECT_EQ(ReleaseManifest().Text(), WithHeader(""));
}

TEST(ReleaseManifest, AcceptsPathsOfOrdinaryFiles) {
  const std::string name(204, 'n');
  // Five names of 204 and four slashes make 5 * 204 + 4 = 1024 bytes, the longest path allowed,
  // with each name below its own limit of 255.
  const std::string longest = name + "/" + name + "/" + name + "/" + name + "/" + name;
  ASSERT_EQ(longest.size(), 1024u);
  // Spaces at the ends of a name are kept, and "..." is an ordinary name, unlike "." and "..".
  const std::vector<std::string> accepted = {"QMX.SV",      "Bin/DsQMX",     "a b/ c d ",
                                             ".hidden/...", "사건/기호.dat", std::string(255, 'n'),
                                             longest};
  for (const std::string& path : accepted) {
    EXPECT_NO_THROW(CheckManifestPath(path)) << path;
    EXPECT_EQ(ReleaseManifest::Parse(WithHeader(kHashA + " 1 - " + path + "\n")).Entries()[0].path,
              path);
  }
}

TEST(ReleaseManifest, RefusesPathsThatCouldLeaveTheFolderOrBreakALine) {
  // Besides absolute paths, empty or dotted parts and control characters, the list has bytes that
  // are no proper UTF-8: C0 AF is an overlong slash, ED A0 80 a surrogate, and FF occurs in no
  // character. C2 85 is valid UTF-8 but encodes a control character. The lengths 1025 and 256 lie
  // one past the limits for a path and a name.
  const std::vector<std::string> refused = {
      "",
      "/etc/passwd",
      "a//b",
      "a/",
      "./a",
      "a/./b",
      "a/../b",
      "..",
      "a\\b",
      "a\tb",
      "a\rb",
      "a\x7F",
      "a\xC2\x85",
      "a\xFF",
      "\xC0\xAF",
      "\xED\xA0\x80",
      std::string("a\0b", 3),
      std::string(1025, 'n'),
      std::string(256, 'n'),
  };
  for (const std::string& path : refused) {
    EXPECT_THROW(CheckManifestPath(path), ManifestError) << path;
    EXPECT_THROW(ReleaseManifest::Parse(WithHeader(kHashA + " 1 - " + path + "\n")), ManifestError)
        << path;
    ReleaseManifest manifest;
    EXPECT_THROW(manifest.Add({path, 1, kHashA, false}), ManifestError) << path;
  }
}

TEST(ReleaseManifest, RefusesMalformedTexts) {
  // Each text breaks one rule: a missing or altered header, a line without its newline or with a
  // carriage return, a hash that is not 64 lower-case hex digits, a size with a sign, leading zero
  // or exponent, or a missing or wrong field. The size 18446744073709551616 is 2^64, one more than
  // fits.
  const std::vector<std::string> refused = {
      "",
      std::string(kManifestHeader),
      "QMX-RELEASE-MANIFEST 2\n",
      "qmx-release-manifest 1\n",
      std::string(kManifestHeader) + "\r\n",
      WithHeader(kHashA + " 1 - QMX.SV"),
      WithHeader(kHashA + " 1 - QMX.SV\r\n"),
      WithHeader("\n"),
      WithHeader(std::string(64, 'A') + " 1 - QMX.SV\n"),
      WithHeader(std::string(63, 'a') + " 1 - QMX.SV\n"),
      WithHeader(std::string(65, 'a') + " 1 - QMX.SV\n"),
      WithHeader(std::string(63, 'a') + "g 1 - QMX.SV\n"),
      WithHeader(kHashA + " -1 - QMX.SV\n"),
      WithHeader(kHashA + " +1 - QMX.SV\n"),
      WithHeader(kHashA + " 01 - QMX.SV\n"),
      WithHeader(kHashA + " 1e3 - QMX.SV\n"),
      WithHeader(kHashA + " 18446744073709551616 - QMX.SV\n"),
      WithHeader(kHashA + "  1 - QMX.SV\n"),
      WithHeader(kHashA + " 1 X QMX.SV\n"),
      WithHeader(kHashA + " 1 xx QMX.SV\n"),
      WithHeader(kHashA + " 1 -\n"),
      WithHeader(kHashA + " 1\n"),
      WithHeader(kHashA + "\n"),
  };
  for (const std::string& text : refused) {
    EXPECT_THROW(ReleaseManifest::Parse(text), ManifestError) << text;
  }
}

TEST(ReleaseManifest, RefusesAPathNamedTwice) {
  try {
    ReleaseManifest::Parse(
        WithHeader(kHashA + " 1 - QMX.SV\n" + kHashB + " 2 x Bin/a\n" + kHashB + " 3 - Bin/a\n"));
    ADD_FAILURE() << "a path named twice was accepted";
  } catch (const ManifestError& error) {
    EXPECT_NE(std::string(error.what()).find("line 4"), std::string::npos) << error.what();
  }
  ReleaseManifest manifest;
  manifest.Add({"Bin/a", 1, kHashA, false});
  EXPECT_THROW(manifest.Add({"Bin/a", 2, kHashB, true}), ManifestError);
  EXPECT_NO_THROW(manifest.Add({"Bin/A", 2, kHashB, true}));
  // The refused Add left nothing behind: the two entries are Bin/a and Bin/A, which count as
  // different paths.
  EXPECT_EQ(manifest.Entries().size(), 2u);
}

TEST(ReleaseManifest, AddRefusesAHashTheTextCouldNotCarry) {
  // Add checks the hash as strictly as Parse does, since otherwise Text could write a manifest
  // that cannot be read back.
  for (const std::string& hash : {std::string(), std::string(64, 'A'), kHashA + " "}) {
    ReleaseManifest manifest;
    EXPECT_THROW(manifest.Add({"QMX.SV", 1, hash, false}), ManifestError) << hash;
  }
}

}  // namespace
}  // namespace qmx
