// Paths and file names handled purely as text; nothing here touches the file system.
// Separator kind: 1 selects "/", every other value the backslash.
#pragma once

#include <cstdint>
#include <string>

std::string JoinPath(const std::string& directory, const std::string& fileName);
std::string JoinPathSep(const std::string& directory, const std::string& fileName, std::uint8_t separatorKind);
std::string ParentPath(const std::string& path, std::uint8_t separatorKind);
std::string ParentPathBackslash(const std::string& path);
// Names of four characters or fewer have no extension; a name without "." is all extension.
std::string FileExtOf(const std::string& fileName);
std::string ChangeFileExtMode(const std::string& fileName, const std::string& newExt, std::int8_t mode);
// Every occurrence of `c` becomes a backslash, or vanishes right after a backslash.
std::string ReplaceUnescapedChar(const std::string& text, char c);
