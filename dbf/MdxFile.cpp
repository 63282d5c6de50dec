#include "dbf/MdxFile.h"

#include "dbf/DbfBytes.h"

#include <algorithm>
#include <cstring>

namespace dbf_detail {

namespace {

constexpr uint32_t kPageSize = 512;
constexpr uint32_t kBlockLength = 1024;
constexpr uint32_t kPagesPerBlock = kBlockLength / kPageSize;
constexpr uint32_t kHeaderPages = 4;  // file header and tag table take pages 0-3
constexpr std::size_t kTagTableStart = 544;
constexpr std::size_t kTagEntryLength = 32;
constexpr int kMaxTags = 47;

// Printable ASCII text up to the first NUL within `max` bytes; empty when not printable.
std::string CText(const unsigned char *p, std::size_t max) {
    std::string out;
    for (std::size_t i = 0; i < max && p[i] != 0; ++i) {
        if (p[i] < 0x20 || p[i] > 0x7E) return {};
        out.push_back(static_cast<char>(p[i]));
    }
    return out;
}

}  // namespace

const unsigned char *MdxReader::Block(uint32_t page) const {
    const uint64_t offset = static_cast<uint64_t>(page) * kPageSize;
    if (page < kHeaderPages || offset + blockLength_ > bytes_.size()) return nullptr;
    return reinterpret_cast<const unsigned char *>(bytes_.data()) + offset;
}

bool MdxReader::Parse(std::string bytes) {
    bytes_ = std::move(bytes);
    defs_.clear();
    info_.clear();
    if (bytes_.size() < kHeaderPages * kPageSize) return false;
    const auto *h = reinterpret_cast<const unsigned char *>(bytes_.data());
    if (h[0] != 2) return false;
    const uint16_t pagesPerBlock = GetU16(h + 20);
    blockLength_ = GetU16(h + 22);
    if (pagesPerBlock == 0 || pagesPerBlock > 64 || blockLength_ != pagesPerBlock * kPageSize) return false;
    const unsigned entryLength = h[26];
    const unsigned tags = GetU16(h + 28);
    if (entryLength < kTagEntryLength || tags > kMaxTags ||
        kTagTableStart + static_cast<std::size_t>(tags) * entryLength > kHeaderPages * kPageSize)
        return false;
    for (unsigned i = 0; i < tags; ++i) {
        const unsigned char *e = h + kTagTableStart + static_cast<std::size_t>(i) * entryLength;
        MdxTagDef def;
        def.name = CText(e + 4, 11);
        if (def.name.empty()) return false;
        TagInfo info;
        info.headerPage = GetU32(e);
        const unsigned char *th = Block(info.headerPage);
        if (th == nullptr) return false;
        def.expression = CText(th + 24, 220);
        if (def.expression.empty()) return false;
        info.root = GetU32(th);
        info.keyLength = GetU16(th + 12);
        info.maxKeys = GetU16(th + 14);
        info.itemLength = GetU16(th + 18);
        info.usable = e[20] == 'C' && th[9] == 'C' && info.keyLength > 0 &&
                      info.itemLength >= info.keyLength + 4 && info.maxKeys > 0 &&
                      8u + static_cast<uint32_t>(info.maxKeys) * info.itemLength <= blockLength_ &&
                      Block(info.root) != nullptr;
        defs_.push_back(std::move(def));
        info_.push_back(info);
    }
    return true;
}

bool MdxReader::Walk(std::size_t i, std::vector<uint32_t> &recNos, std::vector<const char *> &keys,
                     uint16_t &keyLength) const {
    if (i >= info_.size() || !info_[i].usable) return false;
    const TagInfo &t = info_[i];
    keyLength = t.keyLength;
    // A damaged file may hold cycles: no walk visits more nodes than the file has blocks.
    uint64_t budget = bytes_.size() / blockLength_ + 1;
    struct Frame {
        const unsigned char *node;
        uint32_t count;
        uint32_t next;  // next child to visit
    };
    std::vector<Frame> stack;
    auto push = [&](uint32_t page) -> bool {
        if (budget-- == 0 || stack.size() > 64) return false;
        const unsigned char *node = Block(page);
        if (node == nullptr) return false;
        const uint32_t n = GetU32(node);
        if (n > t.maxKeys) return false;
        stack.push_back({node, n, 0});
        return true;
    };
    auto isInterior = [&](const Frame &f) {
        const std::size_t last = 8 + static_cast<std::size_t>(f.count) * t.itemLength;
        return last + 4 <= blockLength_ && GetU32(f.node + last) != 0;
    };
    if (!push(t.root)) return false;
    int leafDepth = -1;
    while (!stack.empty()) {
        Frame &f = stack.back();
        if (!isInterior(f)) {
            // All leaves sit at the same depth in a sound tree.
            const int depth = static_cast<int>(stack.size());
            if (leafDepth < 0) leafDepth = depth;
            else if (leafDepth != depth) return false;
            for (uint32_t j = 0; j < f.count; ++j) {
                const unsigned char *item = f.node + 8 + static_cast<std::size_t>(j) * t.itemLength;
                recNos.push_back(GetU32(item));
                keys.push_back(reinterpret_cast<const char *>(item + 4));
            }
            stack.pop_back();
            continue;
        }
        if (f.next > f.count) {
            stack.pop_back();
            continue;
        }
        const uint32_t child = GetU32(f.node + 8 + static_cast<std::size_t>(f.next) * t.itemLength);
        ++f.next;
        if (!push(child)) return false;
    }
    return true;
}

namespace {

void PutText(unsigned char *p, const std::string &text, std::size_t max) {
    std::memcpy(p, text.data(), std::min(text.size(), max));
}

struct NodeRef {
    uint32_t page;
    uint32_t lastRecNo;  // record whose key is the greatest in the subtree
};

}  // namespace

std::string BuildMdx(const std::string &tableBaseName, unsigned char languageId,
                     const std::vector<MdxTagData> &tags) {
    unsigned char today[3];
    TodayBytes(today);

    // Count blocks first so the buffer is allocated once.
    std::size_t totalBlocks = 0;
    for (const MdxTagData &tag : tags) {
        const uint32_t itemLength = (tag.keyLength + 4 + 3) / 4 * 4;
        const uint32_t maxKeys = (kBlockLength - 8) / itemLength;
        std::size_t level = std::max<std::size_t>(1, (tag.order->size() + maxKeys - 1) / maxKeys);
        totalBlocks += 1 + level;
        while (level > 1) {
            level = (level + maxKeys - 1) / maxKeys;
            totalBlocks += level;
        }
    }
    std::string file(kHeaderPages * kPageSize + totalBlocks * kBlockLength, '\0');
    auto *base = reinterpret_cast<unsigned char *>(file.data());
    uint32_t nextPage = kHeaderPages;
    auto allocate = [&]() {
        const uint32_t page = nextPage;
        nextPage += kPagesPerBlock;
        return page;
    };
    auto block = [&](uint32_t page) { return base + static_cast<std::size_t>(page) * kPageSize; };

    unsigned char *h = base;
    h[0] = 2;
    std::memcpy(h + 1, today, 3);
    PutText(h + 4, tableBaseName, 15);
    PutU16(h + 20, kPagesPerBlock);
    PutU16(h + 22, kBlockLength);
    h[24] = 1;   // production index
    h[25] = 48;  // slots in the tag table
    h[26] = kTagEntryLength;
    PutU16(h + 28, static_cast<uint32_t>(tags.size()));
    h[31] = languageId;
    std::memcpy(h + 44, today, 3);
    h[529] = 1;

    for (std::size_t t = 0; t < tags.size(); ++t) {
        const MdxTagData &tag = tags[t];
        const uint32_t keyLength = tag.keyLength;
        const uint32_t itemLength = (keyLength + 4 + 3) / 4 * 4;
        const uint32_t maxKeys = (kBlockLength - 8) / itemLength;
        const std::vector<uint32_t> &order = *tag.order;
        auto keyOf = [&](uint32_t recNo) { return tag.keys + static_cast<std::size_t>(recNo - 1) * keyLength; };

        const uint32_t headerPage = allocate();
        uint32_t nodeBlocks = 0;

        // Leaves, fully packed.
        std::vector<NodeRef> level;
        std::size_t pos = 0;
        do {
            const uint32_t page = allocate();
            ++nodeBlocks;
            unsigned char *node = block(page);
            const std::size_t n = std::min<std::size_t>(maxKeys, order.size() - pos);
            PutU32(node, static_cast<uint32_t>(n));
            for (std::size_t j = 0; j < n; ++j) {
                unsigned char *item = node + 8 + j * itemLength;
                PutU32(item, order[pos + j]);
                std::memcpy(item + 4, keyOf(order[pos + j]), keyLength);
            }
            level.push_back({page, n ? order[pos + n - 1] : 0});
            pos += n;
        } while (pos < order.size());
        const uint32_t firstLeaf = level.front().page;
        const uint32_t lastLeaf = level.back().page;

        // Interior levels: groups of at most maxKeys children (maxKeys - 1 keys), never a lone child.
        while (level.size() > 1) {
            std::vector<std::size_t> groups;
            for (std::size_t left = level.size(); left > 0;) {
                const std::size_t g = std::min<std::size_t>(maxKeys, left);
                groups.push_back(g);
                left -= g;
            }
            if (groups.size() > 1 && groups.back() == 1) {
                --groups[groups.size() - 2];
                ++groups.back();
            }
            std::vector<NodeRef> upper;
            std::size_t at = 0;
            for (std::size_t g : groups) {
                const uint32_t page = allocate();
                ++nodeBlocks;
                unsigned char *node = block(page);
                PutU32(node, static_cast<uint32_t>(g - 1));
                for (std::size_t j = 0; j + 1 < g; ++j) {
                    unsigned char *item = node + 8 + j * itemLength;
                    PutU32(item, level[at + j].page);
                    std::memcpy(item + 4, keyOf(level[at + j].lastRecNo), keyLength);
                }
                PutU32(node + 8 + (g - 1) * itemLength, level[at + g - 1].page);
                upper.push_back({page, level[at + g - 1].lastRecNo});
                at += g;
            }
            level.swap(upper);
        }

        unsigned char *th = block(headerPage);
        PutU32(th, level.front().page);
        PutU32(th + 4, 2 * nodeBlocks);
        th[8] = 0x10;
        th[9] = 'C';
        PutU16(th + 12, keyLength);
        PutU16(th + 14, maxKeys);
        PutU16(th + 18, itemLength);
        th[20] = 2;
        PutText(th + 24, tag.expression, 219);
        th[246] = order.empty() ? 0 : 1;
        PutU32(th + 248, firstLeaf);
        PutU32(th + 252, lastLeaf);
        std::memcpy(th + 257, today, 3);

        unsigned char *e = h + kTagTableStart + t * kTagEntryLength;
        PutU32(e, headerPage);
        PutText(e + 4, tag.name, 10);
        e[15] = 0x10;
        e[19] = 2;
        e[20] = 'C';
        // Tag-name tree in creation order: left = lower name, right = higher or equal.
        if (t > 0) {
            std::size_t node = 0;
            for (;;) {
                unsigned char *ne = h + kTagTableStart + node * kTagEntryLength;
                const int side = tag.name < tags[node].name ? 16 : 17;
                if (ne[side] == 0) {
                    ne[side] = static_cast<unsigned char>(t + 1);
                    e[18] = static_cast<unsigned char>(node + 1);
                    break;
                }
                node = ne[side] - 1u;
            }
        }
    }
    PutU32(h + 32, nextPage);
    return file;
}

}  // namespace dbf_detail
