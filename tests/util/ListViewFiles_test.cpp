/*
 * Tests the helpers that load a two-column list view from name=value files or string lists, save
 * it back, collect its captions and look up a caption ignoring letter case. Each test fills an
 * in-memory FakeListView, calls a helper on files in a per-test scratch directory, and compares
 * the items or the file bytes. The final bool argument picks the encoding: with false, file bytes
 * are converted from windows-1251 to UTF-8 on load and back on save; with true, bytes pass through
 * unchanged.
 */
#include "util/ListViewFiles.h"

#include "tests/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// In-memory list view whose items are public, so tests can set up and inspect rows directly.
class FakeListView : public TwoColumnListView {
public:
    struct Item {
        std::string caption;
        // Left empty only by pushing an Item directly, which makes SubItem throw and so simulates
        // a row that fails to read.
        std::optional<std::string> subItem;
        bool operator==(const Item&) const = default;
    };

    int ItemCount() const override { return static_cast<int>(items.size()); }
    // at() throws std::out_of_range for an index outside the list.
    std::string Caption(int index) const override { return items.at(static_cast<std::size_t>(index)).caption; }
    std::string SubItem(int index) const override
    {
        const Item& item = items.at(static_cast<std::size_t>(index));
        if (!item.subItem)
            throw std::out_of_range("List index out of bounds");
        return *item.subItem;
    }
    void AddItem(const std::string& caption, const std::string& subItem) override
    {
        items.push_back({caption, subItem});
    }
    void ClearItems() override { items.clear(); }

    std::vector<Item> items;
};

using Items = std::vector<FakeListView::Item>;

// The same word in a single-byte encoding, as it appears in files handled with false.
const std::string kCallW1251 = "\xC2\xFB\xE7\xEE\xE2";                    // Вызов
const std::string kCallUtf8 = "\xD0\x92\xD1\x8B\xD0\xB7\xD0\xBE\xD0\xB2"; // Вызов

class ListViewFiles : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return dir_ + name; }
    void write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream out(path(name), std::ios::binary);
        out << bytes;
    }
    std::string read(const std::string& name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    ScratchDir scratch_;
    // Depends on scratch_ being declared first, because members are initialized in declaration
    // order.
    const std::string dir_ = scratch_.Dir();
};

TEST_F(ListViewFiles, LoadAppendsNameValueItemsConvertedToUtf8)
{
    // The lines end in CRLF, LF, LF and a bare CR, and the last has no ending, so all three line
    // breaks must split lines. The blank line still yields an item, and only the first '='
    // separates name from value.
    write("codetype.dat", "1=" + kCallW1251 + "\r\nGPRS\n\na=b=c\rlast");
    FakeListView view;
    view.AddItem("old", "item");
    LoadListViewFromFile(view, path("codetype.dat"), false);
    // The pre-existing "old" row shows that loading appends instead of replacing.
    const Items expected = {
        {"old", "item"}, {"1", kCallUtf8}, {"GPRS", ""}, {"", ""}, {"a", "b=c"}, {"last", ""},
    };
    EXPECT_EQ(view.items, expected);

    LoadListViewFromFile(view, path("codetype.dat"), false);
    // A second load appends the file's 5 items again: 6 + 5 = 11.
    EXPECT_EQ(view.items.size(), 11u);

    // A missing file is silently ignored and leaves the items unchanged.
    LoadListViewFromFile(view, path("missing.dat"), false);
    EXPECT_EQ(view.items.size(), 11u);
}

TEST_F(ListViewFiles, LoadOfAUtf8FileKeepsItsBytes)
{
    write("u.dat", "1=" + kCallUtf8 + "\n");
    FakeListView view;
    LoadListViewFromFile(view, path("u.dat"), true);
    EXPECT_EQ(view.items, (Items{{"1", kCallUtf8}}));
}

TEST_F(ListViewFiles, LoadOfAnUnreadableFileRaises)
{
    fs::create_directory(path("adir"));
    FakeListView view;
    // A path that exists but cannot be read as a file raises instead of being skipped.
    EXPECT_THROW(LoadListViewFromFile(view, path("adir"), false), std::runtime_error);
}

TEST_F(ListViewFiles, SaveWritesNameValueLinesInWindows1251)
{
    FakeListView view;
    view.AddItem("1", kCallUtf8);
    view.AddItem("a", "b=c");
    view.AddItem("GPRS", "");
    view.AddItem("x", "\xE4\xB8\xAD"); // a character windows-1251 lacks is dropped
    SaveListViewToFile(view, path("out.dat"), false);
    EXPECT_EQ(read("out.dat"), "1=" + kCallW1251 + "\na=b=c\nGPRS=\nx=\n");

    // With true, the character that was dropped above is written through as its raw UTF-8 bytes.
    SaveListViewToFile(view, path("keep.dat"), true);
    EXPECT_EQ(read("keep.dat"), "1=" + kCallUtf8 + "\na=b=c\nGPRS=\nx=\xE4\xB8\xAD\n");

    FakeListView empty;
    // Saving an empty view still creates or truncates the file.
    SaveListViewToFile(empty, path("out.dat"), false);
    EXPECT_TRUE(fs::exists(path("out.dat")));
    EXPECT_EQ(read("out.dat"), "");
}

TEST_F(ListViewFiles, EveryCyrillicLetterSurvivesLoadAndSave)
{
    std::string letters = "\xA8\xB8";
    for (int c = 0xC0; c <= 0xFF; ++c)
        letters += static_cast<char>(c);
    const std::string file = letters + "=" + letters + "\n";
    write("all.dat", file);
    FakeListView view;
    LoadListViewFromFile(view, path("all.dat"), false);
    ASSERT_EQ(view.items.size(), 1u);
    // 2 + 64 = 66 single-byte letters become 132 UTF-8 bytes, which proves each letter was
    // converted and none was dropped.
    EXPECT_EQ(view.items[0].caption.size(), letters.size() * 2); // two UTF-8 bytes a letter
    SaveListViewToFile(view, path("again.dat"), false);
    EXPECT_EQ(read("again.dat"), file);
}

TEST_F(ListViewFiles, SaveErrorsReachTheCallerAndLeaveTheFile)
{
    write("book.dat", "1=one\n");
    FakeListView view;
    view.AddItem("1", "uno");
    view.items.push_back({"2", std::nullopt});
    // The SubItem exception propagates unchanged, and the existing file keeps its old content, so
    // nothing is written until every row has been read.
    EXPECT_THROW(SaveListViewToFile(view, path("book.dat"), false), std::out_of_range);
    EXPECT_EQ(read("book.dat"), "1=one\n");

    FakeListView good;
    good.AddItem("1", "uno");
    EXPECT_THROW(SaveListViewToFile(good, path("missing-dir/book.dat"), false), std::runtime_error);
}

TEST_F(ListViewFiles, LoadFromStringsReplacesItems)
{
    FakeListView view;
    view.AddItem("old", "x");
    // Unlike file loading, this clears the old items first, and a line without '=' becomes an
    // empty name and value.
    LoadListViewFromStrings(view, {"k=1", "k=2", "noequals", "n=" + kCallW1251}, false);
    EXPECT_EQ(view.items, (Items{{"k", "1"}, {"k", "2"}, {"", ""}, {"n", kCallUtf8}}));

    // An empty list leaves the view untouched instead of clearing it.
    LoadListViewFromStrings(view, {}, false);
    EXPECT_EQ(view.items.size(), 4u);

    LoadListViewFromStrings(view, {"n=" + kCallUtf8}, true);
    EXPECT_EQ(view.items, (Items{{"n", kCallUtf8}}));
}

TEST_F(ListViewFiles, CaptionsAreAppendedToTheList)
{
    FakeListView view;
    view.AddItem("a", "1");
    view.AddItem(kCallUtf8, "2");
    std::vector<std::string> list = {"kept"};
    ListViewCaptionsToStrings(view, list);
    EXPECT_EQ(list, (std::vector<std::string>{"kept", "a", kCallUtf8}));
}

TEST_F(ListViewFiles, IndexOfCaptionIgnoresLetterCase)
{
    FakeListView view;
    view.AddItem("1", "a");
    view.AddItem("GPRS", "b");
    view.AddItem("gprs", "c");
    view.AddItem(kCallUtf8, "d");
    view.AddItem("\xD0\x81\xD0\xB6", "e"); // Ёж
    struct Case {
        std::string text;
        int expected;
    };
    // "gprs" matches index 1, not 2, so the first case-insensitive match wins. Comparison covers
    // Cyrillic case and whole strings only.
    const std::vector<Case> cases = {
        {"gprs", 1},
        {"GpRs", 1},
        {"1", 0},
        {"SMS", -1},
        {"", -1},
        {"GPRS ", -1},
        {kCallUtf8, 3},
        {"\xD0\xB2\xD1\x8B\xD0\xB7\xD0\xBE\xD0\xB2", 3}, // вызов
        {"\xD0\x92\xD0\xAB\xD0\x97\xD0\x9E\xD0\x92", 3}, // ВЫЗОВ
        {"\xD1\x91\xD0\x96", 4},                         // ёЖ
        {"\xD0\xB5\xD0\xB6", -1},                        // еж: "ё" stays a letter of its own
        {"\xD0\x92\xD1\x8B\xD0\xB7\xD0\xBE", -1},        // Вызо: a prefix is no match
    };
    for (const auto& c : cases)
        EXPECT_EQ(IndexOfListViewCaption(view, c.text), c.expected) << c.text;
    FakeListView empty;
    // An empty view finds nothing and returns -1.
    EXPECT_EQ(IndexOfListViewCaption(empty, "x"), -1);
}

} // namespace
