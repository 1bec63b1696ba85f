// The files of stored documents: one file per document in the user-file
// folder, named by the document's key. Each step reports failure instead of
// raising; the caller decides what its reply says.
#pragma once

#include <string_view>

#include "dbserver/runner/db_use.h"

namespace qmx {

// A key is used as a plain file name inside the folder: no path separator,
// not empty, not "." or "..".
bool IsPlainFileKey(std::string_view key);

// Copies the request's upload file over the stored file of `key` and then
// deletes the upload file; false when there is no upload, the key is refused
// or the copy fails (the upload file is then left to the caller).
bool StoreUploadFile(TDBUse& db, std::string_view key);
// Deletes the stored file of `key`; false when nothing was deleted.
bool DeleteStoredFile(TDBUse& db, std::string_view key);
// Makes the stored file of `key` the raw result file, sent and left in
// place; false when it does not exist, is no regular file of the folder (a
// symbolic link is not followed) or the key is refused.
bool OpenStoredFile(TDBUse& db, std::string_view key);

}  // namespace qmx
