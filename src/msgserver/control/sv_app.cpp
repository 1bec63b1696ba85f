/*
 * Assembles the control program, runs it and takes it down again. Run secures the single instance,
 * checks the arguments, lets Build create the parts and then gives its thread to the front end
 * until the main thread quits. Signals and window frames reach the control as tasks on that main
 * thread, so its state is not touched from theirs. Shutdown may follow a complete start, a failed
 * one or an earlier Shutdown.
 */
#include "msgserver/control/sv_app.h"

#include <charconv>
#include <exception>
#include <utility>

#include "common/call_stats_text.h"
#include "common/codepage.h"
#include "common/notice.h"
#include "common/rec_class.h"
#include "msgserver/control/enabled_controls.h"
#include "msgserver/port/dsqmx_login_binding.h"
#include "msgserver/server_texts.h"
#include "office/office_folders.h"
#include "platform/process.h"
#include "platform/program_path.h"

namespace qmx::sv {
namespace {

constexpr std::string_view kInstanceName = "SvQMX";
constexpr std::string_view kStartWord = "ShowSv";
constexpr std::string_view kDatabaseHost = "LocalHost";
// How long the end waits for database requests under way.
constexpr std::chrono::milliseconds kRequestWait{3000};

}  // namespace

std::optional<StartArguments> ParseStartArguments(const std::vector<std::string>& args) {
  if (args.size() != 3 || args[0] != kStartWord) return std::nullopt;
  StartArguments parsed;
  const std::string& handle = args[1];
  // The window number must be digits to the end: "1234" is taken, "1234x" and an empty text are
  // refused.
  auto [end, error] =
      std::from_chars(handle.data(), handle.data() + handle.size(), parsed.dsqmx_window);
  if (error != std::errc() || end != handle.data() + handle.size()) return std::nullopt;
  parsed.db_state = args[2];
  return parsed;
}

SvQmxApp::SvQmxApp(std::unique_ptr<ControlFrontEnd> front_end)
    : main_thread_(std::make_shared<MainThread>()), front_end_(std::move(front_end)) {}

SvQmxApp::~SvQmxApp() {
  // Covers the returns from Run that do not call Shutdown themselves. After those that do, it runs
  // a second time, so each of its steps must bear repeating.
  Shutdown();
}

int SvQmxApp::Run(const std::vector<std::string>& args) {
  try {
    // The instance first, then the arguments: either failing ends the
    // program without a word.
    lock_ = platform::InstanceLock::TryAcquire(kInstanceName);
    if (!lock_) return 0;
    std::optional<StartArguments> arguments = ParseStartArguments(args);
    if (!arguments) return 0;
    platform::KeepNewFilesPrivate();
    platform::RaiseOpenFileLimit();
    // Before any other thread: they inherit the blocked signals.
    signals_ = std::make_unique<platform::SignalWatcher>(
        [this] { main_thread_->Post([this] { control_->ShutDown(); }); });
    front_end_->Open();
    // Tasks posted up to now wait until the front end's Run serves them. A signal that arrives
    // during Build therefore finds control_ in place when its task runs.
    Build(*arguments);
    if (!platform::IsWindowAlive(arguments->dsqmx_window)) {
      front_end_->ShowLastNotice(std::string(kProgramTitle), Ko(kTextDsQmxDead));
      return 0;
    }
    front_end_->Attach(*control_, main_thread_);
    // Posted and not called, so that the start runs as a task like all later work of the control.
    main_thread_->Post([this] { control_->StartUp(); });
    front_end_->Run(*main_thread_);
  } catch (const std::exception& error) {
    // Comes before Shutdown, while the front end can still show the message.
    front_end_->ShowLastNotice(std::string(kProgramTitle), error.what());
    Shutdown();
    return 1;
  }
  Shutdown();
  return 0;
}

// The order of creation matters: a part that is dereferenced here must already exist, while the
// lambdas look up control_, timed_ and timer_ through `this` only when they are called.
void SvQmxApp::Build(const StartArguments& arguments) {
  settings_ = LoadServerSettings();
  db_ = std::make_unique<TdmMoudle>(main_thread_, RecClass().DbServerPort());
  db_->SetHost(std::string(kDatabaseHost));
  // With logins bound to the database server's, a connection that has not
  // logged in hears nothing and may do nothing but log in.
  clients_ = std::make_unique<ClientList>(
      [this](int) {
        // The list is older than control_, so a change of the count before the control exists is
        // passed over.
        if (control_) control_->CountChanged();
      },
      settings_.message_login_hours > 0 ? Reach::kLoggedInOnly : Reach::kEveryConnection);
  binding_ =
      std::make_unique<DsQmxLoginBinding>(arguments.dsqmx_window, settings_.message_login_hours);
  // The dereferenced parts were all created above. The report of a created database is posted, so
  // the control handles it as a task of its own and not inside the request handler's call.
  requests_ = std::make_shared<TRequest>(RequestContext{
      .state = state_,
      .clients = *clients_,
      .directory = directory_,
      .db = *db_,
      .binding = *binding_,
      .database_created = [this] { main_thread_->Post([this] { control_->DatabaseCreated(); }); },
      .office_database_exists = [this] { return OfficeDatabaseExists(settings_); }});
  // The queue setting is in KiB: 256 gives 262144 bytes. The cast comes before the product, so it
  // is reckoned in size_t.
  port_ = std::make_unique<MessagePort>(
      *requests_, *clients_,
      TcpListener::Limits{
          .max_connections = static_cast<size_t>(settings_.message_max_connections),
          .max_per_address = static_cast<size_t>(settings_.max_connections_per_address),
          .send_timeout = std::chrono::seconds(settings_.send_timeout_seconds),
          .idle_timeout = std::chrono::hours(settings_.message_idle_hours)},
      static_cast<size_t>(settings_.message_queue_kib) * 1024,
      std::chrono::seconds(settings_.line_timeout_seconds));
  site_ = std::make_unique<MakerSite>(settings_.maker_site);
  // Decides when the timed work is due and leaves the doing to these actions. The time message
  // uses the general request handler as its requester, JudgDataChange one of its own.
  timed_ = std::make_unique<TimedMessages>(
      TimedMessages::Actions{.db_ready = [this] { return control_->DbReady(); },
                             .judg_data_change = [this] { SendJudgDataChange(); },
                             .time_message =
                                 [this](const std::string& sc_time) {
                                   FieldList fields;
                                   fields.Set("scTime", sc_time);
                                   db_->SendToDsQMX(requests_, "DBUse", "getTimeMessage", fields);
                                 },
                             .update_check = [this] { control_->TwiceDailyCheck(); }});
  // Closes a circle: timed_ triggers the request through SendJudgDataChange, and a failure is
  // reported back to timed_.
  judg_request_ = std::make_shared<JudgDataRequest>([this] { timed_->JudgDataChangeFailed(); });
  timer_ = std::make_unique<SecondTimer>(main_thread_, [this] { Tick(); });
  control_ = std::make_unique<SvControl>(
      ControlParts{.main_thread = main_thread_,
                   .dsqmx_window = arguments.dsqmx_window,
                   .db_state = arguments.db_state,
                   .program_folder = platform::ExecutableFolder(),
                   .message_port_number = static_cast<uint16_t>(RecClass().MessageServerPort()),
                   .state = state_,
                   .clients = *clients_,
                   .directory = directory_,
                   .port = *port_,
                   .requests = requests_,
                   .db = *db_,
                   .site = *site_,
                   .update_public_key = settings_.update_public_key,
                   .settings = RecClass(),
                   .view = front_end_->View(),
                   .enable_timer = [this](bool enabled) { timer_->SetEnabled(enabled); },
                   .send_judg_data_change = [this] { SendJudgDataChange(); },
                   .release_for_successor = [this] { ReleaseForSuccessor(); }});
  // Created last, because frames arrive on the endpoint's own thread and OnFrame uses port_ and
  // control_ without checking them.
  window_ = std::make_unique<platform::WindowEndpoint>(
      [this](uint32_t number, const std::string& text) { return OnFrame(number, text); });
}

// On the endpoint's thread: everything is handed to the main thread and
// waited for, so that the sender learns the outcome; but for the figures,
// which are counted without it and answered even while it is busy.
std::string SvQmxApp::OnFrame(uint32_t number, const std::string& text) {
  if (number == platform::kFrameStats) return AnswerStatsQuery(port_->Stats(), text);
  std::string reply;
  bool ran = false;
  if (number == platform::kFrameText) {
    // `text` and `reply` are captured by reference, which holds only because this call waits for
    // the task before they go out of scope.
    ran = main_thread_->PostAndWait([this, &text] { control_->OnCopyData(text); });
  } else if (number == platform::kFrameControl) {
    ran = main_thread_->PostAndWait([this, &text, &reply] { reply = ControlCommand(text); });
  }
  // A text frame that ran is answered with an empty reply. A frame number not handled above leaves
  // `ran` false and gets the same ERROR line as a main thread that no longer takes tasks.
  return ran ? reply : "ERROR the server is ending";
}

std::string SvQmxApp::ControlCommand(const std::string& word) {
  // Tested before the command names, since it only reads and is answered in every window state.
  if (EqualsIgnoreAsciiCase(word, "status")) return control_->StatusText();
  std::optional<Command> command = CommandNamed(word);
  if (!command) return "ERROR unknown command";
  // The tool's update is the tray's entry: where no check has offered it
  // yet, it looks for an update first, as the noon check does.
  if (*command == Command::kUpdate && !IsOffered(control_->Model(), *command)) {
    // Its outcome is not looked at here: if there is still no offer, the Run below refuses and the
    // sender gets the ERROR line.
    control_->OfferUpdateIfNeeded();
  }
  if (!control_->Run(*command)) {
    return "ERROR not offered in the window state " +
           std::string(NameOf(control_->Model().window_state));
  }
  return "OK";
}

void SvQmxApp::SendJudgDataChange() {
  // Sent with judg_request_ as the requester, so that a failure reaches its callback and not the
  // general request handler.
  db_->SendToDsQMX(judg_request_, "DBUse", "JudgDataChange", {});
}

void SvQmxApp::Tick() {
  // The clock is read when the task runs, so a tick that waited behind a long task still carries
  // the present time.
  timed_->Tick(FormatTickTime(std::chrono::system_clock::now()));
}

// The new DsQMX starts a new instance of this program, which must find the
// port, the lock and the window free.
void SvQmxApp::ReleaseForSuccessor() {
  // Only what the successor needs is given up here; the control, the database link and the main
  // thread stay for this instance to finish with. Shutdown later meets the emptied pointers
  // without harm.
  timer_->SetEnabled(false);
  port_->Close();
  window_.reset();
  lock_.reset();
}

void SvQmxApp::Shutdown() {
  // Comes before the window is reset, so that a frame waiting in OnFrame can be told that the
  // server is ending and does not hold up the endpoint.
  main_thread_->Quit();
  // The parts are tested because Build may have thrown half way, or Run may have returned before
  // it.
  if (timer_) timer_->SetEnabled(false);
  if (port_) port_->Close();
  if (db_) db_->Stop(kRequestWait);
  window_.reset();
  timer_.reset();
  signals_.reset();
  // The lock goes last: a new instance that obtains it finds the port closed and the window gone.
  lock_.reset();
}

}  // namespace qmx::sv
