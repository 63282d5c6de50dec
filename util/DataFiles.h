// Small data files: the version header line, ini section values, marked headers,
// sizes, rotation and media file names. Directories are joined to names by plain
// concatenation: callers pass a directory that ends with "/".
#pragma once

#include "util/TextFiles.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
