/*
 * Lets processes pass texts to each other through one Unix stream socket per process, named after
 * its pid in the run folder. The endpoint's thread takes a connection, reads one frame, hands it
 * to the receiver and writes the answer before it accepts the next. SendCopyData and QueryWindow
 * are the calling side, and each holds one deadline over connecting, sending and reading.
 */
#include "platform/window_endpoint.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <system_error>
#include <thread>

#include "platform/program_path.h"

namespace qmx::platform {
namespace {

using Clock = std::chrono::steady_clock;

// A frame is number, size, text with its NUL, and the sender's handle. Integers have 4 bytes,
// lowest first, and size counts the NUL but not the handle: the text "hi" has size 3 and makes a
// frame of 4 + 4 + 3 + 4 = 15 bytes.
constexpr size_t kHeaderSize = 8;  // number, size
constexpr size_t kSenderSize = 4;
constexpr size_t kReplyHeadSize = 5;  // answer byte, reply size
constexpr int kBacklog = 16;

[[noreturn]] void ThrowErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  void Reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

std::optional<sockaddr_un> SocketAddress(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  // The terminator must fit too, hence >= and not >.
  if (text.size() >= sizeof(address.sun_path)) return std::nullopt;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

int MillisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  // Never negative, as poll() would take that as waiting for ever. Fractions are cut, so with less
  // than 1 ms left poll() only looks once.
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits for `events` on `fd` until the deadline; false on timeout or error.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd entry{fd, events, 0};
    int ready = poll(&entry, 1, MillisecondsLeft(deadline));
    // A hang-up or socket error also ends the wait with true; the caller's next recv() or send()
    // tells which it was.
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

// Reads exactly buffer.size() bytes from a non-blocking socket; false when
// the peer closes, fails or is too slow.
bool ReadExactly(int fd, std::span<char> buffer, Clock::time_point deadline) {
  size_t done = 0;
  while (done < buffer.size()) {
    // Tried before any wait, so bytes that have already arrived are read even past the deadline.
    // The deadline counts only when the socket has nothing to give.
    ssize_t got = recv(fd, buffer.data() + done, buffer.size() - done, 0);
    if (got > 0) {
      done += static_cast<size_t>(got);
    } else if (got == 0) {
      return false;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!WaitFor(fd, POLLIN, deadline)) return false;
    } else if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

bool WriteExactly(int fd, std::string_view bytes, Clock::time_point deadline) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (put >= 0) {
      done += static_cast<size_t>(put);
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!WaitFor(fd, POLLOUT, deadline)) return false;
    } else if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

uint32_t LittleEndian32(const char* bytes) {
  uint32_t value = 0;
  // The cast keeps bytes from 0x80 up from being sign-extended. Starting at the highest byte, 2C
  // 01 00 00 becomes 0x12C = 300.
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  return value;
}

void AppendLittleEndian32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

bool PeerMayWrite(int fd) {
  ucred peer{};
  socklen_t size = sizeof(peer);
  // The kernel recorded these credentials when the peer connected. Only our own effective user and
  // root are let through.
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return false;
  return peer.uid == geteuid() || peer.uid == 0;
}

struct Frame {
  uint32_t number = 0;
  std::string text;
};

// One frame, or nothing when the peer sent no whole frame (a liveness test
// sends nothing at all).
std::optional<Frame> ReadFrame(int fd) {
  // One deadline for the whole frame, so a peer that sends byte by byte cannot hold up the serving
  // thread for longer.
  Clock::time_point deadline = Clock::now() + WindowEndpoint::kFrameTimeout;
  std::array<char, kHeaderSize> header;
  if (!ReadExactly(fd, header, deadline)) return std::nullopt;
  uint32_t size = LittleEndian32(header.data() + 4);
  // Checked before the buffer is allocated, since the size comes from the peer.
  if (size > WindowEndpoint::kMaxFrameData) return std::nullopt;
  std::string data(size + kSenderSize, '\0');
  if (!ReadExactly(fd, data, deadline)) return std::nullopt;
  // Cuts off the sender's handle, which was read only to complete the frame. If the peer sent no
  // NUL, strlen below still stops at the one std::string keeps after its last character.
  data.resize(size);
  // The text ends at its terminator.
  data.resize(std::strlen(data.c_str()));
  return Frame{LittleEndian32(header.data()), std::move(data)};
}

// The answer byte, and for a query its reply's size and bytes.
std::string Answer(uint32_t number, std::string_view reply) {
  std::string answer(1, '\1');
  // A text frame gets the single byte. For any other number the reply "ok" becomes 01 02 00 00 00
  // 'o' 'k', 7 bytes.
  if (number == kFrameText) return answer;
  // A longer reply is cut, because QueryWindow refuses a size above this limit.
  reply = reply.substr(0, WindowEndpoint::kMaxFrameData);
  AppendLittleEndian32(answer, static_cast<uint32_t>(reply.size()));
  answer.append(reply);
  return answer;
}

// A non-blocking connection to the endpoint of `handle`; -1 when there is
// none. EAGAIN (a full backlog) still means that the window exists.
int ConnectTo(WindowHandle handle, bool& busy) {
  busy = false;
  std::optional<sockaddr_un> address = SocketAddress(WindowEndpointPath(handle));
  if (!address) return -1;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) == 0) return fd;
  // Read before close() can change errno.
  busy = errno == EAGAIN;
  close(fd);
  return -1;
}

// Connects to the window of `handle` (waiting while its backlog is full) and
// writes one frame; false when there is no such window or time ran out.
bool SendFrame(Descriptor& connection, WindowHandle handle, uint32_t number, std::string_view text,
               Clock::time_point deadline) {
  std::string frame;
  AppendLittleEndian32(frame, number);
  // The size is not checked here: the receiving side drops a frame above its limit without an
  // answer, and the caller then gets a failure.
  AppendLittleEndian32(frame, static_cast<uint32_t>(text.size() + 1));
  frame.append(text);
  frame.push_back('\0');
  AppendLittleEndian32(frame, static_cast<uint32_t>(OwnWindowHandle()));
  for (;;) {
    bool busy = false;
    connection.Reset(ConnectTo(handle, busy));
    if (connection.Get() >= 0) break;
    // Only a full backlog is worth another try; a missing window fails at once. At least one
    // attempt is made, even with a timeout of zero.
    if (!busy || Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WriteExactly(connection.Get(), frame, deadline);
}

}  // namespace

struct WindowEndpoint::State {
  Receiver receiver;
  WindowHandle handle = 0;
  std::filesystem::path path;
  Descriptor listener;
  Descriptor stop_read;
  Descriptor stop_write;
  std::thread thread;

  void Loop() {
    std::array<pollfd, 2> entries{pollfd{listener.Get(), POLLIN, 0},
                                  pollfd{stop_read.Get(), POLLIN, 0}};
    for (;;) {
      if (poll(entries.data(), entries.size(), -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // Seen only between two connections, so stopping waits for a frame that is being served.
      if (entries[1].revents != 0) return;
      if (entries[0].revents == 0) continue;
      // Closes at the end of each round, which ends the stream for the sender, with or without an
      // answer.
      Descriptor peer(accept4(listener.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
      if (peer.Get() >= 0) Serve(peer.Get());
    }
  }

  // One frame per connection, handled before the next connection is taken, as
  // a window handles one message at a time.
  void Serve(int fd) {
    if (!PeerMayWrite(fd)) return;
    std::optional<Frame> frame = ReadFrame(fd);
    if (!frame) return;
    // Runs on the endpoint's thread. A receiver that sends to its own window waits in vain until
    // its timeout, since no one else accepts connections.
    std::string reply = receiver(frame->number, frame->text);
    // A fresh deadline, as the receiver may have taken long. The result is ignored because the
    // sender may have given up by now.
    WriteExactly(fd, Answer(frame->number, reply), Clock::now() + kFrameTimeout);
  }
};

WindowHandle OwnWindowHandle() {
  // The pid allows one endpoint per process: a second would remove the first one's socket file and
  // take over its path.
  return static_cast<WindowHandle>(getpid());
}

std::filesystem::path WindowEndpointPath(WindowHandle handle) {
  return RunFolder() / ("win-" + std::to_string(handle) + ".sock");
}

WindowEndpoint::WindowEndpoint(Receiver receiver) : state_(std::make_unique<State>()) {
  state_->receiver = std::move(receiver);
  state_->handle = OwnWindowHandle();
  EnsureRunFolder();
  state_->path = WindowEndpointPath(state_->handle);
  std::optional<sockaddr_un> address = SocketAddress(state_->path);
  if (!address) {
    throw std::system_error(ENAMETOOLONG, std::generic_category(), state_->path.string());
  }
  state_->listener.Reset(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (state_->listener.Get() < 0) ThrowErrno("window endpoint socket");
  // A file left by an ended process that had our pid.
  unlink(state_->path.c_str());
  if (bind(state_->listener.Get(), reinterpret_cast<const sockaddr*>(&*address),
           sizeof(*address)) != 0) {
    ThrowErrno("bind " + state_->path.string());
  }
  // Nobody can connect before listen(), so the mode is already in place for the first peer. On
  // failure the file is removed here, because the destructor does not run when the constructor
  // throws.
  if (chmod(state_->path.c_str(), 0600) != 0 || listen(state_->listener.Get(), kBacklog) != 0) {
    int error = errno;
    unlink(state_->path.c_str());
    throw std::system_error(error, std::generic_category(), "listen " + state_->path.string());
  }
  int stop[2];
  if (pipe2(stop, O_CLOEXEC) != 0) {
    int error = errno;
    unlink(state_->path.c_str());
    throw std::system_error(error, std::generic_category(), "window endpoint pipe");
  }
  state_->stop_read.Reset(stop[0]);
  state_->stop_write.Reset(stop[1]);
  // Started last, when all the fields that Loop reads are set. The plain pointer stays valid
  // because the destructor joins the thread before the state goes.
  state_->thread = std::thread([state = state_.get()] { state->Loop(); });
}

WindowEndpoint::~WindowEndpoint() {
  ssize_t ignored = write(state_->stop_write.Get(), "x", 1);
  (void)ignored;  // the pipe is empty and ours: the byte always fits
  state_->thread.join();
  // After the join, so the path stays until the last frame has been served.
  unlink(state_->path.c_str());
}

WindowHandle WindowEndpoint::Handle() const {
  return state_->handle;
}

bool IsWindowAlive(WindowHandle handle) {
  bool busy = false;
  Descriptor connection(ConnectTo(handle, busy));
  // The connection closes without a frame, which the endpoint drops without calling its receiver.
  // A window too busy to accept still counts as alive.
  return connection.Get() >= 0 || busy;
}

bool SendCopyData(WindowHandle handle, std::string_view text, std::chrono::milliseconds timeout) {
  Clock::time_point deadline = Clock::now() + timeout;
  Descriptor connection;
  if (!SendFrame(connection, handle, kFrameText, text, deadline)) return false;
  char answer = 0;
  // The byte is sent after the receiver has returned, so true means that the text was handled. Its
  // value is not examined. False after a timeout does not prove that the text was not delivered.
  return ReadExactly(connection.Get(), std::span<char>(&answer, 1), deadline);
}

std::optional<std::string> QueryWindow(WindowHandle handle, uint32_t number, std::string_view text,
                                       std::chrono::milliseconds timeout) {
  Clock::time_point deadline = Clock::now() + timeout;
  Descriptor connection;
  // `number` must not be kFrameText: that is answered with one byte, and reading the reply's head
  // would fail.
  if (!SendFrame(connection, handle, number, text, deadline)) return std::nullopt;
  std::array<char, kReplyHeadSize> head;
  if (!ReadExactly(connection.Get(), head, deadline)) return std::nullopt;
  // Skips the answer byte. A size of 0 gives an empty text, which differs from the nullopt of a
  // failed query.
  uint32_t size = LittleEndian32(head.data() + 1);
  if (size > WindowEndpoint::kMaxFrameData) return std::nullopt;
  std::string reply(size, '\0');
  if (!ReadExactly(connection.Get(), reply, deadline)) return std::nullopt;
  return reply;
}

}  // namespace qmx::platform
