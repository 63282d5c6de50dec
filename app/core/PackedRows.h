// Rows of twelve texts packed the way the row store keeps them: each row's texts back to
// back in blocks that never move, and where each text ends. The filter's helper threads
// pack the rows they keep, and the store takes the blocks over without copying a byte.
// A row keeps at most 65535 bytes of text (a record has at most a few thousand); the last
// texts of a longer row, which only a broken file gives, are cut.
#pragma once

#include "app/core/RowSource.h"
#include "app/core/TrivialArray.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string_view>
#include <vector>

constexpr std::size_t kMaxPackedRowBytes = 0xFFFF;

using TPackedEnds = std::array<std::uint16_t, kRowColumns>;

// Where each text of a packed row ends, the cut applied; returns the row's length.
std::size_t PackedRowEnds(const TRowTexts& texts, TPackedEnds& ends);
// Writes the texts back to back at `to`, as `ends` (from PackedRowEnds) places them.
void PackRowTexts(const TRowTexts& texts, const TPackedEnds& ends, char* to);

struct TPackedRow {
    char* Data = nullptr; // null for a row without text
    TPackedEnds Ends{};
    std::size_t Length() const { return Ends[kRowColumns - 1]; }
    std::string_view Text(int column) const
    {
        const std::size_t begin = column == 0 ? 0 : Ends[static_cast<std::size_t>(column - 1)];
        return Data == nullptr ? std::string_view()
                               : std::string_view(Data + begin, Ends[static_cast<std::size_t>(column)] - begin);
    }
};

// Text bytes in blocks that never move, so growing never copies what is stored. The blocks
// grow from the first size to the last: a piece of a scan that keeps a few rows holds a
// small block, one that keeps thousands wastes little in its last.
class TTextBlocks {
public:
    using Block = std::unique_ptr<char[]>;

    TTextBlocks(std::size_t firstBlockBytes, std::size_t lastBlockBytes);
    ~TTextBlocks();
    TTextBlocks(TTextBlocks&&) noexcept;
    TTextBlocks& operator=(TTextBlocks&&) noexcept;

    // Room for `bytes` bytes; null for none.
    char* Allocate(std::size_t bytes);
    // Keeps blocks filled elsewhere, holding `bytes` of text.
    void Adopt(std::vector<Block>&& blocks, std::uint64_t bytes);
    // Hands the blocks over to a keeper that outlives the texts' use.
    std::vector<Block> TakeBlocks();
    void Clear();
    std::uint64_t Bytes() const { return bytes_; } // bytes handed out or adopted
    // While texts are added in bulk, a helper makes blocks of the last size ahead.
    void SetInBulk(bool inBulk);

private:
    void PrepareSpareBlocks();
    void DropSpareBlocks();

    std::size_t firstBlockBytes_;
    std::size_t lastBlockBytes_;
    bool inBulk_ = false;
    std::vector<Block> blocks_;
    std::vector<Block> spare_;                  // ready for the next allocations
    std::future<std::vector<Block>> nextSpare_; // blocks a helper is getting ready
    char* next_ = nullptr;
    std::size_t free_ = 0;
    std::size_t blockBytes_ = 0; // the size of the last block
    std::uint64_t bytes_ = 0;
};

class TPackedRows {
public:
    using Block = TTextBlocks::Block;

    TPackedRows();

    void Append(const TRowTexts& texts);
    // Keeps the first `count` rows (their bytes stay in the blocks).
    void Truncate(std::size_t count);

    const std::vector<TPackedRow>& Rows() const { return rows_; }
    std::size_t Size() const { return rows_.size(); }
    std::uint64_t Bytes() const { return bytes_; } // text bytes of the rows
    // Hands the blocks over to a keeper that outlives the rows' use.
    std::vector<Block> TakeBlocks() { return text_.TakeBlocks(); }

private:
    TTextBlocks text_;
    std::vector<TPackedRow> rows_;
    std::uint64_t bytes_ = 0;
};

// Told of the writes made to a row store, so whoever shows its rows can follow them.
class TRowObserver {
public:
    // Rows first..last are about to be appended / have been appended.
    virtual void RowsAboutToBeAppended(int first, int last) = 0;
    virtual void RowsAppended(int first, int last) = 0;
    virtual void ItemChanged(int row, int column) = 0;
    virtual void AboutToClear() = 0;
    virtual void Cleared() = 0;

protected:
    ~TRowObserver() = default;
};

// The rows of the filter view (and of the counts row and the legacy staging list), kept
// packed so that a million rows stay cheap; the Qt models only show them. Out-of-range
// positions read as empty texts and are ignored by writers; at most INT_MAX rows.
class TRowStore final : public TListRows {
public:
    TRowStore();
    ~TRowStore() override;
    TRowStore(const TRowStore&) = delete;
    TRowStore& operator=(const TRowStore&) = delete;

    // Read access to one stored row, valid until the store next changes.
    class RowRef {
    public:
        std::string_view Item(int column) const { return store_->Item(row_, column); }
        std::string_view Caption() const { return Item(0); }
        std::string_view SubItem(int index) const { return Item(index + 1); }

    private:
        friend class TRowStore;
        RowRef(const TRowStore* store, int row)
            : store_(store),
              row_(row)
        {
        }
        const TRowStore* store_;
        int row_;
    };
    // Negative, zero or positive, like a three-way text compare.
    using RowCompare = std::function<int(const RowRef&, const RowRef&)>;
    using TextCompare = std::function<int(std::string_view, std::string_view)>;

    RowRef Row(int row) const { return RowRef(this, row); }
    // The rows in a stable order (rows that compare equal keep theirs): order[i] is the
    // row that comes i-th, as Reorder takes it.
    std::vector<std::uint32_t> SortedOrder(const RowCompare& compare) const;
    std::vector<std::uint32_t> SortedOrder(int column, const TextCompare& compare) const;

    int RowCount() const override { return static_cast<int>(slots_.size()); }
    std::string_view Item(int row, int column) const override;
    // The sub-items the row was given (0..11); writing a later sub-item extends it.
    int SubItemCount(int row) const override;
    void SetItem(int row, int column, std::string_view text) override;
    void AppendRow(const TRowTexts& texts, int subItemCount) override;
    void Clear() override;

    // Appends rows packed elsewhere, taking their blocks over; each has every sub-item.
    void AppendRows(TPackedRows&& rows);
    void RemoveRow(int row);
    // Puts row order[i] at position i; `order` is a permutation of the rows.
    void Reorder(const std::vector<std::uint32_t>& order);
    // While rows are added in bulk, text blocks are made ahead by a helper.
    void SetInBulk(bool inBulk);
    // Told of appended rows, changed items and clears; null for none.
    void SetObserver(TRowObserver* observer) { observer_ = observer; }

private:
    void StoreRow(const TRowTexts& texts, int subItemCount);
    void CompactIfWasteful();

    TTextBlocks arena_;
    TrivialArray<TPackedRow> slots_;
    std::vector<std::uint8_t> subItemCounts_; // beside slots_, one per row
    std::uint64_t wasted_ = 0;
    bool inBulk_ = false;
    TRowObserver* observer_ = nullptr;
};
