// Ed25519 signatures (libsodium) of release manifests, and SHA-256 of the
// files they name. Keys and signatures are kept as lower-case hex text: the
// public key is a setting, the secret key a file of the maker's, the
// signature a small file beside the manifest.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qmx {

inline constexpr size_t kPublicKeyHexLength = 64;   // 32 bytes
inline constexpr size_t kSecretKeyHexLength = 128;  // 64 bytes
inline constexpr size_t kSignatureHexLength = 128;  // 64 bytes

struct SigningKeyPair {
  std::string public_key_hex;
  std::string secret_key_hex;
};

// A new random key pair. Throws std::runtime_error when the library cannot
// be initialised.
SigningKeyPair MakeSigningKeyPair();

// The detached signature of `message` as hex text. Throws
// std::invalid_argument for a secret key that is not 128 hex digits.
std::string SignDetached(std::string_view message, std::string_view secret_key_hex);

// True only when `signature_hex` (surrounding white space ignored) is a
// well-formed signature of `message` by the holder of `public_key_hex`. A
// malformed key or signature is simply false.
bool VerifyDetached(std::string_view message, std::string_view signature_hex,
                    std::string_view public_key_hex);

// True when `key_hex` (surrounding white space ignored) is 64 hex digits.
bool IsPublicKeyText(std::string_view key_hex);

// SHA-256 of bytes fed in pieces.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void Update(std::string_view bytes);
  // 64 lower-case hex digits; the object is spent afterwards.
  std::string FinishHex();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

std::string Sha256Hex(std::string_view bytes);

}  // namespace qmx
