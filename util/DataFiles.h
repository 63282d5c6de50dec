// Small data files: the version header line, ini section values, marked headers,
// sizes, rotation and media file names. Directories are joined to names by plain
// concatenation: callers pass a directory that ends with "/".
#pragma once

#include "util/TextFiles.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Writes a one-line file holding the text unless the file exists; true when it exists
// afterwards. Errors are swallowed.
bool CreateTextFileIfMissing(const std::string& fileName, const std::string& text);
// Rewrites the file with the version header line ("first, second (day number)") in place
// of a first line that holds the ";Tessvane" marker; a missing file gets the header as its
// only line. Other first lines stay, but the file is rewritten with LF line ends. False on error.
bool WriteVersionHeader(const std::string& fileName, const std::string& firstText, const std::string& secondText);
// Replaces the list's contents by the section names.
void ReadIniSections(const std::string& iniFileName, std::vector<std::string>& list);
// Appends the key's non-empty values of all sections, sorted ignoring case, each unless it
// equals the list's last item exactly. A missing file changes nothing; errors are swallowed.
void MergeIniSectionValues(const std::string& iniFileName, const std::string& key, std::vector<std::string>& list);
// The key's day number as DateTimeToStr text; 1 January 2003 00:00:01.728 when the file
// or the value is missing or does not convert.
std::string ReadIniDateTimeStr(const std::string& iniFileName, const std::string& section, const std::string& key);
// Deletes directory + fileName when its first line lacks the ";Tessvane" marker; an empty
// or unreadable file stays.
void DeleteFileWithoutMarker(const std::string& directory, const std::string& fileName);
// Deletes the first directory's copy unless its header stamp (marker and header text in
// the first line) is newer than the second copy's; without a stamp of its own it goes,
// and it stays when the second copy has no stamp that converts.
void DeleteStaleFileCopy(const std::string& firstDirectory, const std::string& secondDirectory,
                         const std::string& fileName, const std::string& headerText);
// The size in bytes; 0 for a missing file or anything that is not a regular file.
std::int64_t FileSizeOf(const std::string& fileName);
// When the file is larger than maxSize, renames it to base + counter + "." + extension
// (base before the first ".", extension after the last: "a.b.c" gives "a00.c"), the first
// counter (PadIntStr) whose name is free. False when not renamed, also when no name is free.
bool RotateFileBySize(const std::string& directory, const std::string& fileName, int maxSize,
                      std::uint8_t counterWidth);
// Whether ".mp3" or ".wav" occurs anywhere in the name, in any case.
bool IsAudioFileName(const std::string& fileName);
// Whether ".avi", ".mp4", ".mpg", ".mpe", ".div" or ".xvid" occurs anywhere in the name,
// in any case ("my.avi.txt" counts).
bool IsVideoFileName(const std::string& fileName);
