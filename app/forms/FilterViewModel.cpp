/*
 * Adapts a TRowStore to Qt's read-only table model. The model registers as the store's observer,
 * so writes made through the store, including through ListRows(), come back as observer calls.
 * Those calls are turned into insert, dataChanged and reset signals. shownRows_ counts the rows
 * already announced, and rowCount and data see only those. Rows appended inside a bulk update
 * therefore stay hidden until EndUpdate or a sort announces them. Sorting takes a permutation from
 * the store, applies it and remaps the views' persistent indexes.
 */
#include "app/forms/FilterViewModel.h"

// The owning form: rows_ binds to the store made here, which relies on ownRows_ being declared
// before rows_. The new store is empty, so shownRows_ starts at 0.
FilterViewModel::FilterViewModel(QObject* parent)
    : QAbstractTableModel(parent),
      ownRows_(std::make_unique<TRowStore>()),
      rows_(*ownRows_),
      convert_(DefaultDisplayText)
{
    rows_.SetObserver(this);
}

// Rows already in the external store count as shown from the start, with no insertion signal.
FilterViewModel::FilterViewModel(TRowStore& rows, QObject* parent)
    : QAbstractTableModel(parent),
      rows_(rows),
      shownRows_(rows.RowCount()),
      convert_(DefaultDisplayText)
{
    rows_.SetObserver(this);
}

FilterViewModel::~FilterViewModel()
{
    // Detaches from the store, which may outlive the model, so the store no longer calls into a
    // destroyed object.
    rows_.SetObserver(nullptr);
}

int FilterViewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : shownRows_;
}

int FilterViewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FilterViewModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Bounds are checked against shownRows_, not the store's count, so rows still pending in an
    // update read as empty.
    if (!index.isValid() || index.row() < 0 || index.row() >= shownRows_ || index.column() < 0
        || index.column() >= ColumnCount)
        return {};
    const std::string_view text = rows_.Item(index.row(), index.column());
    return convert_ ? convert_(text) : DefaultDisplayText(text);
}

QVariant FilterViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return captions_[static_cast<std::size_t>(section)];
}

bool FilterViewModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || (role != Qt::EditRole && role != Qt::DisplayRole) || section < 0
        || section >= ColumnCount)
        return false;
    captions_[static_cast<std::size_t>(section)] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags FilterViewModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void FilterViewModel::SetColumnCaption(int column, const QString& caption)
{
    setHeaderData(column, Qt::Horizontal, caption, Qt::DisplayRole);
}

QString FilterViewModel::ColumnCaption(int column) const
{
    if (column < 0 || column >= ColumnCount)
        return {};
    return captions_[static_cast<std::size_t>(column)];
}

void FilterViewModel::SetDisplayConverter(DisplayConverter converter)
{
    // An empty converter restores the default one. Every shown cell is then reported changed so
    // the views redraw in the new coding.
    convert_ = converter ? std::move(converter) : DisplayConverter(DefaultDisplayText);
    if (shownRows_ > 0)
        emit dataChanged(index(0, 0), index(shownRows_ - 1, ColumnCount - 1), {Qt::DisplayRole});
}

int FilterViewModel::RowCount() const
{
    return rows_.RowCount();
}

std::string_view FilterViewModel::ItemView(int row, int column) const
{
    return rows_.Item(row, column);
}

std::string FilterViewModel::Item(int row, int column) const
{
    return std::string(ItemView(row, column));
}

FilterViewModel::RowRef FilterViewModel::Row(int row) const
{
    return rows_.Row(row);
}

int FilterViewModel::SubItemCount(int row) const
{
    return rows_.SubItemCount(row);
}

void FilterViewModel::AppendRow(const TRowTexts& texts, int subItemCount)
{
    rows_.AppendRow(texts, subItemCount);
}

void FilterViewModel::AppendRow(const TCallRecord& texts)
{
    TRowTexts views;
    for (int c = 0; c < ColumnCount; ++c)
        views[static_cast<std::size_t>(c)] = texts[static_cast<std::size_t>(c)];
    AppendRow(views);
}

void FilterViewModel::AppendRows(const std::vector<TCallRecord>& rows)
{
    if (rows.empty())
        return;
    BeginUpdate();
    for (const TCallRecord& row : rows)
        AppendRow(row);
    EndUpdate();
}

void FilterViewModel::AppendRows(TPackedRows&& rows)
{
    if (rows.Size() == 0)
        return;
    BeginUpdate();
    rows_.AppendRows(std::move(rows));
    EndUpdate();
}

void FilterViewModel::SetItem(int row, int column, std::string_view text)
{
    rows_.SetItem(row, column, text);
}

void FilterViewModel::RemoveRow(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    // A row not yet announced is removed without signals. Example: 10 stored and 8 shown; removing
    // row 9 sends nothing and shownRows_ stays 8.
    const bool shown = row < shownRows_;
    if (shown)
        beginRemoveRows(QModelIndex(), row, row);
    rows_.RemoveRow(row);
    if (shown) {
        --shownRows_;
        endRemoveRows();
    }
}

void FilterViewModel::Clear()
{
    // The store answers with AboutToClear and Cleared, which wrap the removal in a model reset.
    rows_.Clear();
}

// Inside a bulk update appended rows and changed cells wait for its end.
void FilterViewModel::RowsAboutToBeAppended(int first, int last)
{
    // Outside an update each append is its own insertion; inside one nothing is announced until
    // AnnouncePendingRows catches up.
    if (!InUpdate())
        beginInsertRows(QModelIndex(), first, last);
}

void FilterViewModel::RowsAppended(int /*first*/, int /*last*/)
{
    if (InUpdate())
        return;
    shownRows_ = RowCount();
    endInsertRows();
}

void FilterViewModel::ItemChanged(int row, int column)
{
    // Inside an update only a flag is set, and EndUpdate reports one whole-table change. Changes
    // to rows past shownRows_ need no signal, since those rows are inserted later.
    if (InUpdate())
        changedInUpdate_ = true;
    else if (row < shownRows_)
        emit dataChanged(index(row, column), index(row, column), {Qt::DisplayRole});
}

void FilterViewModel::AboutToClear()
{
    beginResetModel();
}

void FilterViewModel::Cleared()
{
    // A clear also drops a pending change flag, because no rows remain to report.
    shownRows_ = 0;
    changedInUpdate_ = false;
    endResetModel();
}

void FilterViewModel::BeginUpdate()
{
    // Only the outermost BeginUpdate switches the store into bulk mode.
    if (updateDepth_++ == 0)
        rows_.SetInBulk(true);
}

void FilterViewModel::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored, so the counter never goes below
    // zero.
    if (updateDepth_ == 0)
        return;
    if (--updateDepth_ > 0)
        return;
    rows_.SetInBulk(false);
    if (changedInUpdate_) {
        changedInUpdate_ = false;
        if (shownRows_ > 0)
            emit dataChanged(index(0, 0), index(shownRows_ - 1, ColumnCount - 1), {Qt::DisplayRole});
    }
    // Changed cells of the old rows are reported first, then the pending rows come as one block.
    // Example: 5 shown and 12 stored inserts rows 5..11.
    AnnouncePendingRows();
}

// Rows gathered by an open bulk update are announced before a sort, so the
// views know every row that moves.
void FilterViewModel::AnnouncePendingRows()
{
    const int total = RowCount();
    if (total > shownRows_) {
        beginInsertRows(QModelIndex(), shownRows_, total - 1);
        shownRows_ = total;
        endInsertRows();
    }
}

// Puts row order[i] at position i, keeping the views' persistent indexes on their rows.
void FilterViewModel::ApplyOrder(const std::vector<std::uint32_t>& order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Inverse permutation: order {2,0,1} gives newPosition {1,2,0}, so old row 2 lands at 0.
    std::vector<int> newPosition(order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        newPosition[order[i]] = static_cast<int>(i);
    rows_.Reorder(order);
    // The persistent indexes still carry the old row numbers, since nothing was announced yet; a
    // row outside the order maps to an invalid index.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& idx : before) {
        if (idx.isValid() && static_cast<std::size_t>(idx.row()) < newPosition.size())
            after.append(index(newPosition[static_cast<std::size_t>(idx.row())], idx.column()));
        else
            after.append(QModelIndex());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void FilterViewModel::Sort(const RowCompare& compare)
{
    if (!compare)
        return;
    // Pending rows are announced even inside an open update; the later EndUpdate then finds none
    // left.
    AnnouncePendingRows();
    // With zero or one row there is nothing to reorder, so no layout signals are sent.
    if (RowCount() < 2)
        return;
    ApplyOrder(rows_.SortedOrder(compare));
}

void FilterViewModel::SortByColumn(int column, const TextCompare& compare)
{
    // An empty compare or a column outside 0..ColumnCount-1 leaves the rows and the views
    // untouched.
    if (!compare || column < 0 || column >= ColumnCount)
        return;
    AnnouncePendingRows();
    if (RowCount() < 2)
        return;
    ApplyOrder(rows_.SortedOrder(column, compare));
}
