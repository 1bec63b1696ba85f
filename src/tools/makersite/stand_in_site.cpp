/*
 * Runs a small HTTP server on cpp-httplib that answers as the maker's site would. The constructor
 * sets limits and routes, Start binds the port and hands serving to a thread, and Stop and Wait
 * end it. Handlers run on pool threads and read `options_`, which stays unchanged after
 * construction; only the record file needs a lock. The live settings are fetched anew inside the
 * handlers, so an edited config file takes effect on the next request.
 */
#include "tools/makersite/stand_in_site.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

// The paths the message server calls, so that the two cannot drift apart.
#include "release/maker_site.h"
#include "tools/makersite/execute_files.h"
#include "tools/makersite/publication_record.h"

namespace qmx::site {
namespace {

// Bounds for callers that are slow, stall or send too much: each costs a
// pool thread for at most the time limit and the payload bound in memory.
constexpr time_t kReadWriteTimeoutSeconds = 5;
constexpr size_t kMaxPayloadBytes = 64 * 1024;
// Up to eight requests are handled at once, so handlers must allow for running side by side.
constexpr size_t kWorkerThreads = 8;

constexpr const char* kHomePage =
    "<!DOCTYPE html>\n<html><head><title>Tarvo</title></head>"
    "<body><p>Tarvo (stand-in site)</p></body></html>\n";

// Request paths come from outside: anything unprintable is shown as "?" so a
// log line stays one line.
std::string Printable(const std::string& text) {
  std::string shown = text;
  for (char& c : shown) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would all
    // turn into "?".
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return shown;
}

void LogRequest(const httplib::Request& request, const httplib::Response& response) {
  const std::string line = request.remote_addr + " " + request.method + " " +
                           Printable(request.path) + " " + std::to_string(response.status) + "\n";
  // The whole line goes out in one call, so that lines of different workers do not mix.
  std::fwrite(line.data(), 1, line.size(), stderr);
}

// Written under another name and renamed, so that a reader never sees half.
void WritePortFile(const std::string& file, int port) {
  const std::string part = file + ".part";
  {
    // The inner block closes the stream before the rename below.
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    std::filesystem::permissions(
        part, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    out << port << '\n';
    if (!out.flush()) throw SiteError("cannot write the port file " + file);
  }
  std::filesystem::rename(part, file);
}

}  // namespace

// Everything is set before Start, as the server must not be reconfigured while workers use it. The
// routes capture `this`, so the object has to stay in place until serving has ended.
StandInSite::StandInSite(SiteOptions options)
    : options_(std::move(options)), server_(std::make_unique<httplib::Server>()) {
  server_->new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
  server_->set_read_timeout(kReadWriteTimeoutSeconds, 0);
  server_->set_write_timeout(kReadWriteTimeoutSeconds, 0);
  server_->set_keep_alive_timeout(kReadWriteTimeoutSeconds);
  server_->set_payload_max_length(kMaxPayloadBytes);
  server_->set_logger(&LogRequest);
  AddRoutes();
}

// The thread has to be joined here: destroying a std::thread that is still joinable ends the
// program.
StandInSite::~StandInSite() {
  Stop();
  Wait();
}

void StandInSite::AddRoutes() {
  server_->Get("/", [this](const httplib::Request&, httplib::Response& response) {
    response.status = CurrentLiveSettings(options_).home_status;
    // Any status other than 200 goes out with an empty body.
    response.set_content(response.status == 200 ? kHomePage : "", "text/html");
  });

  server_->Get(std::string(kPathOutsideAddress),
               [this](const httplib::Request& request, httplib::Response& response) {
                 const std::optional<std::string> ipget = CurrentLiveSettings(options_).ipget;
                 response.set_content(ipget.value_or(request.remote_addr), "text/plain");
               });

  server_->Post(std::string(kPathPublishAddress), [this](const httplib::Request& request,
                                                         httplib::Response& response) {
    std::vector<std::pair<std::string, std::string>> fields;
    for (const char* name : kPublicationFields) {
      // A field the caller left out comes back as an empty string, so the recorded line still
      // holds every name.
      fields.emplace_back(name, request.get_param_value(name));
    }
    if (!options_.record.empty()) {
      // Held over opening and writing, so that two publications at once are appended one after the
      // other.
      std::lock_guard lock(record_mutex_);
      AppendRecord(options_.record, PublicationLine(fields));
    }
    response.set_content("rtn=" + CurrentLiveSettings(options_).rtn + "\r\n", "text/plain");
  });

  server_->Get(std::string(kPathExecute) + "(.+)", [this](const httplib::Request& request,
                                                          httplib::Response& response) {
    const std::optional<std::filesystem::path> file =
        ExecuteFile(options_.execute, request.matches[1].str());
    const std::optional<std::string> bytes = file ? ReadServedFile(*file) : std::nullopt;
    if (!bytes) {
      response.status = 404;
      return;
    }
    response.set_content(*bytes, "application/octet-stream");
  });
}

// Binding happens on the caller's thread, so a failure can be thrown from here and the port is
// known before the thread starts. A port file that cannot be written also throws before there is a
// thread to join.
int StandInSite::Start() {
  int port = options_.port;
  if (port == 0) {
    port = server_->bind_to_any_port(options_.bind);
  } else if (!server_->bind_to_port(options_.bind, port)) {
    port = -1;
  }
  if (port <= 0) throw SiteError("cannot listen on " + options_.bind);
  if (!options_.port_file.empty()) WritePortFile(options_.port_file, port);
  thread_ = std::thread([this] {
    server_->listen_after_bind();
    // Set once listening returns, so that the loop below also ends when serving stops at once or
    // never begins.
    serving_ended_ = true;
  });
  // A Stop() before the server runs would be lost and leave Wait() waiting
  // for ever.
  while (!server_->is_running() && !serving_ended_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Catches a Stop() that came before the server was running, when its own stop() call had nothing
  // to act on.
  if (stop_requested_) server_->stop();
  return port;
}

void StandInSite::Stop() {
  // The flag is set before stop() is called: either the server is already running and stops, or
  // Start sees the flag after its wait.
  stop_requested_ = true;
  server_->stop();
}

void StandInSite::Wait() {
  // The check makes Wait return at once when Start never got as far as a thread, or when the
  // thread was already joined.
  if (thread_.joinable()) thread_.join();
}

}  // namespace qmx::site
