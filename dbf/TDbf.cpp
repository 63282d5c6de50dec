#include "dbf/TDbf.h"

// Work in progress: the operations are filled in step by step.
struct TDbf::Impl {};

namespace {
[[noreturn]] void notYet() { throw EDbfError("TDbf: operation not available yet"); }
const std::string kEmpty;
}

void TDbfFieldDefs::Add(const std::string &name, uint16_t size, bool required) { defs_.push_back({name, size, required}); }
std::string TDbfField::AsString() const { return std::string(AsStringView()); }
std::string_view TDbfField::AsStringView() const { return table_->FieldView(index_); }
void TDbfField::SetAsString(const std::string &) { notYet(); }
const std::string &TDbfField::FieldName() const { return table_->FieldName(index_); }
int TDbfField::Size() const { return table_->FieldSize(index_); }
std::string_view TDbfRow::Field(int) const { return {}; }

TDbf::TDbf() : d_(std::make_unique<Impl>()) {}
TDbf::~TDbf() = default;
void TDbf::SetFilePath(const std::string &directory) { filePath_ = directory; }
void TDbf::SetTableName(const std::string &name) { tableName_ = name; }
std::string TDbf::FullTableFileName() const { return filePath_ + tableName_; }
std::string TDbf::IndexFileName() const { return filePath_ + tableName_ + ".mdx"; }
void TDbf::SetTableLevel(int level) { tableLevel_ = level; }
void TDbf::CreateTable() { notYet(); }
void TDbf::SetExclusive(bool value) { exclusive_ = value; }
void TDbf::Open() { notYet(); }
void TDbf::Close() {}
bool TDbf::Active() const { return false; }
void TDbf::AddIndex(const std::string &, const std::string &, TIndexOptions) { notYet(); }
void TDbf::UpdateIndexDefs() {}
void TDbf::ClearIndexDefs() {}
int TDbf::IndexDefsCount() const { return 0; }
std::string TDbf::IndexDefName(int) const { return {}; }
void TDbf::FlushIndex() {}
void TDbf::SetIndexName(const std::string &tagName) { indexName_ = tagName; }
std::string TDbf::IndexFieldNames() const { return {}; }
void TDbf::SetIndexFieldNames(const std::string &) {}
void TDbf::First() {}
void TDbf::Next() {}
void TDbf::Last() {}
bool TDbf::Eof() const { return true; }
int64_t TDbf::RecordCount() const { return 0; }
int64_t TDbf::RecNo() const { return 0; }
int64_t TDbf::VisibleCount() { return 0; }
int64_t TDbf::Position() { return -1; }
void TDbf::GoToPosition(int64_t) { notYet(); }
TDbfRow TDbf::RecordAt(int64_t) { return {}; }
void TDbf::Append() { notYet(); }
void TDbf::Edit() { notYet(); }
void TDbf::Post() {}
void TDbf::Delete() { notYet(); }
void TDbf::Refresh() {}
TDbfField TDbf::FieldByName(const std::string &) { notYet(); }
TDbfField TDbf::Fields(int i) { return TDbfField(this, i); }
int TDbf::FieldCount() const { return 0; }
const std::string &TDbf::FieldName(int) const { return kEmpty; }
int TDbf::FieldSize(int) const { return 0; }
int TDbf::FieldIndex(const std::string &) const { return -1; }
std::string_view TDbf::FieldView(int) const { return {}; }
std::string DbfCutToWidth(std::string_view text, std::size_t width) { return std::string(text.substr(0, width)); }
