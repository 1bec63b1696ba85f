// The reply fields that every handler object leaves for its reply line, and
// the operation convention on them: the runner puts the operation's failure
// status ("Error" for nearly all) and an empty reply text in place before the
// operation runs, and the operation ends with its answer word.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace qmx {

class OperationReply {
 public:
  std::string ReplyCmd;     // "End"
  std::string ReplyStatus;  // the reply line's Proc
  std::string ReplyText;    // the reply line's FieldValue

  // Before the session opens: "ErrorDb" answers for a session that cannot be
  // had and for an operation that does not exist.
  void StartReply() {
    ReplyCmd = "End";
    ReplyStatus = "ErrorDb";
    ReplyText.clear();
  }
  // Before the operation: the status that stands if it does not reach its end.
  void BeginOperation(std::string_view failure_status, std::string_view answer_word) {
    ReplyStatus = failure_status;
    ReplyText.clear();
    answer_word_ = answer_word;
  }
  // The operation's end: its registered answer word and reply text.
  void Answer(std::string text = {}) { EndOperation(answer_word_, std::move(text)); }
  // An end with another word than the answer ("ErrorUser", "ErrorPw").
  void EndOperation(std::string_view status, std::string text = {}) {
    ReplyText = std::move(text);
    ReplyStatus = status;
  }

 private:
  std::string_view answer_word_;
};

}  // namespace qmx
