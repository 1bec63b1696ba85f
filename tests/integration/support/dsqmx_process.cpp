/*
 * Sets up a throwaway installation, runs the server program in it and talks to it over loopback
 * TCP. The installation writes the settings file and picks the port; the process object takes both
 * from it and must be seen listening before a client connects. Clients collect received bytes in
 * one buffer, from which reply lines and then file contents are cut. Waiting is done against
 * steady-clock deadlines, so a hung program ends in a failure value instead of a hung test.
 */
#include "dsqmx_process.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/guid.h"
#include "common/line_io.h"
#include "common/wire_codec.h"
#include "private_mariadb.h"

namespace qmx::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Must match the name the script below writes in the folder above Bin.
constexpr std::string_view kArgumentsFile = "svqmx-args";

// Records each argument on a line, written whole before the test can see it.
constexpr std::string_view kStandInMessageServer =
    "#!/bin/sh\n"
    "root=$(dirname \"$0\")/..\n"
    "printf '%s\\n' \"$@\" > \"$root/svqmx-args.tmp\" && mv \"$root/svqmx-args.tmp\" "
    "\"$root/svqmx-args\"\n";

void WriteFile(const fs::path& path, std::string_view content) {
  std::ofstream(path, std::ios::binary) << content;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

std::string SettingsText(const DsQmxSettings& settings, uint16_t port) {
  PrivateMariaDb server = LoadPrivateMariaDb();
  std::string text = "[QMB]\nLocalDB=" + std::string(settings.local_db ? "-1" : "0") +
                     "\n[Common]\nDsPort=" + std::to_string(port) + "\n";
  // These entries have to come before the [Server] header, because a line belongs to the section
  // last opened.
  for (const auto& [name, value] : settings.common) text += name + "=" + value + "\n";
  text += "[Server]\nMySqlHost=localhost\nMySqlSocket=" + server.socket +
          "\nDispatchPauseMs=" + std::to_string(settings.dispatch_pause_ms) + "\n";
  for (const auto& [name, value] : settings.server) text += name + "=" + value + "\n";
  // The test run sets it to run the program's tests once more with a new
  // MySQL session for every request; a test's own value wins.
  const char* reuse = std::getenv("QMX_TEST_SESSION_REUSE");
  // Looks for the test's own SessionReuse entry, so that the environment does not add a second one
  // to the section.
  const bool own = std::any_of(settings.server.begin(), settings.server.end(),
                               [](const auto& entry) { return entry.first == "SessionReuse"; });
  if (reuse != nullptr && !own) text += "SessionReuse=" + std::string(reuse) + "\n";
  return text;
}

// The entries of the folder `name` of process `pid` in /proc.
size_t ProcessEntryCount(long pid, std::string_view name) {
  // Linux lists one entry per thread under "task" and one per descriptor under "fd". The iterator
  // throws when the process is gone.
  fs::path folder = fs::path("/proc") / std::to_string(pid) / name;
  return static_cast<size_t>(
      std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

std::string NoReply(std::chrono::milliseconds limit) {
  return "no reply within " + std::to_string(limit.count()) + " ms";
}

}  // namespace

uint16_t FreeLoopbackPort() {
  asio::io_context io;
  // Port 0 lets the system choose a free port. The acceptor closes on return, which frees the port
  // for the program to bind.
  asio::ip::tcp::acceptor acceptor(io, {asio::ip::address_v4::loopback(), 0});
  return acceptor.local_endpoint().port();
}

DsQmxInstallation::DsQmxInstallation(const DsQmxSettings& settings)
    // Short: the run folder's socket path must fit a unix socket address.
    : root_(fs::temp_directory_path() / ("qmx-ds-" + NewGuidText().substr(1, 8))),
      port_(FreeLoopbackPort()) {
  // The folders must exist before the links and files below are put into them.
  for (const char* folder : {"Bin", "Data", "Temp", "Set"}) fs::create_directories(root_ / folder);
  LinkStagedProgram("DsQMX");
  // real_message_server wins over message_server; with both false, Bin gets no SvQMX.
  if (settings.real_message_server) {
    LinkStagedProgram("SvQMX");
    LinkStagedProgram("UpSvQMX");
  } else if (settings.message_server) {
    WriteFile(Bin() / "SvQMX", kStandInMessageServer);
    // A newly written file has no execute permission, and the script must be startable as a
    // program.
    fs::permissions(Bin() / "SvQMX", fs::perms::owner_all);
  }
  WriteFile(root_ / "registry.ini", SettingsText(settings, port_));
  fs::permissions(root_ / "registry.ini", fs::perms::owner_read | fs::perms::owner_write);
  // The old value is kept before it is overwritten, so the destructor can put it back.
  // Installations that overlap must therefore go in reverse order of their making.
  if (const char* previous = std::getenv("TARVO_RUN_DIR")) previous_run_folder_ = previous;
  setenv("TARVO_RUN_DIR", RunFolder().c_str(), 1);
}

// The program finds its folders from its own path, so it must be a link of
// its own here, not a symbolic one.
void DsQmxInstallation::LinkStagedProgram(std::string_view name) const {
  const fs::path staged = fs::path(QMX_STAGE_BIN) / name;
  std::error_code error;
  // A hard link cannot cross file systems, and the temporary folder is often on another one than
  // the build; then the program is copied.
  fs::create_hard_link(staged, Bin() / name, error);
  if (error) fs::copy_file(staged, Bin() / name);
}

DsQmxInstallation::~DsQmxInstallation() {
  // An empty optional means the variable was not set before, so it is removed rather than set to
  // an empty text.
  if (previous_run_folder_) {
    setenv("TARVO_RUN_DIR", previous_run_folder_->c_str(), 1);
  } else {
    unsetenv("TARVO_RUN_DIR");
  }
  std::error_code ignored;
  // The error_code form is used because an exception leaving a destructor would end the test
  // process.
  fs::remove_all(root_, ignored);
}

std::vector<std::pair<std::string, std::string>> DsQmxInstallation::Environment() const {
  return {{"TARVO_REGISTRY", (root_ / "registry.ini").string()},
          {"TARVO_RUN_DIR", RunFolder().string()}};
}

std::optional<std::vector<std::string>> DsQmxInstallation::MessageServerArguments(
    std::chrono::milliseconds limit) const {
  Clock::time_point deadline = Clock::now() + limit;
  // The script renames its finished file into place, so once the name exists the content is whole.
  // The file is looked for before the deadline is checked, so even a limit of zero looks once.
  while (!fs::exists(root_ / kArgumentsFile)) {
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(10ms);
  }
  std::istringstream lines(ReadFile(root_ / kArgumentsFile));
  std::vector<std::string> arguments;
  // Each line counts as one argument, so an argument containing a line break comes back as two. A
  // start without arguments gives one empty entry, because printf still writes one line end.
  for (std::string line; std::getline(lines, line);) arguments.push_back(line);
  return arguments;
}

std::vector<fs::path> DsQmxInstallation::TempFiles(std::string_view extension) const {
  std::vector<fs::path> files;
  // Lists Temp itself without descending; a subfolder with a matching name counts too.
  for (const fs::directory_entry& entry : fs::directory_iterator(Temp())) {
    if (entry.path().filename().string().ends_with(extension)) files.push_back(entry.path());
  }
  return files;
}

bool DsQmxInstallation::WaitUntilNoTempFiles(std::string_view extension,
                                             std::chrono::milliseconds limit) const {
  Clock::time_point deadline = Clock::now() + limit;
  while (!TempFiles(extension).empty()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// The error file is named before child_ is built, since child_ takes the name; the member order in
// the class ensures this. The random part gives each start in the same installation its own output
// file.
DsQmxProcess::DsQmxProcess(const DsQmxInstallation& installation)
    : port_(installation.Port()),
      stderr_file_(installation.Root() / ("dsqmx-" + NewGuidText().substr(1, 8) + ".err")),
      child_((installation.Bin() / "DsQMX").string(), {},
             {installation.Environment(), stderr_file_.string()}) {}

bool DsQmxProcess::WaitUntilListening(std::chrono::milliseconds limit) {
  Clock::time_point deadline = Clock::now() + limit;
  for (;;) {
    // Every attempt takes a new socket, as one whose connect failed cannot be relied on for
    // another try. A successful probe is closed at once, so the server sees one connection that
    // sends nothing.
    asio::io_context io;
    asio::ip::tcp::socket probe(io);
    asio::error_code error;
    probe.connect({asio::ip::address_v4::loopback(), port_}, error);
    if (!error) return true;
    // Checking the exit code ends the wait as soon as the program dies, rather than after the
    // whole limit.
    if (child_.ExitCode() || Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
}

std::string DsQmxProcess::Stderr() const {
  return ReadFile(stderr_file_);
}

DbTestClient::DbTestClient(uint16_t port) {
  socket_.connect({asio::ip::address_v4::loopback(), port});
}

void DbTestClient::Send(std::string_view bytes) {
  asio::write(socket_, asio::buffer(bytes.data(), bytes.size()));
}

void DbTestClient::Close() {
  asio::error_code ignored;  // the server may have ended it first
  socket_.close(ignored);
}

// Runs one asynchronous read until the deadline and appends what arrived to buffer_. Any read
// error without data, a reset as well as an orderly close, is reported as kEnd.
DbTestClient::ReadOutcome DbTestClient::ReadMore(Clock::time_point deadline) {
  std::array<char, 64 * 1024> chunk;
  std::optional<std::pair<asio::error_code, size_t>> result;
  socket_.async_read_some(asio::buffer(chunk), [&](asio::error_code error, size_t count) {
    result = {error, count};
  });
  // A context that ran out of work stays stopped; without the restart the next run would return at
  // once and look like a timeout.
  io_.restart();
  io_.run_until(deadline);
  bool timed_out = !result;
  if (timed_out) {
    // The handler writes to result and the read to chunk, both locals, so the operation must
    // finish before this function returns. It also fills result, which is used below.
    socket_.cancel();
    io_.restart();
    io_.run();  // the cancelled read completes
  }
  buffer_.append(chunk.data(), result->second);
  // Data is checked before the timeout, so bytes that arrive just as the read is cancelled still
  // count.
  if (result->second > 0) return ReadOutcome::kData;
  return timed_out ? ReadOutcome::kTimeout : ReadOutcome::kEnd;
}

std::optional<std::string> DbTestClient::ReadPhysicalLine(Clock::time_point deadline,
                                                          std::chrono::milliseconds limit,
                                                          std::string& failure) {
  size_t end;
  // Earlier reads may have brought more than one line. With "ab\r\ncd" in the buffer this returns
  // "ab" without reading and leaves "cd" for the next call.
  while ((end = buffer_.find('\n')) == std::string::npos) {
    ReadOutcome outcome = ReadMore(deadline);
    if (outcome == ReadOutcome::kData) continue;
    failure = outcome == ReadOutcome::kTimeout ? NoReply(limit) : "connection ended";
    return std::nullopt;
  }
  std::string line = buffer_.substr(0, end);
  buffer_.erase(0, end + 1);
  if (line.ends_with('\r')) line.pop_back();
  return line;
}

DbReply DbTestClient::ReadReply(std::chrono::milliseconds limit) {
  // One deadline covers all line pieces and the file, so a server that trickles data cannot
  // stretch the limit.
  Clock::time_point deadline = Clock::now() + limit;
  DbReply reply;
  for (;;) {
    std::optional<std::string> piece = ReadPhysicalLine(deadline, limit, reply.failure);
    // The failure text is already set; line keeps the pieces joined so far.
    if (!piece) return reply;
    reply.line += *piece;
    // A piece ending in the mark is continued on the next physical line. The mark is one
    // character, removed before the next piece is appended.
    if (!reply.line.ends_with(kContinuationMark)) break;
    reply.line.pop_back();
  }
  reply.fields = DecodeRequestLine(reply.line);
  uint64_t size = FileSizeOf(reply.fields);
  // The read that completed the line may already have brought part or all of the file. If the rest
  // fails to come, line and fields stay filled while file stays empty.
  while (buffer_.size() < size) {
    ReadOutcome outcome = ReadMore(deadline);
    if (outcome == ReadOutcome::kData) continue;
    reply.failure = outcome == ReadOutcome::kTimeout ? NoReply(limit) : "connection ended";
    return reply;
  }
  reply.file = buffer_.substr(0, size);
  // Bytes past the file belong to the next reply and remain, so several replies can be read in
  // turn from one connection.
  buffer_.erase(0, size);
  return reply;
}

bool DbTestClient::SeesEnd(std::chrono::milliseconds limit) {
  // Bytes left in the buffer mean the server did send something, so the answer is false without
  // reading. A timeout gives false as well.
  return buffer_.empty() && ReadMore(Clock::now() + limit) == ReadOutcome::kEnd;
}

std::string RequestLine(std::string_view cmd, std::string_view proc, std::string_view field_value,
                        std::string_view file_size) {
  // EncodeRequestLine takes the file size before the field value, the reverse of this function's
  // parameters.
  return EncodeRequestLine(cmd, proc, file_size, field_value) + "\r\n";
}

std::string RootFields(std::string_view db_name) {
  FieldList fields;
  fields.Set("$mySQL$", "root");
  fields.Set("Password", LoadPrivateMariaDb().root_password);
  fields.Set("DbName", db_name);
  return fields.Text();
}

DbReply Request(uint16_t port, std::string_view bytes, std::chrono::milliseconds limit) {
  // The client lives only for this call, so the connection closes on return and anything after the
  // first reply is dropped.
  DbTestClient client(port);
  client.Send(bytes);
  return client.ReadReply(limit);
}

size_t ThreadCount(long pid) {
  return ProcessEntryCount(pid, "task");
}

size_t OpenFileCount(long pid) {
  return ProcessEntryCount(pid, "fd");
}

bool WaitUntilBackTo(long pid, size_t threads, size_t files, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Falling below the given counts also ends the wait; both must hold in the same pass of the
  // loop.
  while (ThreadCount(pid) > threads || OpenFileCount(pid) > files) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

}  // namespace qmx::testing
