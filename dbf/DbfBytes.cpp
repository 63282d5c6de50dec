#include "dbf/DbfBytes.h"

#include "dbf/TDbf.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dbf_detail {

void TodayBytes(unsigned char out[3]) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    out[0] = static_cast<unsigned char>(local.tm_year);  // already years since 1900
    out[1] = static_cast<unsigned char>(local.tm_mon + 1);
    out[2] = static_cast<unsigned char>(local.tm_mday);
}

std::string AsciiUpper(std::string s) {
    for (char &c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

bool FileExists(const std::string &path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ErrnoText(int err) { return std::strerror(err); }

namespace {

// Writes all `size` bytes at the file's position; false (errno set) on a failed write.
bool WriteAll(int fd, const void *data, std::size_t size) {
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Writes `size` bytes into a new temporary file beside `path` and syncs them; returns its name.
std::string WriteSyncedTemp(const std::string &path, const void *data, std::size_t size, const std::string &what) {
    const std::string temp = path + ".tmp~";
    // One left by a crash may still be a second name of the real file: never write through it.
    ::unlink(temp.c_str());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) throw EDbfError("Cannot write " + what + " " + path + ": " + ErrnoText(errno));
    // The bytes reach the disk before the name does, so a crash never leaves a short file
    // under the real name.
    if (!WriteAll(fd, data, size) || ::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        throw EDbfError("Cannot write " + what + " " + path + ": " + ErrnoText(err));
    }
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        throw EDbfError("Cannot write " + what + " " + path + ": " + ErrnoText(err));
    }
    return temp;
}

// Makes a new name in the file's directory last across a power loss.
void SyncDirectoryOf(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        // A directory that cannot be synced still holds the complete file under its name.
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

}  // namespace

void WriteFileReplacing(const std::string &path, const void *data, std::size_t size) {
    const std::string temp = WriteSyncedTemp(path, data, size, "index file");
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        throw EDbfError("Cannot write index file " + path + ": " + ErrnoText(err));
    }
    SyncDirectoryOf(path);
}

bool WriteFileCreating(const std::string &path, const void *data, std::size_t size) {
    const std::string temp = WriteSyncedTemp(path, data, size, "file");
    // link() never replaces an existing file, and the name appears with all its bytes.
    if (::link(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        if (err == EEXIST) return false;
        if (err != EPERM && err != EOPNOTSUPP && err != ENOSYS && err != EXDEV && err != EMLINK)
            throw EDbfError("Cannot create " + path + ": " + ErrnoText(err));
        // A file system without hard links: create in place, as well as it can be done there.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) return false;
            throw EDbfError("Cannot create " + path + ": " + ErrnoText(errno));
        }
        if (!WriteAll(fd, data, size) || ::fsync(fd) != 0) {
            err = errno;
            ::close(fd);
            ::unlink(path.c_str());
            throw EDbfError("Cannot create " + path + ": " + ErrnoText(err));
        }
        ::close(fd);
        SyncDirectoryOf(path);
        return true;
    }
    ::unlink(temp.c_str());
    SyncDirectoryOf(path);
    return true;
}

std::string ReadWholeFile(const std::string &path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw EDbfError("Cannot open " + path + ": " + ErrnoText(errno));
    std::string out;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            throw EDbfError("Cannot read " + path + ": " + ErrnoText(err));
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

}  // namespace dbf_detail
