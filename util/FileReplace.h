#pragma once
// Replacing a file's contents as a whole, the one way every file the program
// keeps is rewritten, and creating a new one the same way.

#include <functional>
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
// With `permissionsOf`, the new file takes that file's permissions (and owner, where allowed).
TFileCreate CreateFileAtomically(const std::string& path, std::string_view bytes, std::string* reason = nullptr,
                                 const std::string& permissionsOf = {});

// A file's bytes handed over a piece at a time, so a large file needs no copy of it in memory:
// calls `write` with each piece in order and returns true, or returns false, with `why` set,
// when it cannot give them (also when a `write` returns false, then without `why`). It may be
// called more than once for one file and must give the same bytes each time.
using TFilePieces =
    std::function<bool(const std::function<bool(std::string_view piece)>& write, std::string& why)>;

// CreateFileAtomically with bytes given in pieces.
TFileCreate CreateFileAtomically(const std::string& path, const TFilePieces& pieces, std::string* reason = nullptr,
                                 const std::string& permissionsOf = {});

// Removes what a replacement or creation of `path` left behind when its process was killed:
// the temporary files these routines name after `path` (beside it, and beside the file its
// links name) whose process no longer runs. Nothing else is touched: not a file of another
// name, not a link, not a temporary of a running process. Call it only while holding the
// file against other writers of it. Failures are ignored: a temporary left stays harmless.
void RemoveStaleTemporaries(const std::string& path);

// The same for the temporaries in `directory` of every file name `isTarget` accepts.
void RemoveStaleTemporariesIn(const std::string& directory, const std::function<bool(std::string_view)>& isTarget);
