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

// Calls `line(start, length)` for each line of the text.
template <class Line>
void forEachLine(std::string_view text, const Line& line)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        line(start, i - start);
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        line(start, text.size() - start);
}

// Lines end at LF in most files (CR LF included): the count of LFs sizes the list.
std::size_t likelyLineCount(std::string_view text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
}

} // namespace

std::vector<std::string> SplitTextLines(std::string_view text)
{
    std::vector<std::string> lines;
    lines.reserve(likelyLineCount(text));
    forEachLine(text,
                [&](std::size_t start, std::size_t length) { lines.emplace_back(text.substr(start, length)); });
    return lines;
}

std::vector<std::string_view> SplitTextLineViews(std::string_view text)
{
    std::vector<std::string_view> lines;
    lines.reserve(likelyLineCount(text));
    forEachLine(text, [&](std::size_t start, std::size_t length) { lines.push_back(text.substr(start, length)); });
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
