#include "app/forms/FilterViewModel.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>
#include <numeric>

namespace {

constexpr std::size_t BlockBytes = std::size_t(1) << 20;
constexpr std::size_t PageBytes = 4096;
constexpr std::size_t SpareAfterBlocks = 4;  // arena blocks before a helper prepares more
constexpr std::size_t SpareBatch = 8;        // blocks a helper prepares at a time

// Garbage left by rewritten or removed rows is reclaimed once it is this large
// and more than half the arena.
constexpr std::uint64_t CompactThreshold = 1u << 20;

} // namespace

char* FilterViewModel::TextArena::Allocate(std::size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    if (bytes > free_) {
        if (spare_.empty() && nextSpare_.valid())
            spare_ = nextSpare_.get();
        if (bytes <= BlockBytes && !spare_.empty()) {
            blocks_.push_back(std::move(spare_.back()));
            spare_.pop_back();
        } else {
            blocks_.push_back(std::make_unique_for_overwrite<char[]>(std::max(bytes, BlockBytes)));
        }
        next_ = blocks_.back().get();
        free_ = std::max(bytes, BlockBytes);
        PrepareSpareBlocks();
    }
    char* at = next_;
    next_ += bytes;
    free_ -= bytes;
    bytes_ += bytes;
    return at;
}

// A big fill (a million rows) spends much of its time in the kernel, which maps and
// clears each new page on its first write. Once the arena is a few blocks large, a helper
// thread gets the next blocks ready, pages written, while the rows are stored.
void FilterViewModel::TextArena::PrepareSpareBlocks()
{
    if (!inBulk_ || blocks_.size() < SpareAfterBlocks || nextSpare_.valid() || spare_.size() > SpareBatch / 2)
        return;
    try {
        nextSpare_ = std::async(std::launch::async, [] {
            std::vector<Block> ready;
            for (std::size_t i = 0; i < SpareBatch; ++i) {
                ready.push_back(std::make_unique_for_overwrite<char[]>(BlockBytes));
                for (std::size_t at = 0; at < BlockBytes; at += PageBytes)
                    ready.back()[at] = 0;
            }
            return ready;
        });
    } catch (const std::exception&) {
        // No helper: the blocks are made when needed.
    }
}

void FilterViewModel::TextArena::Adopt(std::vector<std::unique_ptr<char[]>>&& blocks, std::uint64_t bytes)
{
    blocks_.reserve(blocks_.size() + blocks.size());
    for (Block& b : blocks)
        blocks_.push_back(std::move(b));
    bytes_ += bytes;
}

void FilterViewModel::TextArena::SetInBulk(bool inBulk)
{
    inBulk_ = inBulk;
    if (inBulk)
        return;
    // The blocks made ahead and not used go back at the fill's end.
    if (nextSpare_.valid())
        nextSpare_.wait();
    nextSpare_ = {};
    spare_.clear();
}

void FilterViewModel::TextArena::Clear()
{
    if (nextSpare_.valid())
        nextSpare_.wait();
    nextSpare_ = {};
    spare_.clear();
    blocks_.clear();
    blocks_.shrink_to_fit();
    next_ = nullptr;
    free_ = 0;
    bytes_ = 0;
}

std::string_view FilterViewModel::RowRef::Item(int column) const
{
    return model_->SlotItem(slot_, column);
}

FilterViewModel::FilterViewModel(QObject* parent)
    : QAbstractTableModel(parent)
    , convert_(DefaultDisplayText)
{
}

FilterViewModel::~FilterViewModel() = default;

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
    if (!index.isValid() || index.row() < 0 || index.row() >= shownRows_ || index.column() < 0
        || index.column() >= ColumnCount)
        return {};
    const std::string_view text = SlotItem(static_cast<std::size_t>(index.row()), index.column());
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
    convert_ = converter ? std::move(converter) : DisplayConverter(DefaultDisplayText);
    if (shownRows_ > 0)
        emit dataChanged(index(0, 0), index(shownRows_ - 1, ColumnCount - 1), {Qt::DisplayRole});
}

int FilterViewModel::RowCount() const
{
    return static_cast<int>(slots_.size());
}

std::string_view FilterViewModel::SlotItem(std::size_t slot, int column) const
{
    if (slot >= slots_.size() || column < 0 || column >= ColumnCount)
        return {};
    return slots_[slot].Text(column);
}

std::string_view FilterViewModel::ItemView(int row, int column) const
{
    if (row < 0)
        return {};
    return SlotItem(static_cast<std::size_t>(row), column);
}

std::string FilterViewModel::Item(int row, int column) const
{
    return std::string(ItemView(row, column));
}

FilterViewModel::RowRef FilterViewModel::Row(int row) const
{
    return RowRef(this, row < 0 ? slots_.size() : static_cast<std::size_t>(row));
}

int FilterViewModel::SubItemCount(int row) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= subItemCounts_.size())
        return 0;
    return subItemCounts_[static_cast<std::size_t>(row)];
}

void FilterViewModel::StoreRow(const std::array<std::string_view, ColumnCount>& texts, int subItemCount)
{
    Slot slot;
    slot.Data = arena_.Allocate(PackedRowEnds(texts, slot.Ends));
    if (slot.Data != nullptr)
        PackRowTexts(texts, slot.Ends, slot.Data);
    slots_.push_back(slot);
    subItemCounts_.push_back(static_cast<std::uint8_t>(std::clamp(subItemCount, 0, ColumnCount - 1)));
}

void FilterViewModel::AppendRow(const std::array<std::string_view, ColumnCount>& texts, int subItemCount)
{
    if (slots_.size() >= static_cast<std::size_t>(INT_MAX))
        return;
    if (InUpdate()) {
        StoreRow(texts, subItemCount);
        return;
    }
    const int at = RowCount();
    beginInsertRows(QModelIndex(), at, at);
    StoreRow(texts, subItemCount);
    shownRows_ = RowCount();
    endInsertRows();
}

void FilterViewModel::AppendRow(const RowTexts& texts)
{
    std::array<std::string_view, ColumnCount> views;
    for (int c = 0; c < ColumnCount; ++c)
        views[static_cast<std::size_t>(c)] = texts[static_cast<std::size_t>(c)];
    AppendRow(views);
}

void FilterViewModel::AppendRows(const std::vector<RowTexts>& rows)
{
    if (rows.empty())
        return;
    BeginUpdate();
    for (const RowTexts& row : rows)
        AppendRow(row);
    EndUpdate();
}

void FilterViewModel::AppendRows(TPackedRows&& rows)
{
    const std::size_t room = static_cast<std::size_t>(INT_MAX) - std::min(slots_.size(), static_cast<std::size_t>(INT_MAX));
    if (rows.Size() > room)
        rows.Truncate(room);
    if (rows.Size() == 0)
        return;
    BeginUpdate();
    arena_.Adopt(rows.TakeBlocks(), rows.Bytes());
    for (const TPackedRow& row : rows.Rows())
        slots_.push_back(row);
    subItemCounts_.insert(subItemCounts_.end(), rows.Size(), static_cast<std::uint8_t>(ColumnCount - 1));
    EndUpdate();
}

void FilterViewModel::SetItem(int row, int column, std::string_view text)
{
    if (row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount)
        return;
    const auto r = static_cast<std::size_t>(row);
    const std::string_view old = SlotItem(r, column);
    if (old.size() == text.size()) {
        if (!text.empty())
            std::memmove(const_cast<char*>(old.data()), text.data(), text.size());
    } else {
        // The row is stored anew; its old bytes become waste. Blocks never
        // move before the compaction below, so the old texts can be read in place.
        std::array<std::string_view, ColumnCount> views;
        for (int c = 0; c < ColumnCount; ++c)
            views[static_cast<std::size_t>(c)] = c == column ? text : SlotItem(r, c);
        wasted_ += slots_[r].Length();
        StoreRow(views, subItemCounts_[r]);
        slots_[r] = slots_.back();
        slots_.pop_back();
        subItemCounts_.pop_back();
        CompactIfWasteful();
    }
    if (column > subItemCounts_[r])
        subItemCounts_[r] = static_cast<std::uint8_t>(column);
    if (InUpdate())
        changedInUpdate_ = true;
    else if (row < shownRows_)
        emit dataChanged(index(row, column), index(row, column), {Qt::DisplayRole});
}

void FilterViewModel::RemoveRow(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    const bool shown = row < shownRows_;
    if (shown)
        beginRemoveRows(QModelIndex(), row, row);
    wasted_ += slots_[static_cast<std::size_t>(row)].Length();
    slots_.erase(static_cast<std::size_t>(row));
    subItemCounts_.erase(subItemCounts_.begin() + row);
    if (shown) {
        --shownRows_;
        endRemoveRows();
    }
    CompactIfWasteful();
}

void FilterViewModel::Clear()
{
    beginResetModel();
    arena_.Clear();
    slots_.clear();
    slots_.shrink_to_fit();
    subItemCounts_.clear();
    subItemCounts_.shrink_to_fit();
    wasted_ = 0;
    shownRows_ = 0;
    changedInUpdate_ = false;
    endResetModel();
}

void FilterViewModel::CompactIfWasteful()
{
    if (wasted_ < CompactThreshold || wasted_ * 2 < arena_.Bytes())
        return;
    TextArena packed;
    packed.SetInBulk(InUpdate());
    for (Slot& s : slots_) {
        char* data = packed.Allocate(s.Length());
        if (data != nullptr)
            std::memcpy(data, s.Data, s.Length());
        s.Data = data;
    }
    arena_ = std::move(packed);
    wasted_ = 0;
}

void FilterViewModel::BeginUpdate()
{
    if (updateDepth_++ == 0)
        arena_.SetInBulk(true);
}

void FilterViewModel::EndUpdate()
{
    if (updateDepth_ == 0)
        return;
    if (--updateDepth_ > 0)
        return;
    arena_.SetInBulk(false);
    if (changedInUpdate_) {
        changedInUpdate_ = false;
        if (shownRows_ > 0)
            emit dataChanged(index(0, 0), index(shownRows_ - 1, ColumnCount - 1), {Qt::DisplayRole});
    }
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
    TrivialArray<Slot> sorted(order.size());
    std::vector<std::uint8_t> sortedCounts(order.size());
    std::vector<int> newPosition(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        sorted[i] = slots_[order[i]];
        sortedCounts[i] = subItemCounts_[order[i]];
        newPosition[order[i]] = static_cast<int>(i);
    }
    slots_.swap(sorted);
    subItemCounts_.swap(sortedCounts);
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
    AnnouncePendingRows();
    if (RowCount() < 2)
        return;
    std::vector<std::uint32_t> order(slots_.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return compare(RowRef(this, a), RowRef(this, b)) < 0;
    });
    ApplyOrder(order);
}

void FilterViewModel::SortByColumn(int column, const TextCompare& compare)
{
    if (!compare || column < 0 || column >= ColumnCount)
        return;
    AnnouncePendingRows();
    if (RowCount() < 2)
        return;
    // The keys side by side: the sort then touches one small array, not every row.
    std::vector<std::string_view> keys(slots_.size());
    for (std::size_t i = 0; i < slots_.size(); ++i)
        keys[i] = SlotItem(i, column);
    std::vector<std::uint32_t> order(slots_.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return compare(keys[a], keys[b]) < 0; });
    ApplyOrder(order);
}
