// Whole files on disk: whether one is there, reading it as bytes or lines, and
// writing lines back through util/FileReplace.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

// A regular file, a link to one followed; false for a directory, a device or on any error.
bool FileExists(const std::string& path);
// Anything under that name, a directory included.
bool PathExists(const std::string& path);
// Deletes the file; true when it was deleted.
bool DeleteFileByName(const std::string& name);

// Reads a whole file as bytes, sized by the file; false when it cannot be read.
bool ReadFileBytes(const std::string& path, std::string& bytes);
// The lines of a text: each ends at LF, CR LF or a lone CR; a final line end
// adds no empty line, and an empty text has no line.
std::vector<std::string> SplitTextLines(std::string_view text);
// The same lines as views into the text.
std::vector<std::string_view> SplitTextLineViews(std::string_view text);
// Calls `line(view)` for each of the same lines in order, without a list of them:
// a reader of a file of blank lines then holds little more than the file.
template <class Line>
void ForEachTextLine(std::string_view text, const Line& line)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        line(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        line(text.substr(start));
}
// How many lines SplitTextLines gives.
std::size_t TextLineCount(std::string_view text);

// The lines of a text in one buffer: each line is followed there by a single
// line feed, and a line is found by its start. A file of blank lines then costs
// its own size plus four bytes a line, where a string a line costs 32 bytes.
// Lines are views into the buffer, valid while the list lives unchanged.
class TTextLines {
public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() = default;
        const_iterator(const TTextLines* lines, std::size_t index)
            : lines_(lines),
              index_(index)
        {
        }
        std::string_view operator*() const { return (*lines_)[index_]; }
        std::string_view operator[](difference_type n) const { return (*lines_)[index_ + n]; }
        const_iterator& operator++()
        {
            ++index_;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++index_;
            return old;
        }
        const_iterator& operator--()
        {
            --index_;
            return *this;
        }
        const_iterator& operator+=(difference_type n)
        {
            index_ += n;
            return *this;
        }
        const_iterator operator+(difference_type n) const { return const_iterator(lines_, index_ + n); }
        const_iterator operator-(difference_type n) const { return const_iterator(lines_, index_ - n); }
        difference_type operator-(const const_iterator& other) const
        {
            return static_cast<difference_type>(index_) - static_cast<difference_type>(other.index_);
        }
        bool operator==(const const_iterator& other) const { return index_ == other.index_; }
        bool operator!=(const const_iterator& other) const { return index_ != other.index_; }
        bool operator<(const const_iterator& other) const { return index_ < other.index_; }

    private:
        const TTextLines* lines_ = nullptr;
        std::size_t index_ = 0;
    };
    using value_type = std::string_view;
    using size_type = std::size_t;
    using iterator = const_iterator;

    TTextLines() = default;
    // The lines as given, each kept whole even when it holds a line end.
    TTextLines(std::initializer_list<std::string_view> lines);
    TTextLines(const std::vector<std::string>& lines);
    // The lines of a text, cut as SplitTextLines cuts them; false when the text
    // is too large to index (4 GB), the list then being empty.
    bool AssignText(std::string text);

    std::size_t size() const { return starts_.size(); }
    bool empty() const { return starts_.empty(); }
    std::string_view operator[](std::size_t index) const
    {
        const std::size_t start = starts_[index];
        const std::size_t end = index + 1 < starts_.size() ? starts_[index + 1] - 1 : text_.size();
        return std::string_view(text_).substr(start, end - start);
    }
    // Throws std::out_of_range past the end.
    std::string_view at(std::size_t index) const;
    std::string_view front() const { return (*this)[0]; }
    std::string_view back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }
    void clear();
    // Adds a line at the end, or replaces one: the few edits a caller makes.
    void push_back(std::string_view line) { Append(line); }
    // Room for that many lines of that many bytes in all.
    void reserve(std::size_t lineCount, std::size_t textBytes)
    {
        starts_.reserve(lineCount);
        text_.reserve(textBytes);
    }
    void Set(std::size_t index, std::string_view line);
    // A copy of every line, for the few places that keep strings.
    std::vector<std::string> ToStrings() const;

    friend bool operator==(const TTextLines& a, const TTextLines& b)
    {
        return a.starts_ == b.starts_ && a.text_ == b.text_;
    }
    friend bool operator==(const TTextLines& a, const std::vector<std::string>& b);
    friend bool operator==(const std::vector<std::string>& a, const TTextLines& b) { return b == a; }

private:
    void Append(std::string_view line);

    std::string text_;
    std::vector<std::uint32_t> starts_;
};

// The whole file. Throws std::runtime_error when it cannot be read.
std::string ReadTextFile(const std::string& fileName);
// Lines end at a line feed, a carriage return or both; an empty file has no line.
// Throws std::runtime_error when the file cannot be read.
TTextLines ReadTextFileLines(const std::string& fileName);
// The same lines; false when the file cannot be read.
bool ReadTextLines(const std::string& path, TTextLines& lines);

// Replaces the file by the lines, a line feed after each, atomically (util/FileReplace);
// false on failure, with `reason` saying why.
bool WriteTextLines(const std::string& path, const std::vector<std::string>& lines, std::string* reason = nullptr);
bool WriteTextLines(const std::string& path, const TTextLines& lines, std::string* reason = nullptr);
// A braced list of lines picks the list of strings.
inline bool WriteTextLines(const std::string& path, std::initializer_list<std::string> lines,
                           std::string* reason = nullptr)
{
    return WriteTextLines(path, std::vector<std::string>(lines), reason);
}
// The same; throws std::runtime_error on failure.
void WriteTextFileLines(const std::string& fileName, const std::vector<std::string>& lines);
void WriteTextFileLines(const std::string& fileName, const TTextLines& lines);
inline void WriteTextFileLines(const std::string& fileName, std::initializer_list<std::string> lines)
{
    WriteTextFileLines(fileName, std::vector<std::string>(lines));
}
