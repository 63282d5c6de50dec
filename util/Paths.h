// Paths and file names handled purely as text; nothing here touches the file system.
// Separator kind: 1 selects "/", every other value the backslash.
#pragma once

#include <cstdint>
#include <string>

// directory + "/" + fileName, with no second "/" after a directory that ends in one; an
// empty directory gives "/name". A name that starts with "/" is not trimmed.
std::string JoinPath(const std::string& directory, const std::string& fileName);
// JoinPath with the separator of the kind (1 "/", otherwise the backslash).
std::string JoinPathSep(const std::string& directory, const std::string& fileName, std::uint8_t separatorKind);
// The text before the last separator of the kind; empty when there is none, or the only
// one is the first character ("/bill.txt" gives "").
std::string ParentPath(const std::string& path, std::uint8_t separatorKind);
// ParentPath with the backslash.
std::string ParentPathBackslash(const std::string& path);
// Names of four characters or fewer have no extension; a name without "." is all extension.
std::string FileExtOf(const std::string& fileName);
// The name with its FileExtOf extension replaced: mode 1 takes `newExt` with its own dot,
// mode 2 keeps the name's dot, mode 3 drops the first character of `newExt`, other modes
// put a "." before it. A name without "." is all extension; four characters or fewer give "".
std::string ChangeFileExtMode(const std::string& fileName, const std::string& newExt, std::int8_t mode);
// Every occurrence of `c` becomes a backslash, or vanishes right after a backslash.
std::string ReplaceUnescapedChar(const std::string& text, char c);
