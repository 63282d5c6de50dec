#include "util/FileReplace.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool WriteAll(int fd, std::string_view bytes)
{
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string DirectoryOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file a path finally names: symbolic links followed, also one that points
// to a file not yet there. Empty for a loop of links.
std::string FinalTarget(std::string path)
{
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer - 1);
        if (n <= 0)
            return {};
        const std::string target(buffer, static_cast<std::size_t>(n));
        path = target.front() == '/' ? target : DirectoryOf(path) + target;
    }
    return {};
}

void SyncDirectory(const std::string& dir)
{
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool Fail(std::string* reason, const std::string& why)
{
    if (reason)
        *reason = why;
    return false;
}

// Creates `name` (never through a link) holding the bytes `pieces` gives and syncs it, so the
// bytes are on the disk before any other name shows them. `keep` (when given) is the old file
// whose owner and permissions the new one takes. False with `err` set, or with `why` when the
// pieces could not be given; a file it created is removed again.
bool WriteNewFile(const std::string& name, const TFilePieces& pieces, const struct stat* keep, int& err,
                  std::string& why)
{
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        err = errno;
        return false;
    }
    if (keep) {
        // The replacement keeps the old file's owner (where allowed) and permissions,
        // so a private book stays private.
        if (::fchown(fd, keep->st_uid, keep->st_gid) != 0) {
            // Only a privileged process may give a file away; the mode still holds.
        }
        ::fchmod(fd, keep->st_mode & 07777);
    }
    int writeErr = 0;
    const auto write = [fd, &writeErr](std::string_view piece) {
        if (WriteAll(fd, piece))
            return true;
        writeErr = errno;
        return false;
    };
    why.clear();
    bool ok = pieces(write, why);
    err = ok ? 0 : writeErr;
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        err = errno;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok)
        ::unlink(name.c_str());
    return ok;
}

TFilePieces Whole(std::string_view bytes)
{
    return [bytes](const std::function<bool(std::string_view)>& write, std::string&) { return write(bytes); };
}

// Why a write of pieces failed, in words for the user.
std::string FailureText(int err, const std::string& why)
{
    return why.empty() ? std::strerror(err != 0 ? err : EIO) : why;
}

// A temporary file is named "<target>.tmp<pid>_<n>": the process that writes it, and a
// number of its own.
constexpr std::string_view kTempInfix = ".tmp";

std::string TemporaryNameOf(std::string_view target, pid_t pid, unsigned number)
{
    return std::string(target) + std::string(kTempInfix) + std::to_string(pid) + "_" + std::to_string(number);
}

std::string TemporaryName(const std::string& target, unsigned number)
{
    return TemporaryNameOf(target, ::getpid(), number);
}

// The target and the process of a temporary's name; false for any name TemporaryNameOf
// does not give, so another program's file of a like name is never taken for one.
bool ParseTemporaryName(std::string_view name, std::string_view& target, pid_t& pid)
{
    const std::size_t infix = name.rfind(kTempInfix);
    if (infix == std::string_view::npos || infix == 0)
        return false;
    const std::string_view rest = name.substr(infix + kTempInfix.size());
    const char* const end = rest.data() + rest.size();
    pid_t process = 0;
    const auto [afterPid, pidError] = std::from_chars(rest.data(), end, process);
    if (pidError != std::errc() || afterPid == end || *afterPid != '_' || process <= 0)
        return false;
    unsigned number = 0;
    const auto [afterNumber, numberError] = std::from_chars(afterPid + 1, end, number);
    if (numberError != std::errc() || afterNumber != end)
        return false;
    // Leading zeros, a sign or anything else the numbers read past would not come back.
    target = name.substr(0, infix);
    if (TemporaryNameOf(target, process, number) != name)
        return false;
    pid = process;
    return true;
}

// Whether process `pid` runs (this one's own temporaries are never in use while a caller
// asks: its writes end before they return).
bool ProcessRuns(pid_t pid)
{
    if (pid == ::getpid())
        return false;
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

// Writes the bytes of `pieces` into a new file beside `target` under a name no one else
// uses. The temporary file's name, or empty with `err` or `why` set.
std::string WriteSyncedTemp(const std::string& target, const TFilePieces& pieces, const struct stat* keep,
                            int& err, std::string& why)
{
    static std::atomic<unsigned> counter{0};
    err = EEXIST;
    for (int attempt = 0; attempt < 100 && err == EEXIST && why.empty(); ++attempt) {
        std::string temp = TemporaryName(target, counter++);
        if (WriteNewFile(temp, pieces, keep, err, why))
            return temp;
    }
    return {};
}

} // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* reason)
{
    if (path.empty())
        return Fail(reason, "no file name given");
    const std::string target = FinalTarget(path);
    if (target.empty())
        return Fail(reason, std::strerror(ELOOP));
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists) {
        if (!S_ISREG(old.st_mode))
            return Fail(reason, "it is not a regular file");
        // A file the user made read-only stays as it is, even for a process
        // that could override its permissions.
        if ((old.st_mode & 0222) == 0)
            return Fail(reason, "the file is read-only");
        if (::access(target.c_str(), W_OK) != 0)
            return Fail(reason, errno == EACCES ? "the file is read-only" : std::strerror(errno));
    }
    int err = 0;
    std::string why;
    const std::string temp = WriteSyncedTemp(target, Whole(bytes), exists ? &old : nullptr, err, why);
    if (temp.empty())
        return Fail(reason, FailureText(err, why));
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        err = errno;
        ::unlink(temp.c_str());
        return Fail(reason, std::strerror(err));
    }
    SyncDirectory(DirectoryOf(target));
    return true;
}

TFileCreate CreateFileAtomically(const std::string& path, std::string_view bytes, std::string* reason,
                                 const std::string& permissionsOf)
{
    return CreateFileAtomically(path, Whole(bytes), reason, permissionsOf);
}

TFileCreate CreateFileAtomically(const std::string& path, const TFilePieces& pieces, std::string* reason,
                                 const std::string& permissionsOf)
{
    if (path.empty()) {
        Fail(reason, "no file name given");
        return TFileCreate::Failed;
    }
    struct stat like {};
    const struct stat* keep =
        !permissionsOf.empty() && ::stat(permissionsOf.c_str(), &like) == 0 ? &like : nullptr;
    int err = 0;
    std::string why;
    const std::string temp = WriteSyncedTemp(path, pieces, keep, err, why);
    if (temp.empty()) {
        Fail(reason, FailureText(err, why));
        return TFileCreate::Failed;
    }
    // link() never replaces an existing file, and the name appears with all its bytes.
    if (::link(temp.c_str(), path.c_str()) == 0) {
        ::unlink(temp.c_str());
        SyncDirectory(DirectoryOf(path));
        return TFileCreate::Created;
    }
    err = errno;
    if (err == EEXIST) {
        ::unlink(temp.c_str());
        return TFileCreate::Exists;
    }
    if (err != EPERM && err != EOPNOTSUPP && err != ENOSYS && err != EXDEV && err != EMLINK) {
        ::unlink(temp.c_str());
        Fail(reason, std::strerror(err));
        return TFileCreate::Failed;
    }
    // A file system without hard links: created in place, which may leave a
    // short file after a crash but still never replaces one.
    ::unlink(temp.c_str());
    if (!WriteNewFile(path, pieces, keep, err, why)) {
        if (err == EEXIST)
            return TFileCreate::Exists;
        Fail(reason, FailureText(err, why));
        return TFileCreate::Failed;
    }
    SyncDirectory(DirectoryOf(path));
    return TFileCreate::Created;
}

void RemoveStaleTemporariesIn(const std::string& directory, const std::function<bool(std::string_view)>& isTarget)
{
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (dir == nullptr)
        return;
    std::string prefix = directory;
    if (!prefix.empty() && prefix.back() != '/')
        prefix += '/';
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        std::string_view target;
        pid_t pid = 0;
        if (!ParseTemporaryName(name, target, pid) || !isTarget(target) || ProcessRuns(pid))
            continue;
        // These routines write temporaries as regular files only.
        const std::string path = prefix + std::string(name);
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(path.c_str());
    }
    ::closedir(dir);
}

void RemoveStaleTemporaries(const std::string& path)
{
    const auto removeBeside = [](const std::string& file) {
        const std::string dir = DirectoryOf(file);
        const std::string name = file.substr(dir.size());
        RemoveStaleTemporariesIn(dir, [&name](std::string_view target) { return target == name; });
    };
    if (path.empty())
        return;
    // A creation writes beside the name, a replacement beside the file the name's links lead to.
    removeBeside(path);
    const std::string target = FinalTarget(path);
    if (!target.empty() && target != path)
        removeBeside(target);
}
