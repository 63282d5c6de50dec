#pragma once
// Replacing a file's contents as a whole, the one way every file the program
// keeps is rewritten, and creating a new one the same way.

#include <string>
#include <string_view>

// Replaces the contents of `path` with `bytes` through a temporary file in the
// same directory (created exclusively) and a rename, so a crash never leaves
// half a file; the data and the rename are synced. The file keeps its
// permissions and, where the process may set it, its owner. A symbolic link
// stays a link: the file it points to is replaced. A file that may not be
// written (read-only to this process, or without any write permission at all)
// is refused, and so is anything that is not a regular file. False on failure;
// the old file is then unchanged, no temporary file is left, and `reason`
// (when given) says why, in words for the user.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* reason = nullptr);

enum class TFileCreate { Created, Exists, Failed };

// Creates `path` holding `bytes` the same way, so that it never shows under its
// name with fewer bytes, also after a crash. An existing file (or link) of that
// name is never replaced: `Exists`, nothing written. `Failed` sets `reason`.
TFileCreate CreateFileAtomically(const std::string& path, std::string_view bytes, std::string* reason = nullptr);
