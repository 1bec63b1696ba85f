/*
 * Searches, adds, edits, deletes and sends back document files, each kept as a row of
 * tbl_user_files and a stored document under the same user_key. The operations take their values
 * from the request and reply through db. Add and edit save the uploaded document first, passing
 * the reply fields along, and only then write the row.
 */
#include "dbserver/ops/users/user_files.h"

#include <string>

#include "common/day_number.h"
#include "common/field_list.h"
#include "common/packed_lines.h"
#include "dbserver/ops/shared/stored_documents.h"
#include "dbserver/ops/shared/visibility_filter.h"
#include "sql/search_conditions.h"

namespace qmx {
namespace {

// A list of kinds this long or longer means every kind.
constexpr size_t kAllKinds = 6;

}  // namespace

void FindUserFile(TDBUse& db, const OperationRequest& request) {
  SqlCondition where =
      KindListCondition("suit_kind", request.Get("suit_kind"), kAllKinds, KindMatch::kEquals);
  const std::string from = request.Get("write_date1");
  const std::string to = request.Get("write_date2");
  // The range counts only when both ends are given; a lone start or end is ignored. Both bounds
  // are inclusive.
  if (!from.empty() && !to.empty()) {
    where.And({"write_date >= ? and write_date <= ?", {SqlParam::Text(from), SqlParam::Text(to)}});
  }
  const std::string text = request.Get("sch_text");
  if (!text.empty()) where.And(Contains("doc_name", text));
  where.And(VisibilityFilter(db.Session(), request.Get("write_user"), VisibilityList::kSchedules));
  // The markers in where.text pair with where.params by position, so a new condition must join its
  // text and values in one And call.
  const uint64_t size =
      db.AppendQuerySection("select * from tbl_user_files where " + where.text, where.params);
  FieldList reply;
  reply.Set("UserFile", std::to_string(size));
  db.Answer(reply.Text());
}

void AddUserFile(TDBUse& db, const OperationRequest& request) {
  const std::string key = request.Get("user_key");
  FieldList reply;
  SaveUploadedDocument(db, key, reply);
  // Read once, so that write_date and edit_date agree even if midnight passes during the call.
  const std::string today = TodayText();
  const SqlParam params[] = {
      SqlParam::Text(key),
      SqlParam::Text(request.Get("suit_kind")),
      SqlParam::Text(request.Get("doc_name")),
      SqlParam::Text(request.Get("doc_ext")),
      SqlParam::Text(UnpackLines(request.Get("doc_content"))),
      SqlParam::Text(request.Get("write_user")),
      SqlParam::Text(request.Get("view_type")),
      SqlParam::Text(request.Get("view_group")),
      SqlParam::Text(today),
      SqlParam::Text(today),
  };
  db.Session().Execute(
      "insert into tbl_user_files (user_key, suit_kind, doc_name, doc_ext, doc_content,"
      " write_user, view_type, view_group, write_date, edit_date)"
      " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      params);
  db.Answer(reply.Text());
}

// Like add, but doc_content is stored packed, as it arrives.
void EditUserFile(TDBUse& db, const OperationRequest& request) {
  const std::string key = request.Get("user_key");
  FieldList reply;
  SaveUploadedDocument(db, key, reply);
  // The order follows the update statement, not the insert: doc_content comes before doc_ext, and
  // the key goes last for the where clause. write_date is not touched, so an edited file keeps its
  // place in date searches.
  const SqlParam params[] = {
      SqlParam::Text(request.Get("suit_kind")),
      SqlParam::Text(request.Get("doc_name")),
      SqlParam::Text(request.Get("doc_content")),
      SqlParam::Text(request.Get("doc_ext")),
      SqlParam::Text(request.Get("write_user")),
      SqlParam::Text(request.Get("view_type")),
      SqlParam::Text(request.Get("view_group")),
      SqlParam::Text(TodayText()),
      SqlParam::Text(key),
  };
  db.Session().Execute(
      "update tbl_user_files set suit_kind = ?, doc_name = ?, doc_content = ?, doc_ext = ?,"
      " write_user = ?, view_type = ?, view_group = ?, edit_date = ? where user_key = ?",
      params);
  db.Answer(reply.Text());
}

// A missing file is fine.
void DelUserFile(TDBUse& db, const OperationRequest& request) {
  DeleteDocuments(db, request.KeyLines(), "tbl_user_files", "user_key");
  db.Answer();
}

// The shared helper gets both db and the request, so no answer is sent here.
void GetSaveUserFileSuit(TDBUse& db, const OperationRequest& request) {
  AnswerStoredDocument(db, request, "user_key");
}

}  // namespace qmx
