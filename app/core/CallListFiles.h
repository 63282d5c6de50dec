// Call list files: one call record a line, DateTime "=" Number, then "#"
// before each of Abonent, Code, Type, Sec, Min, Cost, MTP, All and Roaming.
// The owner is not stored: it is the file's name up to its last ".". The bytes
// are written as the list holds them and come back unchanged: no code page is
// converted in either direction.
#pragma once

#include "app/core/RowSource.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Progress of a load: after each line, the lines done (from 1) and their total.
using TLineProgress = std::function<void(int done, int total)>;

// The file of an owner in a directory: JoinPath(directory, owner + "." + extension).
std::string CallListPath(const std::string& directory, const std::string& owner, const std::string& extension);

// The owner of the rows of a chosen file: its name without the directory, up
// to its last "."; a name without "." is the whole name.
std::string CallListOwnerOfPath(const std::string& path);

// Reads the file at `path` and appends one row per line with `owner` as
// caption. With a row limit above 0 only the last `rowLimit` lines are read.
// With `clear`, a file of at least one line first clears the list; an empty
// file leaves the rows in place. False, with the list untouched, when no file
// is there; throws std::runtime_error, the list untouched, when the file
// cannot be read.
bool LoadCallListFile(TListRows& list, const std::string& path, const std::string& owner, int rowLimit, bool clear,
                      const TLineProgress& progress = {});

// The line of one row. A "#" (in DateTime an "=" instead), CR or LF inside a
// cell would shift the cells after it: each is written as a blank instead.
// Abonent is written empty unless `keepNames`.
std::string CallListLine(const TListRows& list, int row, bool keepNames);

// Writes the rows, in their order, to `path` through a temporary file and a
// rename; a file is written (empty) even when no row is taken. With
// `oneOwner`, only rows whose caption is exactly `owner` are written.
// Throws std::runtime_error when the file cannot be written; the old file is
// then whole.
void SaveCallListFile(const TListRows& list, const std::string& path, const std::string& owner, bool keepNames,
                      bool oneOwner);
