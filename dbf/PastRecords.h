// Records past a table's count: whole records that a killed command, or another program, left
// in the table file after the records its header counts. They are not part of the table; the
// open that holds the table keeps them in a table of their own beside it and cuts them off.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dbf_detail {

// Where the records of an open table file lie.
struct RecordsExtent {
    uint32_t headerLength = 0;
    uint32_t recordLength = 0;
    uint64_t recordsEnd = 0; // right after the counted records
    uint64_t fileSize = 0;
};

// What an open made of whole records it found past the count. A slot there made only of end
// markers and zero bytes is padding (older tools fill a table to its block so), not a record.
struct PastRecords {
    uint64_t records = 0; // the whole records past the count
    std::string file;     // the table they were written to; empty when not written
    std::string error;    // why they could not be written, or not cut off
    // The first of them, right after the count, still held the end marker in its flag (a killed
    // command's first new record): it took `firstFlag` in `file`, and is cut off the table file.
    bool markedFirstMoved = false;
};

// Whether `name` is the name of a table of the records past the count of table `tableName`.
bool IsPastRecordsFileName(std::string_view name, std::string_view tableName);

// Ends the table file `fd` (at `path`) right after its counted records with an end marker.
// When whole records lie past the count, they are first written to a table of their own
// beside it, and then cut off the file; when that table cannot be written, nothing is cut and
// they stay behind the marker; padding alone stays behind it. `firstFlag` is the deletion flag of a slot that
// still holds the end marker in its flag (a killed command's first record). They are copied `chunkBytes` at a time
// (at least one record).
constexpr std::size_t kPastRecordsChunkBytes = 1024 * 1024;
PastRecords SettleRecordsPastCount(int fd, const std::string& path, const RecordsExtent& t, char firstFlag,
                                   std::size_t chunkBytes = kPastRecordsChunkBytes);

// The whole records past the count, without moving them (what can be read of them).
uint64_t CountRecordsPastCount(int fd, const std::string& path, const RecordsExtent& t);

} // namespace dbf_detail
