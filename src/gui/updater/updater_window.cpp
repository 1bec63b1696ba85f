#include "gui/updater/updater_window.h"

#include <QCloseEvent>
#include <QPalette>
#include <QPointer>
#include <QStringDecoder>
#include <algorithm>
#include <chrono>
#include <climits>
#include <exception>
#include <utility>

#include "gui/gui_texts.h"
#include "gui/gui_thread.h"
#include "release/maker_site.h"
#include "updater/updater_texts.h"

namespace qmx::gui {
namespace {

using namespace std::chrono_literals;

// The window waits for a fetch still running when it goes, so the page's
// call is kept short; a page is small.
constexpr MakerSiteLimits kPageLimits{
    .connect_timeout = 5000ms, .call_timeout = 10000ms, .max_answer_bytes = 4 << 20};

// The labels' text: light, to be read on the window's black.
const QColor kPanelText{0xE8, 0xE8, 0xE8};

void SetBar(QProgressBar& bar, const up::ProgressBar& bytes) {
  const BarRange range = ScaledBar(bytes);
  bar.setRange(0, range.maximum);
  bar.setValue(range.value);
}

}  // namespace

BarRange ScaledBar(const up::ProgressBar& bar) {
  if (bar.max == 0) return {0, 1};
  const uint64_t position = std::min(bar.position, bar.max);
  if (bar.max <= static_cast<uint64_t>(INT_MAX)) {
    return {static_cast<int>(position), static_cast<int>(bar.max)};
  }
  // max / 1000 is above two million here, so the share cannot overflow and
  // stays within 1000.
  constexpr uint64_t kPermille = 1000;
  const uint64_t share = std::min(position / (bar.max / kPermille), kPermille);
  return {static_cast<int>(share), static_cast<int>(kPermille)};
}

PageFetch MakerPageFetch(const ServerSettings& settings) {
  if (settings.maker_site.empty() || settings.browser_page.empty()) return nullptr;
  return [site = MakerSite(settings.maker_site, kPageLimits), path = settings.browser_page] {
    return site.Get(path);
  };
}

QString PageText(const std::string& body) {
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  const QString text = utf8(QByteArrayView(body.data(), static_cast<qsizetype>(body.size())));
  return utf8.hasError() ? FromCp949(body) : text;
}

// --- the page ---------------------------------------------------------------------

PageView::PageView(QWidget* parent) : QTextBrowser(parent) {
  setReadOnly(true);
  setOpenLinks(false);
  setOpenExternalLinks(false);
}

// An empty answer rather than none: for none the document would look for
// the file itself.
QVariant PageView::loadResource(int, const QUrl&) {
  return QVariant(QByteArray());
}

// --- the window ----------------------------------------------------------------------

UpdaterWindow::UpdaterWindow() {
  setObjectName("fmMain");
  setWindowTitle(FromUtf8(up::kProgramTitle));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(updater_layout::kClientArea);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, Qt::black);
  colours.setColor(QPalette::WindowText, kPanelText);
  setPalette(colours);
  setAutoFillBackground(true);

  page_ = new PageView(this);
  page_->setObjectName("UpWeb");
  page_->setGeometry(updater_layout::kPage);
  BuildPanel()->setGeometry(updater_layout::kPanel);
}

UpdaterWindow::~UpdaterWindow() {
  if (page_fetch_.joinable()) page_fetch_.join();
}

QWidget* UpdaterWindow::BuildPanel() {
  auto* panel = new QWidget(this);
  panel->setObjectName("Panel");
  const auto add_label = [panel](const char* name, std::string_view text, const QRect& place) {
    auto* label = new QLabel(FromUtf8(text), panel);
    label->setObjectName(name);
    label->setGeometry(place);
    return label;
  };
  const auto add_bar = [panel](const char* name, const QRect& place) {
    auto* bar = new QProgressBar(panel);
    bar->setObjectName(name);
    bar->setGeometry(place);
    SetBar(*bar, {});
    return bar;
  };
  const auto add_button = [panel](const char* name, std::string_view caption, const QRect& place) {
    auto* button = new QPushButton(FromUtf8(caption), panel);
    button->setObjectName(name);
    button->setGeometry(place);
    button->setEnabled(false);
    return button;
  };
  add_label("lbCurrentFile", up::kCaptionCurrentFile, updater_layout::kCurrentCaption);
  status_label_ = add_label("cxLabel3", up::kLabelInitial, updater_layout::kStatusLabel);
  add_label("lbDownload", up::kCaptionDownload, updater_layout::kDownloadCaption);
  current_bar_ = add_bar("CuPB", updater_layout::kCurrentBar);
  add_label("lbTotal", up::kCaptionTotal, updater_layout::kTotalCaption);
  total_bar_ = add_bar("TotPB", updater_layout::kTotalBar);
  run_button_ = add_button("bt_Excute", up::kCaptionRunServers, updater_layout::kRunButton);
  check_button_ = add_button("bt_Sch", up::kCaptionCheck, updater_layout::kCheckButton);
  // A disabled button sends no click, so a press reaches the control only
  // while the model allows it; the control checks again all the same.
  connect(run_button_, &QPushButton::clicked, this, [this] {
    if (actions_.run) actions_.run();
  });
  connect(check_button_, &QPushButton::clicked, this, [this] {
    if (actions_.check) actions_.check();
  });
  return panel;
}

void UpdaterWindow::SetActions(Actions actions) {
  actions_ = std::move(actions);
}

void UpdaterWindow::Apply(const up::UpdaterModel& model) {
  status_label_->setText(FromCp949(model.status_label));
  SetBar(*current_bar_, model.current);
  SetBar(*total_bar_, model.total);
  run_button_->setText(FromCp949(model.run_caption));
  run_button_->setEnabled(model.run_enabled);
  check_button_->setEnabled(model.check_enabled);
}

void UpdaterWindow::LoadPage(PageFetch fetch) {
  if (page_fetch_.joinable()) return;
  if (!fetch) {
    ShowPage(std::nullopt);
    return;
  }
  page_fetch_ = std::thread([window = QPointer<UpdaterWindow>(this), fetch = std::move(fetch)] {
    std::optional<QString> html;
    try {
      if (std::optional<std::string> body = fetch()) html = PageText(*body);
    } catch (const std::exception&) {
      // A page that cannot be had is no page; the updater goes on.
    }
    PostToGui([window, html = std::move(html)] {
      if (window) window->ShowPage(html);
    });
  });
}

void UpdaterWindow::ShowPage(const std::optional<QString>& html) {
  if (html) {
    page_->setHtml(*html);
  } else {
    page_->setPlainText(FromUtf8(up::kTextNoPage));
  }
}

// Hidden at once; the program ends once the core has stopped.
void UpdaterWindow::closeEvent(QCloseEvent* event) {
  if (actions_.close_box) actions_.close_box();
  event->accept();
}

}  // namespace qmx::gui
