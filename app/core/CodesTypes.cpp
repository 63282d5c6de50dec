/*
 * Reads and writes the codes/types list. The indication lookup and the combo items come straight
 * from the file's lines. The dialog's rows go through a small adapter so that the shared list-view
 * file routines can load and save a plain vector. Exceptions from those routines are caught and
 * turned into a flag or a false result.
 */
#include "app/core/CodesTypes.h"

#include "app/core/CodePages.h"
#include "util/ListViewFiles.h"
#include "util/TextFiles.h"

#include <exception>

#include <filesystem>
#include <system_error>

namespace {

} // namespace

TIndicationLookup LoadIndicationLookup(const std::string& path, bool saveFileInUTF8)
{
    return TIndicationLookup::FromFile(path, saveFileInUTF8);
}

std::optional<TTextLines> ReadCodesTypesIndications(const std::string& path, bool saveFileInUTF8)
{
    if (!FileExists(path))
        return std::nullopt;
    std::string text;
    // An unreadable file gives nothing, just as a missing one does, so the caller cannot tell the
    // two apart.
    if (!ReadFileBytes(path, text))
        return std::nullopt;
    TTextLines items;
    items.reserve(TextLineCount(text), text.size());
    ForEachTextLine(text, [&](std::string_view line) {
        if (saveFileInUTF8)
            items.push_back(ValueOfLine(line));
        else
            items.push_back(ConvertCoding(ValueOfLine(line), cmWin1251ToUtf8));
    });
    return items;
}

bool KeepStatisticRowsOnReload(bool keepStatisticRows, std::size_t statisticRowCount, std::size_t itemCount)
{
    // The extra row is the total row: 5 items match 6 statistic rows and keep them, while 5 items
    // with 5 rows rebuild them.
    return keepStatisticRows && statisticRowCount == itemCount + 1;
}

namespace {

// The rows as the list-view files see a list view.
class RowsView : public TwoColumnListView {
public:
    explicit RowsView(std::vector<TCodeTypeRow>& rows)
        : rows_(rows)
    {
    }
    int ItemCount() const override { return static_cast<int>(rows_.size()); }
    std::string Caption(int index) const override { return rows_[index].Code; }
    std::string SubItem(int index) const override { return rows_[index].Indication; }
    void AddItem(const std::string& caption, const std::string& subItem) override
    {
        rows_.push_back({caption, subItem});
    }
    void ClearItems() override { rows_.clear(); }

private:
    std::vector<TCodeTypeRow>& rows_;
};

} // namespace

std::vector<TCodeTypeRow> LoadCodesTypesRows(const std::string& path, bool saveFileInUTF8, bool* readOk)
{
    std::vector<TCodeTypeRow> rows;
    // Set before the load, so only a thrown exception turns it false.
    if (readOk)
        *readOk = true;
    try {
        RowsView view(rows);
        LoadListViewFromFile(view, path, saveFileInUTF8);
    } catch (const std::exception&) {
        if (readOk)
            *readOk = false;
    }
    return rows;
}

bool SaveCodesTypesRows(const std::string& path, const std::vector<TCodeTypeRow>& rows, bool saveFileInUTF8)
{
    try {
        // The adapter holds a non-const reference, so the const rows are copied to build it.
        auto copy = rows;
        SaveListViewToFile(RowsView(copy), path, saveFileInUTF8);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
