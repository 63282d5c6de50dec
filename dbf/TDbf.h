// TDbf: a dBase table (.dbf, version 0x02, character fields) with its dBase IV
// production index (.mdx). Typical use:
//   TDbf t;  t.SetFilePath("/data/");  t.SetTableName("Vostrel.dbf");  t.SetTableLevel(25);
//   t.FieldDefs().Clear();  t.FieldDefs().Add("Owner", 12, true);  ...;  t.CreateTable();
//   t.SetExclusive(true);  t.Open();  t.AddIndex("Owner", "Owner");  t.AddIndex("DateTime", "DateTime");
//   t.Append();  t.FieldByName("Owner").SetAsString("700062");  t.Post();
//   t.SetIndexName("DateTime");  for (t.First(); !t.Eof(); t.Next()) use(t.FieldByName("Owner").AsString());
//   t.Close();   // writes appended records still held back and the changed index tags
// A lazy grid uses VisibleCount() and RecordAt(k) (no cursor move) and watches ModificationCount().
// Record numbers (RecNo) are the 1-based physical numbers in the file; deleted records stay in the file
// and in RecordCount() but every scan skips them. Errors throw EDbfError with a readable message.
// The object is not thread-safe; one TDbf per table file.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class EDbfError : public std::runtime_error {
public:
    explicit EDbfError(const std::string& message)
        : std::runtime_error(message)
    {
    }
};

// Open() of a table that another open holds for sole access (another copy of a program).
class EDbfInUse : public EDbfError {
public:
    using EDbfError::EDbfError;
};

// Only the plain date-time mode exists: the table holds character fields only.
enum class TDateTimeHandling { dtDateTime };

enum class TDbfOpenMode {
    omNormal,     // Open fails when the table file is missing
    omAutoCreate, // Open creates a missing table file from FieldDefs (never replaces an existing one)
};

// AddIndex takes no options (plain ascending, non-unique character tags).
enum class TIndexOptions : unsigned { None = 0 };

struct TDbfFieldDef {
    std::string Name;      // as given; stored upper-case in the file
    uint16_t Size = 0;     // width in bytes, 1..254
    bool Required = false; // kept for the caller; a 0x02 table has no byte for it
};

class TDbfFieldDefs {
public:
    void Clear() { defs_.clear(); }
    void Add(const std::string& name, uint16_t size, bool required);
    int Count() const { return static_cast<int>(defs_.size()); }
    const TDbfFieldDef& Item(int i) const { return defs_.at(static_cast<std::size_t>(i)); }

private:
    std::vector<TDbfFieldDef> defs_;
};

class TDbf;

// A light handle on one field of the table's current record (or of the record being edited).
class TDbfField {
public:
    TDbfField(TDbf* table, int index)
        : table_(table),
          index_(index)
    {
    }
    std::string AsString() const;          // trailing blanks removed
    std::string_view AsStringView() const; // same bytes, no copy; valid until the cursor moves or a field is set
    void SetAsString(const std::string& value); // needs Edit/Append; cut to the width, never mid UTF-8 character
    const std::string& FieldName() const;
    int Size() const;
    int Index() const { return index_; }

private:
    TDbf* table_;
    int index_;
};

// Where a field lies in a record: `Offset` bytes after the deletion flag, `Width` bytes wide.
// A field of at most 16 bytes in a record of at least 16 is trimmed with one load of the 16
// record bytes from `Window` on (counted from the deletion flag); `Mask` marks its bytes there.
struct TDbfFieldSlice {
    uint32_t Offset = 0;
    uint32_t Width = 0;
    uint32_t Window = 0;
    uint32_t Mask = 0; // 0: no window
};

// The slice of a field, with its window when the record is long enough for one.
inline TDbfFieldSlice DbfFieldSlice(uint32_t offset, uint32_t width, uint32_t recordLength)
{
    TDbfFieldSlice f{offset, width, 0, 0};
    const uint32_t begin = 1 + offset, end = begin + width;
    if (width > 0 && width <= 16 && recordLength >= 16 && end <= recordLength) {
        f.Window = end >= 16 ? end - 16 : 0;
        f.Mask = ((1u << width) - 1u) << (begin - f.Window);
    }
    return f;
}

#if defined(__SSE2__)
// Bit i set where byte i of the 16 at p is not a blank.
inline uint32_t DbfNonBlanks16(const char* p)
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return ~static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')))) & 0xFFFFu;
}
#endif

// The bytes of a field without its trailing blanks. Fields are mostly blank at their end
// (names, roaming), so blanks are skipped 32 and then 16 or eight at a time.
inline std::string_view DbfTrimRight(const char* p, std::size_t width)
{
#if defined(__SSE2__)
    if (width >= 16) {
        std::size_t w = width;
        while (w >= 32) {
            const uint32_t marks = DbfNonBlanks16(p + w - 32) | DbfNonBlanks16(p + w - 16) << 16;
            if (marks != 0)
                return {p, w - 32 + static_cast<std::size_t>(std::bit_width(marks))};
            w -= 32;
        }
        if (w >= 16) {
            const uint32_t marks = DbfNonBlanks16(p + w - 16);
            if (marks != 0)
                return {p, w - 16 + static_cast<std::size_t>(std::bit_width(marks))};
            w -= 16;
        }
        // The rest lies in the field's first 16 bytes.
        const uint32_t marks = DbfNonBlanks16(p) & ((1u << w) - 1u);
        return {p, static_cast<std::size_t>(std::bit_width(marks))};
    }
#endif
    constexpr uint64_t kBlanks = 0x2020202020202020ULL;
    while (width >= 32) {
        uint64_t w[4];
        std::memcpy(w, p + width - 32, 32);
        if (((w[0] ^ kBlanks) | (w[1] ^ kBlanks) | (w[2] ^ kBlanks) | (w[3] ^ kBlanks)) != 0)
            break;
        width -= 32;
    }
    while (width >= 8) {
        uint64_t word;
        std::memcpy(&word, p + width - 8, 8);
        const uint64_t diff = word ^ kBlanks;
        if (diff != 0) {
            // The last byte of the field is the highest byte of a little-endian word.
            if constexpr (std::endian::native == std::endian::little)
                return {p, width - static_cast<std::size_t>(std::countl_zero(diff) / 8)};
            else
                return {p, width - static_cast<std::size_t>(std::countr_zero(diff) / 8)};
        }
        width -= 8;
    }
    while (width > 0 && p[width - 1] == ' ')
        --width;
    return {p, width};
}

// One record read without moving the cursor; valid until the next call on the table.
class TDbfRow {
public:
    TDbfRow() = default;
    TDbfRow(const TDbfFieldSlice* fields, int fieldCount, const char* bytes, uint32_t recNo)
        : fields_(fields),
          fieldCount_(fieldCount),
          bytes_(bytes),
          recNo_(recNo)
    {
    }
    bool Valid() const { return bytes_ != nullptr; }
    uint32_t RecNo() const { return recNo_; }
    // Trailing blanks removed; empty for a field the table does not have.
    std::string_view Field(int i) const
    {
        if (bytes_ == nullptr || i < 0 || i >= fieldCount_)
            return {};
        const TDbfFieldSlice& f = fields_[i];
        const char* p = bytes_ + 1 + f.Offset;
#if defined(__SSE2__)
        if (f.Mask != 0) {
            const uint32_t marks = DbfNonBlanks16(bytes_ + f.Window) & f.Mask;
            if (marks == 0)
                return {p, 0};
            return {p, static_cast<std::size_t>(std::bit_width(marks)) - (1 + f.Offset - f.Window)};
        }
#endif
        if constexpr (std::endian::native == std::endian::little) {
            // A narrow field (costs, seconds) is trimmed with one load of the eight record
            // bytes that end with it, the bytes before the field masked off.
            if (f.Width < 8 && 1 + f.Offset + f.Width >= 8) {
                uint64_t word;
                std::memcpy(&word, p + f.Width - 8, 8);
                const uint64_t diff = (word ^ 0x2020202020202020ULL) & (~0ULL << (8 * (8 - f.Width)));
                if (diff == 0)
                    return {p, 0};
                return {p, f.Width - static_cast<std::size_t>(std::countl_zero(diff) / 8)};
            }
        }
        return DbfTrimRight(p, f.Width);
    }
    std::string FieldAsString(int i) const
    {
        return std::string(Field(i));
    }

private:
    const TDbfFieldSlice* fields_ = nullptr;
    int fieldCount_ = 0;
    const char* bytes_ = nullptr;
    uint32_t recNo_ = 0;
};

// GCC drops __builtin_prefetch as dead code in some optimised contexts, so on x86 the
// instruction is spelled out.
inline void DbfPrefetchLine(const char* p)
{
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 %0" : : "m"(*p));
#else
    __builtin_prefetch(p);
#endif
}

// Asks for the `recordLength` bytes of the record at p ahead of reading them.
inline void DbfPrefetchRecord(const char* p, uint32_t recordLength)
{
    for (uint32_t at = 0; at < recordLength; at += 64)
        DbfPrefetchLine(p + at);
    DbfPrefetchLine(p + recordLength - 1);
}

// The rows of a table's current order, read without moving the cursor and without a call
// into the table per row. Valid while the table is neither changed, reordered nor closed.
class TDbfOrderView {
public:
    int64_t Count() const { return static_cast<int64_t>(count_); }
    TDbfRow Row(int64_t k) const
    {
        const uint32_t r = order_[k];
        const char* bytes = r > writtenCount_
            ? held_ + static_cast<std::size_t>(r - writtenCount_ - 1) * recordLength_
            : map_ + headerLength_ + static_cast<uint64_t>(r - 1) * recordLength_;
        return TDbfRow(fields_, fieldCount_, bytes, r);
    }
    uint32_t RecNo(int64_t k) const { return order_[k]; }
    // In a tag's order, the position of the first row whose key's first bytes sort after
    // `prefix`; -1 in physical order. Reads only the view, so threads may share it.
    int64_t PositionAfterKeyPrefix(std::string_view prefix) const;
    // Asks for row k's bytes ahead of reading them (nothing past the last row).
    void Prefetch(int64_t k) const
    {
        if (k >= Count())
            return;
        const uint32_t r = order_[k];
        if (r > writtenCount_)
            return;
        DbfPrefetchRecord(map_ + headerLength_ + static_cast<uint64_t>(r - 1) * recordLength_, recordLength_);
    }

private:
    friend class TDbf;
    const uint32_t* order_ = nullptr;
    std::size_t count_ = 0;
    const TDbfFieldSlice* fields_ = nullptr;
    int fieldCount_ = 0;
    const char* map_ = nullptr;
    const char* held_ = nullptr;
    const char* keys_ = nullptr; // the order's tag keys, record r's at (r - 1) * keyLength_
    uint32_t keyLength_ = 0;
    uint32_t writtenCount_ = 0;
    uint32_t headerLength_ = 0;
    uint32_t recordLength_ = 0;
};

class TDbf {
public:
    TDbf();
    ~TDbf(); // closes the table (posting a pending edit, writing changed index tags); never throws
    TDbf(const TDbf&) = delete;
    TDbf& operator=(const TDbf&) = delete;

    // --- where the files are -------------------------------------------------------------
    const std::string& FilePath() const { return filePath_; } // the directory, as set
    void SetFilePath(const std::string& directory);
    const std::string& TableName() const { return tableName_; }
    void SetTableName(const std::string& name);
    std::string FullTableFileName() const; // FilePath joined with TableName
    std::string IndexFileName() const;     // the .mdx beside the table: table name with extension ".mdx"
    int TableLevel() const { return tableLevel_; }
    void SetTableLevel(int level); // 25 (the only level written: version byte 0x02)
    TDbfFieldDefs& FieldDefs() { return fieldDefs_; }
    void SetDateTimeHandling(TDateTimeHandling) {} // only the plain mode exists
    TDbfOpenMode OpenMode() const { return openMode_; }
    void SetOpenMode(TDbfOpenMode mode) { openMode_ = mode; }

    // --- table life --------------------------------------------------------------------------
    // Writes a new empty table file from FieldDefs; refuses to replace an existing file, and a
    // read-only table refuses to create one.
    void CreateTable();
    bool Exclusive() const { return exclusive_; }
    void SetExclusive(bool value); // only while closed
    // Reads the table (a damaged or truncated file throws and is left as it is) and its .mdx.
    // Held for sole access and writable, Open puts an end marker right after the counted
    // records when it is not there, so readers that go by the marker and readers that go by
    // the count list the same records; whole records past the count (a killed command's, or
    // another program's; RecordsPastCount tells how many) are written to a table of their own
    // beside this one (RecordsPastCountFile), and only then cut off this file; when that table
    // cannot be written they stay behind the marker, and RecordsPastCountError says why; and
    // the temporaries that killed writes of the table's files left are removed. Padding that
    // older tools put past the records (end markers or zero bytes) is no record: it stays. Without
    // sole access, records past the count may be another holder's not yet counted: they are
    // left as they are. A counted record whose deletion flag is still the end marker (a kill
    // inside Commit) gets the flag the commit would have written. The header's reserved bytes
    // are written only to clear the note of a record the open gave its flag. Read-only, nothing
    // is written.
    // For the .mdx:
    // a stored tag is used only when it matches the records exactly, otherwise it is rebuilt;
    // a missing .mdx is rebuilt when its tags are known (from UpdateIndexDefs or AddIndex).
    // Open never writes the .mdx: tags it rebuilt are written by the next AddIndex, FlushIndex,
    // Flush or Close, so an index file that cannot be written never keeps the table shut.
    void Open();
    // Posts a pending edit, writes the records held back and the changed tags, and closes the
    // file. An index file that cannot be written does not keep the table open and throws
    // nothing: IndexWriteError says why.
    void Close();
    bool Active() const;
    // Opens the files without writing to them: no repair, no index written, no changes, and
    // a missing table is not created whatever the open mode.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value); // only while closed
    // Whole records the file held after the counted ones when it was opened: not part of the
    // table. Only an open that holds the table to itself (exclusive) and may write moves them
    // and cuts them off; another open leaves them to whoever holds the table. These three tell
    // of the last open that read the table, also after it closed or failed on a later step,
    // until the next one.
    int64_t RecordsPastCount() const;
    // The table file Open wrote them to, beside this one ("<name>-past-<stamp>.dbf"); empty
    // when there were none, the open did not move them, or it could not write them.
    const std::string& RecordsPastCountFile() const;
    // Why they could not be written (then they stay in the file, behind the end marker), or
    // could not be cut off the file once written; empty when all went well.
    const std::string& RecordsPastCountError() const;
    // The opens that read the table so far: a new number tells of a new report above.
    uint64_t OpenCount() const;

    // --- production index --------------------------------------------------------------------
    // Adds the tag (or brings it up to date with all records when it exists) and writes the
    // .mdx at once when it changed or is missing.
    void AddIndex(const std::string& tagName, const std::string& expression,
                  TIndexOptions options = TIndexOptions::None);
    // The same for several tags (name, field), the .mdx written at most once for all of them.
    void AddIndexes(const std::vector<std::pair<std::string, std::string>>& tagsAndExpressions);
    // Drops every tag (also those of other programs) and builds the given ones anew from the
    // records, then writes the .mdx once. When the file cannot be written the new tags still
    // serve the table's orders, and the error is thrown.
    void RebuildIndexes(const std::vector<std::pair<std::string, std::string>>& tagsAndExpressions);
    // Why the last write of the .mdx failed (its file name and reason); empty after a write
    // that succeeded and at Open.
    const std::string& IndexWriteError() const;
    void UpdateIndexDefs(); // reads the tag list from the .mdx (a broken file gives none)
    void ClearIndexDefs();
    int IndexDefsCount() const;
    std::string IndexDefName(int i) const; // tag name as stored (upper case)
    void FlushIndex();                     // writes the .mdx now if tags changed since last written
    const std::string& IndexName() const { return indexName_; }
    void SetIndexName(const std::string& tagName); // "" = physical order; while closed, applied at Open
    std::string IndexFieldNames() const;
    void SetIndexFieldNames(const std::string& fieldName); // "" = physical order

    // --- cursor ------------------------------------------------------------------------------
    void First();
    void Next();
    void Last(); // positions on the last record and sets Eof, as dBase components do
    bool Eof() const;
    int64_t RecordCount() const;  // records in the file, deleted ones included
    int64_t RecNo() const;        // physical number of the current record, 0 when there is none
    int64_t VisibleCount();       // records not deleted (the rows of the current order)
    int64_t Position();           // 0-based position of the current record in the current order, -1 if none
    void GoToPosition(int64_t k); // moves the cursor to row k of the current order
    TDbfRow RecordAt(int64_t k);  // row k of the current order without moving the cursor
    // In a tag's order, the position of the first row whose key's first bytes sort after
    // `prefix` (so every row before it has a key that begins with `prefix` or sorts before);
    // -1 in physical order.
    int64_t PositionAfterKeyPrefix(std::string_view prefix);
    // The current order as a view (posts a pending edit first and maps every written record).
    TDbfOrderView OrderView();
    uint64_t ModificationCount() const { return modificationCount_; } // changes on every change of data or order

    // --- changing records --------------------------------------------------------------------
    void Append();  // starts a new blank record; Post stores it at the end of the file
    void Edit();    // makes the current record changeable
    void Post();    // stores the pending record (no-op when nothing is pending); appended
                    // records reach the disk in batches behind the end marker that stays
                    // after the counted records, and the header count naming them follows
                    // at Commit, Flush or Close
    void Delete();  // marks the current record deleted; the cursor moves to the following row
    void Refresh(); // drops the record map and re-reads the order
    // Writes appended records still held back (they go to disk in batches) and changed tags.
    // Close does this too; other programs reading the files meanwhile call for it.
    void Flush();
    // Ends a command: writes the records held back, syncs them, writes the header count that
    // names them, puts the first new record's deletion flag over the old end marker and syncs
    // again, so that neither a kill nor a power loss afterwards loses them; a command without
    // appends needs only the last sync. The .mdx may lag behind: it
    // is checked at the next Open. Until then (or a Flush, FlushIndex or Close) the header keeps
    // its count: a crash in the middle of a command leaves the table as it was before it.
    void Commit();

    // --- fields ------------------------------------------------------------------------------
    TDbfField FieldByName(const std::string& name); // case-insensitive; throws when unknown
    TDbfField Fields(int i);
    int FieldCount() const;
    const std::string& FieldName(int i) const;
    int FieldSize(int i) const;
    int FieldIndex(const std::string& name) const; // -1 when unknown
    std::string_view FieldView(int i) const;       // current record, trailing blanks removed, no copy
    TDbfRow CurrentRow() const;                    // current record (or the one being edited), read once

private:
    friend class TDbfField;
    struct Impl;
    std::unique_ptr<Impl> d_;

    void LoadStoredTags();                      // part of Open
    void RemoveStaleTemporariesOfTable() const; // part of Open, while holding the table

    std::string filePath_;
    std::string tableName_;
    int tableLevel_ = 25;
    TDbfFieldDefs fieldDefs_;
    TDbfOpenMode openMode_ = TDbfOpenMode::omNormal;
    bool exclusive_ = false;
    bool readOnly_ = false;
    std::string indexName_;
    uint64_t modificationCount_ = 0;
};

// Cuts a text to at most `width` bytes; when the text is valid UTF-8 the cut never splits a character.
std::string DbfCutToWidth(std::string_view text, std::size_t width);
