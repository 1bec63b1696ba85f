#include "dbserver/server/dsqmx_app.h"

#include <exception>
#include <string>

#include "common/call_stats_text.h"
#include "common/codepage.h"
#include "common/notice.h"
#include "common/rec_class.h"
#include "common/server_settings.h"
#include "common/shell_start.h"
#include "dbserver/server/local_database.h"
#include "dbserver/server/stale_files.h"
#include "platform/process.h"
#include "platform/program_path.h"
#include "platform/service_manager.h"
#include "sql/mysql_session_pool.h"

namespace qmx {
namespace {

constexpr std::string_view kInstanceName = "DsQMX";
constexpr std::string_view kMessageServer = "SvQMX";
constexpr std::string_view kCloseCommand = "Close";
// From the updater, when it finds this program running without the message
// server (which an update did not replace): start the message server again.
constexpr std::string_view kStartMessageServerCommand = "ExcuteSv";
const char* const kMySqlStopped =
    "MySql 서버의 작동이 중지되어 있습니다. MySql 서버를 작동한 후 다시 실행하세요.";

}  // namespace

DsQmxApp::DsQmxApp() : main_thread_(std::make_shared<MainThread>()) {}

DsQmxApp::~DsQmxApp() {
  Shutdown();
}

int DsQmxApp::Run() {
  int exit_code = 0;
  try {
    if (Start(exit_code)) main_thread_->Run();
  } catch (const std::exception& error) {
    ShowNotice("Tarvo", error.what());
    exit_code = kExitStartFailure;
  }
  Shutdown();
  return exit_code;
}

bool DsQmxApp::Start(int& exit_code) {
  platform::KeepNewFilesPrivate();
  // Each connection holds a descriptor: room for the connection cap and more.
  platform::RaiseOpenFileLimit();
  lock_ = platform::InstanceLock::TryAcquire(kInstanceName);
  if (!lock_) {
    exit_code = kExitAlreadyRunning;
    return false;
  }
  // First, before any other thread: they inherit the blocked signals.
  signals_ = std::make_unique<platform::SignalWatcher>(
      [this] { main_thread_->Post([this] { Close(); }); });
  window_ = std::make_unique<platform::WindowEndpoint>(
      [this](uint32_t number, const std::string& text) { return OnWindowFrame(number, text); });

  std::string start_state;
  std::shared_ptr<const DbServerContext> context = MakeContext(start_state, exit_code);
  if (!context) return false;

  packet_ =
      std::make_unique<TPacket>(WorkerEnvironment{context, main_thread_},
                                std::chrono::milliseconds(context->settings.dispatch_pause_ms));
  packet_->Start();
  const ServerSettings& settings = context->settings;
  server_ = std::make_unique<DbServer>(
      context->temp_folder,
      DbServer::Limits{
          .connections = {.max_connections = static_cast<size_t>(settings.max_connections),
                          .max_per_address =
                              static_cast<size_t>(settings.max_connections_per_address),
                          .send_timeout = std::chrono::seconds(settings.send_timeout_seconds),
                          .idle_timeout = std::chrono::seconds(settings.idle_timeout_seconds)},
          .line_time = std::chrono::seconds(settings.line_timeout_seconds),
          .line_memory = static_cast<size_t>(settings.line_memory_mb) << 20},
      [packet = packet_.get()](std::shared_ptr<TcpConnection> connection, const FieldList& request,
                               std::string upload) {
        packet->Dispatch(std::move(connection), request, std::move(upload));
      });
  server_->Activate(static_cast<uint16_t>(RecClass().DbServerPort()));
  program_folder_ = context->program_folder;
  message_server_arguments_ = "ShowSv " + std::to_string(window_->Handle()) + " " + start_state;
  StartMessageServer();
  // Under a service manager: serving now, and this is the service's main
  // process also when the updater or a restart started it. No "STOPPING=1"
  // at the end: the manager would take it for the whole service's stop and
  // end the updater that closed this program to replace it.
  platform::NotifyServiceManager("READY=1\nMAINPID=" + std::to_string(window_->Handle()));
  return true;
}

// The installation's folders, the ISAM store and, for an office database on
// this machine, its MySQL server; null when the program must end.
std::shared_ptr<DbServerContext> DsQmxApp::MakeContext(std::string& start_state, int& exit_code) {
  auto context = std::make_shared<DbServerContext>();
  context->logon_facts = logon_facts_;
  context->operation_stats = operation_stats_;
  context->program_folder = platform::ExecutableFolder();
  context->temp_folder = context->program_folder.parent_path() / "Temp";
  context->data_folder = context->program_folder.parent_path() / "Data";
  context->settings = LoadServerSettings();
  if (context->settings.session_reuse) {
    context->sessions = std::make_shared<MySqlSessionPool>(
        MySqlSessionPool::Limits{static_cast<size_t>(context->settings.sessions_per_account),
                                 std::chrono::seconds(context->settings.session_idle_seconds)});
  }
  // Only the instance that holds the lock gets here: no request of ours is running.
  RemoveStaleRequestFiles(context->temp_folder);
  isam_ =
      std::make_unique<IsamStore>(context->data_folder / IsamStore::kFileName, IsamOpen::kCreate);
  context->isam = isam_.get();

  if (!RecClass().IsLocalDb()) {
    start_state = kStartDbNone;
    return context;
  }
  std::optional<long> server =
      FindMySqlServer(context->settings.mysql_process, platform::ListProcesses());
  if (!server) {
    ShowNotice("Tarvo", Ko(kMySqlStopped));
    exit_code = kExitMySqlNotRunning;
    return nullptr;
  }
  LocalDatabase local = InspectLocalDatabase(context->settings, *server);
  context->user_file_folder = local.user_file_folder;
  start_state = local.start_state;
  return context;
}

// On the endpoint's thread. A login query and a figures query need nothing
// of the main thread, so they are answered even while a long ISAM request
// runs there. Other queries get an empty reply.
std::string DsQmxApp::OnWindowFrame(uint32_t number, const std::string& text) {
  if (number == platform::kFrameLoginQuery) {
    return AnswerLoginQuery(*logon_facts_, text, LogonFacts::Clock::now());
  }
  if (number == platform::kFrameStats) return AnswerStatsQuery(*operation_stats_, text);
  if (number == platform::kFrameText) {
    main_thread_->PostAndWait([this, &text] { OnCopyData(text); });
  }
  return {};
}

// "Close" and "ExcuteSv"; any other text is ignored, as the message
// server's protocol says.
void DsQmxApp::OnCopyData(const std::string& text) {
  if (text == kCloseCommand) {
    Close();
  } else if (text == kStartMessageServerCommand) {
    // A message server that already runs holds its instance lock, and the
    // second one ends at once.
    StartMessageServer();
  }
}

void DsQmxApp::StartMessageServer() {
  ShellStart(kMessageServer, program_folder_.string(), message_server_arguments_);
}

void DsQmxApp::Close() {
  if (server_) server_->CloseAllClients();
  main_thread_->Quit();
}

// Queued requests that have not started are dropped; a worker still running
// after kWorkerWait ends with the process. The window goes last: the message
// server waits for it to vanish before it starts a new instance, which then
// finds the port, the store and the lock free.
void DsQmxApp::Shutdown() {
  main_thread_->Quit();
  if (server_) server_->Deactivate();
  if (packet_) packet_->Stop(kWorkerWait);
  server_.reset();
  packet_.reset();
  isam_.reset();
  signals_.reset();
  lock_.reset();
  window_.reset();
}

}  // namespace qmx
