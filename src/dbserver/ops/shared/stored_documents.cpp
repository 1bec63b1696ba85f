/*
 * Joins the stored files of documents to their database rows and to the reply, leaving the file
 * work to the stored-file functions and turning their failures into reply fields.
 */
#include "dbserver/ops/shared/stored_documents.h"

#include "dbserver/ops/shared/stored_files.h"
#include "sql/search_conditions.h"

namespace qmx {

bool SaveUploadedDocument(TDBUse& db, std::string_view key, FieldList& reply) {
  if (StoreUploadFile(db, key)) return true;
  // StoreUploadFile deletes the upload only on success, so a failed one is removed here.
  DeleteUploadFile(db.UploadFile);
  reply.Set("doc_save", "UpError");
  return false;
}

void DeleteDocuments(TDBUse& db, std::span<const std::string> keys, SqlFixed table,
                     SqlFixed key_column) {
  if (keys.empty()) return;
  // The result is ignored, so a missing file does not keep its row from being deleted.
  for (const std::string& key : keys) DeleteStoredFile(db, key);
  const SqlCondition listed = InList(key_column, keys);
  db.Session().Execute("delete from " + table + " where " + listed.text, listed.params);
}

void AnswerStoredDocument(TDBUse& db, const OperationRequest& request, std::string_view key_field) {
  FieldList reply;
  for (std::string_view name :
       {std::string_view("svFileName"), std::string_view("svFilePath"), std::string_view("OpenCmd"),
        key_field, std::string_view("NewFileName")})
    reply.Set(name, request.Get(name));
  // The echoed fields stay in the reply even when the file cannot be opened.
  if (!OpenStoredFile(db, request.Get(key_field))) reply.Set("File", "Error");
  db.Answer(reply.Text());
}

}  // namespace qmx
