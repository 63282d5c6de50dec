#include "util/TextFiles.h"

#include "util/FileReplace.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

bool FileExists(const std::string& path)
{
    std::error_code ec;
    return fs::is_regular_file(fs::path(path), ec);
}

bool PathExists(const std::string& path)
{
    std::error_code ec;
    return fs::exists(fs::path(path), ec);
}

bool DeleteFileByName(const std::string& name)
{
    return !name.empty() && ::unlink(name.c_str()) == 0;
}

bool ReadFileBytes(const std::string& path, std::string& bytes)
{
    bytes.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Read straight into the text, sized by the file; a file that grows meanwhile is read on.
    struct stat st {};
    size_t capacity = 65536;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        capacity = static_cast<size_t>(st.st_size) + 1;
    size_t used = 0;
    bytes.resize(capacity);
    for (;;) {
        if (used == bytes.size())
            bytes.resize(bytes.size() * 2);
        ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            bytes.clear();
            return false;
        }
        if (n == 0)
            break;
        used += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(used);
    return true;
}

namespace {

// Lines end at LF in most files (CR LF included): the count of LFs sizes the list.
std::size_t likelyLineCount(std::string_view text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
}

} // namespace

std::size_t TextLineCount(std::string_view text)
{
    std::size_t count = 0;
    ForEachTextLine(text, [&](std::string_view) { ++count; });
    return count;
}

std::vector<std::string> SplitTextLines(std::string_view text)
{
    std::vector<std::string> lines;
    lines.reserve(likelyLineCount(text));
    ForEachTextLine(text, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

std::vector<std::string_view> SplitTextLineViews(std::string_view text)
{
    std::vector<std::string_view> lines;
    lines.reserve(likelyLineCount(text));
    ForEachTextLine(text, [&](std::string_view line) { lines.push_back(line); });
    return lines;
}

std::string ReadTextFile(const std::string& fileName)
{
    std::error_code ec;
    std::string data;
    if (fs::is_directory(fs::path(fileName), ec) || !ReadFileBytes(fileName, data))
        throw std::runtime_error("Unable to read file \"" + fileName + "\"");
    return data;
}

std::vector<std::string> ReadTextFileLines(const std::string& fileName)
{
    return SplitTextLines(ReadTextFile(fileName));
}

bool ReadTextLines(const std::string& path, std::vector<std::string>& lines)
{
    std::string bytes;
    if (!ReadFileBytes(path, bytes))
        return false;
    lines = SplitTextLines(bytes);
    return true;
}

bool WriteTextLines(const std::string& path, const std::vector<std::string>& lines, std::string* reason)
{
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line;
        bytes += '\n';
    }
    return WriteFileAtomically(path, bytes, reason);
}

void WriteTextFileLines(const std::string& fileName, const std::vector<std::string>& lines)
{
    std::string reason;
    if (!WriteTextLines(fileName, lines, &reason))
        throw std::runtime_error("Unable to write file \"" + fileName + "\": " + reason);
}
