// Whole files on disk: whether one is there, reading it as bytes or lines, and
// writing lines back through util/FileReplace.
#pragma once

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

// The whole file. Throws std::runtime_error when it cannot be read.
std::string ReadTextFile(const std::string& fileName);
// Lines end at a line feed, a carriage return or both; an empty file has no line.
// Throws std::runtime_error when the file cannot be read.
std::vector<std::string> ReadTextFileLines(const std::string& fileName);
// The same lines; false when the file cannot be read.
bool ReadTextLines(const std::string& path, std::vector<std::string>& lines);

// Replaces the file by the lines, a line feed after each, atomically (util/FileReplace);
// false on failure, with `reason` saying why.
bool WriteTextLines(const std::string& path, const std::vector<std::string>& lines, std::string* reason = nullptr);
// The same; throws std::runtime_error on failure.
void WriteTextFileLines(const std::string& fileName, const std::vector<std::string>& lines);
