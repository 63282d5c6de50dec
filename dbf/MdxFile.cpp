/*
 * Reads and writes index files made of 512-byte pages grouped into blocks, each holding up to 47
 * tags whose character keys lie in B-trees. MdxReader::Parse keeps the whole file, checks its
 * header and records each tag's name, expression and node sizes. Walk lists a usable tag's leaf
 * items in tree order as record numbers and pointers to keys inside bytes_, so those pointers stay
 * valid only until the reader's bytes are replaced. BuildMdx sizes the file in advance and writes
 * its header. It then writes each tag's header block, its leaves and its interior levels from the
 * bottom up, and hangs the tag in the tag-name tree.
 */
#include "dbf/MdxFile.h"

#include "dbf/DbfBytes.h"

#include <algorithm>
#include <cstring>

namespace dbf_detail {

namespace {

constexpr uint32_t kPageSize = 512;
constexpr uint32_t kBlockLength = 1024;
constexpr uint32_t kPagesPerBlock = kBlockLength / kPageSize;
constexpr uint32_t kHeaderPages = 4; // file header and tag table take pages 0-3
// 47 entries of 32 bytes starting at 544 end at 2048, the end of the four header pages.
constexpr std::size_t kTagTableStart = 544;
constexpr std::size_t kTagEntryLength = 32;
constexpr int kMaxTags = 47;

// Printable ASCII text up to the first NUL within `max` bytes; empty when not printable.
std::string CText(const unsigned char* p, std::size_t max)
{
    std::string out;
    for (std::size_t i = 0; i < max && p[i] != 0; ++i) {
        if (p[i] < 0x20 || p[i] > 0x7E)
            return {};
        out.push_back(static_cast<char>(p[i]));
    }
    return out;
}

} // namespace

// A null result covers the header pages and any block running past the end of the file. The offset
// is computed in 64 bits so that a large page number cannot wrap.
const unsigned char* MdxReader::Block(uint32_t page) const
{
    const uint64_t offset = static_cast<uint64_t>(page) * kPageSize;
    if (page < kHeaderPages || offset + blockLength_ > bytes_.size())
        return nullptr;
    return reinterpret_cast<const unsigned char*>(bytes_.data()) + offset;
}

bool MdxReader::Parse(std::string bytes)
{
    bytes_ = std::move(bytes);
    defs_.clear();
    info_.clear();
    // The file must hold at least the 2048 header bytes.
    if (bytes_.size() < kHeaderPages * kPageSize)
        return false;
    const auto* h = reinterpret_cast<const unsigned char*>(bytes_.data());
    if (h[0] != 2)
        return false;
    const uint16_t pagesPerBlock = GetU16(h + 20);
    blockLength_ = GetU16(h + 22);
    // The block length must match its page count, for example 2 pages and 1024 bytes.
    if (pagesPerBlock == 0 || pagesPerBlock > 64 || blockLength_ != pagesPerBlock * kPageSize)
        return false;
    const unsigned entryLength = h[26];
    const unsigned tags = GetU16(h + 28);
    // The entry length is the stride through the tag table, and every entry must lie within the
    // header pages.
    if (entryLength < kTagEntryLength || tags > kMaxTags
        || kTagTableStart + static_cast<std::size_t>(tags) * entryLength > kHeaderPages * kPageSize)
        return false;
    for (unsigned i = 0; i < tags; ++i) {
        const unsigned char* e = h + kTagTableStart + static_cast<std::size_t>(i) * entryLength;
        MdxTagDef def;
        def.name = CText(e + 4, 11);
        if (def.name.empty())
            return false;
        TagInfo info;
        info.headerPage = GetU32(e);
        const unsigned char* th = Block(info.headerPage);
        if (th == nullptr)
            return false;
        def.expression = CText(th + 24, 220);
        if (def.expression.empty())
            return false;
        info.root = GetU32(th);
        info.keyLength = GetU16(th + 12);
        info.maxKeys = GetU16(th + 14);
        info.itemLength = GetU16(th + 18);
        // A usable tag has character keys, room for a 4-byte record number before each key, and an
        // 8-byte node preamble plus maxKeys items that fit in one block. Its root must also be a
        // readable block. Tags that are not usable are still listed, so their indexes match defs_,
        // but Walk refuses them.
        info.usable = e[20] == 'C' && th[9] == 'C' && info.keyLength > 0 && info.itemLength >= info.keyLength + 4
            && info.maxKeys > 0 && 8u + static_cast<uint32_t>(info.maxKeys) * info.itemLength <= blockLength_
            && Block(info.root) != nullptr;
        defs_.push_back(std::move(def));
        info_.push_back(info);
    }
    return true;
}

bool MdxReader::Walk(std::size_t i, std::vector<uint32_t>& recNos, std::vector<const char*>& keys,
                     uint16_t& keyLength) const
{
    if (i >= info_.size() || !info_[i].usable)
        return false;
    const TagInfo& t = info_[i];
    keyLength = t.keyLength;
    // A damaged file may hold cycles: no walk visits more nodes than the file has blocks.
    uint64_t budget = bytes_.size() / blockLength_ + 1;
    struct Frame {
        const unsigned char* node;
        uint32_t count;
        uint32_t next; // next child to visit
    };
    std::vector<Frame> stack;
    // The depth cap of 65 frames and the check of count against maxKeys keep every item read
    // inside its block, given Parse's size check.
    auto push = [&](uint32_t page) -> bool {
        if (budget-- == 0 || stack.size() > 64)
            return false;
        const unsigned char* node = Block(page);
        if (node == nullptr)
            return false;
        const uint32_t n = GetU32(node);
        if (n > t.maxKeys)
            return false;
        stack.push_back({node, n, 0});
        return true;
    };
    // An interior node with count keys has count + 1 children; the last child's page sits alone in
    // slot count. A leaf has zero there. When slot count would not fit in the block, the node is
    // taken as a leaf.
    auto isInterior = [&](const Frame& f) {
        const std::size_t last = 8 + static_cast<std::size_t>(f.count) * t.itemLength;
        return last + 4 <= blockLength_ && GetU32(f.node + last) != 0;
    };
    if (!push(t.root))
        return false;
    int leafDepth = -1;
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (!isInterior(f)) {
            // All leaves sit at the same depth in a sound tree.
            const int depth = static_cast<int>(stack.size());
            if (leafDepth < 0)
                leafDepth = depth;
            else if (leafDepth != depth)
                return false;
            for (uint32_t j = 0; j < f.count; ++j) {
                const unsigned char* item = f.node + 8 + static_cast<std::size_t>(j) * t.itemLength;
                // Results are appended to the caller's vectors. On a false return they hold
                // whatever was gathered before the failure.
                recNos.push_back(GetU32(item));
                keys.push_back(reinterpret_cast<const char*>(item + 4));
            }
            stack.pop_back();
            continue;
        }
        // next runs from 0 to count, so all count + 1 children are visited before the frame is
        // popped.
        if (f.next > f.count) {
            stack.pop_back();
            continue;
        }
        const uint32_t child = GetU32(f.node + 8 + static_cast<std::size_t>(f.next) * t.itemLength);
        ++f.next;
        if (!push(child))
            return false;
    }
    return true;
}

namespace {

void PutText(unsigned char* p, const std::string& text, std::size_t max)
{
    std::memcpy(p, text.data(), std::min(text.size(), max));
}

// The sizes of a tag's nodes: items of a record number and a key, padded to four bytes.
struct TagShape {
    uint32_t keyLength;
    uint32_t itemLength;
    uint32_t maxKeys; // items in one node
};

TagShape ShapeOf(const MdxTagData& tag)
{
    const uint32_t keyLength = tag.keyLength;
    // Items are padded to four bytes. A 19-byte key gives 24-byte items and (1024 - 8) / 24 = 42
    // items per node.
    const uint32_t itemLength = (keyLength + 4 + 3) / 4 * 4;
    return {keyLength, itemLength, (kBlockLength - 8) / itemLength};
}

// Blocks of all tags: each a header block, its leaves and the levels above them.
std::size_t CountBlocks(const std::vector<MdxTagData>& tags)
{
    std::size_t totalBlocks = 0;
    for (const MdxTagData& tag : tags) {
        const uint32_t maxKeys = ShapeOf(tag).maxKeys;
        // For example, 1000 keys with 42 per node need 24 leaves, one root above them and one
        // header block, 26 blocks in all. No records still costs one leaf and one header block.
        std::size_t level = std::max<std::size_t>(1, (tag.order->size() + maxKeys - 1) / maxKeys);
        totalBlocks += 1 + level;
        while (level > 1) {
            level = (level + maxKeys - 1) / maxKeys;
            totalBlocks += level;
        }
    }
    return totalBlocks;
}

// Hands out the blocks of a file sized beforehand, in file order after the header pages.
class BlockAllocator {
public:
    // The allocator writes through a pointer into `file` and checks no bounds, so the file must
    // already be sized by CountBlocks and must not grow afterwards.
    explicit BlockAllocator(std::string& file)
        : base_(reinterpret_cast<unsigned char*>(file.data()))
    {
    }
    uint32_t Allocate()
    {
        const uint32_t page = nextPage_;
        // Blocks are two pages, so the returned page numbers step by 2, starting at 4.
        nextPage_ += kPagesPerBlock;
        return page;
    }
    unsigned char* Block(uint32_t page) const { return base_ + static_cast<std::size_t>(page) * kPageSize; }
    uint32_t NextPage() const { return nextPage_; }

private:
    unsigned char* base_;
    uint32_t nextPage_ = kHeaderPages;
};

struct NodeRef {
    uint32_t page;
    uint32_t lastRecNo; // record whose key is the greatest in the subtree
};

// Where a tag's tree lies.
struct TagTree {
    uint32_t root = 0;
    uint32_t firstLeaf = 0;
    uint32_t lastLeaf = 0;
    uint32_t nodeBlocks = 0;
};

// The leaves, fully packed; at least one, empty for no records.
std::vector<NodeRef> WriteLeaves(BlockAllocator& blocks, const MdxTagData& tag, TagShape shape, TagTree& tree)
{
    const std::vector<uint32_t>& order = *tag.order;
    const char* keys = tag.keys;
    std::vector<NodeRef> level;
    std::size_t pos = 0;
    // The do-while writes at least one leaf. With no records that leaf has count 0 and lastRecNo
    // 0.
    do {
        const uint32_t page = blocks.Allocate();
        ++tree.nodeBlocks;
        unsigned char* node = blocks.Block(page);
        const std::size_t n = std::min<std::size_t>(shape.maxKeys, order.size() - pos);
        PutU32(node, static_cast<uint32_t>(n));
        for (std::size_t j = 0; j < n; ++j) {
            unsigned char* item = node + 8 + j * shape.itemLength;
            PutU32(item, order[pos + j]);
            // tag.keys holds keyLength bytes per record in record order, and record numbers start
            // at 1, hence the - 1.
            std::memcpy(item + 4, keys + static_cast<std::size_t>(order[pos + j] - 1) * shape.keyLength,
                        shape.keyLength);
        }
        level.push_back({page, n ? order[pos + n - 1] : 0});
        pos += n;
    } while (pos < order.size());
    return level;
}

// One interior level over `level`: groups of at most maxKeys children (maxKeys - 1 keys),
// never a lone child.
std::vector<NodeRef> WriteInteriorLevel(BlockAllocator& blocks, const MdxTagData& tag, TagShape shape,
                                        const std::vector<NodeRef>& level, TagTree& tree)
{
    const char* keys = tag.keys;
    std::vector<std::size_t> groups;
    for (std::size_t left = level.size(); left > 0;) {
        const std::size_t g = std::min<std::size_t>(shape.maxKeys, left);
        groups.push_back(g);
        left -= g;
    }
    // Example with 42 per node: 43 children group as 42 and 1, which are rebalanced to 41 and 2.
    if (groups.size() > 1 && groups.back() == 1) {
        --groups[groups.size() - 2];
        ++groups.back();
    }
    std::vector<NodeRef> upper;
    std::size_t at = 0;
    for (std::size_t g : groups) {
        const uint32_t page = blocks.Allocate();
        ++tree.nodeBlocks;
        unsigned char* node = blocks.Block(page);
        // Each node stores g - 1 items, every one a child page and the key of that child's
        // greatest record. The last child's page goes alone into slot g - 1, where Walk looks for
        // it.
        PutU32(node, static_cast<uint32_t>(g - 1));
        for (std::size_t j = 0; j + 1 < g; ++j) {
            unsigned char* item = node + 8 + j * shape.itemLength;
            PutU32(item, level[at + j].page);
            std::memcpy(item + 4, keys + static_cast<std::size_t>(level[at + j].lastRecNo - 1) * shape.keyLength,
                        shape.keyLength);
        }
        PutU32(node + 8 + (g - 1) * shape.itemLength, level[at + g - 1].page);
        upper.push_back({page, level[at + g - 1].lastRecNo});
        at += g;
    }
    return upper;
}

TagTree WriteTagTree(BlockAllocator& blocks, const MdxTagData& tag, TagShape shape)
{
    TagTree tree;
    std::vector<NodeRef> level = WriteLeaves(blocks, tag, shape, tree);
    tree.firstLeaf = level.front().page;
    tree.lastLeaf = level.back().page;
    // Levels are built until one node remains; with a single leaf, that leaf is the root.
    while (level.size() > 1)
        level = WriteInteriorLevel(blocks, tag, shape, level, tree);
    tree.root = level.front().page;
    return tree;
}

void WriteFileHeader(unsigned char* h, const std::string& tableBaseName, unsigned char languageId,
                     std::size_t tagCount, const unsigned char today[3])
{
    h[0] = 2;
    std::memcpy(h + 1, today, 3);
    // PutText copies at most max bytes and no terminator; the zero-filled buffer ends any shorter
    // text.
    PutText(h + 4, tableBaseName, 15);
    PutU16(h + 20, kPagesPerBlock);
    PutU16(h + 22, kBlockLength);
    h[24] = 1;  // production index
    h[25] = 48; // slots in the tag table
    h[26] = kTagEntryLength;
    PutU16(h + 28, static_cast<uint32_t>(tagCount));
    h[31] = languageId;
    std::memcpy(h + 44, today, 3);
    h[529] = 1;
}

void WriteTagHeader(unsigned char* th, const MdxTagData& tag, const TagShape& shape, const TagTree& tree,
                    const unsigned char today[3])
{
    PutU32(th, tree.root);
    PutU32(th + 4, 2 * tree.nodeBlocks);
    th[8] = 0x10;
    th[9] = 'C';
    // These are the offsets Parse reads back for the key length, maxKeys and item length, and byte
    // 9 is its 'C' check.
    PutU16(th + 12, shape.keyLength);
    PutU16(th + 14, shape.maxKeys);
    PutU16(th + 18, shape.itemLength);
    th[20] = 2;
    // Parse reads the expression back up to its first NUL, within 220 bytes.
    PutText(th + 24, tag.expression, 219);
    th[246] = tag.order->empty() ? 0 : 1;
    PutU32(th + 248, tree.firstLeaf);
    PutU32(th + 252, tree.lastLeaf);
    std::memcpy(th + 257, today, 3);
}

// Entry `t` of the tag table, hung into the tag-name tree of the entries before it.
void WriteTagEntry(unsigned char* h, const std::vector<MdxTagData>& tags, std::size_t t, uint32_t headerPage)
{
    const MdxTagData& tag = tags[t];
    unsigned char* e = h + kTagTableStart + t * kTagEntryLength;
    PutU32(e, headerPage);
    PutText(e + 4, tag.name, 10);
    e[15] = 0x10;
    e[19] = 2;
    e[20] = 'C';
    // Tag-name tree in creation order: left = lower name, right = higher or equal.
    if (t == 0)
        return;
    std::size_t node = 0;
    for (;;) {
        unsigned char* ne = h + kTagTableStart + node * kTagEntryLength;
        const int side = tag.name < tags[node].name ? 16 : 17;
        if (ne[side] == 0) {
            ne[side] = static_cast<unsigned char>(t + 1);
            e[18] = static_cast<unsigned char>(node + 1);
            return;
        }
        node = ne[side] - 1u;
    }
}

} // namespace

std::string BuildMdx(const std::string& tableBaseName, unsigned char languageId,
                     const std::vector<MdxTagData>& tags)
{
    unsigned char today[3];
    TodayBytes(today);
    // Blocks are counted first so the buffer is allocated once.
    std::string file(kHeaderPages * kPageSize + CountBlocks(tags) * kBlockLength, '\0');
    // Each tag is allocated its header block first and then its tree, so blocks lie in that order
    // within the file.
    BlockAllocator blocks(file);
    unsigned char* h = reinterpret_cast<unsigned char*>(file.data());
    WriteFileHeader(h, tableBaseName, languageId, tags.size(), today);
    for (std::size_t t = 0; t < tags.size(); ++t) {
        const TagShape shape = ShapeOf(tags[t]);
        const uint32_t headerPage = blocks.Allocate();
        const TagTree tree = WriteTagTree(blocks, tags[t], shape);
        WriteTagHeader(blocks.Block(headerPage), tags[t], shape, tree, today);
        WriteTagEntry(h, tags, t, headerPage);
    }
    // The next free page equals the file's page count. One tag with two node blocks gives 4 + 3 *
    // 2 = 10 pages, 5120 bytes.
    PutU32(h + 32, blocks.NextPage());
    return file;
}

} // namespace dbf_detail
