// Rows of twelve texts packed the way the filter view keeps them: each row's texts back to
// back in blocks that never move, and where each text ends. The filter's helper threads
// pack the rows they keep, and the view takes the blocks over without copying a byte.
// A row keeps at most 65535 bytes of text (a record has at most a few thousand); the last
// texts of a longer row, which only a broken file gives, are cut.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

constexpr int kPackedColumns = 12;
constexpr std::size_t kMaxPackedRowBytes = 0xFFFF;

using TPackedTexts = std::array<std::string_view, kPackedColumns>;
using TPackedEnds = std::array<std::uint16_t, kPackedColumns>;

// Where each text of a packed row ends, the cut applied; returns the row's length.
std::size_t PackedRowEnds(const TPackedTexts& texts, TPackedEnds& ends);
// Writes the texts back to back at `to`, as `ends` (from PackedRowEnds) places them.
void PackRowTexts(const TPackedTexts& texts, const TPackedEnds& ends, char* to);

struct TPackedRow {
    char* Data = nullptr;  // null for a row without text
    TPackedEnds Ends{};
    std::size_t Length() const { return Ends[kPackedColumns - 1]; }
    std::string_view Text(int column) const
    {
        const std::size_t begin = column == 0 ? 0 : Ends[static_cast<std::size_t>(column - 1)];
        return Data == nullptr ? std::string_view() : std::string_view(Data + begin, Ends[static_cast<std::size_t>(column)] - begin);
    }
};

class TPackedRows {
public:
    using Block = std::unique_ptr<char[]>;

    void Append(const TPackedTexts& texts);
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
