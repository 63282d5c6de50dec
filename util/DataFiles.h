// Small data files: the version header line, ini section values, marked headers,
// sizes, rotation and media file names. Directories are joined to names by plain
// concatenation: callers pass a directory that ends with "/".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Reads a whole file as bytes, sized by the file; false when it cannot be read.
bool ReadFileBytes(const std::string& path, std::string& bytes);
// The lines of a text: each ends at LF, CR LF or a lone CR; a final line end
// adds no empty line, and an empty text has no line.
std::vector<std::string> SplitTextLines(std::string_view text);
// The same lines as views into the text.
std::vector<std::string_view> SplitTextLineViews(std::string_view text);

// The whole file. Throws std::runtime_error when it cannot be read.
std::string ReadTextFile(const std::string& fileName);
// Lines end at a line feed, a carriage return or both; an empty file has no line.
// Throws std::runtime_error when the file cannot be read.
std::vector<std::string> ReadTextFileLines(const std::string& fileName);
// Replaces the file by the lines, a line feed after each, through a temporary file and a
// rename so a failure never leaves half a file. Throws std::runtime_error on failure.
void WriteTextFileLines(const std::string& fileName, const std::vector<std::string>& lines);

bool CreateTextFileIfMissing(const std::string& fileName, const std::string& text);
bool WriteVersionHeader(const std::string& fileName, const std::string& firstText, const std::string& secondText);
// Replaces the list's contents by the section names.
void ReadIniSections(const std::string& iniFileName, std::vector<std::string>& list);
void MergeIniSectionValues(const std::string& iniFileName, const std::string& key, std::vector<std::string>& list);
std::string ReadIniDateTimeStr(const std::string& iniFileName, const std::string& section, const std::string& key);
void DeleteFileWithoutMarker(const std::string& directory, const std::string& fileName);
void DeleteStaleFileCopy(const std::string& firstDirectory, const std::string& secondDirectory,
                         const std::string& fileName, const std::string& headerText);
std::int64_t FileSizeOf(const std::string& fileName);
bool RotateFileBySize(const std::string& directory, const std::string& fileName, int maxSize, std::uint8_t counterWidth);
bool IsAudioFileName(const std::string& fileName);
bool IsVideoFileName(const std::string& fileName);
