// TgetBuddy: the requester of the start-up directory load. Its reply (or the
// failure of its request) finishes the start in the control program.
#pragma once

#include <functional>
#include <string_view>

#include "msgserver/dblink/pa_req.h"

namespace qmx::sv {

class TgetBuddy : public TpaReq {
 public:
  // A normal start, and a start after the update list was unreadable.
  static constexpr int kStartNormal = 100;
  static constexpr int kStartListUnreadable = 101;

  struct Callbacks {
    std::function<void(const FieldList& reply)> loaded;  // rq_getAllUserStrings
    std::function<void()> failed;                        // after the inherited notice or the link's
  };
  explicit TgetBuddy(Callbacks callbacks) : callbacks_(std::move(callbacks)) {}

  int StartMode = kStartNormal;

  void rq_getAllUserStrings(const FieldList& data) { callbacks_.loaded(data); }
  void rq_ErrorDb(const FieldList& data) override;
  void rq_Error(const FieldList& data) override;
  void NoReply() override { callbacks_.failed(); }

 protected:
  bool HandleOwnReply(std::string_view operation, const FieldList& data) override;

 private:
  Callbacks callbacks_;
};

}  // namespace qmx::sv
