/*
 * Makes HTTP calls to one site through libcurl and turns every failure into an empty or false
 * result. Get and PostForm go through Call, which collects the answer in memory up to a bound,
 * while Download hands the pieces to the caller's sink. Both end in Perform, which creates a fresh
 * libcurl handle for each request, sets it up, runs it and checks the final status. Calls share
 * only the address and limits, which Perform reads but does not change, and the one-time library
 * setup.
 */
#include "release/maker_site.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace qmx {
namespace {

// Only plain and secure HTTP, also after a redirect: a redirect to another
// scheme (file, ftp, ...) would let the site make us read what it should not.
constexpr const char* kAllowedSchemes = "http,https";
constexpr long kMaxRedirects = 5;

// Concurrent first calls wait here until the global setup has finished, so no handle is created
// before it.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlCleanup {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlCleanup>;

// Returning less than was offered aborts the transfer: how a sink refusing a
// piece ends the call.
size_t PassToSink(char* data, size_t size, size_t count, void* user) {
  const size_t bytes = size * count;
  return (*static_cast<const MakerSite::Sink*>(user))(std::string_view(data, bytes)) ? bytes : 0;
}

std::string Escaped(CURL* handle, const std::string& text) {
  std::unique_ptr<char, decltype(&curl_free)> escaped(
      curl_easy_escape(handle, text.data(), static_cast<int>(text.size())), &curl_free);
  return escaped ? std::string(escaped.get()) : std::string();
}

// Names and values are escaped separately, so a "&" or "=" inside them cannot split a field: {a,
// "1 2"} and {b, "x&y"} become "a=1%202&b=x%26y". No fields give an empty body.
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

// Fetches the whole page through Call, so a home page past max_answer_bytes also counts as
// unreachable.
bool MakerSite::Reachable() const {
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
  std::string body;
  // An answer past the bound ends the call instead of filling memory.
  const Sink collect = [&body, limit = limits_.max_answer_bytes](std::string_view piece) {
    // The body never exceeds the limit, so the subtraction cannot wrap. With the default 67108864
    // bytes and 67108000 collected, a piece of 864 still fits and one of 865 ends the call.
    if (piece.size() > limit - body.size()) return false;
    body.append(piece);
    return true;
  };
  if (!Perform(path, form, collect, true)) return std::nullopt;
  return body;
}

bool MakerSite::Download(std::string_view path, const Sink& sink) const {
  return Perform(path, nullptr, sink, false);
}

bool MakerSite::Perform(std::string_view path, const FormFields* form, const Sink& sink,
                        bool whole_call_limit) const {
  if (address_.empty()) return false;
  InitCurlOnce();
  CurlHandle handle(curl_easy_init());
  if (!handle) return false;
  CURL* curl = handle.get();

  const std::string url = address_ + std::string(path);
  // Lives until the transfer is over because libcurl keeps only a pointer to POST data; the URL,
  // in contrast, is copied when set.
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
             curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L) == CURLE_OK &&
             curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &PassToSink) == CURLE_OK &&
             curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink) == CURLE_OK;
  if (set && whole_call_limit) {
    set = curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS,
                           static_cast<long>(limits_.call_timeout.count())) == CURLE_OK &&
          // Refuses an announced length past the bound before any byte arrives.
          curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                           static_cast<curl_off_t>(limits_.max_answer_bytes)) == CURLE_OK;
  } else if (set) {
    // Fails once the speed stays below 1 byte per second for download_stall seconds.
    set = curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK &&
          curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME,
                           static_cast<long>(limits_.download_stall.count())) == CURLE_OK;
  }
  if (set && form != nullptr) {
    form_body = FormBody(curl, *form);
    // The explicit size makes libcurl send exactly the built body, also when it is empty.
    set = curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                           static_cast<curl_off_t>(form_body.size())) == CURLE_OK &&
          curl_easy_setopt(curl, CURLOPT_POSTFIELDS, form_body.c_str()) == CURLE_OK;
  }
  if (!set || curl_easy_perform(curl) != CURLE_OK) return false;

  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  // libcurl already fails statuses from 400 up; this also refuses others outside 2xx, such as a
  // 304.
  return status >= 200 && status <= 299;
}

}  // namespace qmx
