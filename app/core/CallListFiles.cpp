/*
 * Loads and saves call list files as rows of a TListRows. Loading splits each line at its first
 * "=" and then at each "#", with the owner as caption. Saving rebuilds the same line from a row's
 * cells, writing a blank for any byte that would split a cell. A load can keep only the newest
 * lines and reports progress per line. A save builds the whole text in memory and hands it to one
 * atomic write.
 */
#include "app/core/CallListFiles.h"

#include "app/core/CodePages.h"
#include "util/FileReplace.h"
#include "util/Paths.h"
#include "util/TextFiles.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace {

// One line into cells: the text before the first "=", then the pieces
// between the "#" after it. Returns the number of sub-items the line gave.
int SplitLine(std::string_view line, const std::string& owner, TRowTexts& cells)
{
    // The cells are views, and the caller reuses one array for every line of a file, so every cell
    // this line does not reach must be emptied rather than left over from the previous line.
    cells.fill(std::string_view());
    cells[0] = owner;
    const std::size_t equal = line.find('=');
    const std::string_view rest = equal == std::string_view::npos ? std::string_view() : line.substr(equal + 1);
    // A line without "=" keeps cell 1 empty; its rest is empty too but still yields one empty
    // Number piece, so the line returns 2.
    if (equal != std::string_view::npos)
        cells[1] = line.substr(0, equal);
    int count = 1;
    std::size_t from = 0;
    for (;;) {
        const std::size_t hash = rest.find('#', from);
        const std::string_view piece =
            rest.substr(from, hash == std::string_view::npos ? std::string_view::npos : hash - from);
        // Pieces past the last column are dropped but still counted, so the returned count can
        // exceed the cells filled; CallListLine caps it again when writing.
        if (count + 1 < TListRows::ColumnCount)
            cells[static_cast<std::size_t>(count + 1)] = piece;
        ++count;
        if (hash == std::string_view::npos)
            break;
        from = hash + 1;
    }
    return count;
}

void AppendCell(std::string& out, std::string_view cell, bool isDateTime)
{
    for (const char c : cell) {
        // DateTime ends at the first "=": a "#" in it shifts nothing and stays.
        const bool shifts = isDateTime ? c == '=' || c == '\r' || c == '\n' : c == '#' || c == '\r' || c == '\n';
        out += shifts ? ' ' : c;
    }
}

} // namespace

std::string CallListPath(const std::string& directory, const std::string& owner, const std::string& extension)
{
    return JoinPath(directory, owner + "." + extension);
}

std::string CallListOwnerOfPath(const std::string& path)
{
    // Only "/" is taken as a separator, and only the last "." ends the owner: "calls/a.b.lst"
    // gives "a.b".
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool LoadCallListFile(TListRows& list, const std::string& path, const std::string& owner, int rowLimit, bool clear,
                      const TLineProgress& progress)
{
    if (!FileExists(path))
        return false;
    std::string content;
    if (!ReadFileBytes(path, content))
        throw std::runtime_error("The file \"" + path + "\" cannot be read: " + std::strerror(errno));
    // Counted, then cut line by line: no list of the lines is held beside the rows.
    const int total = static_cast<int>(std::min<std::size_t>(TextLineCount(content), INT_MAX));
    if (clear && total > 0)
        list.Clear();
    const int first = rowLimit > 0 && total > rowLimit ? total - rowLimit : 0;
    TRowTexts cells;
    int i = 0;
    ForEachTextLine(content, [&](std::string_view line) {
        const int index = i++;
        if (index < first || index >= total)
            return;
        const int count = SplitLine(line, owner, cells);
        list.AppendRow(cells, count);
        if (progress)
            progress(index + 1, total);
    });
    return true;
}

std::string CallListLine(const TListRows& list, int row, bool keepNames)
{
    std::string line;
    AppendCell(line, list.Item(row, 1), true);
    line += '=';
    AppendCell(line, list.Item(row, 2), false);
    const int last = std::min(list.SubItemCount(row), TListRows::ColumnCount - 1);
    for (int sub = 2; sub < last; ++sub) {
        line += '#';
        // Cell 3 is Abonent: without keepNames its "#" is still written, so the cells after it
        // keep their places.
        if (sub != 2 || keepNames)
            AppendCell(line, list.Item(row, sub + 1), false);
    }
    return line;
}

void SaveCallListFile(const TListRows& list, const std::string& path, const std::string& owner, bool keepNames,
                      bool oneOwner)
{
    std::string text;
    const int rows = list.RowCount();
    for (int row = 0; row < rows; ++row) {
        if (oneOwner && list.Item(row, 0) != owner)
            continue;
        text += CallListLine(list, row, keepNames);
        text += '\n';
    }
    std::string reason;
    if (!WriteFileAtomically(path, text, &reason))
        throw std::runtime_error("The file \"" + path + "\" cannot be written: " + reason);
}
