/*
 * Reads and writes whole files and holds their lines compactly. Existence checks go through
 * std::filesystem with error codes, so they answer false instead of throwing, and ReadFileBytes
 * reads with POSIX calls into one growing string. Line cutting is ForEachTextLine's, shared by
 * counting, splitting and TTextLines::AssignText, so all of them give the same lines. TTextLines
 * keeps every line in one buffer indexed by 32-bit starts, which is why each way of adding text
 * checks the size limit. Writing joins the lines with line feeds and hands the bytes to
 * WriteFileAtomically; the throwing variants wrap the boolean ones.
 */
#include "util/TextFiles.h"

#include "util/FileReplace.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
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
    // An empty name returns false without calling unlink; any unlink failure, a missing file
    // included, also gives false.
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
    // One byte more than the file lets the read that returns 0 fit without doubling: a 10-byte
    // file gets 11 bytes, reads 10, then gets 0. Pipes, empty files and special files start at
    // 65536 bytes.
    size_t capacity = 65536;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        capacity = static_cast<size_t>(st.st_size) + 1;
    size_t used = 0;
    bytes.resize(capacity);
    for (;;) {
        // A full buffer doubles, so a file that grew, or a stream of unknown size, is read to its
        // end.
        if (used == bytes.size())
            bytes.resize(bytes.size() * 2);
        ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (n < 0) {
            // A read interrupted by a signal is retried; any other error drops what was read.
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
    // One more than the LF count, which is exact for LF or CR LF text without a final line end;
    // the value is only a reservation.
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
    // Directories are refused before reading; the error code from that check is ignored, so the
    // read decides for anything else.
    if (fs::is_directory(fs::path(fileName), ec) || !ReadFileBytes(fileName, data))
        throw std::runtime_error("Unable to read file \"" + fileName + "\"");
    return data;
}

TTextLines::TTextLines(std::initializer_list<std::string_view> lines)
{
    starts_.reserve(lines.size());
    for (std::string_view line : lines)
        Append(line);
}

TTextLines::TTextLines(const std::vector<std::string>& lines)
{
    starts_.reserve(lines.size());
    for (const std::string& line : lines)
        Append(line);
}

void TTextLines::Append(std::string_view line)
{
    // The LF goes before each line except the first, so a line ends one byte before the next
    // start, as operator[] reads it.
    if (!starts_.empty())
        text_ += '\n';
    if (text_.size() + line.size() > UINT32_MAX)
        throw std::length_error("The text is too large for a line list");
    starts_.push_back(static_cast<std::uint32_t>(text_.size()));
    text_ += line;
}

bool TTextLines::AssignText(std::string text)
{
    clear();
    if (text.size() > UINT32_MAX)
        return false;
    starts_.reserve(TextLineCount(text));
    // Each line moves down over the line ends before it, followed by one line
    // feed. A line moves only once the cut has passed it, so the cut never
    // reads what was moved.
    std::size_t used = 0;
    std::string_view pending;
    bool hasPending = false;
    auto move = [&](std::string_view line) {
        if (!starts_.empty())
            text[used++] = '\n';
        starts_.push_back(static_cast<std::uint32_t>(used));
        // Each line end, one or two bytes, becomes exactly one LF, so used never passes the start
        // of the line being moved; the areas may overlap, hence memmove. For example, "a\r\nb"
        // becomes "a\nb" with starts 0 and 2.
        std::memmove(text.data() + used, line.data(), line.size());
        used += line.size();
    };
    ForEachTextLine(text, [&](std::string_view line) {
        if (hasPending)
            move(pending);
        pending = line;
        hasPending = true;
    });
    if (hasPending)
        move(pending);
    // Trailing line ends are cut off: "a\n" keeps just "a".
    text.resize(used);
    text_ = std::move(text);
    return true;
}

void TTextLines::Set(std::size_t index, std::string_view line)
{
    // at throws for a bad index before anything changes.
    const std::string_view old = at(index);
    const std::size_t start = starts_[index];
    const std::size_t oldSize = old.size();
    if (text_.size() - oldSize + line.size() > UINT32_MAX)
        throw std::length_error("The text is too large for a line list");
    text_.replace(start, oldSize, line);
    for (std::size_t i = index + 1; i < starts_.size(); ++i)
        starts_[i] = static_cast<std::uint32_t>(starts_[i] - oldSize + line.size());
}

std::string_view TTextLines::at(std::size_t index) const
{
    if (index >= size())
        throw std::out_of_range("No line " + std::to_string(index));
    return (*this)[index];
}

void TTextLines::clear()
{
    text_.clear();
    starts_.clear();
}

std::vector<std::string> TTextLines::ToStrings() const
{
    std::vector<std::string> lines;
    lines.reserve(size());
    for (std::string_view line : *this)
        lines.emplace_back(line);
    return lines;
}

bool operator==(const TTextLines& a, const std::vector<std::string>& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

TTextLines ReadTextFileLines(const std::string& fileName)
{
    TTextLines lines;
    // ReadTextFile throws for an unreadable file; AssignText fails only past the 32-bit index
    // limit.
    if (!lines.AssignText(ReadTextFile(fileName)))
        throw std::runtime_error("The file \"" + fileName + "\" is too large to read as lines");
    return lines;
}

bool ReadTextLines(const std::string& path, TTextLines& lines)
{
    std::string bytes;
    // When the file cannot be read, the list keeps its old lines; otherwise AssignText clears it.
    if (!ReadFileBytes(path, bytes))
        return false;
    return lines.AssignText(std::move(bytes));
}

namespace {

// The lines as a file holds them: a line feed after each.
template <class Lines>
bool writeLines(const std::string& path, const Lines& lines, std::string* reason)
{
    std::string bytes;
    // Every line, the last included, gets a line feed, and an empty list writes an empty file.
    for (std::string_view line : lines) {
        bytes += line;
        bytes += '\n';
    }
    return WriteFileAtomically(path, bytes, reason);
}

} // namespace

bool WriteTextLines(const std::string& path, const TTextLines& lines, std::string* reason)
{
    return writeLines(path, lines, reason);
}

bool WriteTextLines(const std::string& path, const std::vector<std::string>& lines, std::string* reason)
{
    return writeLines(path, lines, reason);
}

namespace {

template <class Lines>
void writeFileLines(const std::string& fileName, const Lines& lines)
{
    std::string reason;
    if (!WriteTextLines(fileName, lines, &reason))
        throw std::runtime_error("Unable to write file \"" + fileName + "\": " + reason);
}

} // namespace

void WriteTextFileLines(const std::string& fileName, const std::vector<std::string>& lines)
{
    writeFileLines(fileName, lines);
}

void WriteTextFileLines(const std::string& fileName, const TTextLines& lines)
{
    writeFileLines(fileName, lines);
}
