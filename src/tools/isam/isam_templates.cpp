/*
 * Keeps a template as two rows sharing a Seq, one in its set's table of descriptions and one in
 * its table of files. The table names come from kSets and are joined into the statement text,
 * while numbers, texts and file bytes are bound as parameters. Adding and removing touch both
 * tables inside one IsamTransaction, which has to reach Commit; listing and fetching only read.
 */
#include "tools/isam/isam_templates.h"

#include <charconv>

namespace qmx {
namespace {

constexpr TemplateSet kSets[] = {
    {"system", "the system's set", "tbl_qmb_infohmf", "tbl_qmb_hmf"},
    {"office", "the office's set", "tbl_user_infohmf", "tbl_user_hmf"},
};

constexpr TemplateField kFields[] = {
    {"subject", &TemplateDescription::subject},
    {"content", &TemplateDescription::content},
    {"kind", &TemplateDescription::kind},
    {"kind_detail", &TemplateDescription::kind_detail},
    {"kind_code", &TemplateDescription::kind_code},
    {"grade", &TemplateDescription::grade},
};

// After the highest Seq of either table, so that a file left without its
// description never joins a new one.
int64_t NextSeq(IsamStore& store, const TemplateSet& set) {
  // With descriptions up to 4 and files up to 6 the result is 7; with both tables empty, coalesce
  // turns the NULL maximum into 0 and the first Seq is 1.
  const SqlResult result =
      store.Query(SqlText("select coalesce(max(Seq), 0) + 1 from (select Seq from ") +
                  set.descriptions + " union all select Seq from " + set.files + ")");
  // An aggregate without grouping gives one row even over empty tables, so at() and value() have
  // something to return.
  const std::string& text = result.rows.at(0).at(0).value();
  int64_t seq = 0;
  std::from_chars(text.data(), text.data() + text.size(), seq);
  return seq;
}

}  // namespace

std::span<const TemplateSet> TemplateSets() {
  return kSets;
}

std::span<const TemplateField> TemplateFields() {
  return kFields;
}

int64_t AddTemplate(IsamStore& store, const TemplateSet& set,
                    const TemplateDescription& description, std::string_view file) {
  IsamTransaction transaction(store);
  // Read after the transaction opens, and used for both inserts, since the shared Seq is all that
  // ties the two rows together.
  const int64_t seq = NextSeq(store, set);
  const SqlParam values[] = {SqlParam::Integer(seq),
                             SqlParam::Text(description.subject),
                             SqlParam::Text(description.content),
                             SqlParam::Text(description.kind),
                             SqlParam::Text(description.kind_detail),
                             SqlParam::Text(description.kind_code),
                             SqlParam::Text(description.grade)};
  store.Execute(SqlText("insert into ") + set.descriptions +
                    " (Seq, subject, content, kind, kind_detail, kind_code, grade, chk) "
                    "values (?, ?, ?, ?, ?, ?, ?, 0)",
                values);
  const SqlParam bytes[] = {SqlParam::Integer(seq), SqlParam::Bytes(file)};
  store.Execute(SqlText("insert into ") + set.files + " (Seq, hmf) values (?, ?)", bytes);
  transaction.Commit();
  return seq;
}

SqlResult ListTemplates(IsamStore& store, const TemplateSet& set) {
  // The left join keeps a description that has no file, showing 0 bytes. The cast to blob makes
  // length count bytes and not characters.
  return store.Query(
      SqlText("select d.Seq, d.subject, d.kind, d.kind_detail, d.kind_code, d.grade, d.chk, "
              "coalesce(length(cast(f.hmf as blob)), 0) as bytes from ") +
      set.descriptions + " d left join " + set.files + " f on f.Seq = d.Seq order by d.Seq");
}

std::optional<std::string> TemplateFile(IsamStore& store, const TemplateSet& set, int64_t seq) {
  const SqlParam key[] = {SqlParam::Integer(seq)};
  SqlResult result = store.Query(SqlText("select hmf from ") + set.files + " where Seq = ?", key);
  // A row whose hmf is NULL counts as having no file, just like a missing row.
  if (result.rows.empty() || !result.rows[0][0]) return std::nullopt;
  return std::move(*result.rows[0][0]);
}

bool RemoveTemplate(IsamStore& store, const TemplateSet& set, int64_t seq) {
  const SqlParam key[] = {SqlParam::Integer(seq)};
  IsamTransaction transaction(store);
  // The two counts are added so that a lone row still counts: a file without its description gives
  // 0 + 1, and the result is true.
  const uint64_t removed =
      store.Execute(SqlText("delete from ") + set.descriptions + " where Seq = ?", key) +
      store.Execute(SqlText("delete from ") + set.files + " where Seq = ?", key);
  transaction.Commit();
  return removed > 0;
}

}  // namespace qmx
