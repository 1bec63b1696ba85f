/*
 * Checks detached signatures and SHA-256 hashing, with keys, signatures and hashes all passed as
 * lower-case hex text. Published vectors pin the results to the standards, and fresh key pairs
 * cover the path from making a key through signing to verifying. The two sides fail differently:
 * VerifyDetached returns false for whatever does not verify, malformed text included, while
 * SignDetached throws on a key it cannot use.
 */
#include "release/release_signature.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace qmx {
namespace {

// RFC 8032, section 7.1, test 2: the secret key is the seed followed by the
// public key.
const std::string kRfcPublicKey =
    "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c";
const std::string kRfcSecretKey =
    "4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb" + kRfcPublicKey;
const std::string kRfcMessage = "\x72";
const std::string kRfcSignature =
    "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da"
    "085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00";

bool IsLowerHex(const std::string& text, size_t length) {
  return text.size() == length && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Changes one hex digit at `at` into another.
std::string Flipped(std::string hex, size_t at) {
  // The new digit always differs from the old one and is still hex, so a flipped text has to fail
  // by its value and not by its form. The position must lie inside the text.
  hex[at] = hex[at] == '0' ? '1' : '0';
  return hex;
}

TEST(ReleaseSignature, MatchesTheRfcVector) {
  // Ed25519 signatures are deterministic, so the signature can be compared with a fixed text.
  EXPECT_EQ(SignDetached(kRfcMessage, kRfcSecretKey), kRfcSignature);
  EXPECT_TRUE(VerifyDetached(kRfcMessage, kRfcSignature, kRfcPublicKey));
}

TEST(ReleaseSignature, NewKeysSignAndVerify) {
  const SigningKeyPair pair = MakeSigningKeyPair();
  EXPECT_TRUE(IsLowerHex(pair.public_key_hex, kPublicKeyHexLength));
  EXPECT_TRUE(IsLowerHex(pair.secret_key_hex, kSecretKeyHexLength));
  // Two calls must give different keys.
  EXPECT_NE(MakeSigningKeyPair().public_key_hex, pair.public_key_hex);

  const std::string message = "QMX-RELEASE-MANIFEST 1\n";
  const std::string signature = SignDetached(message, pair.secret_key_hex);
  EXPECT_TRUE(IsLowerHex(signature, kSignatureHexLength));
  EXPECT_TRUE(VerifyDetached(message, signature, pair.public_key_hex));
  // As read from files and settings: with spaces and a line break.
  EXPECT_TRUE(VerifyDetached(message, " " + signature + "\n", "\t" + pair.public_key_hex + "\r\n"));
  // The key's line break is ignored as well, and signing the same message again gives the same
  // signature.
  EXPECT_EQ(SignDetached(message, pair.secret_key_hex + "\n"), signature);
}

TEST(ReleaseSignature, AnyChangeOrAnotherKeyFails) {
  const SigningKeyPair pair = MakeSigningKeyPair();
  const std::string message = "abc\n";
  const std::string signature = SignDetached(message, pair.secret_key_hex);
  EXPECT_FALSE(VerifyDetached("abd\n", signature, pair.public_key_hex));
  // White space is forgiven around keys and signatures but not in the message, where one line
  // break more or less makes the signature fail.
  EXPECT_FALSE(VerifyDetached("abc", signature, pair.public_key_hex));
  EXPECT_FALSE(VerifyDetached(message + "\n", signature, pair.public_key_hex));
  // A signature is two halves of 64 digits, so 0, 63, 64 and 127 are the first and last digit of
  // each.
  for (size_t at : {size_t{0}, size_t{63}, size_t{64}, kSignatureHexLength - 1}) {
    EXPECT_FALSE(VerifyDetached(message, Flipped(signature, at), pair.public_key_hex)) << at;
  }
  EXPECT_FALSE(VerifyDetached(message, signature, MakeSigningKeyPair().public_key_hex));
  EXPECT_FALSE(VerifyDetached(message, signature, Flipped(pair.public_key_hex, 5)));
}

TEST(ReleaseSignature, MalformedTextIsNeitherKeyNorSignature) {
  const SigningKeyPair pair = MakeSigningKeyPair();
  const std::string message = "abc";
  const std::string signature = SignDetached(message, pair.secret_key_hex);
  // The entries with a space or a zero byte inside keep the right length of 64, so they show that
  // only the ends are trimmed and that the text is not cut at a zero. The "0x" entry also has 64
  // characters and fails by its "x".
  const std::vector<std::string> malformed = {
      "",
      "   ",
      "zz",
      pair.public_key_hex.substr(1),
      pair.public_key_hex + "0",
      pair.public_key_hex.substr(0, 63) + "g",
      pair.public_key_hex.substr(0, 31) + " " + pair.public_key_hex.substr(32),
      pair.public_key_hex.substr(0, 32) + std::string(1, '\0') + pair.public_key_hex.substr(33),
      "0x" + pair.public_key_hex.substr(2),
  };
  for (const std::string& key : malformed) {
    EXPECT_FALSE(IsPublicKeyText(key)) << key;
    EXPECT_FALSE(VerifyDetached(message, signature, key)) << key;
    // None of these has the length of a secret key, so signing must refuse each of them too.
    EXPECT_THROW(SignDetached(message, key), std::invalid_argument) << key;
  }
  EXPECT_TRUE(IsPublicKeyText(" " + pair.public_key_hex + "\n"));
  // The bad signatures are empty, one byte short, one byte long, not hex, and good hex of only
  // half the length.
  for (const std::string& bad : {std::string(), signature.substr(2), signature + "00",
                                 "x" + signature.substr(1), pair.public_key_hex}) {
    EXPECT_FALSE(VerifyDetached(message, bad, pair.public_key_hex)) << bad;
  }
  // Dropping the first digit and adding an "x" keeps the length, so the refusal comes from the
  // character.
  EXPECT_THROW(SignDetached(message, pair.secret_key_hex.substr(1) + "x"), std::invalid_argument);
}

TEST(ReleaseSha256, KnownVectors) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // At 56 bytes the message no longer shares its 64-byte block with the padding and length (56 + 1
  // + 8 = 65), so a second block is needed.
  EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(ReleaseSha256, PiecesHashAsTheWhole) {
  std::string bytes;
  // Multiplying by 7, which is odd, runs through all 256 byte values before repeating.
  for (int i = 0; i < 100000; ++i) bytes += static_cast<char>(i * 7);
  // SHA-256 works in blocks of 64 bytes, so these sizes feed it single bytes, pieces that straddle
  // blocks, exact blocks and many blocks at once. The last piece may be shorter, as substr stops
  // at the end.
  for (size_t piece : {size_t{1}, size_t{63}, size_t{64}, size_t{4096}}) {
    Sha256 hash;
    for (size_t at = 0; at < bytes.size(); at += piece) hash.Update(bytes.substr(at, piece));
    EXPECT_EQ(hash.FinishHex(), Sha256Hex(bytes)) << piece;
  }
}

TEST(ReleaseSha256, IsSpentAfterFinishing) {
  Sha256 hash;
  hash.Update("abc");
  hash.FinishHex();
  // Both calls must throw after FinishHex, so that a finished hash cannot be extended or read
  // twice by mistake.
  EXPECT_THROW(hash.Update("d"), std::logic_error);
  EXPECT_THROW(hash.FinishHex(), std::logic_error);
}

}  // namespace
}  // namespace qmx
