#include "dbf/PastRecords.h"

#include "dbf/DbfBytes.h"
#include "dbf/TDbf.h"
#include "util/FileReplace.h"
#include "util/Searching.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace dbf_detail {

namespace {

// The most tables of records past the count one stamp names.
constexpr int kMostPastTablesPerStamp = 100;

// "Vostrel.dbf" with "-past-<stamp>" before its extension, and "-<n>" after the stamp from
// the second on: the file that takes the records found past the count.
std::string PastRecordsFileName(std::string_view tableName, const std::string& stamp, int n)
{
    const std::size_t dot = tableName.rfind('.');
    const std::size_t cut = dot == std::string_view::npos || dot == 0 ? tableName.size() : dot;
    return std::string(tableName.substr(0, cut)) + "-past-" + stamp + (n > 1 ? "-" + std::to_string(n) : "")
        + std::string(tableName.substr(cut));
}

// A time as the file name's stamp: "<year><month><day>-<hour><minute><second>".
std::string StampOf(const std::tm& time)
{
    char text[64];
    if (std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &time) == 0)
        return {};
    return text;
}

std::string LocalTimeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return StampOf(local);
}

// The number that the digits `text` spell; false when they spell none, or one past an int.
bool DigitsValue(std::string_view text, int& value)
{
    if (text.empty() || !AllDigits(text))
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// The time a stamp names when it names a real one of the calendar and the clock.
bool StampTime(std::string_view stamp, std::tm& time)
{
    time = {};
    if (stamp.size() != 15 || stamp[8] != '-' || !DigitsValue(stamp.substr(0, 4), time.tm_year)
        || !DigitsValue(stamp.substr(4, 2), time.tm_mon) || !DigitsValue(stamp.substr(6, 2), time.tm_mday)
        || !DigitsValue(stamp.substr(9, 2), time.tm_hour) || !DigitsValue(stamp.substr(11, 2), time.tm_min)
        || !DigitsValue(stamp.substr(13, 2), time.tm_sec))
        return false;
    time.tm_year -= 1900;
    time.tm_mon -= 1;
    // The calendar moves a day or a time that does not exist (31 February, 24:00) on.
    std::tm settled = time;
    ::timegm(&settled);
    return settled.tm_year == time.tm_year && settled.tm_mon == time.tm_mon && settled.tm_mday == time.tm_mday
        && settled.tm_hour == time.tm_hour && settled.tm_min == time.tm_min && settled.tm_sec == time.tm_sec;
}

} // namespace

// Whether `name` is one that PastRecordsFileName gives for the table: its stamp a real time,
// its number one that a write takes, and the name spelled back from them the same.
bool IsPastRecordsFileName(std::string_view name, std::string_view tableName)
{
    const std::string sample = PastRecordsFileName(tableName, "", 1); // "Vostrel-past-.dbf"
    const std::size_t stampAt = sample.find("-past-") + 6;
    const std::string_view head = std::string_view(sample).substr(0, stampAt);
    const std::string_view ext = std::string_view(sample).substr(stampAt);
    if (name.size() < head.size() + ext.size() || name.substr(0, head.size()) != head
        || name.substr(name.size() - ext.size()) != ext)
        return false;
    // "<stamp>", then maybe "-<n>".
    const std::string_view stamp = name.substr(head.size(), name.size() - head.size() - ext.size());
    std::tm time{};
    int n = 1;
    if (!StampTime(stamp.substr(0, 15), time)
        || (stamp.size() > 15 && (stamp[15] != '-' || !DigitsValue(stamp.substr(16), n))))
        return false;
    return n >= 1 && n <= kMostPastTablesPerStamp && PastRecordsFileName(tableName, StampOf(time), n) == name;
}

namespace {

// Whether a slot past the count holds no record: older tools pad a table to its block with
// end markers or zero bytes.
bool IsPadding(const char* slot, std::size_t length)
{
    return std::all_of(slot, slot + length, [](char c) { return c == static_cast<char>(kEndOfFile) || c == 0; });
}

uint64_t SlotsPastCount(const RecordsExtent& t)
{
    return t.fileSize > t.recordsEnd ? (t.fileSize - t.recordsEnd) / t.recordLength : 0;
}

// Hands the whole slots past the count in order to `visit(index, slot)`, read `perPiece` at a
// time, until `visit` returns false. Throws EDbfError when the file cannot be read.
template <class Visit>
void ForEachSlotPastCount(int fd, const std::string& path, const RecordsExtent& t, uint64_t perPiece, Visit visit)
{
    const uint64_t slots = SlotsPastCount(t);
    std::vector<char> piece;
    for (uint64_t first = 0; first < slots; first += perPiece) {
        const uint64_t n = std::min(perPiece, slots - first);
        piece.resize(static_cast<std::size_t>(n * t.recordLength));
        PReadExact(fd, piece.data(), piece.size(), t.recordsEnd + first * t.recordLength, path);
        for (uint64_t i = 0; i < n; ++i)
            if (!visit(first + i, piece.data() + static_cast<std::size_t>(i * t.recordLength)))
                return;
    }
}

uint64_t SlotsPerPiece(const RecordsExtent& t, std::size_t chunkBytes)
{
    return std::max<uint64_t>(1, chunkBytes / t.recordLength);
}

// What the slots past the count hold.
struct FoundPastCount {
    uint64_t records = 0;     // slots that hold data: records
    bool markedFirst = false; // the first slot is a record with the end marker in its flag
};

// Counts into `found` as it reads; throws EDbfError when the file cannot be read.
void FindRecordsPastCount(int fd, const std::string& path, const RecordsExtent& t, std::size_t chunkBytes,
                          FoundPastCount& found)
{
    ForEachSlotPastCount(fd, path, t, SlotsPerPiece(t, chunkBytes), [&](uint64_t index, const char* slot) {
        if (!IsPadding(slot, t.recordLength)) {
            ++found.records;
            found.markedFirst = found.markedFirst || (index == 0 && slot[0] == static_cast<char>(kEndOfFile));
        }
        return true;
    });
}

// The table that keeps the records past the count, its bytes read from the table file a piece
// at a time: the table's header counting them, without a production index of its own; the
// records, padding left out, a slot that still holds the end marker in its flag (a killed
// command's first) with the flag the command had given it; and an end marker.
class PastTable {
public:
    PastTable(int fd, const std::string& path, const RecordsExtent& t, uint32_t records, char firstFlag,
              std::size_t chunkBytes)
        : fd_(fd),
          path_(path),
          t_(t),
          records_(records),
          firstFlag_(firstFlag),
          perPiece_(SlotsPerPiece(t, chunkBytes))
    {
    }
    uint64_t Size() const { return t_.headerLength + static_cast<uint64_t>(records_) * t_.recordLength + 1; }

    // Hands the pieces in order to `visit(offset, piece)`. False when `visit` returns false, or
    // with `why` set when the table file cannot be read.
    template <class Visit>
    bool Pieces(Visit visit, std::string& why) const
    {
        std::vector<char> piece;
        try {
            piece.resize(t_.headerLength);
            PReadExact(fd_, piece.data(), piece.size(), 0, path_);
            auto* h = reinterpret_cast<unsigned char*>(piece.data());
            TodayBytes(h + 1);
            PutU32(h + 4, records_);
            h[28] &= static_cast<unsigned char>(~1u); // no production index of its own
            std::memset(h + kFlagNoteAt, 0, kFlagNoteSize);
            if (!visit(0, std::string_view(piece.data(), piece.size())))
                return false;
            uint64_t offset = piece.size();
            uint64_t kept = 0;
            bool stopped = false;
            piece.clear();
            const auto hand = [&] {
                stopped = !visit(offset, std::string_view(piece.data(), piece.size()));
                offset += piece.size();
                piece.clear();
                return !stopped;
            };
            ForEachSlotPastCount(fd_, path_, t_, perPiece_, [&](uint64_t index, const char* slot) {
                if (IsPadding(slot, t_.recordLength))
                    return true;
                const std::size_t at = piece.size();
                piece.insert(piece.end(), slot, slot + t_.recordLength);
                if (piece[at] == static_cast<char>(kEndOfFile))
                    piece[at] = index == 0 ? firstFlag_ : kActive;
                if (++kept == records_) {
                    piece.push_back(static_cast<char>(kEndOfFile));
                    hand();
                    return false;
                }
                return piece.size() < perPiece_ * t_.recordLength || hand();
            });
            if (stopped)
                return false;
            if (kept != records_)
                throw EDbfError("Table file " + path_ + " changed while its records past the count were read");
        } catch (const std::exception& e) {
            why = e.what();
            return false;
        }
        return true;
    }

private:
    int fd_;
    const std::string& path_;
    RecordsExtent t_;
    uint32_t records_;
    char firstFlag_;
    uint64_t perPiece_;
};

// Whether the file `file` holds the bytes of `table` (its header's date aside).
bool HoldsPastTable(const std::string& file, const PastTable& table)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::vector<char> kept;
    std::string why;
    const bool same = table.Pieces(
        [&](uint64_t offset, std::string_view piece) {
            kept.resize(piece.size());
            PReadExact(fd, kept.data(), kept.size(), offset, file);
            const std::size_t date = offset == 0 ? 4 : 0; // bytes 1 to 3 hold the date
            return (date == 0 || kept[0] == piece[0])
                && std::equal(kept.begin() + static_cast<std::ptrdiff_t>(date), kept.end(), piece.begin() + date);
        },
        why);
    ::close(fd);
    return same;
}

// An earlier table of the records past the count of table `name` in `dir` that holds what
// `table` holds; empty when there is none.
std::string KeptRecordsPastCount(const std::string& dir, const std::string& name, const PastTable& table)
{
    std::error_code error;
    try {
        for (const auto& entry : std::filesystem::directory_iterator(dir.empty() ? "." : dir, error)) {
            const std::string file = entry.path().filename().string();
            if (!IsPastRecordsFileName(file, name) || !entry.is_regular_file(error)
                || entry.file_size(error) != table.Size())
                continue;
            if (HoldsPastTable(dir + file, table))
                return dir + file;
        }
    } catch (const std::exception&) {
        // A folder or file that cannot be read holds no earlier copy: a new one is written.
    }
    return {};
}

// Writes the `records` whole records past the count into a new table beside the table (see
// PastTable), `chunkBytes` at a time, synced before its name shows. Returns the new file's
// path, or empty with `reason` set.
std::string WriteRecordsPastCount(int fd, const std::string& path, const RecordsExtent& t, uint64_t records,
                                  char firstFlag, std::size_t chunkBytes, std::string& reason)
{
    if (records > UINT32_MAX) {
        reason = "there are too many of them for one table";
        return {};
    }
    const PastTable table(fd, path, t, static_cast<uint32_t>(records), firstFlag, chunkBytes);
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = path.substr(dir.size());
    // A kill after the table was written but before the cut: the records are kept already.
    if (const std::string kept = KeptRecordsPastCount(dir, name, table); !kept.empty())
        return kept;
    const TFilePieces pieces = [&table](const std::function<bool(std::string_view)>& write, std::string& why) {
        return table.Pieces([&write](uint64_t, std::string_view piece) { return write(piece); }, why);
    };
    const std::string stamp = LocalTimeStamp();
    for (int n = 1; n <= kMostPastTablesPerStamp; ++n) {
        const std::string candidate = dir + PastRecordsFileName(name, stamp, n);
        switch (CreateFileAtomically(candidate, pieces, &reason, path)) {
        case TFileCreate::Created:
            return candidate;
        case TFileCreate::Exists:
            continue;
        case TFileCreate::Failed:
            return {};
        }
    }
    reason = "every file name for them is taken";
    return {};
}

// Bytes past the counted records are not part of the table: an append killed before its
// command ended, or another program, left them. They stay in the file, behind an end marker
// right after the counted records, where readers that stop at the marker and readers that go
// by the count both end the table; the next append writes over them.
void MarkEndAfterCountedRecords(int fd, const std::string& path, uint64_t end, uint64_t fileSize)
{
    unsigned char marker = 0;
    if (fileSize > end)
        PReadExact(fd, &marker, 1, end, path);
    if (marker == kEndOfFile)
        return;
    PWriteExact(fd, &kEndOfFile, 1, end, path);
    if (::fdatasync(fd) != 0)
        throw EDbfError("Cannot write table file " + path + ": " + ErrnoText(errno));
}

} // namespace

// Ends the table right after its counted records, as MarkEndAfterCountedRecords does. When
// whole records lie past the count (a killed command's, or another program's), they are first
// written to a table of their own, and then cut off the file; when that table cannot be
// written, nothing is cut and they stay behind the marker. Padding alone is no record: it
// stays behind the marker, and the next append writes over it.
PastRecords SettleRecordsPastCount(int fd, const std::string& path, const RecordsExtent& t, char firstFlag,
                                   std::size_t chunkBytes)
{
    PastRecords past;
    const uint64_t end = t.recordsEnd;
    FoundPastCount found;
    try {
        FindRecordsPastCount(fd, path, t, chunkBytes, found);
    } catch (const EDbfError& e) {
        // Unread, every slot may hold a record: none is cut.
        past.records = SlotsPastCount(t);
        past.error = e.what();
    }
    if (past.error.empty()) {
        past.records = found.records;
        if (past.records > 0)
            past.file = WriteRecordsPastCount(fd, path, t, past.records, firstFlag, chunkBytes, past.error);
    }
    MarkEndAfterCountedRecords(fd, path, end, t.fileSize);
    if (!past.file.empty()) {
        if (::ftruncate(fd, static_cast<off_t>(end + 1)) != 0 || ::fdatasync(fd) != 0)
            past.error = "they could not be cut off the table file: " + ErrnoText(errno);
        else
            past.markedFirstMoved = found.markedFirst;
    }
    return past;
}

uint64_t CountRecordsPastCount(int fd, const std::string& path, const RecordsExtent& t)
{
    FoundPastCount found;
    try {
        FindRecordsPastCount(fd, path, t, kPastRecordsChunkBytes, found);
    } catch (const EDbfError&) {
        // Their holder cut them off meanwhile, or they cannot be read: those read are told.
    }
    return found.records;
}

} // namespace dbf_detail
