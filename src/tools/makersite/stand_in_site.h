// The stand-in maker's site: the home page, "/QMB/ipget.php", the address
// publication and the update files under "/Execute/", served on a thread of
// its own so that tests can run it in-process.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "tools/makersite/site_options.h"

namespace httplib {
class Server;
}

namespace qmx::site {

struct SiteError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class StandInSite {
 public:
  explicit StandInSite(SiteOptions options);
  // Stops serving and waits for the serving thread.
  ~StandInSite();
  StandInSite(const StandInSite&) = delete;
  StandInSite& operator=(const StandInSite&) = delete;

  // Binds, writes the port file and serves on a thread of its own; returns
  // the port. Throws SiteError when the address cannot be bound or the port
  // file cannot be written.
  int Start();
  // May be called from any thread, also more than once.
  void Stop();
  // Returns once serving has ended.
  void Wait();

 private:
  void AddRoutes();

  SiteOptions options_;
  std::unique_ptr<httplib::Server> server_;
  std::mutex record_mutex_;
  std::atomic<bool> stop_requested_ = false;
  std::atomic<bool> serving_ended_ = false;
  std::thread thread_;
};

}  // namespace qmx::site
