/*
 * Fetches a page or posts a form over HTTP with libcurl and returns the answer's body. Get,
 * PostForm and Reachable all go through Call, which makes a fresh curl handle for each request,
 * sets its bounds before the transfer starts and lets CollectAnswer gather the body. Callers see
 * one kind of failure: an empty address, a refused option, a transfer error and a status outside
 * 200 to 299 all give nullopt.
 */
#include "msgserver/maker_site.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace qmx::sv {
namespace {

// Only plain and secure HTTP, also after a redirect: a redirect to another
// scheme (file, ftp, ...) would let the site make us read what it should not.
constexpr const char* kAllowedSchemes = "http,https";
constexpr long kMaxRedirects = 5;

// Must run before the first curl_easy_init; call_once makes threads that arrive together wait
// until the one initialisation is done.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlCleanup {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlCleanup>;

// Filled by CollectAnswer during a transfer; body never grows past limit, which keeps the
// subtraction of the two from wrapping around.
struct Answer {
  std::string body;
  size_t limit = 0;
};

// Returning less than was offered aborts the transfer, which is how an
// answer past the bound ends the call instead of filling memory.
size_t CollectAnswer(char* data, size_t size, size_t count, void* user) {
  auto* answer = static_cast<Answer*>(user);
  const size_t bytes = size * count;
  // Compares with the room left, not with a sum: at a limit of 1000 with 900 bytes held, a piece
  // of 100 is taken and one of 101 aborts.
  if (bytes > answer->limit - answer->body.size()) return 0;
  answer->body.append(data, bytes);
  return bytes;
}

std::string Escaped(CURL* handle, const std::string& text) {
  // curl allocates the escaped text, so it has to be released with curl_free.
  std::unique_ptr<char, decltype(&curl_free)> escaped(
      curl_easy_escape(handle, text.data(), static_cast<int>(text.size())), &curl_free);
  return escaped ? std::string(escaped.get()) : std::string();
}

// Escapes names and values separately, so that their own separators survive: a field a with the
// value "x&y" becomes a=x%26y.
std::string FormBody(CURL* handle, const FormFields& fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    if (!body.empty()) body += '&';
    body += Escaped(handle, name) + '=' + Escaped(handle, value);
  }
  return body;
}

}  // namespace

MakerSite::MakerSite(std::string address, MakerSiteLimits limits)
    : address_(std::move(address)), limits_(limits) {}

bool MakerSite::Reachable() const {
  // A site that answers its root page with an error status counts as unreachable too.
  return Get("/").has_value();
}

std::optional<std::string> MakerSite::Get(std::string_view path) const {
  return Call(path, nullptr);
}

std::optional<std::string> MakerSite::PostForm(std::string_view path,
                                               const FormFields& fields) const {
  return Call(path, &fields);
}

std::optional<std::string> MakerSite::Call(std::string_view path, const FormFields* form) const {
  if (address_.empty()) return std::nullopt;
  InitCurlOnce();
  CurlHandle handle(curl_easy_init());
  if (!handle) return std::nullopt;
  CURL* curl = handle.get();

  const std::string url = address_ + std::string(path);
  Answer answer{.body = {}, .limit = limits_.max_answer_bytes};
  // Declared outside the block that fills it, because CURLOPT_POSTFIELDS keeps only the pointer:
  // the text must live until curl_easy_perform returns.
  std::string form_body;
  bool set = curl_easy_setopt(curl, CURLOPT_URL, url.c_str()) == CURLE_OK &&
             curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, kAllowedSchemes) == CURLE_OK &&
             curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedSchemes) == CURLE_OK &&
             curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
             curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK &&
             // Signals are no way to time out a call in a program with threads.
             curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
             curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                              static_cast<long>(limits_.connect_timeout.count())) == CURLE_OK &&
             curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS,
                              static_cast<long>(limits_.call_timeout.count())) == CURLE_OK &&
             curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L) == CURLE_OK &&
             // Refuses an announced length past the bound before any byte arrives.
             curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                              static_cast<curl_off_t>(limits_.max_answer_bytes)) == CURLE_OK &&
             curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CollectAnswer) == CURLE_OK &&
             curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer) == CURLE_OK;
  if (set && form != nullptr) {
    form_body = FormBody(curl, *form);
    set = curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                           static_cast<curl_off_t>(form_body.size())) == CURLE_OK &&
          curl_easy_setopt(curl, CURLOPT_POSTFIELDS, form_body.c_str()) == CURLE_OK;
  }
  if (!set || curl_easy_perform(curl) != CURLE_OK) return std::nullopt;

  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  // CURLOPT_FAILONERROR already fails the call from 400 up; this also turns away a 3xx that curl
  // did not follow, such as 304.
  if (status < 200 || status > 299) return std::nullopt;
  return std::move(answer.body);
}

}  // namespace qmx::sv
