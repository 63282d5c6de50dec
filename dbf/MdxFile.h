// The dBase IV production index (.mdx): reading its tag list, walking a tag's B-tree in
// key order, and writing a whole file from sorted tags in one pass.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dbf_detail {

struct MdxTagDef {
    std::string name;       // upper case, as stored
    std::string expression; // as stored (a field name for our tags)
};

class MdxReader {
public:
    // Takes the whole file. False when the header or tag table is not a usable .mdx.
    bool Parse(std::string bytes);
    const std::vector<MdxTagDef>& Tags() const { return defs_; }
    // Walks tag i in key order, appending record numbers and pointers to their key bytes
    // (valid while this reader lives). False when the tree is damaged in any way.
    bool Walk(std::size_t i, std::vector<uint32_t>& recNos, std::vector<const char*>& keys,
              uint16_t& keyLength) const;

private:
    struct TagInfo {
        uint32_t headerPage = 0;
        uint32_t root = 0;
        uint16_t keyLength = 0;
        uint16_t maxKeys = 0;
        uint16_t itemLength = 0;
        bool usable = false;
    };
    const unsigned char* Block(uint32_t page) const;

    std::string bytes_;
    uint32_t blockLength_ = 0;
    std::vector<MdxTagDef> defs_;
    std::vector<TagInfo> info_;
};

struct MdxTagData {
    std::string name;       // upper case, at most 10 characters
    std::string expression; // upper case
    uint16_t keyLength = 0;
    const std::vector<uint32_t>* order = nullptr; // record numbers in key order
    const char* keys = nullptr;                   // key of record r at (r - 1) * keyLength
};

// Builds the bytes of a complete .mdx holding the given tags (bulk build: full leaves,
// interior levels above them, root last).
std::string BuildMdx(const std::string& tableBaseName, unsigned char languageId,
                     const std::vector<MdxTagData>& tags);

} // namespace dbf_detail
