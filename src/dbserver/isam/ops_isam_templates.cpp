#include "dbserver/isam/ops_isam_templates.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/field_list.h"
#include "dbserver/isam/isam_upload.h"
#include "sql/sql_text.h"
#include "sql/sql_values.h"

namespace qmx {
namespace {

struct TemplateSet {
  SqlFixed descriptions;
  SqlFixed files;
};

constexpr TemplateSet kSystemSet = {"tbl_qmb_infohmf", "tbl_qmb_hmf"};
constexpr TemplateSet kOfficeSet = {"tbl_user_infohmf", "tbl_user_hmf"};

// Exactly "QMX" names the system's set; any other user, an empty one too,
// works on the office's own.
const TemplateSet& SetOf(const OperationRequest& request) {
  return request.Get("User") == "QMX" ? kSystemSet : kOfficeSet;
}

// The description fields of _DocAdd and _DocEdit in the order of their
// statements' parameters, Seq last.
constexpr std::string_view kDescriptionFields[] = {"subject",     "content",   "kind",
                                                   "kind_detail", "kind_code", "grade"};

std::vector<SqlParam> DescriptionParams(const OperationRequest& request) {
  std::vector<SqlParam> params;
  for (std::string_view name : kDescriptionFields)
    params.push_back(SqlParam::Text(request.Get(name)));
  return params;
}

// The reply of both template fetches: the first stored file that `sql`
// finds, as the whole result; none when it finds no row. The client saves
// it under the name and folder it sent.
void AnswerTemplateFile(TDBUseIsam& db, const OperationRequest& request, const SqlText& sql,
                        std::string_view key_field) {
  const SqlParam params[] = {SqlParam::Text(request.Get(key_field))};
  const SqlResult rows = db.Store().Query(sql, params);
  if (!rows.rows.empty() && rows.rows[0][0]) db.Result().Append(*rows.rows[0][0]);
  FieldList reply;
  reply.Set("svFileName", request.Get("svFileName"));
  reply.Set("svFilePath", request.Get("svFilePath"));
  db.Answer(reply.Text());
}

FieldList UserReply(const OperationRequest& request) {
  FieldList reply;
  reply.Set("User", request.Get("User"));
  return reply;
}

}  // namespace

void DocView(TDBUseIsam& db, const OperationRequest& request) {
  db.AppendQuerySection("select * from " + SetOf(request).descriptions + " order by rowid");
  db.Answer();
}

void DocGet(TDBUseIsam& db, const OperationRequest& request) {
  AnswerTemplateFile(db, request, "select hmf from " + SetOf(request).files + " where Seq = ?",
                     "Seq");
}

void DocGetFile(TDBUseIsam& db, const OperationRequest& request) {
  const TemplateSet& set = SetOf(request);
  AnswerTemplateFile(db, request,
                     "select F.hmf from " + set.descriptions + " D join " + set.files +
                         " F on F.Seq = D.Seq where D.kind_code = ? order by D.rowid limit 1",
                     "kind_code");
}

// The description and its file go in together or not at all, so that a
// failed add can be repeated with the same seq.
void DocAdd(TDBUseIsam& db, const OperationRequest& request) {
  const std::optional<std::string> upload = TakeIsamUpload(db.UploadFile);
  const TemplateSet& set = SetOf(request);
  const std::string seq = request.Get("seq");
  std::vector<SqlParam> params = DescriptionParams(request);
  params.push_back(SqlParam::Integer(0));  // not checked yet
  params.push_back(SqlParam::Text(seq));
  IsamTransaction transaction(db.Store());
  db.Store().Execute("insert into " + set.descriptions +
                         " (subject, content, kind, kind_detail, kind_code, grade, chk, Seq) "
                         "values (?, ?, ?, ?, ?, ?, ?, ?)",
                     params);
  if (upload && !upload->empty()) {
    const SqlParam file[] = {SqlParam::Text(seq), SqlParam::Bytes(*upload)};
    db.Store().Execute("insert into " + set.files + " (Seq, hmf) values (?, ?)", file);
  }
  transaction.Commit();
  db.Answer(seq);
}

// A description without a template file keeps having none: an edit only
// replaces a file that is there.
void DocEdit(TDBUseIsam& db, const OperationRequest& request) {
  const std::optional<std::string> upload = TakeIsamUpload(db.UploadFile);
  const TemplateSet& set = SetOf(request);
  const std::string seq = request.Get("seq");
  std::vector<SqlParam> params = DescriptionParams(request);
  params.push_back(SqlParam::Text(seq));
  IsamTransaction transaction(db.Store());
  db.Store().Execute("update " + set.descriptions +
                         " set subject = ?, content = ?, kind = ?, kind_detail = ?, "
                         "kind_code = ?, grade = ? where Seq = ?",
                     params);
  if (upload && !upload->empty()) {
    const SqlParam file[] = {SqlParam::Bytes(*upload), SqlParam::Text(seq)};
    db.Store().Execute("update " + set.files + " set hmf = ? where Seq = ?", file);
  }
  transaction.Commit();
  db.Answer(UserReply(request).Text());
}

void DocDel(TDBUseIsam& db, const OperationRequest& request) {
  const TemplateSet& set = SetOf(request);
  const SqlParam seq[] = {SqlParam::Text(request.Get("seq"))};
  IsamTransaction transaction(db.Store());
  db.Store().Execute("delete from " + set.descriptions + " where Seq = ?", seq);
  db.Store().Execute("delete from " + set.files + " where Seq = ?", seq);
  transaction.Commit();
  db.Answer(UserReply(request).Text());
}

}  // namespace qmx
