#include "app/core/PackedRows.h"

#include <algorithm>
#include <cstring>

namespace {

// Blocks grow from the first to the last size: a piece of a scan that keeps a few rows
// holds a small block, one that keeps thousands wastes little in its last.
constexpr std::size_t kFirstBlockBytes = std::size_t(4) << 10;
constexpr std::size_t kLastBlockBytes = std::size_t(64) << 10;

// Copies a short cell text without a library call: most cells are a few bytes, where
// the call costs more than the copy.
inline void CopyText(char* to, const char* from, std::size_t length)
{
    if (length >= 16) {
        std::memcpy(to, from, length);
    } else if (length >= 8) {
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
        to[0] = from[0];
        to[length / 2] = from[length / 2];
        to[length - 1] = from[length - 1];
    }
}

} // namespace

std::size_t PackedRowEnds(const TPackedTexts& texts, TPackedEnds& ends)
{
    std::size_t total = 0;
    for (std::size_t c = 0; c < texts.size(); ++c) {
        total += std::min(texts[c].size(), kMaxPackedRowBytes - total);
        ends[c] = static_cast<std::uint16_t>(total);
    }
    return total;
}

void PackRowTexts(const TPackedTexts& texts, const TPackedEnds& ends, char* to)
{
    std::size_t begin = 0;
    for (std::size_t c = 0; c < texts.size(); ++c) {
        CopyText(to + begin, texts[c].data(), ends[c] - begin);
        begin = ends[c];
    }
}

void TPackedRows::Append(const TPackedTexts& texts)
{
    TPackedRow row;
    const std::size_t length = PackedRowEnds(texts, row.Ends);
    if (length > 0) {
        if (length > free_) {
            const std::size_t size = std::max(length, blocks_.empty() ? kFirstBlockBytes : std::min(2 * blockBytes_, kLastBlockBytes));
            blockBytes_ = size;
            blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
            next_ = blocks_.back().get();
            free_ = size;
        }
        row.Data = next_;
        PackRowTexts(texts, row.Ends, next_);
        next_ += length;
        free_ -= length;
        bytes_ += length;
    }
    rows_.push_back(row);
}

void TPackedRows::Truncate(std::size_t count)
{
    if (count >= rows_.size())
        return;
    for (std::size_t i = count; i < rows_.size(); ++i)
        bytes_ -= rows_[i].Length();
    rows_.resize(count);
}

std::vector<TPackedRows::Block> TPackedRows::TakeBlocks()
{
    next_ = nullptr;
    free_ = 0;
    std::vector<Block> taken;
    taken.swap(blocks_);
    return taken;
}
