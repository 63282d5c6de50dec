#pragma once
// Replacing a file's contents as a whole, the one way every file the program
// keeps is rewritten.

#include <string>
#include <string_view>

// Replaces the contents of `path` with `bytes` through a temporary file in the
// same directory (created exclusively) and a rename, so a crash never leaves
// half a file; the data and the rename are synced. The file keeps its
// permissions and, where the process may set it, its owner. A symbolic link
// stays a link: the file it points to is replaced. A file that may not be
// written (read-only to this process, or without any write permission at all)
// is refused. False on failure; the old file is then unchanged and no
// temporary file is left.
bool WriteFileAtomically(const std::string& path, std::string_view bytes);
