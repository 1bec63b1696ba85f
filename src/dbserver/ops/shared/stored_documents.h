// The document steps that user documents and case documents take alike: the
// upload stored with its failure reported in the reply, documents removed
// with their stored files, and a stored file sent back with the client's own
// fields echoed.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "common/field_list.h"
#include "dbserver/runner/db_use.h"
#include "dbserver/runner/operation_request.h"
#include "sql/sql_text.h"

namespace qmx {

// Stores the request's upload file under `key`. When that fails the upload
// is deleted and `reply` gets doc_save=UpError; returns whether it was stored.
bool SaveUploadedDocument(TDBUse& db, std::string_view key, FieldList& reply);

// Deletes the stored file of every key (one already gone is fine), then the
// rows of `table` whose `key_column` is one of the keys.
void DeleteDocuments(TDBUse& db, std::span<const std::string> keys, SqlFixed table,
                     SqlFixed key_column);

// Answers with the stored file named by the request's `key_field` as the raw
// result file. The reply echoes svFileName, svFilePath, OpenCmd, the key and
// NewFileName for the client's own use, and says File=Error when there is no
// such stored file (then no result file goes out).
void AnswerStoredDocument(TDBUse& db, const OperationRequest& request, std::string_view key_field);

}  // namespace qmx
