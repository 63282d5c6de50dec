// Little-endian byte helpers and small file helpers shared by the table and index code.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace dbf_detail {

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

} // namespace dbf_detail
