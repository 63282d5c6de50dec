// Little-endian byte helpers and small file helpers shared by the table and index code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace dbf_detail {

// The bytes of a table file that mark its records.
constexpr unsigned char kEndOfFile = 0x1A; // after the last record
constexpr char kActive = ' ';              // a record's deletion flag
constexpr char kDeleted = '*';
// Reserved header bytes 20-24, zero in a settled file: while the first record a command
// appended still holds the end marker in its flag, and that record is deleted, its number and
// '*' (the '*' last, so that a torn write notes nothing).
constexpr uint64_t kFlagNoteAt = 20;
constexpr std::size_t kFlagNoteSize = 5;

inline uint16_t GetU16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t GetU32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16)
        | (static_cast<uint32_t>(p[3]) << 24);
}
inline void PutU16(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
inline void PutU32(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Today's date as the three header bytes: year - 1900, month, day.
void TodayBytes(unsigned char out[3]);

// Upper-cases ASCII letters only (field and tag names are ASCII).
std::string AsciiUpper(std::string s);

// Reads a whole file; throws EDbfError on failure.
std::string ReadWholeFile(const std::string& path);

std::string ErrnoText(int err);

// Reads or writes exactly `size` bytes at `offset` of the table file `fd` (at `path`); throws
// EDbfError on failure, or when the file ends first.
void PReadExact(int fd, void* buf, std::size_t size, uint64_t offset, const std::string& path);
void PWriteExact(int fd, const void* buf, std::size_t size, uint64_t offset, const std::string& path);

} // namespace dbf_detail
