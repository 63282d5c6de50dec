/*
 * Implements the byte and file helpers over POSIX calls. ReadWholeFile and the positional read and
 * write loop until every byte has moved. They retry when a call is interrupted (EINTR) and
 * otherwise throw EDbfError carrying the path and the strerror text.
 */
#include "dbf/DbfBytes.h"

#include "dbf/TDbf.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dbf_detail {

void TodayBytes(unsigned char out[3])
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // For example, 2024 is stored as 124.
    out[0] = static_cast<unsigned char>(local.tm_year); // already years since 1900
    out[1] = static_cast<unsigned char>(local.tm_mon + 1);
    out[2] = static_cast<unsigned char>(local.tm_mday);
}

std::string AsciiUpper(std::string s)
{
    // Only a to z change, so bytes of other codings, such as windows-1251 letters, pass through
    // unchanged.
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string ErrnoText(int err)
{
    // The text is copied into the returned string at once, before a later strerror call can reuse
    // its buffer.
    return std::strerror(err);
}

std::string ReadWholeFile(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw EDbfError("Cannot open " + path + ": " + ErrnoText(errno));
    std::string out;
    struct stat st {};
    // The fstat size only reserves space. Reading continues until read returns 0, so the whole
    // file is read even when fstat fails.
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // errno is saved first, because close may change it.
            int err = errno;
            ::close(fd);
            throw EDbfError("Cannot read " + path + ": " + ErrnoText(err));
        }
        if (n == 0)
            break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

void PReadExact(int fd, void* buf, std::size_t size, uint64_t offset, const std::string& path)
{
    auto* p = static_cast<char*>(buf);
    while (size > 0) {
        ssize_t n = ::pread(fd, p, size, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw EDbfError("Cannot read table file " + path + ": " + ErrnoText(errno));
        }
        // A zero return means the file ended before `size` bytes were read.
        if (n == 0)
            throw EDbfError("Table file " + path + " ends before its records do");
        p += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
}

void PWriteExact(int fd, const void* buf, std::size_t size, uint64_t offset, const std::string& path)
{
    const auto* p = static_cast<const char*>(buf);
    while (size > 0) {
        ssize_t n = ::pwrite(fd, p, size, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw EDbfError("Cannot write table file " + path + ": " + ErrnoText(errno));
        }
        // A short write continues from the advanced pointer and offset until every byte is
        // written.
        p += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
}

} // namespace dbf_detail
