/*
 * Wraps libsodium's Ed25519 signing and SHA-256 so that callers handle only hex text and byte
 * views. Incoming keys and signatures are trimmed and decoded into fixed-size arrays, and results
 * are encoded back to lower-case hex. The signing and verifying functions and the Sha256
 * constructor first make sure the library is initialised. A Sha256 object takes any number of
 * updates and one finish, which releases its state.
 */
#include "release/release_signature.h"

#include <sodium.h>

#include <array>
#include <stdexcept>

namespace qmx {
namespace {

constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";

// The library picks its fastest code for this processor once; every use
// waits for that choice.
void EnsureSodium() {
  // The static is set once, even with several threads arriving together. sodium_init returns 1
  // when already initialised, so only a negative value is a failure, and that failure is kept for
  // later calls.
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("the signature library (libsodium) cannot be initialised");
}

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(kWhiteSpace);
  if (first == std::string_view::npos) return {};
  // For " ab\n" the first kept index is 1 and the last 2, giving length 2.
  return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

// Exactly 2 * N hex digits (either case) into `bytes`; false for anything
// else, surrounding white space included.
template <size_t N>
bool DecodeHex(std::string_view hex, std::array<unsigned char, N>& bytes) {
  // Checked first, so odd or wrong lengths never reach the decoder and the array is always large
  // enough.
  if (hex.size() != 2 * N) return false;
  size_t decoded = 0;
  return sodium_hex2bin(bytes.data(), bytes.size(), hex.data(), hex.size(), nullptr, &decoded,
                        nullptr) == 0 &&
         decoded == N;
}

template <size_t N>
std::string EncodeHex(const std::array<unsigned char, N>& bytes) {
  std::string hex(2 * N + 1, '\0');  // sodium_bin2hex ends the text with a zero
  sodium_bin2hex(hex.data(), hex.size(), bytes.data(), N);
  hex.pop_back();
  return hex;
}

const unsigned char* Bytes(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

using PublicKey = std::array<unsigned char, crypto_sign_PUBLICKEYBYTES>;
using SecretKey = std::array<unsigned char, crypto_sign_SECRETKEYBYTES>;
using Signature = std::array<unsigned char, crypto_sign_BYTES>;

// Ties the header's plain numbers to the library's sizes, so a mismatch stops the build.
static_assert(kPublicKeyHexLength == 2 * crypto_sign_PUBLICKEYBYTES);
static_assert(kSecretKeyHexLength == 2 * crypto_sign_SECRETKEYBYTES);
static_assert(kSignatureHexLength == 2 * crypto_sign_BYTES);

}  // namespace

SigningKeyPair MakeSigningKeyPair() {
  EnsureSodium();
  PublicKey public_key;
  SecretKey secret_key;
  crypto_sign_keypair(public_key.data(), secret_key.data());
  SigningKeyPair pair{EncodeHex(public_key), EncodeHex(secret_key)};
  // Wipes the binary copy; the hex copy in the returned pair is the caller's to protect.
  sodium_memzero(secret_key.data(), secret_key.size());
  return pair;
}

std::string SignDetached(std::string_view message, std::string_view secret_key_hex) {
  EnsureSodium();
  SecretKey secret_key;
  if (!DecodeHex(Trimmed(secret_key_hex), secret_key)) {
    // A failed decode may already have written part of the key, so this path wipes it too.
    sodium_memzero(secret_key.data(), secret_key.size());
    throw std::invalid_argument("the secret key is not " + std::to_string(kSecretKeyHexLength) +
                                " hex digits");
  }
  Signature signature;
  crypto_sign_detached(signature.data(), nullptr, Bytes(message), message.size(),
                       secret_key.data());
  sodium_memzero(secret_key.data(), secret_key.size());
  return EncodeHex(signature);
}

bool VerifyDetached(std::string_view message, std::string_view signature_hex,
                    std::string_view public_key_hex) {
  EnsureSodium();
  Signature signature;
  PublicKey public_key;
  // The checks stop at the first failure, so verification never sees an array that was not fully
  // decoded.
  return DecodeHex(Trimmed(signature_hex), signature) &&
         DecodeHex(Trimmed(public_key_hex), public_key) &&
         crypto_sign_verify_detached(signature.data(), Bytes(message), message.size(),
                                     public_key.data()) == 0;
}

// Tests only the text's form, not whether the bytes are a usable Ed25519 key.
bool IsPublicKeyText(std::string_view key_hex) {
  PublicKey public_key;
  return DecodeHex(Trimmed(key_hex), public_key);
}

struct Sha256::State {
  crypto_hash_sha256_state hash;
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  EnsureSodium();
  crypto_hash_sha256_init(&state_->hash);
}

// Defined here because destroying the unique_ptr needs the complete State.
Sha256::~Sha256() = default;

void Sha256::Update(std::string_view bytes) {
  if (!state_) throw std::logic_error("Sha256::Update after FinishHex");
  crypto_hash_sha256_update(&state_->hash, Bytes(bytes), bytes.size());
}

std::string Sha256::FinishHex() {
  if (!state_) throw std::logic_error("Sha256::FinishHex called twice");
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest;
  crypto_hash_sha256_final(&state_->hash, digest.data());
  // The empty pointer marks the object as spent, which makes a later Update or FinishHex throw.
  state_.reset();
  return EncodeHex(digest);
}

std::string Sha256Hex(std::string_view bytes) {
  Sha256 hash;
  hash.Update(bytes);
  return hash.FinishHex();
}

}  // namespace qmx
