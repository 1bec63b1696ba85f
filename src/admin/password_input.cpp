/*
 * Reads a password as UTF-8 text, typed twice at a terminal with echo off or taken as one line
 * from a stream, and returns it in code page 949. Both ways share one line reader and then pass
 * the same tests in order: not empty, convertible, short enough. A failed test throws an
 * AdminError of the usage kind, so a caller gets a usable password or none.
 */
#include "admin/password_input.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>
#include <utility>

#include "admin/admin_error.h"
#include "common/codepage.h"
#include "common/scrambler.h"

namespace qmx {
namespace {

// Echo is off while the object lives.
class HiddenInput {
 public:
  HiddenInput() : active_(tcgetattr(STDIN_FILENO, &saved_) == 0) {
    if (!active_) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  ~HiddenInput() {
    if (active_) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
  }
  HiddenInput(const HiddenInput&) = delete;
  HiddenInput& operator=(const HiddenInput&) = delete;

 private:
  // Must stay declared before active_: members are initialised in this order, and active_'s
  // initialiser fills saved_ through tcgetattr. The other way round, the braces would wipe the
  // saved settings.
  termios saved_{};
  bool active_;
};

std::string Line(std::istream& input, std::string_view whose) {
  std::string line;
  // Fails only when nothing is left to read. An empty line succeeds here and is refused later by
  // ReadPassword, and a last line without LF still counts.
  if (!std::getline(input, line)) {
    throw AdminError(AdminFailure::kUsage,
                     "no password for " + std::string(whose) + " on standard input");
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::string Prompted(std::string_view whose, std::istream& input) {
  HiddenInput hidden;
  std::cerr << "Password for " << whose << ": " << std::flush;
  const std::string first = Line(input, whose);
  std::cerr << "\nAgain: " << std::flush;
  const std::string second = Line(input, whose);
  std::cerr << '\n';
  if (first != second) throw AdminError(AdminFailure::kUsage, "the two passwords differ");
  return first;
}

}  // namespace

std::string ReadPassword(std::string_view whose, std::istream& input, bool from_terminal) {
  const std::string text = from_terminal ? Prompted(whose, input) : Line(input, whose);
  if (text.empty()) throw AdminError(AdminFailure::kUsage, "an empty password is not allowed");
  std::string password;
  try {
    password = Utf8ToCp949(text);
  } catch (const CodePageError&) {
    throw AdminError(AdminFailure::kUsage,
                     "the password is not UTF-8 text that the Korean code page can hold");
  }
  // Counted after the conversion: a Hangul syllable is three bytes in UTF-8 but two in code page
  // 949.
  if (password.size() > kMaxPasswordBytes) {
    throw AdminError(AdminFailure::kUsage,
                     "the password is longer than " + std::to_string(kMaxPasswordBytes) + " bytes");
  }
  return password;
}

PasswordSource StandardInputPassword(std::string whose) {
  return [whose = std::move(whose)] {
    return ReadPassword(whose, std::cin, isatty(STDIN_FILENO) == 1);
  };
}

}  // namespace qmx
