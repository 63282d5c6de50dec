#include "dbf/TDbf.h"

#include "dbf/DbfBytes.h"
#include "dbf/MdxFile.h"
#include "dbf/PastRecords.h"
#include "util/FileReplace.h"
#include "util/Paths.h"
#include "util/Searching.h"
#include "util/TextFiles.h"
#include "util/Utf8Text.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

using namespace dbf_detail;

namespace {

constexpr unsigned char kVersionFoxBase = 0x02;
constexpr unsigned char kLanguageWindows1251 = 0xC9;
constexpr unsigned char kHeaderTerminator = 0x0D;
constexpr std::size_t kMaxFieldName = 10;
constexpr std::size_t kPrefetchAhead = 32;               // records a walk asks for ahead of itself
constexpr std::size_t kAppendBatchBytes = 256 * 1024;    // appended records written together
constexpr std::size_t kBulkChunkBytes = 4 * 1024 * 1024; // whole-file passes
constexpr uint64_t kPageBytes = 4096;
constexpr uint64_t kMapAheadChunk = 1024 * 1024; // mapped ahead of a scan at a time
constexpr unsigned kMapAheadThreads = 4;
constexpr int kMadvPopulateRead = 22; // MADV_POPULATE_READ, Linux 5.14

const std::string kNoName;

// A table without a path lives in the working directory.
std::string TablePath(const std::string& dir, const std::string& name)
{
    return dir.empty() ? name : JoinPath(dir, name);
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

namespace {

std::size_t CutLength(std::string_view text, std::size_t width)
{
    if (text.size() <= width)
        return text.size();
    std::size_t cut = width;
    if (IsUtf8Text(text))
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
    return cut;
}

} // namespace

std::string DbfCutToWidth(std::string_view text, std::size_t width)
{
    return std::string(text.substr(0, CutLength(text, width)));
}

// ---------------------------------------------------------------------------------------------

struct FieldInfo {
    std::string name; // upper case as stored
    uint32_t width = 0;
    uint32_t offset = 0; // inside the record, after the deletion flag
};

// What a table file's header says; while the table is open, `count` goes on with the appends.
struct TableLayout {
    unsigned char version = kVersionFoxBase;
    unsigned char languageId = kLanguageWindows1251;
    bool productionFlag = false;
    uint32_t headerLength = 0;
    uint32_t recordLength = 0;
    uint32_t count = 0;
    uint32_t flagNote = 0; // the record the header notes as deleted (see kFlagNoteAt), 0 = none
    std::vector<FieldInfo> fields;

    uint64_t RecordsEnd() const { return headerLength + static_cast<uint64_t>(count) * recordLength; }
};

// What Open takes from the file.
struct TableHeader : TableLayout {
    uint64_t fileSize = 0;
};

namespace {

[[noreturn]] void FailOpen(const std::string& path, const std::string& why)
{
    throw EDbfError("Cannot open table file " + path + ": " + why);
}

// Runs one step of an open; what it throws fails the open with its text.
template <class Step>
void OpenStep(const std::string& path, Step step)
{
    try {
        step();
    } catch (const EDbfError& e) {
        FailOpen(path, e.what());
    }
}

// Descriptors run up to the terminator; some writers leave spare bytes after it.
std::vector<FieldInfo> ReadFieldDescriptors(const std::vector<unsigned char>& header, uint32_t backlink,
                                            const std::string& path)
{
    const uint64_t headerLength = header.size();
    uint32_t fieldCount = 0;
    while (32 + 32 * (fieldCount + 1) + 1 + backlink <= headerLength
           && header[32 + 32 * fieldCount] != kHeaderTerminator)
        ++fieldCount;
    if (fieldCount == 0 || header[32 + 32 * fieldCount] != kHeaderTerminator)
        FailOpen(path, "the header is damaged (no field list terminator)");
    std::vector<FieldInfo> fields;
    uint32_t offset = 0;
    for (uint32_t i = 0; i < fieldCount; ++i) {
        const unsigned char* fdsc = header.data() + 32 + 32 * i;
        FieldInfo f;
        for (int k = 0; k < 11 && fdsc[k] != 0; ++k) {
            if (fdsc[k] <= 0x20 || fdsc[k] > 0x7E)
                FailOpen(path, "the header is damaged (bad field name)");
            f.name.push_back(static_cast<char>(fdsc[k]));
        }
        f.name = AsciiUpper(f.name);
        const unsigned char type = fdsc[11];
        if (f.name.empty() || std::strchr("CNFDL", type) == nullptr || type == 0)
            FailOpen(path,
                     "the header is damaged or holds an unsupported field (field " + std::to_string(i + 1) + ")");
        f.width = fdsc[16];
        if (type == 'C')
            f.width |= static_cast<uint32_t>(fdsc[17]) << 8; // FoxPro wide character fields
        if (f.width == 0)
            FailOpen(path, "the header is damaged (field " + f.name + " has width 0)");
        f.offset = offset;
        offset += f.width;
        fields.push_back(std::move(f));
    }
    return fields;
}

// The header of the open table file `fd`, checked against the file's size.
TableHeader ReadTableHeader(int fd, const std::string& path)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        FailOpen(path, ErrnoText(errno));
    if (!S_ISREG(st.st_mode))
        FailOpen(path, "not a regular file");
    TableHeader t;
    t.fileSize = static_cast<uint64_t>(st.st_size);
    if (t.fileSize < 32)
        FailOpen(path, "the file is too short to be a dBase table");
    unsigned char h[32];
    OpenStep(path, [&] { PReadExact(fd, h, 32, 0, path); });
    t.version = h[0];
    uint32_t backlink = 0;
    if (t.version == 0x30 || t.version == 0x31 || t.version == 0x32)
        backlink = 263;
    else if (t.version != 0x02 && t.version != 0x03)
        FailOpen(path, "not a dBase table (unknown version byte " + std::to_string(t.version) + ")");
    t.count = GetU32(h + 4);
    t.headerLength = GetU16(h + 8);
    t.recordLength = GetU16(h + 10);
    t.languageId = h[29];
    t.productionFlag = (h[28] & 1) != 0;
    if (h[kFlagNoteAt + 4] == static_cast<unsigned char>(kDeleted))
        t.flagNote = GetU32(h + kFlagNoteAt);
    if (t.headerLength < 32 + 32 + 1 + backlink || t.headerLength > t.fileSize)
        FailOpen(path, "the header is damaged (header length " + std::to_string(t.headerLength) + ")");
    std::vector<unsigned char> header(t.headerLength);
    OpenStep(path, [&] { PReadExact(fd, header.data(), t.headerLength, 0, path); });
    t.fields = ReadFieldDescriptors(header, backlink, path);
    if (t.recordLength != t.fields.back().offset + t.fields.back().width + 1)
        FailOpen(path, "the header is damaged (record length does not match the fields)");
    if (t.fileSize < t.RecordsEnd())
        FailOpen(path,
                 "the file is shorter than its header claims (" + std::to_string(t.count)
                     + " records); it may be truncated");
    return t;
}

int OpenTableFile(const std::string& path, bool readOnly)
{
    const int fd = ::open(path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0)
        throw EDbfError("Cannot open table file " + path + ": " + ErrnoText(errno));
    return fd;
}

// Keeps other programs that lock the file out while the table is open.
void LockTableFile(int fd, const std::string& path)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return;
    const int error = errno;
    if (error == EWOULDBLOCK)
        throw EDbfInUse("Cannot open table file " + path + ": it is in use by another program");
    FailOpen(path, ErrnoText(error));
}

// The deletion flag of record `recNo` while its slot still holds the end marker: the first
// record a command appended, until its commit writes the flag over the marker (or the command
// was killed before). The command notes that record's deletion in the header, by its number:
// neither a note that names another record nor bytes that others left past the count decide it.
char FirstNewRecordFlag(const TableLayout& t, uint32_t recNo)
{
    return t.flagNote != 0 && t.flagNote == recNo ? kDeleted : kActive;
}

} // namespace

// One index tag held in memory while the table is open: the key of every record and the
// record numbers in key order. Appended or re-keyed records wait in `pending` until an
// ordered walk needs them, so an append loop costs no reordering per record.
struct Tag {
    std::string name;       // upper case
    std::string expression; // upper case field name
    int field = -1;
    uint32_t keyLength = 0;
    std::vector<char> keys;        // key of record r at (r - 1) * keyLength
    std::vector<uint32_t> sorted;  // record numbers in (key, record number) order
    std::vector<uint32_t> pending; // not yet merged into `sorted`

    const char* Key(uint32_t recNo) const { return keys.data() + static_cast<std::size_t>(recNo - 1) * keyLength; }
    bool Less(uint32_t a, uint32_t b) const
    {
        const int c = std::memcmp(Key(a), Key(b), keyLength);
        return c < 0 || (c == 0 && a < b);
    }
    void Settle()
    {
        if (pending.empty())
            return;
        if (pending.size() > sorted.size() / 8) {
            // Mostly new records (a big import): one full sort beats sorting them by memcmp.
            SortAll(static_cast<uint32_t>(keys.size() / keyLength));
            return;
        }
        auto less = [this](uint32_t a, uint32_t b) { return Less(a, b); };
        std::sort(pending.begin(), pending.end(), less);
        const std::size_t mid = sorted.size();
        sorted.insert(sorted.end(), pending.begin(), pending.end());
        pending.clear();
        if (mid > 0 && !Less(sorted[mid - 1], sorted[mid]))
            std::inplace_merge(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(mid), sorted.end(),
                               less);
    }
    // Sorts all records 1..count. The first 16 key bytes go into two integers so most
    // comparisons are integer compares; longer keys settle ties on the rest of the bytes.
    void SortAll(uint32_t count)
    {
        struct Item {
            uint64_t high, low;
            uint32_t recNo;
        };
        auto load = [this](const char* key, uint32_t from) {
            uint64_t v = 0;
            for (uint32_t i = from; i < from + 8; ++i)
                v = (v << 8) | (i < keyLength ? static_cast<unsigned char>(key[i]) : 0u);
            return v;
        };
        std::vector<Item> items(count);
        for (uint32_t r = 1; r <= count; ++r)
            items[r - 1] = {load(Key(r), 0), load(Key(r), 8), r};
        std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            if (a.high != b.high)
                return a.high < b.high;
            if (a.low != b.low)
                return a.low < b.low;
            return a.recNo < b.recNo;
        });
        sorted.resize(count);
        for (uint32_t i = 0; i < count; ++i)
            sorted[i] = items[i].recNo;
        pending.clear();
        if (keyLength <= 16)
            return;
        auto less = [this](uint32_t a, uint32_t b) { return Less(a, b); };
        for (std::size_t begin = 0; begin < items.size();) {
            std::size_t end = begin + 1;
            while (end < items.size() && items[end].high == items[begin].high
                   && items[end].low == items[begin].low)
                ++end;
            if (end - begin > 1)
                std::sort(sorted.begin() + static_cast<std::ptrdiff_t>(begin),
                          sorted.begin() + static_cast<std::ptrdiff_t>(end), less);
            begin = end;
        }
    }
};

namespace {

// Takes the stored order of `tag` from the index file when it is exactly what a rebuild would
// give: every record once, each with its key, in (key, record number) order.
bool TakeStoredOrder(const MdxReader& reader, Tag& tag, uint32_t count)
{
    std::size_t at = 0;
    while (at < reader.Tags().size() && !EqualsNoCase(reader.Tags()[at].name, tag.name))
        ++at;
    std::vector<uint32_t> recNos;
    std::vector<const char*> keys;
    uint16_t keyLength = 0;
    if (!reader.Walk(at, recNos, keys, keyLength) || keyLength != tag.keyLength || recNos.size() != count)
        return false;
    std::vector<unsigned char> seen(count, 0);
    for (std::size_t i = 0; i < recNos.size(); ++i) {
        const uint32_t r = recNos[i];
        if (r == 0 || r > count || seen[r - 1] || std::memcmp(keys[i], tag.Key(r), tag.keyLength) != 0)
            return false;
        seen[r - 1] = 1;
    }
    for (std::size_t i = 1; i < recNos.size(); ++i)
        if (!tag.Less(recNos[i - 1], recNos[i]))
            return false;
    tag.sorted = std::move(recNos);
    return true;
}

} // namespace

enum class State { Browse, Edit, Insert };

struct TDbf::Impl : TableLayout {
    int fd = -1;
    std::string path;
    std::vector<TDbfFieldSlice> slices; // the fields' places, for rows read without the cursor
    std::vector<unsigned char> deleted; // per record, 1 = marked deleted
    bool headerDateWritten = false;
    uint64_t recordsPastCount = 0; // whole records found after the counted ones at Open
    PastRecords pastRecords;       // where Open put them
    uint64_t openCount = 0;        // opens that read the table, see OpenCount

    // Index tags (defs survive Close, like the component's index definitions).
    std::vector<MdxTagDef> indexDefs;
    std::vector<Tag> tags; // while open, one per usable def, same order
    bool indexDirty = false;
    std::string indexError; // why the last write of the .mdx failed
    int orderTag = -1;      // -1 = physical order

    // Current order of visible records, built on demand.
    std::vector<uint32_t> order;
    bool orderValid = false;

    // Cursor.
    uint32_t current = 0; // record number, 0 = none
    bool eof = true;
    State state = State::Browse;
    std::vector<char> editBuffer;

    // Position of `current` in `order` while both are unchanged (-1 = look it up).
    int64_t position = -1;

    // Appended records not yet written: records writtenCount + 1 .. count. They go to disk in
    // batches; the header names them (headerCount) only when a command ends or the table
    // closes, after a sync, so a crash never leaves a count that names records not on disk.
    // Until then the first byte of record headerCount + 1 on disk is the end marker, and its
    // deletion flag is kept in `deleted` and, when deleted, in the header's note.
    std::vector<char> appendBuffer;
    uint32_t writtenCount = 0;
    uint32_t headerCount = 0; // the record count the header on disk holds
    bool unsynced = false;    // written since the last sync

    // Written records are read through a read-only shared map of the file: a walk in any
    // order reads each page from the disk at most once, and writes made with pwrite show
    // through it at once. The map grows when the records outgrow it.
    const char* map = nullptr;
    std::size_t mapSize = 0;
    bool populated = false; // MapAheadOfScan ran on this map
    std::vector<std::thread> mappers;
    std::atomic<bool> stopMapping{false};
    std::atomic<uint64_t> nextChunk{0};

    // An open that fails leaves the table closed: the descriptor it took is closed again.
    class OpenGuard {
    public:
        OpenGuard(Impl& d, int fd)
            : d_(d)
        {
            d_.fd = fd;
        }
        ~OpenGuard()
        {
            if (kept_)
                return;
            d_.Unmap();
            ::close(d_.fd);
            d_.fd = -1;
        }
        OpenGuard(const OpenGuard&) = delete;
        OpenGuard& operator=(const OpenGuard&) = delete;
        void Keep() { kept_ = true; }

    private:
        Impl& d_;
        bool kept_ = false;
    };

    // The state of the file just opened: its header's fields and counts, no tags, no order,
    // no cursor, nothing held back.
    void TakeHeader(const std::string& filePath, TableHeader&& header)
    {
        path = filePath;
        static_cast<TableLayout&>(*this) = std::move(header);
        writtenCount = count;
        headerCount = count;
        unsynced = false;
        appendBuffer.clear();
        slices.clear();
        for (const FieldInfo& f : fields)
            slices.push_back(DbfFieldSlice(f.offset, f.width, recordLength));
        deleted.assign(count, 0);
        headerDateWritten = false;
        tags.clear();
        indexDirty = false;
        orderTag = -1;
        InvalidateOrder();
        current = 0;
        eof = true;
        state = State::Browse;
        editBuffer.assign(recordLength, ' ');
        Unmap();
    }

    // The production index's tag list if the file parses (`reader` then holds the file),
    // otherwise the tags known from before. Returns whether it parsed.
    bool TakeTagList(const std::string& mdxPath, MdxReader& reader)
    {
        bool readable = false;
        if (FileExists(mdxPath)) {
            try {
                readable = reader.Parse(ReadWholeFile(mdxPath));
            } catch (const EDbfError&) {
                readable = false;
            }
        }
        if (readable)
            indexDefs = reader.Tags();
        else
            indexDirty = !indexDefs.empty();
        for (const MdxTagDef& def : indexDefs) {
            const int field = FieldIndex(def.expression);
            if (field < 0) {
                indexDirty = true; // a tag we cannot keep up to date is dropped
                continue;
            }
            Tag tag;
            tag.name = AsciiUpper(def.name);
            tag.expression = AsciiUpper(def.expression);
            tag.field = field;
            tag.keyLength = fields[static_cast<std::size_t>(field)].width;
            tag.keys.resize(static_cast<std::size_t>(count) * tag.keyLength);
            tags.push_back(std::move(tag));
        }
        return readable;
    }

    // One pass over the records: deletion flags and the keys of every tag.
    void ReadFlagsAndKeys(bool writable)
    {
        std::vector<uint32_t> flaggedAsEnd;
        ForEachRecord([&](uint32_t r, const char* rec) {
            deleted[r - 1] = rec[0] == kDeleted ? 1 : 0;
            if (rec[0] == static_cast<char>(kEndOfFile))
                flaggedAsEnd.push_back(r);
            for (Tag& tag : tags)
                std::memcpy(tag.keys.data() + static_cast<std::size_t>(r - 1) * tag.keyLength,
                            rec + 1 + fields[static_cast<std::size_t>(tag.field)].offset, tag.keyLength);
        });
        // A kill between Commit's count and flag leaves the end marker in a counted record's
        // flag: readers that stop at it would end the table there. The record was synced
        // before the count named it; it gets the flag the commit would have written.
        if (flaggedAsEnd.empty())
            return;
        const uint32_t first = flaggedAsEnd.front();
        deleted[first - 1] = FirstNewRecordFlag(*this, first) == kDeleted ? 1 : 0;
        if (!writable)
            return;
        for (uint32_t r : flaggedAsEnd) {
            const char flag = deleted[r - 1] ? kDeleted : kActive;
            PWriteExact(fd, &flag, 1, RecordOffset(r), path);
        }
        Sync();
        // A note of that record goes once its flag is on disk. Header bytes that name another
        // record may be another program's: they stay until a command of ours writes.
        if (flagNote == first) {
            ClearFlagNote();
            Sync();
        }
    }

    uint64_t RecordOffset(uint32_t recNo) const
    {
        return headerLength + static_cast<uint64_t>(recNo - 1) * recordLength;
    }

    const char* Fetch(uint32_t recNo)
    {
        if (recNo > writtenCount)
            return appendBuffer.data() + static_cast<std::size_t>(recNo - writtenCount - 1) * recordLength;
        const uint64_t at = RecordOffset(recNo);
        if (at + recordLength > mapSize)
            MapRecords(at + recordLength);
        return map + at;
    }
    // Maps at least `needed` bytes of the file, with room for appends that follow.
    void MapRecords(uint64_t needed)
    {
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            throw EDbfError("Cannot read table file " + path + ": " + ErrnoText(errno));
        if (static_cast<uint64_t>(st.st_size) < needed)
            throw EDbfError("Table file " + path + " ends before its records do");
        // Pages past the end of the file are never touched: only written records are read.
        const uint64_t size = std::max<uint64_t>(needed, static_cast<uint64_t>(st.st_size) + st.st_size / 4);
        if (size > SIZE_MAX)
            throw EDbfError("Table file " + path + " is too large to read");
        void* p = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_SHARED, fd, 0);
        if (p == MAP_FAILED)
            throw EDbfError("Cannot read table file " + path + ": " + ErrnoText(errno));
        Unmap();
        map = static_cast<const char*>(p);
        mapSize = static_cast<std::size_t>(size);
    }
    // Maps the pages of all written records in helper threads, ahead of a scan that is about
    // to read them: the scan then finds its pages mapped instead of faulting on each group
    // of them itself. The threads take the file's chunks in turn from its start, where a scan
    // begins. Once per map.
    void MapAheadOfScan()
    {
        if (populated || writtenCount == 0)
            return;
        const uint64_t end = RecordOffset(writtenCount + 1);
        if (end > mapSize)
            MapRecords(end);
        populated = true;
        const uint64_t begin = headerLength / kPageBytes * kPageBytes;
        stopMapping.store(false, std::memory_order_relaxed);
        nextChunk.store(begin, std::memory_order_relaxed);
        const unsigned threads = std::clamp(std::thread::hardware_concurrency() / 2, 1u, kMapAheadThreads);
        for (unsigned i = 0; i < threads; ++i) {
            try {
                mappers.emplace_back([this, end] {
                    while (!stopMapping.load(std::memory_order_relaxed)) {
                        const uint64_t at = nextChunk.fetch_add(kMapAheadChunk, std::memory_order_relaxed);
                        if (at >= end)
                            break;
                        ::madvise(const_cast<char*>(map) + at,
                                  static_cast<std::size_t>(std::min(kMapAheadChunk, end - at)), kMadvPopulateRead);
                    }
                });
            } catch (const std::system_error&) {
                break; // fewer helpers; the scan maps what is left itself
            }
        }
    }
    ~Impl() { StopMapping(); }
    void StopMapping()
    {
        stopMapping.store(true, std::memory_order_relaxed);
        for (std::thread& t : mappers)
            t.join();
        mappers.clear();
    }
    void Unmap()
    {
        StopMapping();
        populated = false;
        if (map != nullptr)
            ::munmap(const_cast<char*>(map), mapSize);
        map = nullptr;
        mapSize = 0;
    }
    // Keeps buffered copies equal to what was written for record `recNo` (the map sees the file).
    void UpdateCopies(uint32_t recNo, std::size_t at, const char* bytes, std::size_t size)
    {
        if (recNo > writtenCount)
            std::memcpy(appendBuffer.data() + static_cast<std::size_t>(recNo - writtenCount - 1) * recordLength
                            + at,
                        bytes, size);
    }
    // Asks for the record at `pos` in the order ahead of the walk: in tag order the records lie
    // scattered over the file, where the processor cannot guess what comes next.
    void Prefetch(std::size_t pos) const
    {
        if (pos >= order.size())
            return;
        const uint32_t r = order[pos];
        if (r > writtenCount)
            return;
        const uint64_t at = RecordOffset(r);
        if (at + recordLength > mapSize)
            return;
        DbfPrefetchRecord(map + at, recordLength);
    }

    // Writes the held-back records and an end marker after them. The header count stays as it
    // was, and so does the end marker after the counted records: the first batch of a command
    // leaves the first byte of its first record, so readers that stop at the marker list what
    // readers going by the count list, also after a kill. FlushAppends names the records.
    void WriteHeldRecords()
    {
        if (writtenCount == count)
            return;
        const std::size_t skip = writtenCount == headerCount ? 1 : 0;
        // A note left by a command that was killed names the slot the first batch fills: it
        // goes before the records do.
        if (skip == 1 && flagNote != 0) {
            ClearFlagNote();
            Sync();
        }
        const std::size_t records = appendBuffer.size();
        appendBuffer.push_back(static_cast<char>(kEndOfFile));
        unsynced = true;
        try {
            PWriteExact(fd, appendBuffer.data() + skip, appendBuffer.size() - skip,
                        RecordOffset(writtenCount + 1) + skip, path);
        } catch (...) {
            appendBuffer.resize(records);
            throw;
        }
        writtenCount = count;
        appendBuffer.clear();
    }
    // Writes over bytes of a written record, from byte `at` of it. The first record past the
    // header count keeps the end marker in its first byte until FlushAppends; when it is
    // deleted, the header notes it (see FirstNewRecordFlag).
    void WriteRecordBytes(uint32_t recNo, std::size_t at, const char* bytes, std::size_t size)
    {
        if (recNo == headerCount + 1 && at == 0) {
            if (bytes[0] == kDeleted && flagNote != recNo) {
                unsigned char note[kFlagNoteSize];
                PutU32(note, recNo);
                note[4] = static_cast<unsigned char>(kDeleted);
                unsynced = true;
                PWriteExact(fd, note, sizeof note, kFlagNoteAt, path);
                flagNote = recNo;
            }
            ++at;
            ++bytes;
            --size;
        }
        if (size == 0)
            return;
        unsynced = true;
        PWriteExact(fd, bytes, size, RecordOffset(recNo) + at, path);
    }
    void Sync()
    {
        if (::fdatasync(fd) != 0)
            throw EDbfError("Cannot write table file " + path + ": " + ErrnoText(errno));
        unsynced = false;
    }
    void ClearFlagNote()
    {
        const unsigned char zeros[kFlagNoteSize] = {};
        unsynced = true;
        PWriteExact(fd, zeros, sizeof zeros, kFlagNoteAt, path);
        flagNote = 0;
    }
    // Writes the held-back records, then the header count that names them, then the first new
    // record's deletion flag over the old end marker. The sync before keeps a power loss from
    // leaving a count that names records not yet on disk. A kill between the last two writes
    // leaves a counted record flagged with the marker; Open gives it its flag, from the
    // header's note when the record is deleted. The note goes once the flag is on disk.
    void FlushAppends()
    {
        WriteHeldRecords();
        if (headerCount == count)
            return;
        if (unsynced)
            Sync();
        unsigned char bytes[7];
        TodayBytes(bytes);
        PutU32(bytes + 3, count);
        unsynced = true;
        PWriteExact(fd, bytes, sizeof bytes, 1, path);
        headerDateWritten = true;
        const char flag = deleted[headerCount] ? kDeleted : kActive;
        PWriteExact(fd, &flag, 1, RecordOffset(headerCount + 1), path);
        headerCount = count;
        if (flagNote != 0) {
            Sync();
            ClearFlagNote();
        }
    }

    // Reads every record once in large chunks, handing each to `visit(recNo, bytes)`.
    template <class Visit>
    void ForEachRecord(Visit visit)
    {
        FlushAppends();
        const uint32_t perChunk = static_cast<uint32_t>(std::max<std::size_t>(1, kBulkChunkBytes / recordLength));
        std::vector<char> buf;
        for (uint32_t first = 1; first <= count; first += perChunk) {
            const uint32_t n = std::min(perChunk, count - first + 1);
            buf.resize(static_cast<std::size_t>(n) * recordLength);
            PReadExact(fd, buf.data(), buf.size(), RecordOffset(first), path);
            for (uint32_t i = 0; i < n; ++i)
                visit(first + i, buf.data() + static_cast<std::size_t>(i) * recordLength);
        }
    }

    void TouchHeaderDate()
    {
        if (headerDateWritten)
            return;
        unsigned char bytes[3];
        TodayBytes(bytes);
        unsynced = true;
        PWriteExact(fd, bytes, sizeof bytes, 1, path);
        headerDateWritten = true;
    }

    int FieldIndex(std::string_view name) const
    {
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (EqualsNoCase(fields[i].name, name))
                return static_cast<int>(i);
        return -1;
    }
    int TagIndex(std::string_view name) const
    {
        for (std::size_t i = 0; i < tags.size(); ++i)
            if (EqualsNoCase(tags[i].name, name))
                return static_cast<int>(i);
        return -1;
    }

    void FillKeys(Tag& tag)
    {
        const FieldInfo& f = fields[static_cast<std::size_t>(tag.field)];
        tag.keys.resize(static_cast<std::size_t>(count) * tag.keyLength);
        ForEachRecord([&](uint32_t r, const char* rec) {
            std::memcpy(tag.keys.data() + static_cast<std::size_t>(r - 1) * tag.keyLength, rec + 1 + f.offset,
                        f.width);
        });
    }

    void EnsureOrder()
    {
        if (orderValid)
            return;
        order.clear();
        if (orderTag < 0) {
            order.reserve(count);
            for (uint32_t r = 1; r <= count; ++r)
                if (!deleted[r - 1])
                    order.push_back(r);
        } else {
            Tag& tag = tags[static_cast<std::size_t>(orderTag)];
            tag.Settle();
            order.reserve(tag.sorted.size());
            for (uint32_t r : tag.sorted)
                if (!deleted[r - 1])
                    order.push_back(r);
        }
        orderValid = true;
        position = -1;
    }
    void InvalidateOrder()
    {
        orderValid = false;
        position = -1;
    }
    // Position of the current record in the current order, or -1.
    int64_t CurrentPosition()
    {
        EnsureOrder();
        if (position < 0 || static_cast<std::size_t>(position) >= order.size()
            || order[static_cast<std::size_t>(position)] != current)
            position = PositionOf(current);
        return position;
    }
    void SetCurrent(int64_t pos)
    {
        position = pos;
        current = pos < 0 ? 0 : order[static_cast<std::size_t>(pos)];
    }
    // Position of `recNo` in the current order, or -1.
    int64_t PositionOf(uint32_t recNo)
    {
        if (recNo == 0 || recNo > count || deleted[recNo - 1])
            return -1;
        EnsureOrder();
        std::vector<uint32_t>::iterator it;
        if (orderTag < 0) {
            it = std::lower_bound(order.begin(), order.end(), recNo);
        } else {
            const Tag& tag = tags[static_cast<std::size_t>(orderTag)];
            it = std::lower_bound(order.begin(), order.end(), recNo,
                                  [&tag](uint32_t a, uint32_t b) { return tag.Less(a, b); });
        }
        if (it == order.end() || *it != recNo)
            return -1;
        return it - order.begin();
    }

    std::vector<MdxTagData> TagData()
    {
        std::vector<MdxTagData> out;
        for (Tag& tag : tags) {
            tag.Settle();
            out.push_back(
                {tag.name, tag.expression, static_cast<uint16_t>(tag.keyLength), &tag.sorted, tag.keys.data()});
        }
        return out;
    }
};

// ---------------------------------------------------------------------------------------------

void TDbfFieldDefs::Add(const std::string& name, uint16_t size, bool required)
{
    defs_.push_back({name, size, required});
}

std::string TDbfField::AsString() const
{
    return std::string(AsStringView());
}
std::string_view TDbfField::AsStringView() const
{
    return table_->FieldView(index_);
}
const std::string& TDbfField::FieldName() const
{
    return table_->FieldName(index_);
}
int TDbfField::Size() const
{
    return table_->FieldSize(index_);
}

void TDbfField::SetAsString(const std::string& value)
{
    TDbf::Impl& d = *table_->d_;
    if (d.fd < 0)
        throw EDbfError("Table is not open");
    if (d.state == State::Browse)
        throw EDbfError("Table is not in edit or append mode");
    if (index_ < 0 || index_ >= static_cast<int>(d.fields.size()))
        throw EDbfError("Field index out of range: " + std::to_string(index_));
    const FieldInfo& f = d.fields[static_cast<std::size_t>(index_)];
    const std::size_t n = CutLength(value, f.width);
    char* dst = d.editBuffer.data() + 1 + f.offset;
    std::memcpy(dst, value.data(), n);
    std::memset(dst + n, ' ', f.width - n);
}

// ---------------------------------------------------------------------------------------------

TDbf::TDbf()
    : d_(std::make_unique<Impl>())
{
}

TDbf::~TDbf()
{
    try {
        Close();
    } catch (...) {
        // A destructor must not throw; the file descriptor is released below in any case.
    }
    d_->Unmap();
    if (d_->fd >= 0)
        ::close(d_->fd);
}

static void RequireClosed(const TDbf& t, const char* what)
{
    if (t.Active())
        throw EDbfError(std::string("Cannot change ") + what + " while the table is open");
}

void TDbf::SetFilePath(const std::string& directory)
{
    RequireClosed(*this, "the file path");
    filePath_ = directory;
}

void TDbf::SetTableName(const std::string& name)
{
    RequireClosed(*this, "the table name");
    tableName_ = name;
}

std::string TDbf::FullTableFileName() const
{
    return TablePath(filePath_, tableName_);
}

std::string TDbf::IndexFileName() const
{
    std::string base = tableName_;
    const std::size_t dot = base.rfind('.');
    if (dot != std::string::npos)
        base.erase(dot);
    return TablePath(filePath_, base + ".mdx");
}

void TDbf::SetTableLevel(int level)
{
    RequireClosed(*this, "the table level");
    tableLevel_ = level;
}

void TDbf::SetExclusive(bool value)
{
    RequireClosed(*this, "the access mode");
    exclusive_ = value;
}

void TDbf::SetReadOnly(bool value)
{
    RequireClosed(*this, "the access mode");
    readOnly_ = value;
}

bool TDbf::Active() const
{
    return d_->fd >= 0;
}

int64_t TDbf::RecordsPastCount() const
{
    return static_cast<int64_t>(d_->recordsPastCount);
}

const std::string& TDbf::RecordsPastCountFile() const
{
    return d_->pastRecords.file;
}

const std::string& TDbf::RecordsPastCountError() const
{
    return d_->pastRecords.error;
}

uint64_t TDbf::OpenCount() const
{
    return d_->openCount;
}

static void RequireWritable(const TDbf& t)
{
    if (t.ReadOnly())
        throw EDbfError("The table is open read-only");
}

void TDbf::CreateTable()
{
    if (Active())
        throw EDbfError("Cannot create the table while it is open");
    if (readOnly_)
        throw EDbfError("Cannot create " + FullTableFileName() + ": the table is read-only");
    if (tableName_.empty())
        throw EDbfError("No table name given");
    if (tableLevel_ != 25)
        throw EDbfError("Unsupported table level " + std::to_string(tableLevel_) + " (only 25)");
    const int n = fieldDefs_.Count();
    if (n == 0)
        throw EDbfError("Cannot create a table without fields");
    if (n > 255)
        throw EDbfError("Too many fields");
    std::vector<std::string> names;
    uint32_t recordLength = 1;
    for (int i = 0; i < n; ++i) {
        const TDbfFieldDef& def = fieldDefs_.Item(i);
        std::string name = AsciiUpper(def.Name);
        if (name.empty() || name.size() > kMaxFieldName)
            throw EDbfError("Field name must have 1 to 10 characters: \"" + def.Name + "\"");
        for (char c : name)
            if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
                throw EDbfError("Field name may hold only letters, digits and '_': \"" + def.Name + "\"");
        if (std::find(names.begin(), names.end(), name) != names.end())
            throw EDbfError("Duplicate field name: \"" + def.Name + "\"");
        if (def.Size < 1 || def.Size > 254)
            throw EDbfError("Width of field " + name + " must be 1 to 254, not " + std::to_string(def.Size));
        names.push_back(name);
        recordLength += def.Size;
    }
    if (recordLength > 65535)
        throw EDbfError("Record is longer than 65535 bytes");

    const uint32_t headerLength = 32 + 32 * static_cast<uint32_t>(n) + 1;
    std::vector<unsigned char> bytes(headerLength + 1, 0);
    unsigned char* h = bytes.data();
    h[0] = kVersionFoxBase;
    TodayBytes(h + 1);
    PutU16(h + 8, headerLength);
    PutU16(h + 10, recordLength);
    h[29] = kLanguageWindows1251;
    uint32_t displacement = 1;
    for (int i = 0; i < n; ++i) {
        unsigned char* fd = h + 32 + 32 * i;
        std::memcpy(fd, names[static_cast<std::size_t>(i)].data(), names[static_cast<std::size_t>(i)].size());
        fd[11] = 'C';
        PutU32(fd + 12, displacement);
        fd[16] = static_cast<unsigned char>(fieldDefs_.Item(i).Size);
        displacement += fieldDefs_.Item(i).Size;
    }
    h[headerLength - 1] = kHeaderTerminator;
    h[headerLength] = kEndOfFile;

    // An existing table is never replaced by an empty one.
    const std::string path = FullTableFileName();
    std::string reason;
    const TFileCreate created = CreateFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &reason);
    if (created == TFileCreate::Exists)
        throw EDbfError("Table file already exists: " + path);
    if (created == TFileCreate::Failed)
        throw EDbfError("Cannot create " + path + ": " + reason);
}

void TDbf::Open()
{
    if (Active())
        return;
    Impl& d = *d_;
    if (tableName_.empty())
        throw EDbfError("No table name given");
    const std::string path = FullTableFileName();
    // Read-only, nothing is created: a missing table fails the open.
    if (openMode_ == TDbfOpenMode::omAutoCreate && !readOnly_ && !FileExists(path)) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT)
            CreateTable();
    }
    Impl::OpenGuard guard(d, OpenTableFile(path, readOnly_));
    if (exclusive_)
        LockTableFile(d.fd, path);
    if (exclusive_ && !readOnly_)
        RemoveStaleTemporariesOfTable();
    TableHeader header = ReadTableHeader(d.fd, path);
    PastRecords past;
    // The records' slots go on from the end of the counted ones; the marker there starts one.
    const RecordsExtent extent{header.headerLength, header.recordLength, header.RecordsEnd(), header.fileSize};
    OpenStep(path, [&] {
        // Records past the count may be another holder's, not yet counted: only the open that
        // holds the table to itself moves and cuts them.
        if (exclusive_ && !readOnly_)
            past = SettleRecordsPastCount(d.fd, path, extent, FirstNewRecordFlag(header, header.count + 1));
        else
            past.records = CountRecordsPastCount(d.fd, path, extent);
    });
    // The note named the killed command's first record, now kept with its flag beside the table.
    const bool noteMoved = past.markedFirstMoved && header.flagNote != 0 && header.flagNote == header.count + 1;
    d.TakeHeader(path, std::move(header));
    d.indexError.clear();
    d.recordsPastCount = past.records;
    d.pastRecords = std::move(past);
    ++d.openCount;
    if (noteMoved)
        OpenStep(path, [&] {
            d.ClearFlagNote();
            d.Sync();
        });
    LoadStoredTags();
    guard.Keep();
    ++modificationCount_;
    d.EnsureOrder();
    d.SetCurrent(d.order.empty() ? -1 : 0);
    d.eof = d.order.empty();
}

// A kill in the middle of replacing or creating one of the table's files leaves its temporary
// beside it. Only the table's holder removes them: no other copy writes the table's files
// meanwhile, and a temporary whose writer still runs (a copy creating the table before it
// asks for it) is kept.
void TDbf::RemoveStaleTemporariesOfTable() const
{
    RemoveStaleTemporaries(FullTableFileName());
    RemoveStaleTemporaries(IndexFileName());
    const std::string path = FullTableFileName();
    const std::size_t slash = path.rfind('/');
    const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    RemoveStaleTemporariesIn(path.substr(0, path.size() - name.size()),
                             [&name](std::string_view target) { return IsPastRecordsFileName(target, name); });
}

// The tags of the production index: a stored tag is taken only when it is exactly what a
// rebuild would give; the others are rebuilt, once the stored file's bytes are let go. The
// .mdx is not written here: an index that cannot be written must not keep the table shut.
// What changed waits for the next write of the index (AddIndex, FlushIndex, Flush, Close).
void TDbf::LoadStoredTags()
{
    Impl& d = *d_;
    MdxReader reader;
    const bool readable = d.TakeTagList(IndexFileName(), reader);
    d.ReadFlagsAndKeys(!readOnly_);
    std::vector<Tag*> rebuild;
    for (Tag& tag : d.tags)
        if (!readable || !TakeStoredOrder(reader, tag, d.count))
            rebuild.push_back(&tag);
    reader = MdxReader();
    for (Tag* tag : rebuild) {
        tag->SortAll(d.count);
        d.indexDirty = true;
    }
    if (d.tags.empty() || readOnly_)
        d.indexDirty = false;
    d.orderTag = d.TagIndex(indexName_);
    if (d.orderTag < 0)
        indexName_.clear();
}

void TDbf::Close()
{
    Impl& d = *d_;
    if (d.fd < 0)
        return;
    // A pending record is stored rather than lost.
    if (d.state != State::Browse)
        Post();
    d.FlushAppends();
    if (d.indexDirty) {
        try {
            FlushIndex();
        } catch (const EDbfError&) {
            // The table closes all the same: IndexWriteError says why, and the next open
            // rebuilds what the file lacks.
        }
    }
    ::close(d.fd);
    d.fd = -1;
    d.tags.clear();
    d.order.clear();
    d.InvalidateOrder();
    d.deleted.clear();
    d.fields.clear();
    d.slices.clear();
    d.Unmap();
    d.current = 0;
    d.eof = true;
    d.count = d.writtenCount = d.headerCount = 0;
    ++modificationCount_;
}

void TDbf::FlushIndex()
{
    Impl& d = *d_;
    if (d.fd < 0 || readOnly_)
        return;
    d.FlushAppends(); // the index never names records the table header does not count yet
    std::string base = tableName_;
    const std::size_t dot = base.rfind('.');
    if (dot != std::string::npos)
        base.erase(dot);
    const std::string bytes = BuildMdx(base, d.languageId, d.TagData());
    // The index is replaced as every other file is: its mode, owner and links stay.
    std::string reason;
    if (!WriteFileAtomically(IndexFileName(), bytes, &reason)) {
        d.indexError = "Cannot write index file " + IndexFileName() + ": " + reason;
        throw EDbfError(d.indexError);
    }
    d.indexDirty = false;
    d.indexError.clear();
    if (!d.productionFlag && !d.tags.empty()) {
        unsigned char flag = 0;
        PReadExact(d.fd, &flag, 1, 28, d.path);
        flag |= 1;
        d.unsynced = true;
        PWriteExact(d.fd, &flag, 1, 28, d.path);
        d.productionFlag = true;
    }
}

void TDbf::AddIndex(const std::string& tagName, const std::string& expression, TIndexOptions options)
{
    if (options != TIndexOptions::None)
        throw EDbfError("Index options are not supported");
    AddIndexes({{tagName, expression}});
}

void TDbf::AddIndexes(const std::vector<std::pair<std::string, std::string>>& tagsAndExpressions)
{
    if (!Active()) {
        // A closed table is opened for the time of the change.
        Open();
        try {
            AddIndexes(tagsAndExpressions);
        } catch (...) {
            Close();
            throw;
        }
        Close();
        return;
    }
    RequireWritable(*this);
    Impl& d = *d_;
    bool posted = false;
    bool changed = false;
    bool orderChanged = false;
    // The file is written once for all tags, also when one of them fails: the tags added
    // before it stay, as when each was added on its own.
    const auto write = [&] {
        d.indexDefs.clear();
        for (const Tag& t : d.tags)
            d.indexDefs.push_back({t.name, t.expression});
        // The tags in memory are whole whether or not the file can be written.
        if (orderChanged) {
            d.InvalidateOrder();
            ++modificationCount_;
        }
        // Only when it would change: a new or redefined tag, records changed since it was
        // last written, or no production index on disk at all.
        if (changed || d.indexDirty || !d.productionFlag || !FileExists(IndexFileName()))
            FlushIndex();
    };
    try {
        for (const auto& [tagName, expression] : tagsAndExpressions) {
            const std::string name = AsciiUpper(tagName);
            if (name.empty() || name.size() > 10)
                throw EDbfError("Tag name must have 1 to 10 characters: \"" + tagName + "\"");
            const int field = d.FieldIndex(expression);
            if (field < 0)
                throw EDbfError("Index expression is not a field of the table: \"" + expression + "\"");
            if (!posted)
                Post();
            posted = true;
            int at = d.TagIndex(name);
            if (at < 0) {
                if (d.tags.size() >= 47)
                    throw EDbfError("Too many index tags");
                d.tags.emplace_back();
                at = static_cast<int>(d.tags.size()) - 1;
            }
            Tag& tag = d.tags[static_cast<std::size_t>(at)];
            // A tag on the same field already mirrors every record: its keys were read and its
            // order verified or built at open, and each post keeps both. Merging the records
            // waiting in it gives exactly what a rebuild would, without sorting again. A new
            // tag reads the table.
            const std::string expressionName = AsciiUpper(d.fields[static_cast<std::size_t>(field)].name);
            const bool same = tag.field == field && tag.name == name && tag.expression == expressionName
                && tag.keys.size() == static_cast<std::size_t>(d.count) * tag.keyLength;
            if (same) {
                tag.Settle();
            } else {
                tag.name = name;
                tag.expression = expressionName;
                tag.field = field;
                tag.keyLength = d.fields[static_cast<std::size_t>(field)].width;
                d.FillKeys(tag);
                tag.SortAll(d.count);
                changed = true;
            }
            if (d.orderTag == at)
                orderChanged = true;
        }
    } catch (...) {
        write();
        throw;
    }
    write();
}

void TDbf::RebuildIndexes(const std::vector<std::pair<std::string, std::string>>& tagsAndExpressions)
{
    if (!Active())
        throw EDbfError("Table is not open");
    RequireWritable(*this);
    Post();
    Impl& d = *d_;
    d.tags.clear();
    d.indexDefs.clear();
    d.orderTag = -1;
    d.InvalidateOrder();
    ++modificationCount_;
    // The order chosen before comes back when its tag is among the new ones.
    const auto restoreOrder = [&] {
        d.orderTag = d.TagIndex(indexName_);
        if (d.orderTag < 0)
            indexName_.clear();
        d.InvalidateOrder();
        ++modificationCount_;
    };
    try {
        AddIndexes(tagsAndExpressions);
    } catch (...) {
        restoreOrder();
        throw;
    }
    restoreOrder();
}

const std::string& TDbf::IndexWriteError() const
{
    return d_->indexError;
}

void TDbf::UpdateIndexDefs()
{
    Impl& d = *d_;
    if (Active()) {
        d.indexDefs.clear();
        for (const Tag& t : d.tags)
            d.indexDefs.push_back({t.name, t.expression});
        return;
    }
    d.indexDefs.clear();
    const std::string mdxPath = IndexFileName();
    if (!FileExists(mdxPath))
        return;
    MdxReader reader;
    try {
        if (reader.Parse(ReadWholeFile(mdxPath)))
            d.indexDefs = reader.Tags();
    } catch (const EDbfError&) {
        // An unreadable index gives no definitions; Open rebuilds what it can.
    }
}

void TDbf::ClearIndexDefs()
{
    d_->indexDefs.clear();
}

int TDbf::IndexDefsCount() const
{
    return static_cast<int>(d_->indexDefs.size());
}

std::string TDbf::IndexDefName(int i) const
{
    if (i < 0 || i >= IndexDefsCount())
        throw EDbfError("Index definition out of range: " + std::to_string(i));
    return d_->indexDefs[static_cast<std::size_t>(i)].name;
}

void TDbf::SetIndexName(const std::string& tagName)
{
    Impl& d = *d_;
    if (!Active()) {
        indexName_ = tagName;
        return;
    }
    int tag = -1;
    if (!tagName.empty()) {
        tag = d.TagIndex(tagName);
        if (tag < 0)
            throw EDbfError("Index tag not found: \"" + tagName + "\"");
    }
    Post();
    indexName_ = tagName;
    if (tag != d.orderTag) {
        d.orderTag = tag;
        d.InvalidateOrder();
        ++modificationCount_;
    }
}

std::string TDbf::IndexFieldNames() const
{
    const Impl& d = *d_;
    if (d.orderTag < 0)
        return {};
    const Tag& t = d.tags[static_cast<std::size_t>(d.orderTag)];
    return d.fields[static_cast<std::size_t>(t.field)].name;
}

void TDbf::SetIndexFieldNames(const std::string& fieldName)
{
    Impl& d = *d_;
    if (fieldName.empty() || !Active()) {
        SetIndexName(fieldName.empty() ? std::string() : fieldName);
        return;
    }
    for (const Tag& t : d.tags)
        if (EqualsNoCase(t.expression, fieldName)) {
            SetIndexName(t.name);
            return;
        }
    throw EDbfError("No index tag on field \"" + fieldName + "\"");
}

// --- cursor ----------------------------------------------------------------------------------

static void RequireOpen(const TDbf& t)
{
    if (!t.Active())
        throw EDbfError("Table is not open");
}

void TDbf::First()
{
    RequireOpen(*this);
    Post();
    Impl& d = *d_;
    d.MapAheadOfScan();
    d.EnsureOrder();
    d.SetCurrent(d.order.empty() ? -1 : 0);
    d.eof = d.order.empty();
}

void TDbf::Next()
{
    RequireOpen(*this);
    Post();
    Impl& d = *d_;
    const int64_t pos = d.CurrentPosition();
    if (pos < 0) {
        // The current record left the order (or there is none): nothing follows.
        d.eof = true;
        return;
    }
    if (static_cast<std::size_t>(pos) + 1 < d.order.size()) {
        d.SetCurrent(pos + 1);
        d.eof = false;
        d.Prefetch(static_cast<std::size_t>(pos) + 1 + kPrefetchAhead);
    } else {
        d.eof = true;
    }
}

void TDbf::Last()
{
    RequireOpen(*this);
    Post();
    Impl& d = *d_;
    d.EnsureOrder();
    d.SetCurrent(static_cast<int64_t>(d.order.size()) - 1);
    d.eof = true;
}

bool TDbf::Eof() const
{
    return !Active() || d_->eof;
}

int64_t TDbf::RecordCount() const
{
    return Active() ? d_->count : 0;
}

int64_t TDbf::RecNo() const
{
    return Active() ? d_->current : 0;
}

int64_t TDbf::VisibleCount()
{
    if (!Active())
        return 0;
    d_->EnsureOrder();
    return static_cast<int64_t>(d_->order.size());
}

int64_t TDbf::Position()
{
    if (!Active())
        return -1;
    return d_->CurrentPosition();
}

void TDbf::GoToPosition(int64_t k)
{
    RequireOpen(*this);
    Post();
    Impl& d = *d_;
    d.EnsureOrder();
    if (k < 0 || static_cast<std::size_t>(k) >= d.order.size())
        throw EDbfError("Row " + std::to_string(k) + " is outside the table");
    d.SetCurrent(k);
    d.eof = false;
}

TDbfRow TDbf::RecordAt(int64_t k)
{
    if (!Active())
        return {};
    Impl& d = *d_;
    d.EnsureOrder();
    if (k < 0 || static_cast<std::size_t>(k) >= d.order.size())
        return {};
    const uint32_t r = d.order[static_cast<std::size_t>(k)];
    return TDbfRow(d.slices.data(), static_cast<int>(d.slices.size()), d.Fetch(r), r);
}

namespace {
int64_t PositionAfterPrefix(const uint32_t* order, std::size_t count, const char* keys, uint32_t keyLength,
                            std::string_view prefix)
{
    const std::size_t n = std::min<std::size_t>(keyLength, prefix.size());
    const uint32_t* after = std::partition_point(order, order + count, [&](uint32_t r) {
        return std::memcmp(keys + static_cast<std::size_t>(r - 1) * keyLength, prefix.data(), n) <= 0;
    });
    return after - order;
}
} // namespace

int64_t TDbf::PositionAfterKeyPrefix(std::string_view prefix)
{
    RequireOpen(*this);
    Impl& d = *d_;
    d.EnsureOrder();
    if (d.orderTag < 0)
        return -1;
    const Tag& tag = d.tags[static_cast<std::size_t>(d.orderTag)];
    return PositionAfterPrefix(d.order.data(), d.order.size(), tag.keys.data(), tag.keyLength, prefix);
}

int64_t TDbfOrderView::PositionAfterKeyPrefix(std::string_view prefix) const
{
    if (keys_ == nullptr)
        return -1;
    return PositionAfterPrefix(order_, count_, keys_, keyLength_, prefix);
}

TDbfOrderView TDbf::OrderView()
{
    RequireOpen(*this);
    Post();
    Impl& d = *d_;
    d.EnsureOrder();
    if (d.writtenCount > 0 && d.RecordOffset(d.writtenCount + 1) > d.mapSize)
        d.MapRecords(d.RecordOffset(d.writtenCount + 1));
    TDbfOrderView v;
    v.order_ = d.order.data();
    v.count_ = d.order.size();
    v.fields_ = d.slices.data();
    v.fieldCount_ = static_cast<int>(d.slices.size());
    v.map_ = d.map;
    v.held_ = d.appendBuffer.data();
    if (d.orderTag >= 0) {
        const Tag& tag = d.tags[static_cast<std::size_t>(d.orderTag)];
        v.keys_ = tag.keys.data();
        v.keyLength_ = tag.keyLength;
    }
    v.writtenCount_ = d.writtenCount;
    v.headerLength_ = d.headerLength;
    v.recordLength_ = d.recordLength;
    return v;
}

// --- changing records ------------------------------------------------------------------------

void TDbf::Append()
{
    RequireOpen(*this);
    RequireWritable(*this);
    Post();
    Impl& d = *d_;
    if (d.count == UINT32_MAX)
        throw EDbfError("The table cannot hold more records");
    d.editBuffer.assign(d.recordLength, ' ');
    d.editBuffer[0] = kActive;
    d.state = State::Insert;
}

void TDbf::Edit()
{
    RequireOpen(*this);
    RequireWritable(*this);
    Impl& d = *d_;
    if (d.state != State::Browse)
        return;
    if (d.CurrentPosition() < 0)
        throw EDbfError("No current record to edit");
    const char* rec = d.Fetch(d.current);
    d.editBuffer.assign(rec, rec + d.recordLength);
    // The first record past the count holds the end marker on disk until Commit.
    if (d.editBuffer[0] == static_cast<char>(kEndOfFile))
        d.editBuffer[0] = d.deleted[d.current - 1] ? kDeleted : kActive;
    d.state = State::Edit;
}

void TDbf::Post()
{
    Impl& d = *d_;
    if (d.fd < 0 || d.state == State::Browse)
        return;
    if (d.state == State::Insert) {
        const uint32_t recNo = d.count + 1;
        d.appendBuffer.insert(d.appendBuffer.end(), d.editBuffer.begin(), d.editBuffer.end());
        d.count = recNo;
        d.deleted.push_back(0);
        for (Tag& tag : d.tags) {
            const FieldInfo& f = d.fields[static_cast<std::size_t>(tag.field)];
            tag.keys.insert(tag.keys.end(), d.editBuffer.begin() + 1 + f.offset,
                            d.editBuffer.begin() + 1 + f.offset + f.width);
            tag.pending.push_back(recNo);
        }
        if (!d.tags.empty())
            d.indexDirty = true;
        if (d.orderValid && d.orderTag < 0) {
            d.order.push_back(recNo);
            d.position = static_cast<int64_t>(d.order.size()) - 1;
        } else {
            d.InvalidateOrder();
        }
        d.current = recNo;
        d.eof = false;
        d.state = State::Browse;
        if (d.appendBuffer.size() >= kAppendBatchBytes)
            d.WriteHeldRecords();
    } else {
        const uint32_t recNo = d.current;
        if (recNo > d.writtenCount)
            d.WriteHeldRecords();
        d.WriteRecordBytes(recNo, 0, d.editBuffer.data(), d.recordLength);
        d.TouchHeaderDate();
        d.UpdateCopies(recNo, 0, d.editBuffer.data(), d.recordLength);
        d.state = State::Browse;
        for (std::size_t t = 0; t < d.tags.size(); ++t) {
            Tag& tag = d.tags[t];
            const FieldInfo& f = d.fields[static_cast<std::size_t>(tag.field)];
            const char* newKey = d.editBuffer.data() + 1 + f.offset;
            if (std::memcmp(newKey, tag.Key(recNo), tag.keyLength) == 0)
                continue;
            // Take the record out under its old key, then let it wait for a merge under the new one.
            auto less = [&tag](uint32_t a, uint32_t b) { return tag.Less(a, b); };
            auto it = std::lower_bound(tag.sorted.begin(), tag.sorted.end(), recNo, less);
            if (it != tag.sorted.end() && *it == recNo)
                tag.sorted.erase(it);
            else
                tag.pending.erase(std::remove(tag.pending.begin(), tag.pending.end(), recNo), tag.pending.end());
            std::memcpy(tag.keys.data() + static_cast<std::size_t>(recNo - 1) * tag.keyLength, newKey,
                        tag.keyLength);
            tag.pending.push_back(recNo);
            d.indexDirty = true;
            if (static_cast<int>(t) == d.orderTag)
                d.InvalidateOrder();
        }
    }
    ++modificationCount_;
}

void TDbf::Delete()
{
    RequireOpen(*this);
    RequireWritable(*this);
    Post();
    Impl& d = *d_;
    const int64_t pos = d.CurrentPosition();
    if (pos < 0)
        throw EDbfError("No current record to delete");
    const uint32_t recNo = d.current;
    if (recNo > d.writtenCount)
        d.WriteHeldRecords();
    const char flag = kDeleted;
    d.WriteRecordBytes(recNo, 0, &flag, 1);
    d.TouchHeaderDate();
    d.deleted[recNo - 1] = 1;
    d.UpdateCopies(recNo, 0, &flag, 1);
    // Deleted records keep their index keys; only the visible order loses the row.
    d.order.erase(d.order.begin() + pos);
    d.SetCurrent(d.order.empty() ? -1 : std::min<int64_t>(pos, static_cast<int64_t>(d.order.size()) - 1));
    d.eof = d.order.empty();
    ++modificationCount_;
}

void TDbf::Refresh()
{
    if (!Active())
        return;
    Post();
    d_->WriteHeldRecords();
    d_->Unmap();
    d_->InvalidateOrder();
    ++modificationCount_;
}

void TDbf::Commit()
{
    if (!Active())
        return;
    Post();
    d_->FlushAppends();
    if (d_->unsynced)
        d_->Sync();
}

void TDbf::Flush()
{
    if (!Active())
        return;
    Post();
    d_->FlushAppends();
    if (d_->indexDirty)
        FlushIndex();
}

// --- fields ----------------------------------------------------------------------------------

TDbfField TDbf::FieldByName(const std::string& name)
{
    const int i = FieldIndex(name);
    if (i < 0)
        throw EDbfError("Field not found: \"" + name + "\"");
    return TDbfField(this, i);
}

TDbfField TDbf::Fields(int i)
{
    if (i < 0 || i >= FieldCount())
        throw EDbfError("Field index out of range: " + std::to_string(i));
    return TDbfField(this, i);
}

int TDbf::FieldCount() const
{
    return static_cast<int>(d_->fields.size());
}

const std::string& TDbf::FieldName(int i) const
{
    if (i < 0 || i >= FieldCount())
        return kNoName;
    return d_->fields[static_cast<std::size_t>(i)].name;
}

int TDbf::FieldSize(int i) const
{
    if (i < 0 || i >= FieldCount())
        return 0;
    return static_cast<int>(d_->fields[static_cast<std::size_t>(i)].width);
}

int TDbf::FieldIndex(const std::string& name) const
{
    return d_->FieldIndex(name);
}

TDbfRow TDbf::CurrentRow() const
{
    Impl& d = *d_;
    if (d.fd < 0)
        return {};
    const int n = static_cast<int>(d.slices.size());
    if (d.state != State::Browse)
        return TDbfRow(d.slices.data(), n, d.editBuffer.data(), d.current);
    if (d.current == 0)
        return {};
    return TDbfRow(d.slices.data(), n, d.Fetch(d.current), d.current);
}

std::string_view TDbf::FieldView(int i) const
{
    Impl& d = *d_;
    if (d.fd < 0 || i < 0 || i >= FieldCount())
        return {};
    const FieldInfo& f = d.fields[static_cast<std::size_t>(i)];
    const char* rec;
    if (d.state != State::Browse)
        rec = d.editBuffer.data();
    else if (d.current == 0)
        return {};
    else
        rec = d.Fetch(d.current);
    return DbfTrimRight(rec + 1 + f.offset, f.width);
}
