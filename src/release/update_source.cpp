/*
 * Fetches the update list and single files from the site and lets them through only if they match
 * the signed manifest. Both FetchList and Download first ask Manifest, which verifies the
 * signature once and keeps the parsed result, then look up the file's entry and compare the
 * received bytes with its size and hash. The helpers above them turn list entries into site paths,
 * and failures into notices for the user.
 */
#include "release/update_source.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>

#include "common/codepage.h"
#include "platform/durable_file.h"
#include "release/release_signature.h"

namespace qmx {
namespace {

constexpr std::string_view kListFileName = "QMX.SV";
constexpr std::string_view kProgramSuffix = ".EXE";

constexpr std::string_view kTextNoKey =
    "업데이트 서명 키(UpdatePublicKey)가 설정되지 않아 업데이트를 설치하지 않습니다.";
// This and the following reasons begin with a space because FetchFailureText puts the file's path
// before them; kTextNoKey is a whole sentence and stands alone.
constexpr std::string_view kTextNotFetched = " 파일을 다운로드하지 못했습니다.";
constexpr std::string_view kTextBadSignature =
    " 파일을 받지 않았습니다. 업데이트 목록의 서명을 확인할 수 없습니다.";
constexpr std::string_view kTextNotInManifest =
    " 파일을 받지 않았습니다. 서명된 업데이트 목록에 없는 파일입니다.";
constexpr std::string_view kTextMismatch =
    " 파일을 받지 않았습니다. 서명된 업데이트 목록과 크기나 내용이 다릅니다.";
constexpr std::string_view kTextNotWritten = " 파일을 저장하지 못했습니다.";

std::string Upper(std::string_view text) {
  std::string upper(text);
  // std::toupper is undefined for negative values, hence the unsigned parameter.
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return upper;
}

// Site paths may hold Korean names and spaces; only "/" and the unreserved
// characters go into the address as they are.
std::string EscapedForUrl(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  for (const unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      escaped += static_cast<char>(c);
    } else {
      // Each byte becomes "%" and two hex digits, high half first: a space (0x20) gives "%20", and
      // a Korean syllable of three UTF-8 bytes gives three such groups.
      escaped += '%';
      escaped += kHex[c >> 4];
      escaped += kHex[c & 0x0F];
    }
  }
  return escaped;
}

std::string ExecutePath(std::string_view site_path) {
  return std::string(kPathExecute) + EscapedForUrl(site_path);
}

bool Matches(const ManifestEntry& entry, std::string_view bytes) {
  // The cheap size test comes first, so bytes of the wrong length are not hashed.
  return bytes.size() == entry.size && Sha256Hex(bytes) == entry.sha256_hex;
}

void Report(FetchFailure* failure, FetchFailure value) {
  if (failure != nullptr) *failure = value;
}

}  // namespace

std::string SitePathOf(const TUpFileItem& item) {
  const std::string name = Cp949ToUtf8(item.uFileName);
  return item.uDir.empty() ? name : Cp949ToUtf8(item.uDir) + "/" + name;
}

bool NamesProgram(std::string_view file_name, std::string_view program) {
  const std::string name = Upper(file_name);
  const std::string wanted = Upper(program);
  return name == wanted || name == wanted + std::string(kProgramSuffix);
}

std::string FetchFailureText(FetchFailure failure, std::string_view site_path) {
  std::string_view reason;
  switch (failure) {
    case FetchFailure::kNone:
      return {};
    case FetchFailure::kNoKey:
      // Returned without the path, since the missing key concerns every file alike.
      return Ko(kTextNoKey);
    case FetchFailure::kNotFetched:
      reason = kTextNotFetched;
      break;
    case FetchFailure::kBadSignature:
      reason = kTextBadSignature;
      break;
    case FetchFailure::kNotInManifest:
      reason = kTextNotInManifest;
      break;
    case FetchFailure::kMismatch:
      reason = kTextMismatch;
      break;
    case FetchFailure::kNotWritten:
      reason = kTextNotWritten;
      break;
  }
  // Both parts are converted to code page 949 before they are joined, so the result holds a single
  // encoding.
  return Utf8ToCp949(site_path) + Ko(reason);
}

// The site is kept as a reference and must outlive this object; the key is moved in.
UpdateSource::UpdateSource(const MakerSite& site, std::string public_key_hex)
    : site_(site), public_key_hex_(std::move(public_key_hex)) {}

bool UpdateSource::HasKey() const {
  return IsPublicKeyText(public_key_hex_);
}

const ReleaseManifest* UpdateSource::Manifest(FetchFailure* failure) {
  // Only a verified and parsed manifest is kept, so after a failure the next call fetches again.
  // This early return leaves `failure` as it was; callers set the success value themselves.
  if (manifest_) return &*manifest_;
  if (!HasKey()) {
    Report(failure, FetchFailure::kNoKey);
    return nullptr;
  }
  const std::optional<std::string> text = site_.Get(ExecutePath(kManifestFileName));
  // The signature is requested only once the manifest text has arrived. That is why `text` alone
  // tells the two failures below apart: no text is kNotFetched, while a missing or wrong signature
  // is kBadSignature.
  const std::optional<std::string> signature =
      text ? site_.Get(ExecutePath(kManifestSignatureFileName)) : std::nullopt;
  if (!text || !signature || !VerifyDetached(*text, *signature, public_key_hex_)) {
    Report(failure, text ? FetchFailure::kBadSignature : FetchFailure::kNotFetched);
    return nullptr;
  }
  try {
    // Parsed after the signature has been verified, so the parser does not see unsigned text.
    manifest_ = ReleaseManifest::Parse(*text);
  } catch (const ManifestError&) {
    // Signed but unreadable: a maker's mistake, and still nothing to trust.
    Report(failure, FetchFailure::kBadSignature);
    return nullptr;
  }
  return &*manifest_;
}

std::optional<std::string> UpdateSource::FetchList(FetchFailure* failure) {
  const ReleaseManifest* manifest = Manifest(failure);
  if (manifest == nullptr) return std::nullopt;
  // The list is looked up like other files: a valid manifest that does not name it yields no list.
  const ManifestEntry* entry = manifest->Find(kListFileName);
  if (entry == nullptr) {
    Report(failure, FetchFailure::kNotInManifest);
    return std::nullopt;
  }
  std::optional<std::string> bytes = site_.Get(ExecutePath(kListFileName));
  if (!bytes) {
    Report(failure, FetchFailure::kNotFetched);
    return std::nullopt;
  }
  if (!Matches(*entry, *bytes)) {
    Report(failure, FetchFailure::kMismatch);
    return std::nullopt;
  }
  Report(failure, FetchFailure::kNone);
  return bytes;
}

FetchFailure UpdateSource::Download(std::string_view site_path, const std::filesystem::path& target,
                                    const Progress& progress) {
  FetchFailure failure = FetchFailure::kNone;
  const ReleaseManifest* manifest = Manifest(&failure);
  if (manifest == nullptr) return failure;
  const ManifestEntry* entry = manifest->Find(site_path);
  if (entry == nullptr) return FetchFailure::kNotInManifest;

  // The signed size bounds what is taken in: a site that sends more is
  // stopped at once.
  std::string bytes;
  bool too_long = false;
  const bool arrived = site_.Download(ExecutePath(site_path), [&](std::string_view piece) {
    // `bytes` never grows past entry->size, so the subtraction cannot wrap around. With a signed
    // size of 100 and 90 bytes received, a piece of 10 is accepted and one of 11 stops the
    // transfer.
    too_long = piece.size() > entry->size - bytes.size();
    if (too_long) return false;
    bytes.append(piece);
    if (progress) progress(bytes.size());
    return true;
  });
  // Stopping the transfer from the callback also ends it early, so `too_long` separates an
  // oversized file from a broken connection.
  if (!arrived) return too_long ? FetchFailure::kMismatch : FetchFailure::kNotFetched;
  // Catches a transfer that ended normally but came out too short or with different content. The
  // target has not been touched up to here, as the bytes are held in memory.
  if (!Matches(*entry, bytes)) return FetchFailure::kMismatch;
  try {
    platform::WriteFileDurably(
        target, bytes, entry->executable ? platform::kPrivateProgram : platform::kPrivateFile);
  } catch (const std::system_error&) {
    return FetchFailure::kNotWritten;
  }
  return FetchFailure::kNone;
}

}  // namespace qmx
