// The import of the older storage: an owner list "detalization.dat" and, per
// owner, a call list file named by the owner and ".dat", all in DataDir. The
// files are read into the hidden staging list, optionally named and decoded
// there, and then appended to the record table. Nothing checks for records
// already in the table: every run appends all of them again.
#pragma once

#include "app/core/CallListFiles.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TDbf;

inline constexpr const char* kLegacyOwnersFileName = "detalization.dat";
inline constexpr const char* kLegacyFileExtension = "dat";
inline constexpr const char* kLegacyLoadErrorMsg = "Error on Load Old DataBase!";
inline constexpr const char* kLegacyCopyErrorMsg = "Error on Copy Old DataBase!";

// An owner line that can name a file in DataDir: a plain file-name part, not
// empty, without "/", "\" or NUL, and neither "." nor "..".
bool IsPlainOwnerFileName(std::string_view owner);

// The owner combo's items after a run: the file's owners first, in file order,
// then the earlier items the file lacks, in their order.
std::vector<std::string> MergeOwnerItems(const std::vector<std::string>& fileOwners,
                                         const std::vector<std::string>& earlierItems);

// What the load tells the window.
struct TLegacyLoadProgress {
    // Before each owner: its place (from 1) and the number of owners.
    std::function<void(int owner, int owners)> OwnerStarted;
    // After each line of an owner's file.
    TLineProgress LineLoaded;
};

// Clears the staging list and appends the rows of each owner's file, the
// owner as caption. An owner that is no plain file name, or has no file, adds
// no row. Nothing happens for an empty owner list.
void LoadLegacyOwnerFiles(TListRows& staging, const std::string& dataDir, const std::vector<std::string>& owners,
                          int rowLimit, const TLegacyLoadProgress& progress);

// Appends each staging row to the open table as a call record: Owner the
// caption, the other fields sub-items 0 to 10. A row with fewer than eleven
// sub-items ends the copy before anything of it is appended (throws
// std::runtime_error); the records appended before it stay.
// `rowDone(done, total)` after each row. Returns the records appended.
std::int64_t CopyStagingToTable(const TListRows& staging, TDbf& table,
                                const std::function<void(int done, int total)>& rowDone);
