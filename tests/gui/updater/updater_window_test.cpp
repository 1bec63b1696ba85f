// The updater's window: what it draws of the model, the maker's page, and
// its buttons against the real control, as the windowed program wires them.
#include "gui/updater/updater_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <atomic>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/codepage.h"
#include "gui/gui_texts.h"
#include "gui/message_box_notice.h"
#include "gui/updater/updater_front_end.h"
#include "running_site.h"
#include "test_support.h"
#include "updater/updater_texts.h"
#include "updater_fixture.h"

namespace qmx::gui {
namespace {

constexpr int kWaitMs = 15000;  // generous: the tests run under the sanitizers

struct Controls {
  QTextBrowser* page;
  QLabel* status;
  QProgressBar* current;
  QProgressBar* total;
  QPushButton* run;
  QPushButton* check;

  bool Found() const { return page && status && current && total && run && check; }
};

Controls Find(const QWidget& window) {
  return {window.findChild<QTextBrowser*>("UpWeb"),    window.findChild<QLabel*>("cxLabel3"),
          window.findChild<QProgressBar*>("CuPB"),     window.findChild<QProgressBar*>("TotPB"),
          window.findChild<QPushButton*>("bt_Excute"), window.findChild<QPushButton*>("bt_Sch")};
}

// Value and maximum.
using Range = std::pair<int, int>;

Range Shown(const QProgressBar& bar) {
  return {bar.value(), bar.maximum()};
}

// The texts of the open message boxes that carry the updater's title.
QStringList ShownReports() {
  QStringList texts;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    const auto* box = qobject_cast<QMessageBox*>(widget);
    if (box != nullptr && box->isVisible() && box->windowTitle() == FromUtf8(up::kProgramTitle)) {
      texts << box->text();
    }
  }
  return texts;
}

TEST(UpdaterWindowTest, OpensAsDesignedWithBothButtonsDisabled) {
  UpdaterWindow window;
  const Controls controls = Find(window);
  ASSERT_TRUE(controls.Found());

  EXPECT_EQ(window.windowTitle().toStdString(), " Tarvo 업데이트");
  EXPECT_EQ(window.size(), QSize(661, 430));
  EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "the client area is fixed";
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_EQ(controls.page->geometry(), QRect(0, 0, 661, 350));
  EXPECT_TRUE(controls.page->isReadOnly());
  EXPECT_FALSE(controls.page->openLinks());
  EXPECT_FALSE(controls.page->openExternalLinks());

  QStringList labels;
  for (const QLabel* label : window.findChildren<QLabel*>()) labels << label->text();
  for (const char* caption : {"파일 다운로드", "전체 진행률", "현재 파일 : "}) {
    EXPECT_TRUE(labels.contains(QString::fromUtf8(caption))) << caption;
  }
  EXPECT_EQ(controls.status->text().toStdString(), "파일 다운로드");
  EXPECT_EQ(controls.run->text().toStdString(), "서버실행");
  EXPECT_EQ(controls.check->text().toStdString(), "파일검사");
  EXPECT_FALSE(controls.run->isEnabled());
  EXPECT_FALSE(controls.check->isEnabled());
  for (const QProgressBar* bar : {controls.current, controls.total}) {
    EXPECT_EQ(bar->value(), 0) << bar->objectName().toStdString();
    EXPECT_GT(bar->maximum(), 0) << "no busy indicator";
  }
  // Light labels on the black window.
  EXPECT_EQ(window.palette().color(window.backgroundRole()), QColor(Qt::black));
  EXPECT_GT(controls.status->palette().color(controls.status->foregroundRole()).lightness(), 200);
}

struct ModelCase {
  const char* what;
  up::UpdaterModel model;  // its texts UTF-8 here, code page 949 when applied
  Range current;
  Range total;
};

TEST(UpdaterWindowTest, DrawsEveryControlFromTheModel) {
  constexpr uint64_t kLarge = 6'000'000'000;  // beyond INT_MAX bytes
  constexpr auto kIntMax = static_cast<uint64_t>(INT_MAX);
  // Label, current bar, total bar, bt_Excute's flag and caption, bt_Sch's flag.
  const std::vector<ModelCase> cases = {
      {"nothing yet", {"파일 다운로드", {}, {}, false, "서버실행", false}, {0, 1}, {0, 1}},
      {"downloading",
       {"Bin/a.dat", {500, 1000}, {1500, 4000}, false, "업데이트 중", false},
       {500, 1000},
       {1500, 4000}},
      {"beyond INT_MAX bytes, in permille",
       {"Bin/DsQMX", {kLarge / 4, kLarge}, {UINT64_MAX, UINT64_MAX}, false, "업데이트 중", false},
       {250, 1000},
       {1000, 1000}},
      {"exactly INT_MAX bytes",
       {"Bin/DsQMX", {kIntMax, kIntMax}, {}, false, "업데이트 중", false},
       {INT_MAX, INT_MAX},
       {0, 1}},
      {"settled with both buttons",
       {"검사완료", {10, 10}, {10, 10}, true, "서버실행", true},
       {10, 10},
       {10, 10}},
      {"only the file check", {"파일 다운로드", {}, {}, false, "서버실행", true}, {0, 1}, {0, 1}},
  };
  UpdaterWindow window;
  const Controls controls = Find(window);
  ASSERT_TRUE(controls.Found());
  for (const ModelCase& row : cases) {
    SCOPED_TRACE(row.what);
    up::UpdaterModel model = row.model;
    model.status_label = Ko(model.status_label);
    model.run_caption = Ko(model.run_caption);

    window.Apply(model);

    EXPECT_EQ(controls.status->text().toStdString(), row.model.status_label);
    EXPECT_EQ(controls.run->text().toStdString(), row.model.run_caption);
    EXPECT_EQ(controls.run->isEnabled(), row.model.run_enabled);
    EXPECT_EQ(controls.check->isEnabled(), row.model.check_enabled);
    EXPECT_EQ(Shown(*controls.current), row.current);
    EXPECT_EQ(Shown(*controls.total), row.total);
  }
}

struct PageCase {
  const char* what;
  bool site_set;
  std::string path;    // BrowserPage
  std::string served;  // the file under /Execute/page.html
  QString shown;       // a part of the view's text
};

TEST(UpdaterWindowTest, ShowsTheMakersPageOrALineInItsPlace) {
  const QString no_page = "업데이트 안내 페이지를 불러올 수 없습니다.";
  const std::vector<PageCase> cases = {
      {"a UTF-8 page", true, "/Execute/page.html", "<html><body><p>새 기능 안내</p></body></html>",
       "새 기능 안내"},
      {"a code page 949 page", true, "/Execute/page.html", Ko("<p>점검 안내</p>"), "점검 안내"},
      {"a page the site does not have", true, "/Execute/missing.html", "", no_page},
      {"no page set", true, "", "", no_page},
      {"no site set", false, "/Execute/page.html", "<p>never fetched</p>", no_page},
  };
  for (const PageCase& row : cases) {
    SCOPED_TRACE(row.what);
    qmx::test::RunningSite site;
    qmx::test::WriteTextFile(site.ExecuteFolder() / "page.html", row.served);
    ServerSettings settings;
    settings.maker_site = row.site_set ? site.Address() : "";
    settings.browser_page = row.path;
    UpdaterWindow window;
    const Controls controls = Find(window);
    ASSERT_TRUE(controls.Found());

    window.LoadPage(MakerPageFetch(settings));

    EXPECT_TRUE(QTest::qWaitFor([&] { return !controls.page->toPlainText().isEmpty(); }, kWaitMs));
    EXPECT_TRUE(controls.page->toPlainText().contains(row.shown))
        << controls.page->toPlainText().toStdString();
  }
}

// A page names a file of this computer as its picture and its style sheet:
// the view loads neither.
TEST(UpdaterWindowTest, APageCannotMakeTheWindowReadAFile) {
  qmx::test::TempFolder folder;
  const std::filesystem::path secret = folder.Path() / "secret.txt";
  qmx::test::WriteTextFile(secret, "not for the page");
  const QUrl url = QUrl::fromLocalFile(QString::fromStdString(secret.string()));
  UpdaterWindow window;
  const Controls controls = Find(window);
  ASSERT_TRUE(controls.Found());
  const QString html = "<img src=\"" + url.toString() + "\"><link rel=\"stylesheet\" href=\"" +
                       url.toString() + "\">";
  window.LoadPage([html] { return html.toStdString(); });
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return controls.page->toHtml().contains("secret.txt"); }, kWaitMs));

  for (const int type : {QTextDocument::ImageResource, QTextDocument::StyleSheetResource}) {
    EXPECT_TRUE(controls.page->document()->resource(type, url).toByteArray().isEmpty()) << type;
  }
}

// The windowed program's parts around a real control: the window front end
// draws it and sends the presses, the core's queue runs on a thread of its
// own as beside Qt's event loop, and this thread is the window's.
class WindowedUpdaterTest : public up::test::UpdaterTest {
 protected:
  WindowedUpdaterTest() {
    settings_.Write("[Server]\nMakerSite=" + site_.Address() + "\nBrowserPage=/\n");
  }

  ~WindowedUpdaterTest() override {
    main_thread_->Quit();
    if (core_.joinable()) core_.join();
    control_.reset();
    DeleteOpenMessageBoxes();
  }

  // Opens the window and starts the updater as the program does, with
  // `hand_over_name` ("" for none).
  void Start(const std::string& hand_over_name) {
    front_end_.Open();
    controls_ = Find(*front_end_.Window());
    ASSERT_TRUE(controls_.Found());
    control_ = std::make_unique<up::UpdaterControl>(
        up::UpdaterParts{.main_thread = main_thread_,
                         .folders = folders_,
                         .source = source_,
                         .servers = servers_,
                         .view = front_end_.View(),
                         .timings = up::test::kQuickWaits,
                         .settled = [] {},  // the window waits for a button
                         .closed = [this] { main_thread_->Quit(); }});
    front_end_.Attach(*control_, main_thread_);
    main_thread_->Post([this, hand_over_name] { control_->Start(hand_over_name); });
    core_ = std::thread([this] {
      main_thread_->Run();
      core_ended_ = true;
    });
  }

  // Waits until the updater settled with `report` shown; bt_Sch is then
  // enabled, whatever the outcome.
  bool SettlesWith(std::string_view report) const {
    return QTest::qWaitFor(
        [&] { return ShownReports().contains(FromUtf8(report)) && controls_.check->isEnabled(); },
        kWaitMs);
  }

  // What the core has at this moment: the control's model and the calls
  // to the servers.
  std::pair<up::UpdaterModel, std::vector<std::string>> CoreState() {
    std::pair<up::UpdaterModel, std::vector<std::string>> state;
    main_thread_->PostAndWait([&] { state = {control_->Model(), servers_.calls}; });
    return state;
  }

  qmx::test::ScopedSettingsFile settings_;
  int argc_ = 1;
  char program_[8] = "UpSvQMX";
  char* argv_[2] = {program_, nullptr};
  UpdaterWindowFrontEnd front_end_{argc_, argv_};
  std::shared_ptr<MainThread> main_thread_ = std::make_shared<MainThread>();
  MakerSite site_client_{site_.Address(), up::test::kQuickSite};
  UpdateSource source_{site_client_, key_};
  std::unique_ptr<up::UpdaterControl> control_;
  Controls controls_{};
  std::atomic<bool> core_ended_ = false;
  std::thread core_;
};

struct OutcomeCase {
  const char* name;
  std::vector<up::test::Offered> offered;                     // on the site
  std::vector<up::test::Offered> installed;                   // before the updater runs
  std::optional<std::vector<up::test::Offered>> handed_over;  // nothing: started without
  bool press_check;
  std::string_view report;
  bool run_enabled;
};

void PrintTo(const OutcomeCase& row, std::ostream* out) {
  *out << row.name;
}

const up::test::Offered kData{"Bin", "a.dat", "aaaa"};
const up::test::Offered kMissing{"Bin", "b.dat", "not on the site"};

const OutcomeCase kOutcomes[] = {
    {"EmptyJobList",
     {},
     {},
     std::vector<up::test::Offered>{},
     false,
     up::kTextNothingToUpdate,
     true},
    {"FailedDownload",
     {kData},
     {},
     std::vector<up::test::Offered>{kData, kMissing},
     false,
     up::kTextSomeFailed,
     false},
    {"FileCheckWithNothingToDo",
     {kData},
     {kData},
     std::nullopt,
     true,
     up::kTextCheckComplete,
     true},
};

class UpdaterWindowOutcomeTest : public WindowedUpdaterTest,
                                 public testing::WithParamInterface<OutcomeCase> {};

// After each outcome the window shows the report and the buttons the control
// enabled; "서버실행" then runs the servers when it is enabled, and a press
// on it disabled reaches nobody.
TEST_P(UpdaterWindowOutcomeTest, EnablesTheButtonsOfTheOutcomeAndRunsTheServersFromThem) {
  const OutcomeCase& row = GetParam();
  Publish(row.offered);
  if (!row.installed.empty()) Install(row.installed);
  Start(row.handed_over ? HandOver(*row.handed_over) : "");
  if (row.press_check) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return controls_.check->isEnabled(); }, kWaitMs));
    QTest::mouseClick(controls_.check, Qt::LeftButton);
  }

  ASSERT_TRUE(SettlesWith(row.report)) << ShownReports().join("|").toStdString();
  EXPECT_EQ(controls_.run->isEnabled(), row.run_enabled);
  EXPECT_EQ(controls_.run->text().toStdString(), "서버실행");

  QTest::mouseClick(controls_.run, Qt::LeftButton);
  if (row.run_enabled) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return core_ended_.load(); }, kWaitMs)) << "closed";
    core_.join();
    EXPECT_EQ(servers_.calls, std::vector<std::string>{"Complete>SvQMX"});
  } else {
    const auto [model, calls] = CoreState();
    EXPECT_TRUE(model.check_enabled) << "no job started";
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(core_ended_.load());
  }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, UpdaterWindowOutcomeTest, testing::ValuesIn(kOutcomes),
                         [](const auto& info) { return std::string(info.param.name); });

// The close box ends the updater without running the servers; Open showed
// the maker's page from the settings meanwhile.
TEST_F(WindowedUpdaterTest, TheCloseBoxEndsTheUpdater) {
  Start("");
  ASSERT_TRUE(QTest::qWaitFor([&] { return controls_.run->isEnabled(); }, kWaitMs));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return controls_.page->toPlainText().contains("Tarvo (stand-in site)"); }, kWaitMs));

  EXPECT_TRUE(front_end_.Window()->close());

  ASSERT_TRUE(QTest::qWaitFor([&] { return core_ended_.load(); }, kWaitMs));
  EXPECT_FALSE(front_end_.Window()->isVisible());
  core_.join();
  EXPECT_TRUE(servers_.calls.empty());
}

}  // namespace
}  // namespace qmx::gui
