#include "dbserver/ops/proceedings/case_documents.h"

#include <string>
#include <string_view>

#include "common/day_number.h"
#include "common/field_list.h"
#include "common/packed_lines.h"
#include "common/settings_store.h"
#include "dbserver/ops/shared/stored_documents.h"
#include "dbserver/ops/shared/stored_files.h"

namespace qmx {

// The row goes in before the bytes: when the key is already taken the insert
// fails, and the document that owns the key keeps its stored file instead of
// having it replaced by an upload that belongs to no row.
void AddCaseDocument(TDBUse& db, const OperationRequest& request) {
  const std::string key = request.Get("file_key");
  const bool wants_file = ParseBooleanText(request.Get("doc_exist"));
  const std::string today = TodayText();
  const SqlParam params[] = {
      SqlParam::Text(request.Get("suit_key")),
      SqlParam::Text(key),
      SqlParam::Text(request.Get("file_date")),
      SqlParam::Text(request.Get("date_type")),
      SqlParam::Text(request.Get("doc_name")),
      SqlParam::Text(request.Get("doc_ext")),
      SqlParam::Text(UnpackLines(request.Get("doc_content"))),
      SqlParam::YesNo(wants_file),
      SqlParam::Text(today),
      SqlParam::Text(today),
  };
  db.Session().Execute(
      "insert into tbl_files_suit (suit_key, file_key, file_date, date_type, doc_name, doc_ext,"
      " doc_content, doc_exist, write_date, edit_date) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      params);
  FieldList reply;
  if (wants_file && !SaveUploadedDocument(db, key, reply)) {
    const SqlParam failed[] = {SqlParam::YesNo(false), SqlParam::Text(key)};
    db.Session().Execute("update tbl_files_suit set doc_exist = ? where file_key = ?", failed);
  }
  db.Answer(reply.Text());
}

// save_type picks the file step: "SaveSv" and "SaveRv" store the upload,
// "DelSv" deletes the stored file, anything else leaves the file alone.
// doc_content is written as it arrives, packed, as the clients send it back.
void EditCaseDocument(TDBUse& db, const OperationRequest& request) {
  const std::string key = request.Get("file_key");
  const std::string save_type = request.Get("save_type");
  bool has_file = ParseBooleanText(request.Get("doc_exist"));
  FieldList reply;
  if (save_type == "SaveSv" || save_type == "SaveRv") {
    if (!SaveUploadedDocument(db, key, reply)) has_file = false;
  } else if (save_type == "DelSv") {
    if (!DeleteStoredFile(db, key)) reply.Set("doc_del", "Fail");
  }
  const SqlParam params[] = {
      SqlParam::Text(request.Get("file_date")),
      SqlParam::Text(request.Get("date_type")),
      SqlParam::Text(request.Get("doc_name")),
      SqlParam::Text(request.Get("doc_content")),
      SqlParam::Text(request.Get("doc_ext")),
      SqlParam::YesNo(has_file),
      SqlParam::Text(TodayText()),
      SqlParam::Text(key),
  };
  db.Session().Execute(
      "update tbl_files_suit set file_date = ?, date_type = ?, doc_name = ?, doc_content = ?,"
      " doc_ext = ?, doc_exist = ?, edit_date = ? where file_key = ?",
      params);
  db.Answer(reply.Text());
}

void DeleteCaseDocuments(TDBUse& db, const OperationRequest& request) {
  DeleteDocuments(db, request.KeyLines(), "tbl_files_suit", "file_key");
  db.Answer();
}

void OpenCaseDocument(TDBUse& db, const OperationRequest& request) {
  AnswerStoredDocument(db, request, "file_key");
}

}  // namespace qmx
