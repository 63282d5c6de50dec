/*
 * A read-only Qt table model over a TDbf. Reload resets the views around Capture, which records
 * the table's active state, field names, visible row count and modification count. Refresh
 * compares these with the table as it is now: it resets when the table was opened, closed or given
 * other fields, and otherwise announces inserted or removed rows and a data change. Cells come
 * through ReadRow, which reads whole records into a 256-slot cache and schedules one Refresh when
 * the table's modification count has moved. Titles and alignments are kept per column apart from
 * the table, so they survive reloads.
 */
#include "app/forms/RecordGridModel.h"

#include "dbf/TDbf.h"

#include <algorithm>
#include <climits>
#include <exception>

namespace {

// Titles and alignments may be set for columns the table does not have (yet);
// a bound keeps a wild column number from allocating without limit.
constexpr int MaxColumns = 4096;

} // namespace

RecordGridModel::RecordGridModel(QObject* parent)
    : QAbstractTableModel(parent),
      convert_(DefaultDisplayText)
{
}

RecordGridModel::~RecordGridModel() = default;

int RecordGridModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: any valid parent has no children.
    return parent.isValid() ? 0 : rows_;
}

int RecordGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columns_;
}

Qt::ItemFlags RecordGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void RecordGridModel::DropCache() const
{
    // Const because ReadRow calls it; the cache is mutable.
    for (CachedRow& entry : cache_) {
        entry.row = -1;
        entry.texts.clear();
    }
}

std::vector<QString> RecordGridModel::ReadFieldNames() const
{
    std::vector<QString> names;
    // The number of field names, and so of columns, is capped at MaxColumns.
    const int fields = std::min(table_->FieldCount(), MaxColumns);
    for (int i = 0; i < fields; ++i)
        names.push_back(QString::fromUtf8(table_->FieldName(i)));
    return names;
}

int RecordGridModel::ReadVisibleRows() const
{
    const std::int64_t visible = table_->VisibleCount();
    // Clamped into 0..INT_MAX, the range Qt row numbers can hold.
    return visible < 0 ? 0 : visible > INT_MAX ? INT_MAX : static_cast<int>(visible);
}

// Takes the table's shape as it is now; called inside a model reset.
void RecordGridModel::Capture()
{
    // Any queued refresh is cancelled, since this capture already sees the table as it is now.
    refreshQueued_ = false;
    DropCache();
    rows_ = 0;
    columns_ = 0;
    fieldNames_.clear();
    seenActive_ = false;
    seenModification_ = 0;
    if (table_ == nullptr)
        return;
    try {
        seenActive_ = table_->Active();
        // A disabled or closed table gets zero rows and columns, but its active state is still
        // recorded so that Refresh can compare it.
        if (enabled_ && seenActive_) {
            fieldNames_ = ReadFieldNames();
            rows_ = ReadVisibleRows();
            columns_ = static_cast<int>(fieldNames_.size());
        }
        // Counting may itself bring the order up to date: take the count after it.
        seenModification_ = table_->ModificationCount();
    } catch (const std::exception&) {
        // A table that cannot be read shows as empty; the commands report their own errors.
        rows_ = 0;
        columns_ = 0;
        fieldNames_.clear();
    }
    // The cache is marked current at the modification count just taken.
    cacheModification_ = seenModification_;
}

void RecordGridModel::Reload()
{
    beginResetModel();
    Capture();
    endResetModel();
}

void RecordGridModel::Refresh()
{
    refreshQueued_ = false;
    // Without a table, or while disabled, the model resets only if it still shows something, so
    // repeated calls do nothing.
    if (table_ == nullptr || !enabled_) {
        if (rows_ != 0 || columns_ != 0)
            Reload();
        return;
    }
    bool active = false;
    std::uint64_t modification = 0;
    std::vector<QString> names;
    int rows = 0;
    try {
        active = table_->Active();
        if (active) {
            names = ReadFieldNames();
            rows = ReadVisibleRows();
        }
        modification = table_->ModificationCount();
    } catch (const std::exception&) {
        // A read failure resets; Capture then catches the same failure and shows the table as
        // empty.
        Reload();
        return;
    }
    // Row and column signals cannot describe an open, a close or changed fields, so these reset
    // the views.
    if (active != seenActive_ || names != fieldNames_) {
        Reload();
        return;
    }
    // Nothing changed: no signals, and the cache is kept.
    if (modification == seenModification_ && rows == rows_)
        return;
    seenModification_ = modification;
    DropCache();
    cacheModification_ = modification;
    // For example, with rows_ = 10 a new count of 12 inserts rows 10 and 11, and a count of 7
    // removes rows 7 to 9. All cells are then marked changed, because edits and reordering cannot
    // be located.
    if (rows > rows_) {
        beginInsertRows(QModelIndex(), rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    } else if (rows < rows_) {
        beginRemoveRows(QModelIndex(), rows, rows_ - 1);
        rows_ = rows;
        endRemoveRows();
    }
    if (rows_ > 0 && columns_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1), {Qt::DisplayRole});
}

void RecordGridModel::SetTable(TDbf* table)
{
    table_ = table;
    Reload();
}

void RecordGridModel::SetEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    Reload();
}

const RecordGridModel::CachedRow* RecordGridModel::ReadRow(int row) const
{
    // An out-of-range row gives null, which data and CellText turn into an empty value.
    if (table_ == nullptr || row < 0 || row >= rows_)
        return nullptr;
    const std::uint64_t modification = table_->ModificationCount();
    if (modification != cacheModification_) {
        // The table changed behind the views' back: never show rows read before,
        // and catch the views up once control is back in the event loop.
        DropCache();
        cacheModification_ = modification;
        if (!refreshQueued_) {
            refreshQueued_ = true;
            // const_cast is needed because data() is const. With the model as context, the queued
            // call does not run once the model is destroyed.
            auto* self = const_cast<RecordGridModel*>(this);
            QMetaObject::invokeMethod(
                self,
                [self] {
                    // Capture or an earlier Refresh may have cleared the flag in the meantime;
                    // then nothing runs.
                    if (self->refreshQueued_)
                        self->Refresh();
                },
                Qt::QueuedConnection);
        }
    }
    // The slot is row % 256. For example, rows 5 and 261 share slot 5, and reading one evicts the
    // other.
    CachedRow& entry = cache_[static_cast<std::size_t>(row) % CacheSize];
    if (entry.row == row)
        return &entry;
    // The slot is cleared before reading, so a failed read never leaves an older row's texts under
    // this row.
    entry.row = -1;
    entry.texts.clear();
    try {
        const TDbfRow record = table_->RecordAt(row);
        if (!record.Valid())
            return nullptr;
        // One stored text per column, kept as the table's bytes; display conversion happens in
        // data.
        entry.texts.reserve(static_cast<std::size_t>(columns_));
        for (int c = 0; c < columns_; ++c)
            entry.texts.emplace_back(record.Field(c));
    } catch (const std::exception&) {
        entry.texts.clear();
        return nullptr;
    }
    entry.row = row;
    return &entry;
}

std::string RecordGridModel::CellText(int row, int column) const
{
    const CachedRow* entry = ReadRow(row);
    if (entry == nullptr || column < 0 || static_cast<std::size_t>(column) >= entry->texts.size())
        return {};
    return entry->texts[static_cast<std::size_t>(column)];
}

QVariant RecordGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() < 0 || index.column() >= columns_)
        return {};
    // Alignment is answered without reading any record.
    if (role == Qt::TextAlignmentRole) {
        const Qt::Alignment alignment = ColumnAlignment(index.column());
        return QVariant::fromValue(alignment | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole)
        return {};
    const CachedRow* entry = ReadRow(index.row());
    if (entry == nullptr || static_cast<std::size_t>(index.column()) >= entry->texts.size())
        return {};
    const std::string& text = entry->texts[static_cast<std::size_t>(index.column())];
    return convert_ ? convert_(text) : DefaultDisplayText(text);
}

QVariant RecordGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0) {
        const QString title = ColumnTitle(section);
        // A non-empty title wins. An empty one falls back to the field name, except at columns_ or
        // beyond, where fieldNames_ (always columns_ long after Capture) has no entry.
        if (!title.isEmpty() || section >= columns_)
            return title;
        return fieldNames_[static_cast<std::size_t>(section)];
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool RecordGridModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    // Only horizontal headers, the edit and display roles, and columns below MaxColumns are
    // accepted.
    if (orientation != Qt::Horizontal || (role != Qt::EditRole && role != Qt::DisplayRole) || section < 0
        || section >= MaxColumns)
        return false;
    SetColumnTitle(section, value.toString());
    return true;
}

void RecordGridModel::SetColumnTitle(int column, const QString& title)
{
    if (column < 0 || column >= MaxColumns)
        return;
    // Growing the vector gives every column in between an empty title, which shows its field name.
    if (titles_.size() <= static_cast<std::size_t>(column))
        titles_.resize(static_cast<std::size_t>(column) + 1);
    titles_[static_cast<std::size_t>(column)] = title;
    // Views are told only about columns they know. A title stored for a higher column shows once
    // the table has that many fields.
    if (column < columns_)
        emit headerDataChanged(Qt::Horizontal, column, column);
}

QString RecordGridModel::ColumnTitle(int column) const
{
    if (column < 0 || static_cast<std::size_t>(column) >= titles_.size())
        return {};
    return titles_[static_cast<std::size_t>(column)];
}

void RecordGridModel::SetColumnAlignment(int column, Qt::Alignment alignment)
{
    if (column < 0 || column >= MaxColumns)
        return;
    // New slots default to AlignLeft, the same answer ColumnAlignment gives for columns never set.
    if (alignments_.size() <= static_cast<std::size_t>(column))
        alignments_.resize(static_cast<std::size_t>(column) + 1, Qt::AlignLeft);
    alignments_[static_cast<std::size_t>(column)] = alignment;
    if (column < columns_ && rows_ > 0)
        emit dataChanged(index(0, column), index(rows_ - 1, column), {Qt::TextAlignmentRole});
}

Qt::Alignment RecordGridModel::ColumnAlignment(int column) const
{
    if (column < 0 || static_cast<std::size_t>(column) >= alignments_.size())
        return Qt::AlignLeft;
    return alignments_[static_cast<std::size_t>(column)];
}

void RecordGridModel::SetDisplayConverter(DisplayConverter converter)
{
    // An empty converter is replaced by DefaultDisplayText, which keeps convert_ never empty.
    convert_ = converter ? std::move(converter) : DisplayConverter(DefaultDisplayText);
    if (rows_ > 0 && columns_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1), {Qt::DisplayRole});
}
