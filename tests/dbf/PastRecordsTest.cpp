// Records past a table's count: who may move them, how they are copied, and a create that a
// read-only table refuses.
#include "DbfTestUtil.h"

#include "dbf/DbfBytes.h"
#include "dbf/PastRecords.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

using namespace dbftest;

namespace {

std::vector<std::string> PastFiles(const ScratchDir& dir)
{
    std::vector<std::string> names;
    for (const std::string& name : EntryNames(dir))
        if (name.rfind("Vostrel-past-", 0) == 0)
            names.push_back(name);
    return names;
}

// A table of one field `width` bytes wide (records of width + 1 bytes), at `dir`.
void CreateTable(TDbf& t, const ScratchDir& dir, uint16_t width)
{
    t.SetFilePath(dir.Dir());
    t.SetTableName("Vostrel.dbf");
    t.FieldDefs().Clear();
    t.FieldDefs().Add("Owner", width, true);
    t.CreateTable();
}

void OpenHeld(TDbf& t, const ScratchDir& dir)
{
    t.SetFilePath(dir.Dir());
    t.SetTableName("Vostrel.dbf");
    t.SetExclusive(true);
    t.Open();
}

std::vector<std::string> Owners(TDbf& t)
{
    std::vector<std::string> owners;
    t.SetIndexName("");
    for (t.First(); !t.Eof(); t.Next())
        owners.push_back(t.FieldByName("Owner").AsString());
    return owners;
}

uint32_t HeaderCount(const std::string& bytes)
{
    return dbf_detail::GetU32(reinterpret_cast<const unsigned char*>(bytes.data()) + 4);
}

} // namespace

// Another holder's records written past the count before its command ends are its own: an open
// without the table to itself leaves them where they are, and that holder's commit then counts
// them as written.
TEST(RecordsPastCount, OnlyAnOpenThatHoldsTheTableMovesThem)
{
    ScratchDir dir;
    {
        TDbf t;
        CreateTable(t, dir, 12);
    }
    TDbf holder;
    OpenHeld(holder, dir);
    // Records of 13 bytes: the first batches reach the file, the count does not name them yet.
    constexpr int kRecords = 30000;
    std::vector<std::string> expected;
    for (int i = 1; i <= kRecords; ++i) {
        expected.push_back("N" + std::to_string(i));
        AppendRecord(holder, {expected.back()});
    }
    const std::string written = ReadBytes(dir.File("Vostrel.dbf"));
    ASSERT_EQ(HeaderCount(written), 0u);
    ASSERT_GT(written.size(), 20000u * 13);

    for (const bool readOnly : {false, true}) {
        TDbf other;
        other.SetFilePath(dir.Dir());
        other.SetTableName("Vostrel.dbf");
        other.SetReadOnly(readOnly);
        other.Open();
        EXPECT_EQ(other.RecordCount(), 0);
        EXPECT_EQ(other.RecordsPastCountFile(), "");
        other.Close();
        EXPECT_TRUE(ReadBytes(dir.File("Vostrel.dbf")) == written) << (readOnly ? "read-only" : "writable");
        EXPECT_EQ(PastFiles(dir), std::vector<std::string>{});
    }

    holder.Commit();
    holder.Close();
    TDbf again;
    OpenHeld(again, dir);
    EXPECT_EQ(again.RecordCount(), kRecords);
    EXPECT_EQ(again.RecordsPastCount(), 0);
    const std::vector<std::string> owners = Owners(again);
    ASSERT_EQ(owners.size(), expected.size());
    EXPECT_EQ(std::mismatch(owners.begin(), owners.end(), expected.begin()).first - owners.begin(), kRecords);
}

namespace {

// A table file of `counted` records and `past` more after them, of one 12-byte field; every
// seventh record past the count has the end marker in its flag, as a killed command's first
// record of a batch has.
std::string TableWithPastRecords(int counted, int past)
{
    ScratchDir dir;
    {
        TDbf t;
        CreateTable(t, dir, 12);
        t.Open();
        for (int i = 1; i <= counted + past; ++i)
            AppendRecord(t, {"R" + std::to_string(i)});
        t.Close();
    }
    std::string bytes = ReadBytes(dir.File("Vostrel.dbf"));
    const uint32_t header = dbf_detail::GetU16(reinterpret_cast<const unsigned char*>(bytes.data()) + 8);
    dbf_detail::PutU32(reinterpret_cast<unsigned char*>(bytes.data()) + 4, static_cast<uint32_t>(counted));
    for (int i = 0; i < past; i += 7)
        bytes[header + static_cast<std::size_t>(counted + i) * 13] = '\x1a';
    bytes[header + static_cast<std::size_t>(counted + 1) * 13] = '*';
    bytes.pop_back(); // no end marker after them
    return bytes;
}

struct Settled {
    dbf_detail::PastRecords past;
    std::string table; // the table file after
    std::string kept;  // the table of the records past the count
};

Settled Settle(const ScratchDir& dir, const std::string& bytes, std::size_t chunkBytes)
{
    const std::string path = dir.File("Vostrel.dbf");
    WriteBytes(path, bytes);
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    const auto* h = reinterpret_cast<const unsigned char*>(bytes.data());
    const dbf_detail::RecordsExtent extent{
        dbf_detail::GetU16(h + 8), dbf_detail::GetU16(h + 10),
        dbf_detail::GetU16(h + 8) + static_cast<uint64_t>(HeaderCount(bytes)) * dbf_detail::GetU16(h + 10),
        bytes.size()};
    Settled s;
    s.past = dbf_detail::SettleRecordsPastCount(fd, path, extent, '*', chunkBytes);
    ::close(fd);
    s.table = ReadBytes(path);
    if (!s.past.file.empty())
        s.kept = ReadBytes(s.past.file);
    return s;
}

} // namespace

// The records are copied a piece at a time: whatever the size of the pieces, against records
// and flags on their edges, the kept table holds the same bytes (its date aside), and a copy
// kept before a kill is found again piece by piece, also on a later day. Slots of end markers
// or zero bytes among and after the records (older tools pad a table so) are left out.
TEST(RecordsPastCount, AreKeptTheSameInPiecesOfAnySize)
{
    const std::string bytes = TableWithPastRecords(5, 100);
    const std::size_t header = dbf_detail::GetU16(reinterpret_cast<const unsigned char*>(bytes.data()) + 8);
    const std::size_t counted = header + 5 * 13;
    // What the kept table must hold: the header counting them, without a production index,
    // the records with the flags their command gave them, and the end marker.
    std::string expected = bytes.substr(0, header) + bytes.substr(counted) + "\x1a";
    dbf_detail::PutU32(reinterpret_cast<unsigned char*>(expected.data()) + 4, 100);
    expected[28] = static_cast<char>(expected[28] & ~1);
    for (int i = 0; i < 100; i += 7)
        expected[header + static_cast<std::size_t>(i) * 13] = i == 0 ? '*' : ' ';
    const auto withoutDate = [](std::string b) { return b.size() > 4 ? b.erase(1, 3) : b; };

    // The same records with padding slots after every third, and padding after the last.
    std::string padded = bytes.substr(0, counted);
    for (int i = 0; i < 100; ++i) {
        padded += bytes.substr(counted + static_cast<std::size_t>(i) * 13, 13);
        if (i % 3 == 2)
            padded += std::string(13, i % 2 == 0 ? '\x1a' : '\0');
    }
    const std::size_t lastByte = padded.size() - 1;
    padded += std::string(2 * 13 + 5, '\x1a');

    for (const bool withPadding : {false, true})
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{13}, std::size_t{40}, std::size_t{7 * 13},
                                        std::size_t{1000}, std::size_t{1} << 20}) {
            SCOPED_TRACE("pieces of " + std::to_string(chunk) + " bytes" + (withPadding ? ", with padding" : ""));
            const std::string& source = withPadding ? padded : bytes;
            ScratchDir dir;
            const Settled first = Settle(dir, source, chunk);
            EXPECT_EQ(first.past.error, "");
            EXPECT_EQ(first.past.records, 100u);
            ASSERT_EQ(PastFiles(dir).size(), 1u);
            EXPECT_EQ(Hex(withoutDate(first.kept)), Hex(withoutDate(expected)));
            EXPECT_EQ(first.table, bytes.substr(0, counted) + "\x1a");

            // Killed before the cut: the kept table is found, also on a later day, and also when
            // it differs only at the end.
            std::string kept = first.kept;
            kept.replace(1, 3, "\x7f\x0c\x1f"); // 2027-12-31
            ASSERT_NE(kept.substr(1, 3), first.kept.substr(1, 3));
            WriteBytes(first.past.file, kept);
            const Settled again = Settle(dir, source, chunk);
            EXPECT_EQ(again.past.file, first.past.file);
            EXPECT_EQ(PastFiles(dir).size(), 1u);
            std::string other = source;
            other[withPadding ? lastByte : other.size() - 1] = 'x';
            const Settled changed = Settle(dir, other, chunk);
            EXPECT_NE(changed.past.file, first.past.file);
            EXPECT_EQ(PastFiles(dir).size(), 2u);
        }
}

// A slot of end markers and zero bytes alone is padding; one with a byte of anything else holds
// a record, kept whole. Padding alone is neither kept nor cut, and the table gets its marker.
TEST(RecordsPastCount, PaddingIsNoRecord)
{
    const std::string sample = TableWithPastRecords(5, 1);
    const std::string counted = sample.substr(0, sample.size() - 13) + "\x1a";
    const std::size_t end = counted.size() - 1;
    const std::string record = " R9" + std::string(10, ' ');
    const struct {
        const char* name;
        std::string after; // the bytes after the counted records
        uint64_t records;
        std::string kept; // the records of the kept table
    } cases[] = {
        {"end markers", std::string(5 * 13 + 4, '\x1a'), 0, ""},
        {"the marker, then zero bytes", "\x1a" + std::string(5 * 13, '\0'), 0, ""},
        {"zero bytes", std::string(3 * 13, '\0'), 0, ""},
        {"end markers and zero bytes in turn",
         std::string("\x1a\0", 2) + std::string("\0\x1a", 2) + std::string(9 + 13, '\0'), 0, ""},
        {"a deleted record of zero bytes", "*" + std::string(12, '\0'), 1, "*" + std::string(12, '\0')},
        {"a zero byte in a record", std::string("\x1a\x1a\0\x1a\x1a\x1a\x1a\x1a\x1a\x1a\x1a\x1aZ", 13), 1,
         std::string("*\x1a\0\x1a\x1a\x1a\x1a\x1a\x1a\x1a\x1a\x1aZ", 13)},
        {"a record between padding", std::string(13, '\0') + record + std::string(13, '\x1a'), 1, record},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const std::string table = counted.substr(0, end) + c.after;
        const Settled s = Settle(dir, table, 1000);
        EXPECT_EQ(s.past.error, "");
        EXPECT_EQ(s.past.records, c.records);
        if (c.records == 0) {
            EXPECT_EQ(s.past.file, "");
            EXPECT_EQ(PastFiles(dir), std::vector<std::string>{});
            std::string marked = table;
            marked[end] = '\x1a';
            EXPECT_EQ(Hex(s.table), Hex(marked));
        } else {
            ASSERT_EQ(PastFiles(dir).size(), 1u);
            const std::size_t header = end - 5 * 13;
            EXPECT_EQ(Hex(s.kept.substr(header)), Hex(c.kept + "\x1a"));
            EXPECT_EQ(s.table, counted);
        }
    }
}

namespace {

// The data segment the process has mapped, in bytes.
std::size_t DataSegmentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
        if (word == "VmData:") {
            std::size_t kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
    return 0;
}

} // namespace

// Moving the records takes memory for a piece of them, not for all: a process that may not
// grow its data by half of them still keeps them all.
TEST(RecordsPastCount, AreMovedInMemoryOfAPieceOfThem)
{
    ScratchDir dir;
    {
        TDbf t;
        CreateTable(t, dir, 254);
    }
    constexpr uint32_t kPast = 200000; // 51 MB
    {
        std::string bytes = ReadBytes(dir.File("Vostrel.dbf"));
        bytes.pop_back();
        std::string record(255, ' ');
        for (uint32_t i = 0; i < kPast; ++i) {
            const std::string owner = "P" + std::to_string(i);
            record.replace(1, owner.size(), owner);
            bytes += record;
        }
        WriteBytes(dir.File("Vostrel.dbf"), bytes);
    }

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct rlimit limit {};
        limit.rlim_cur = limit.rlim_max = DataSegmentBytes() + 24 * 1024 * 1024;
        if (::setrlimit(RLIMIT_DATA, &limit) != 0)
            ::_exit(2);
        try {
            TDbf t;
            OpenHeld(t, dir);
            const bool kept = t.RecordsPastCount() == kPast && !t.RecordsPastCountFile().empty()
                && t.RecordsPastCountError().empty();
            ::_exit(kept ? 0 : 1);
        } catch (...) {
            ::_exit(3);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::vector<std::string> past = PastFiles(dir);
    ASSERT_EQ(past.size(), 1u);
    EXPECT_EQ(fs::file_size(dir.File(past[0])), 65 + 255u * kPast + 1);
}

// A read-only table never creates its file, whatever asks for it.
TEST(ReadOnlyTable, CreatesNoFile)
{
    ScratchDir dir;
    TDbf t;
    t.SetFilePath(dir.Dir());
    t.SetTableName("Vostrel.dbf");
    t.FieldDefs().Add("Owner", 12, true);
    t.SetReadOnly(true);
    EXPECT_THROW(t.CreateTable(), EDbfError);
    t.SetOpenMode(TDbfOpenMode::omAutoCreate);
    EXPECT_THROW(t.Open(), EDbfError);
    EXPECT_EQ(EntryNames(dir), std::vector<std::string>{});
}
