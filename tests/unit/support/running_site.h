// A stand-in maker's site served in-process on a free port of 127.0.0.1,
// with its record, config file and update folder in a private temporary
// folder.
#pragma once

#include <asio.hpp>
#include <filesystem>
#include <memory>
#include <string>

#include "test_support.h"
#include "tools/makersite/site_options.h"
#include "tools/makersite/stand_in_site.h"

namespace qmx::test {

// The address of a local port where nothing listens: every call to it is
// refused at once.
inline std::string UnusedLocalAddress() {
  asio::io_context io;
  asio::ip::tcp::acceptor closed(io, {asio::ip::make_address("127.0.0.1"), 0});
  const unsigned short port = closed.local_endpoint().port();
  closed.close();
  return "http://127.0.0.1:" + std::to_string(port);
}

class RunningSite {
 public:
  RunningSite() {
    options_.record = (folder_.Path() / "record").string();
    options_.config = (folder_.Path() / "config").string();
    options_.execute = (folder_.Path() / "execute").string();
    options_.port_file = (folder_.Path() / "port").string();
    std::filesystem::create_directory(options_.execute);
    site_ = std::make_unique<site::StandInSite>(options_);
    port_ = site_->Start();
  }

  int Port() const { return port_; }
  std::string Address() const { return "http://127.0.0.1:" + std::to_string(port_); }
  const std::filesystem::path& Folder() const { return folder_.Path(); }
  std::filesystem::path ExecuteFolder() const { return options_.execute; }
  std::filesystem::path RecordFile() const { return options_.record; }
  std::filesystem::path PortFile() const { return options_.port_file; }

  // name=value lines that the site reads again on every request.
  void Configure(const std::string& lines) const { WriteTextFile(options_.config, lines); }
  // The publications received so far; empty when there were none.
  std::string Record() const { return ReadTextFile(options_.record); }

 private:
  TempFolder folder_;
  site::SiteOptions options_;
  std::unique_ptr<site::StandInSite> site_;
  int port_ = 0;
};

}  // namespace qmx::test
