/*
 * Packs rows of texts back to back into blocks that never move, both for the pieces of a scan
 * (TPackedRows) and for the row store (TRowStore). Each row keeps a pointer into a block and the
 * cumulative end of each text, so a cell is a slice of the row's bytes. TTextBlocks hands out that
 * memory, growing its blocks up to a cap, and during bulk fills has a helper thread touch spare
 * blocks in advance. The store adopts a piece's blocks without copying, stores a row anew when one
 * of its texts changes size, and copies all live texts into a fresh arena once abandoned bytes
 * grow too large.
 */
#include "app/core/PackedRows.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>
#include <numeric>

namespace {

// The blocks of a piece of a scan, and of the store.
constexpr std::size_t kFirstBlockBytes = std::size_t(4) << 10;
constexpr std::size_t kLastBlockBytes = std::size_t(64) << 10;
constexpr std::size_t kStoreBlockBytes = std::size_t(1) << 20;
constexpr std::size_t kPageBytes = 4096;
constexpr std::size_t kSpareAfterBlocks = 4; // blocks before a helper prepares more
constexpr std::size_t kSpareBatch = 8;       // blocks a helper prepares at a time

// Garbage left by rewritten or removed rows is reclaimed once it is this large
// and more than half the store's text.
constexpr std::uint64_t kCompactThreshold = 1u << 20;

// Copies a short cell text without a library call: most cells are a few bytes, where
// the call costs more than the copy.
inline void CopyText(char* to, const char* from, std::size_t length)
{
    if (length >= 16) {
        std::memcpy(to, from, length);
    } else if (length >= 8) {
        // For 8 to 15 bytes, an eight-byte copy from the start and one from the end overlap in the
        // middle, so no loop is needed. Length 11 covers bytes 0..7 and 3..10. Both words are read
        // before either is written.
        std::uint64_t head, tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + length - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + length - 8, &tail, 8);
    } else if (length >= 4) {
        std::uint32_t head, tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + length - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + length - 4, &tail, 4);
    } else if (length > 0) {
        // For 1 to 3 bytes, the first, middle and last index cover every byte. Length 3 writes 0,
        // 1 and 2, length 2 writes 0, 1 and 1, and length 1 writes 0 three times.
        to[0] = from[0];
        to[length / 2] = from[length / 2];
        to[length - 1] = from[length - 1];
    }
}

} // namespace

std::size_t PackedRowEnds(const TRowTexts& texts, TPackedEnds& ends)
{
    std::size_t total = 0;
    for (std::size_t c = 0; c < texts.size(); ++c) {
        // The running total is capped at kMaxPackedRowBytes, so every end fits in 16 bits. With
        // text sizes 65000 and 1000, the ends are 65000 and 65535: the second text keeps 535
        // bytes, and every later text gets an empty slice at 65535. The returned total equals the
        // last end.
        total += std::min(texts[c].size(), kMaxPackedRowBytes - total);
        ends[c] = static_cast<std::uint16_t>(total);
    }
    return total;
}

void PackRowTexts(const TRowTexts& texts, const TPackedEnds& ends, char* to)
{
    std::size_t begin = 0;
    for (std::size_t c = 0; c < texts.size(); ++c) {
        // Copies ends[c] - begin bytes, the text's length after the cut, so a cut text keeps its
        // leading bytes. `to` must hold the total that PackedRowEnds returned.
        CopyText(to + begin, texts[c].data(), ends[c] - begin);
        begin = ends[c];
    }
}

TTextBlocks::TTextBlocks(std::size_t firstBlockBytes, std::size_t lastBlockBytes)
    : firstBlockBytes_(firstBlockBytes),
      lastBlockBytes_(lastBlockBytes)
{
}

TTextBlocks::~TTextBlocks()
{
    DropSpareBlocks();
}

// Delegates to the move assignment. On this fresh object, its DropSpareBlocks finds no helper and
// no spares, so it waits on nothing.
TTextBlocks::TTextBlocks(TTextBlocks&& other) noexcept
    : firstBlockBytes_(other.firstBlockBytes_),
      lastBlockBytes_(other.lastBlockBytes_)
{
    *this = std::move(other);
}

TTextBlocks& TTextBlocks::operator=(TTextBlocks&& other) noexcept
{
    // Waits for this object's own helper and frees its spares before taking the other's. The other
    // is left with no blocks, no room and zero counts, so its next Allocate starts a block of the
    // first size.
    DropSpareBlocks();
    firstBlockBytes_ = other.firstBlockBytes_;
    lastBlockBytes_ = other.lastBlockBytes_;
    inBulk_ = other.inBulk_;
    blocks_ = std::move(other.blocks_);
    spare_ = std::move(other.spare_);
    nextSpare_ = std::move(other.nextSpare_);
    next_ = other.next_;
    free_ = other.free_;
    blockBytes_ = other.blockBytes_;
    bytes_ = other.bytes_;
    other.blocks_.clear();
    other.spare_.clear();
    other.next_ = nullptr;
    other.free_ = 0;
    other.blockBytes_ = 0;
    other.bytes_ = 0;
    return *this;
}

char* TTextBlocks::Allocate(std::size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    // When the request does not fit the room left in the current block, that room is abandoned and
    // a new block is made. The first block has the first size and each later one doubles the
    // previous, up to the last size: with 4 KiB and 64 KiB that gives 4, 8, 16, 32, 64, 64 KiB and
    // so on. A request bigger than that gets a block of exactly its size.
    if (bytes > free_) {
        const std::size_t grown = blocks_.empty() ? firstBlockBytes_ : std::min(2 * blockBytes_, lastBlockBytes_);
        const std::size_t size = std::max(bytes, grown);
        // Spares from the helper are collected only once none are left. get() waits if the helper
        // has not finished.
        if (spare_.empty() && nextSpare_.valid())
            spare_ = nextSpare_.get();
        // Prepared blocks all have the last size, so they are used only when a block of exactly
        // that size is wanted.
        if (size == lastBlockBytes_ && !spare_.empty()) {
            blocks_.push_back(std::move(spare_.back()));
            spare_.pop_back();
        } else {
            blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
        }
        blockBytes_ = size;
        next_ = blocks_.back().get();
        free_ = size;
        PrepareSpareBlocks();
    }
    // Handed-out pointers stay valid while the blocks live: a new block is added beside the old
    // ones, and existing bytes are never moved.
    char* at = next_;
    next_ += bytes;
    free_ -= bytes;
    bytes_ += bytes;
    return at;
}

// A big fill (a million rows) spends much of its time in the kernel, which maps and
// clears each new page on its first write. Once there are a few blocks, a helper
// thread gets the next blocks ready, pages written, while the texts are stored.
void TTextBlocks::PrepareSpareBlocks()
{
    // Small fills never start a helper, since one starts only after kSpareAfterBlocks blocks
    // exist. Only one batch is made at a time, and only when no more than kSpareBatch / 2 spares
    // are left unused.
    if (!inBulk_ || blocks_.size() < kSpareAfterBlocks || nextSpare_.valid() || spare_.size() > kSpareBatch / 2)
        return;
    try {
        nextSpare_ = std::async(std::launch::async, [size = lastBlockBytes_] {
            std::vector<Block> ready;
            for (std::size_t i = 0; i < kSpareBatch; ++i) {
                ready.push_back(std::make_unique_for_overwrite<char[]>(size));
                // One write per page is enough for the kernel to map and clear that page on the
                // helper's thread rather than on the filling one.
                for (std::size_t at = 0; at < size; at += kPageBytes)
                    ready.back()[at] = 0;
            }
            return ready;
        });
    } catch (const std::exception&) {
        // No helper: the blocks are made when needed.
    }
}

void TTextBlocks::DropSpareBlocks()
{
    // Waits for a running helper so that its blocks are freed here. Resetting the future releases
    // any blocks it returned.
    if (nextSpare_.valid())
        nextSpare_.wait();
    nextSpare_ = {};
    spare_.clear();
}

void TTextBlocks::Adopt(std::vector<Block>&& blocks, std::uint64_t bytes)
{
    // Adopted blocks are only kept alive. next_ and free_ are left as they are, so later
    // allocations continue in the current block, and Bytes() grows by the adopted text.
    blocks_.reserve(blocks_.size() + blocks.size());
    for (Block& b : blocks)
        blocks_.push_back(std::move(b));
    bytes_ += bytes;
}

std::vector<TTextBlocks::Block> TTextBlocks::TakeBlocks()
{
    // Dropping the room makes the next Allocate start a new block of the first size. Bytes() still
    // counts everything handed out before.
    next_ = nullptr;
    free_ = 0;
    std::vector<Block> taken;
    taken.swap(blocks_);
    return taken;
}

void TTextBlocks::SetInBulk(bool inBulk)
{
    inBulk_ = inBulk;
    if (!inBulk)
        DropSpareBlocks(); // the blocks made ahead and not used go back at the fill's end
}

void TTextBlocks::Clear()
{
    // Frees every block, so a text read through an earlier pointer or view must not be used after
    // this.
    DropSpareBlocks();
    blocks_.clear();
    blocks_.shrink_to_fit();
    next_ = nullptr;
    free_ = 0;
    blockBytes_ = 0;
    bytes_ = 0;
}

TPackedRows::TPackedRows()
    : text_(kFirstBlockBytes, kLastBlockBytes)
{
}

void TPackedRows::Append(const TRowTexts& texts)
{
    TPackedRow row;
    // A row without text gets a null Data, since Allocate returns null for zero bytes. The row is
    // still kept so positions line up, and it adds nothing to Bytes.
    const std::size_t length = PackedRowEnds(texts, row.Ends);
    row.Data = text_.Allocate(length);
    if (row.Data != nullptr) {
        PackRowTexts(texts, row.Ends, row.Data);
        bytes_ += length;
    }
    rows_.push_back(row);
}

void TPackedRows::Truncate(std::size_t count)
{
    if (count >= rows_.size())
        return;
    // Only the count shrinks. The cut rows' text stays in the blocks, so blocks handed over later
    // hold more bytes than Bytes() reports.
    for (std::size_t i = count; i < rows_.size(); ++i)
        bytes_ -= rows_[i].Length();
    rows_.resize(count);
}

TRowStore::TRowStore()
    : arena_(kStoreBlockBytes, kStoreBlockBytes)
{
}
TRowStore::~TRowStore() = default;

std::string_view TRowStore::Item(int row, int column) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= slots_.size() || column < 0 || column >= ColumnCount)
        return {};
    return slots_[static_cast<std::size_t>(row)].Text(column);
}

int TRowStore::SubItemCount(int row) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= subItemCounts_.size())
        return 0;
    return subItemCounts_[static_cast<std::size_t>(row)];
}

void TRowStore::StoreRow(const TRowTexts& texts, int subItemCount)
{
    TPackedRow slot;
    slot.Data = arena_.Allocate(PackedRowEnds(texts, slot.Ends));
    if (slot.Data != nullptr)
        PackRowTexts(texts, slot.Ends, slot.Data);
    slots_.push_back(slot);
    subItemCounts_.push_back(static_cast<std::uint8_t>(std::clamp(subItemCount, 0, ColumnCount - 1)));
}

void TRowStore::AppendRow(const TRowTexts& texts, int subItemCount)
{
    // At INT_MAX rows a new row is dropped without notice, because positions are ints.
    if (slots_.size() >= static_cast<std::size_t>(INT_MAX))
        return;
    const int at = RowCount();
    if (observer_ != nullptr)
        observer_->RowsAboutToBeAppended(at, at);
    StoreRow(texts, subItemCount);
    if (observer_ != nullptr)
        observer_->RowsAppended(at, at);
}

void TRowStore::AppendRows(TPackedRows&& rows)
{
    // room is what is left below INT_MAX rows, and rows beyond it are cut before anything is
    // reported. With INT_MAX - 2 rows stored, a piece of 5 keeps its first 2.
    const std::size_t room =
        static_cast<std::size_t>(INT_MAX) - std::min(slots_.size(), static_cast<std::size_t>(INT_MAX));
    if (rows.Size() > room)
        rows.Truncate(room);
    if (rows.Size() == 0)
        return;
    const int first = RowCount();
    const int last = first + static_cast<int>(rows.Size()) - 1;
    if (observer_ != nullptr)
        observer_->RowsAboutToBeAppended(first, last);
    // The slots' pointers stay valid after the adoption because the block pointers move, not the
    // bytes. The byte count adopted covers only the kept rows.
    arena_.Adopt(rows.TakeBlocks(), rows.Bytes());
    for (const TPackedRow& row : rows.Rows())
        slots_.push_back(row);
    // Rows from a piece are given every sub-item.
    subItemCounts_.insert(subItemCounts_.end(), rows.Size(), static_cast<std::uint8_t>(ColumnCount - 1));
    if (observer_ != nullptr)
        observer_->RowsAppended(first, last);
}

void TRowStore::SetItem(int row, int column, std::string_view text)
{
    if (row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount)
        return;
    const auto r = static_cast<std::size_t>(row);
    const std::string_view old = Item(row, column);
    // An equal-size text overwrites the old bytes in place. memmove allows `text` to be a view
    // into this store, even the same cell.
    if (old.size() == text.size()) {
        if (!text.empty())
            std::memmove(const_cast<char*>(old.data()), text.data(), text.size());
    } else {
        // The row is stored anew; its old bytes become waste. Blocks never
        // move before the compaction below, so the old texts can be read in place.
        TRowTexts views;
        for (int c = 0; c < ColumnCount; ++c)
            views[static_cast<std::size_t>(c)] = c == column ? text : Item(row, c);
        wasted_ += slots_[r].Length();
        // StoreRow appends a fresh slot and a copy of the row's sub-item count. The slot is moved
        // to position r and the extra count is dropped, so r keeps its own count.
        StoreRow(views, subItemCounts_[r]);
        slots_[r] = slots_.back();
        slots_.pop_back();
        subItemCounts_.pop_back();
        CompactIfWasteful();
    }
    // Writing column 5 of a row with 2 sub-items raises its count to 5, while a lower column
    // leaves the count alone.
    if (column > subItemCounts_[r])
        subItemCounts_[r] = static_cast<std::uint8_t>(column);
    if (observer_ != nullptr)
        observer_->ItemChanged(row, column);
}

void TRowStore::RemoveRow(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    // The row's bytes are counted as waste. The observer is not called here.
    wasted_ += slots_[static_cast<std::size_t>(row)].Length();
    slots_.erase(static_cast<std::size_t>(row));
    subItemCounts_.erase(subItemCounts_.begin() + row);
    CompactIfWasteful();
}

void TRowStore::Clear()
{
    if (observer_ != nullptr)
        observer_->AboutToClear();
    arena_.Clear();
    slots_.clear();
    slots_.shrink_to_fit();
    subItemCounts_.clear();
    subItemCounts_.shrink_to_fit();
    wasted_ = 0;
    if (observer_ != nullptr)
        observer_->Cleared();
}

void TRowStore::SetInBulk(bool inBulk)
{
    inBulk_ = inBulk;
    arena_.SetInBulk(inBulk);
}

void TRowStore::CompactIfWasteful()
{
    // Compacts only when at least kCompactThreshold bytes are waste and they are at least half of
    // Bytes(). With 3 MiB counted, 1.5 MiB of waste compacts and 1.2 MiB does not. Each live row
    // is copied in slot order into the new arena, rows without text stay null, and the new arena
    // keeps the bulk mode. The old blocks are freed by the move, so views taken earlier no longer
    // hold.
    if (wasted_ < kCompactThreshold || wasted_ * 2 < arena_.Bytes())
        return;
    TTextBlocks packed(kStoreBlockBytes, kStoreBlockBytes);
    packed.SetInBulk(inBulk_);
    for (TPackedRow& s : slots_) {
        char* data = packed.Allocate(s.Length());
        if (data != nullptr)
            std::memcpy(data, s.Data, s.Length());
        s.Data = data;
    }
    arena_ = std::move(packed);
    wasted_ = 0;
}

void TRowStore::Reorder(const std::vector<std::uint32_t>& order)
{
    // Builds reordered copies and swaps them in, leaving the texts untouched. Every order[i] must
    // be a valid row index, and the store ends with order.size() rows.
    TrivialArray<TPackedRow> sorted(order.size());
    std::vector<std::uint8_t> sortedCounts(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        sorted[i] = slots_[order[i]];
        sortedCounts[i] = subItemCounts_[order[i]];
    }
    slots_.swap(sorted);
    subItemCounts_.swap(sortedCounts);
}

std::vector<std::uint32_t> TRowStore::SortedOrder(const RowCompare& compare) const
{
    std::vector<std::uint32_t> order(slots_.size());
    std::iota(order.begin(), order.end(), 0u);
    // Sorts indices rather than rows. compare < 0 puts a first, and rows that compare equal keep
    // their order. uint32 indices are enough for INT_MAX rows.
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return compare(Row(static_cast<int>(a)), Row(static_cast<int>(b))) < 0;
    });
    return order;
}

std::vector<std::uint32_t> TRowStore::SortedOrder(int column, const TextCompare& compare) const
{
    // The keys side by side: the sort then touches one small array, not every row.
    std::vector<std::string_view> keys(slots_.size());
    // Item gives empty text for an out-of-range column, so such a column yields equal keys and the
    // order stays unchanged. The keys are views into the blocks and hold while the store does not
    // change.
    for (std::size_t i = 0; i < slots_.size(); ++i)
        keys[i] = Item(static_cast<int>(i), column);
    std::vector<std::uint32_t> order(slots_.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return compare(keys[a], keys[b]) < 0; });
    return order;
}
