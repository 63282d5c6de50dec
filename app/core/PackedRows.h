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
    char* Data = nullptr;  // null for a row without text
    TPackedEnds Ends{};
    std::size_t Length() const { return Ends[kRowColumns - 1]; }
    std::string_view Text(int column) const
    {
        const std::size_t begin = column == 0 ? 0 : Ends[static_cast<std::size_t>(column - 1)];
        return Data == nullptr ? std::string_view() : std::string_view(Data + begin, Ends[static_cast<std::size_t>(column)] - begin);
    }
};

class TPackedRows {
public:
    using Block = std::unique_ptr<char[]>;

    void Append(const TRowTexts& texts);
    // Keeps the first `count` rows (their bytes stay in the blocks).
    void Truncate(std::size_t count);

    const std::vector<TPackedRow>& Rows() const { return rows_; }
    std::size_t Size() const { return rows_.size(); }
    std::uint64_t Bytes() const { return bytes_; }  // text bytes of the rows
    // Hands the blocks over to a keeper that outlives the rows' use.
    std::vector<Block> TakeBlocks();

private:
    std::vector<Block> blocks_;
    std::vector<TPackedRow> rows_;
    char* next_ = nullptr;
    std::size_t free_ = 0;
    std::size_t blockBytes_ = 0;  // the size of the last block
    std::uint64_t bytes_ = 0;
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

private:
    // Row texts live in large blocks that never move, so growing never copies
    // what is already stored.
    class TextArena {
    public:
        char* Allocate(std::size_t bytes);
        // Keeps blocks filled elsewhere, holding `bytes` of row text.
        void Adopt(std::vector<std::unique_ptr<char[]>>&& blocks, std::uint64_t bytes);
        void Clear();
        std::uint64_t Bytes() const { return bytes_; }
        // Blocks are made ahead only while rows are added in bulk.
        void SetInBulk(bool inBulk);

    private:
        using Block = std::unique_ptr<char[]>;
        void PrepareSpareBlocks();

        bool inBulk_ = false;

        std::vector<Block> blocks_;
        std::vector<Block> spare_;                   // ready for the next allocations
        std::future<std::vector<Block>> nextSpare_;  // blocks a helper is getting ready
        char* next_ = nullptr;
        std::size_t free_ = 0;
        std::uint64_t bytes_ = 0;
    };
    void StoreRow(const TRowTexts& texts, int subItemCount);
    void CompactIfWasteful();

    TextArena arena_;
    TrivialArray<TPackedRow> slots_;
    std::vector<std::uint8_t> subItemCounts_;  // beside slots_, one per row
    std::uint64_t wasted_ = 0;
    bool inBulk_ = false;
};
