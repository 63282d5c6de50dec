// Two-column lists (a caption and its first sub-item) moved between a list view and
// name=value lines. The list view holds UTF-8 texts; files are windows-1251 unless the
// caller says they are UTF-8.
#pragma once

#include <string>
#include <vector>

// The list view these routines work on; the windows bind it to their tree widgets.
class TwoColumnListView {
public:
    virtual ~TwoColumnListView() = default;
    virtual int ItemCount() const = 0;
    virtual std::string Caption(int index) const = 0;
    // Throws when the item has no first sub-item.
    virtual std::string SubItem(int index) const = 0;
    virtual void AddItem(const std::string& caption, const std::string& subItem) = 0;
    virtual void ClearItems() = 0;
};

// Errors of reading or writing pass to the caller (std::runtime_error).
// Appends one item per line: caption before the first "=", sub-item after it (empty
// without "="), converted from windows-1251 unless `fileIsUtf8`. A missing file adds nothing.
void LoadListViewFromFile(TwoColumnListView& view, const std::string& fileName, bool fileIsUtf8);
// Replaces the file by one "caption=subitem" line per item, converted to windows-1251
// unless `keepUtf8`; an empty view writes an empty file.
void SaveListViewToFile(const TwoColumnListView& view, const std::string& fileName, bool keepUtf8);
// Replaces the items by one per "name=value" text (an empty name and value without "=");
// an empty list of texts leaves the items as they were.
void LoadListViewFromStrings(TwoColumnListView& view, const std::vector<std::string>& texts, bool textsAreUtf8);
// Appends every caption, unconverted; the list is not cleared.
void ListViewCaptionsToStrings(const TwoColumnListView& view, std::vector<std::string>& list);
// Captions match without regard to the case of Latin and Russian letters ("Ё" and "Е"
// stay different); -1 when no caption matches.
int IndexOfListViewCaption(const TwoColumnListView& view, const std::string& text);
