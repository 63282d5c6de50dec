/*
 * Tests how a call-detail listing and its statistics block are laid out on report pages.
 * MakeListing fills a view with rows, attaches a statistic list and calls MakeFilterReport. The
 * tests then read the memos that TFRLists records (detail lines, titles, banners, page numbers and
 * statistic entries) and map each one to its page through PageOf. The checks cover 54 lines a
 * page, cell geometry, 81-character banners, where the statistics block is placed or split,
 * conversion to each print code page, and whether TFilterReport, building pages on demand, matches
 * the whole listing.
 */
#include "app/core/FRLists.h"

#include "CellRows.h"
#include "app/core/CodePages.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Filter-view rows: caption Owner, then DateTime, Number, Abonent, Code, Type,
// Sec, Min, Cost, MTP, All, Roaming.
struct Rows : CellRows {
    // Appends one data row. The Number column, 9160000000 + i, is unique for each row, so
    // pagination tests can recognise a row's position by it. For example, i = 0 gives "9160000000"
    // and seconds "10".
    void Add(int i)
    {
        cells.push_back({"9031234567", "2024.01.02 10:00:" + std::to_string(10 + i % 50),
                         std::to_string(9160000000LL + i), "", "700", "voice", "60", "1", "1.50", "0", "1.50",
                         ""});
    }
};

// Builds items - 1 rows named "type 1" to "type items-1", each with count k, then one "All" total
// row. items therefore counts the total row. items = 3 gives type 1, type 2 and All; items of 0 or
// 1 gives only All.
std::vector<TStatisticRow> StatisticOf(int items)
{
    std::vector<TStatisticRow> list;
    for (int i = 1; i < items; ++i)
        list.push_back({"type " + std::to_string(i), std::to_string(i), "1", "0.5"});
    list.push_back({"All", "9", "9", "9"});
    return list;
}

// Holds the row view and the lists together, because lists.Rows points into rows.Source(). The
// pair must stay alive and in place for as long as the lists are read.
struct Built {
    Rows rows;
    TFRLists lists;
};

// A listing of `rowCount` rows, built and filled, with `items` statistic items (0: no block).
void MakeListing(Built& b, int rowCount, int items, int mode = 0)
{
    for (int i = 0; i < rowCount; ++i)
        b.rows.Add(i);
    // The lists must point at the view before MakeFilterReport runs, because the detail lines are
    // filled from it.
    b.lists.Rows = &b.rows.Source();
    b.lists.Statistic = StatisticOf(items);
    b.lists.modeConvertCoding = mode;
    // rowCount gives the number of rows to lay out, and the last argument asks for the statistics
    // block only when there is at least one item.
    MakeFilterReport(b.lists, "9031234567", "2024.01.01 - 2024.01.31", rowCount, items > 0);
}

// The page each memo stands on.
std::map<const TfrMemoView*, int> PageOf(const TfrReport& report)
{
    // Keys are addresses of memos inside Pages[p].Objects, so the map is only valid while the
    // report is not changed after layout.
    std::map<const TfrMemoView*, int> pages;
    for (int p = 0; p < report.PageCount(); ++p)
        for (const TfrMemoView& memo : report.Pages[static_cast<std::size_t>(p)].Objects)
            pages[&memo] = p;
    return pages;
}

// Lets one EXPECT_EQ compare a memo's geometry. CheckBlock also reuses it to pack four unrelated
// numbers into one comparison.
struct Box {
    int left, top, width, height;
    bool operator==(const Box&) const = default;
};
Box BoxOf(const TfrMemoView& m)
{
    return {m.Left, m.Top, m.Width, m.Height};
}
// Lets gtest print a mismatched Box as "(left,top widthxheight)" instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Box& b)
{
    return out << "(" << b.left << "," << b.top << " " << b.width << "x" << b.height << ")";
}

TEST(FRListsTest, PaginationFiftyFourLinesAPage)
{
    struct Case {
        int rows;
        std::vector<int> linesPerPage;
        int endBannerTop;
    };
    // endBannerTop is one 17-pixel step below the last line of the last page. One line at 80 gives
    // 97, and 54 lines give 80 + 17 * 54 = 998.
    for (const Case& c : std::vector<Case>{
             {1, {1}, 97}, {54, {54}, 998}, {55, {54, 1}, 97}, {108, {54, 54}, 998}, {109, {54, 54, 1}, 97}}) {
        SCOPED_TRACE(c.rows);
        Built b;
        MakeListing(b, c.rows, 0);
        const TfrReport& report = b.lists.frReport;
        ASSERT_EQ(report.PageCount(), static_cast<int>(c.linesPerPage.size()));
        const auto pageOf = PageOf(report);

        std::vector<int> lines(c.linesPerPage.size(), 0);
        // Entry 0 is the column header row with LineNo 0; every other entry is one row of the
        // view.
        ASSERT_EQ(b.lists.DetailLines.size(), static_cast<std::size_t>(c.rows) + 1);
        EXPECT_EQ(b.lists.DetailLines[0].LineNo, 0);
        for (std::size_t i = 1; i < b.lists.DetailLines.size(); ++i) {
            const TDataLineFR& line = b.lists.DetailLines[i];
            const int page = pageOf.at(line.Cells[0]);
            ++lines[static_cast<std::size_t>(page)];
            EXPECT_EQ(line.LineNo, lines[static_cast<std::size_t>(page)]);
            EXPECT_EQ(line.Cells[0]->Top, 80 + 17 * (line.LineNo - 1));
            // Row i - 1 of the view, in order across the pages.
            EXPECT_EQ(line.Cells[1]->Text, b.rows.cells[i - 1][2]);
        }
        EXPECT_EQ(lines, c.linesPerPage);

        ASSERT_NE(b.lists.EndBanner, nullptr);
        EXPECT_EQ(pageOf.at(b.lists.EndBanner), report.PageCount() - 1);
        EXPECT_EQ(BoxOf(*b.lists.EndBanner), (Box{30, c.endBannerTop, 900, 16}));
        EXPECT_EQ(pageOf.at(b.lists.BeginBanner), 0);

        // There is exactly one page-number memo per page, in page order, showing the 1-based page
        // number.
        ASSERT_EQ(b.lists.PageNumbers.size(), c.linesPerPage.size());
        for (std::size_t p = 0; p < b.lists.PageNumbers.size(); ++p) {
            const TfrMemoView& number = *b.lists.PageNumbers[p];
            EXPECT_EQ(pageOf.at(&number), static_cast<int>(p));
            EXPECT_EQ(number.Text, std::to_string(p + 1));
            EXPECT_EQ(BoxOf(number), (Box{720, 25, 20, 16}));
            EXPECT_EQ(number.Alignment, 3);
            // A page number may run on into the free room up to the page's edge.
            EXPECT_EQ(number.Kind, TMemoKind::Figure);
            // The number's box plus its run-on room reaches exactly to kReportPageWidth.
            EXPECT_EQ(number.Left + number.Width + number.RunOnWidth, kReportPageWidth);
        }
    }
}

TEST(FRListsTest, CellsTitlesAndBannersStandWhereTheyBelong)
{
    Built b;
    MakeListing(b, 2, 0);
    const TFRLists& l = b.lists;
    const std::vector<int> lefts = {30, 166, 266, 376, 426, 486, 541, 596, 666};
    const std::vector<int> widths = {126, 90, 100, 40, 50, 45, 45, 60, 100};
    for (std::size_t line = 0; line < 3; ++line) {
        // The header row stands at 46, and data lines start at 80 and step by 17. With 2 rows, the
        // lines stand at 80 and 97, and the end banner stands at 114.
        const int top = line == 0 ? 46 : 80 + 17 * static_cast<int>(line - 1);
        for (std::size_t k = 0; k < 9; ++k) {
            SCOPED_TRACE(testing::Message() << "line " << line << " cell " << k);
            const TfrMemoView& cell = *l.DetailLines[line].Cells[k];
            // Column 7 (Cost) sits 2 pixels lower than the others on every line.
            EXPECT_EQ(BoxOf(cell), (Box{lefts[k], top + (k == 7 ? 2 : 0), widths[k], 16}));
            // Only the header cell of column 7 uses font size 8, so its longer caption fits its
            // 60-pixel width.
            EXPECT_EQ(cell.FontSize, line == 0 && k == 7 ? 8 : 10);
            EXPECT_FALSE(cell.Bold);
            EXPECT_EQ(cell.Alignment, 0);
            // Number, Sec, Min and Cost of a data line are figures; headers are texts.
            const bool figure = line > 0 && (k == 1 || k == 5 || k == 6 || k == 7);
            EXPECT_EQ(cell.Kind, figure ? TMemoKind::Figure : TMemoKind::Text);
            EXPECT_EQ(cell.RunOnWidth, 0);
        }
    }
    EXPECT_EQ(BoxOf(*l.TitleMemos[0]), (Box{30, 25, 300, 16}));
    EXPECT_EQ(BoxOf(*l.TitleMemos[1]), (Box{430, 25, 300, 16}));
    EXPECT_TRUE(l.TitleMemos[0]->Bold && l.TitleMemos[1]->Bold);
    EXPECT_EQ(l.TitleMemos[0]->Text, "Detalization for Number: 9031234567");
    EXPECT_EQ(l.TitleMemos[1]->Text, "For Period: 2024.01.01 - 2024.01.31");
    EXPECT_EQ(BoxOf(*l.BeginBanner), (Box{30, 60, 900, 16}));
    EXPECT_TRUE(l.BeginBanner->Bold && l.EndBanner->Bold);
    EXPECT_EQ(l.BeginBanner->Alignment, 3);
    EXPECT_EQ(l.EndBanner->Alignment, 3);
    EXPECT_EQ(BoxOf(*l.EndBanner), (Box{30, 114, 900, 16}));
}

TEST(FRListsTest, DataLineTakesItsNineFieldsLeavingOwnerMtpAndAll)
{
    Rows rows;
    rows.cells.push_back({"owner", "2024.01.02 10:00:00", "9161112233", "Ivan", "700", "voice", "65", "2", "3.50",
                          "0.25", "9.99", "Roam"});
    // With an empty number and period, only the detail lines matter here. No statistics block is
    // asked for.
    TFRLists l;
    l.Rows = &rows.Source();
    MakeFilterReport(l, "", "", 1, false);
    std::vector<std::string> printed;
    for (const TfrMemoView* cell : l.DetailLines[1].Cells)
        printed.push_back(cell->Text);
    // Of the view's 12 fields, Owner (0), MTP (9) and All (10) are skipped. The other nine keep
    // their order.
    EXPECT_EQ(printed,
              (std::vector<std::string>{"2024.01.02 10:00:00", "9161112233", "Ivan", "700", "voice", "65", "2",
                                        "3.50", "Roam"}));
    std::vector<std::string> header;
    for (const TfrMemoView* cell : l.DetailLines[0].Cells)
        header.push_back(cell->Text);
    // Mode 0 prints the Russian column captions.
    EXPECT_EQ(header,
              (std::vector<std::string>{"Время / Дата", "Номер", "Абонент", "Код", "Тип", "Сек", "Мин",
                                        "Стоимость", "Роуминг"}));
}

TEST(FRListsTest, FixedTextsAreEightyOneCharacters)
{
    for (const std::string* banner : {&kBeginBannerRussian, &kEndBannerRussian, &kBeginBannerEnglish,
                                      &kEndBannerEnglish, &kStatisticsBannerRussian, &kStatisticsBannerEnglish}) {
        // Measured after conversion to windows-1251, because in UTF-8 each Cyrillic letter takes
        // two bytes and the Russian banners would count longer.
        const std::string oneByteEach = ConvertCoding(*banner, cmUtf8ToWin1251);
        EXPECT_EQ(oneByteEach.size(), 81u) << *banner;
    }
    // For example, 30 + 20 (" Detalization Begin ") + 31 = 81, and 35 + 11 (" Statistic ") + 35 =
    // 81.
    EXPECT_EQ(kBeginBannerEnglish, std::string(30, '=') + " Detalization Begin " + std::string(31, '='));
    EXPECT_EQ(kEndBannerEnglish, std::string(31, '=') + " Detalization End " + std::string(32, '='));
    EXPECT_EQ(kStatisticsBannerEnglish, std::string(35, '-') + " Statistic " + std::string(35, '-'));
    EXPECT_EQ(kBeginBannerRussian, std::string(30, '=') + " Начало Детализации " + std::string(31, '='));
    EXPECT_EQ(kEndBannerRussian, std::string(31, '=') + " Конец Детализации " + std::string(31, '='));
    EXPECT_EQ(kStatisticsBannerRussian, std::string(34, '-') + " Статистика " + std::string(35, '-'));
}

// The statistics block's memos by page, checked against its layout rules.
struct BlockLayout {
    std::vector<int> entryPages; // entry 0 is the header row
    std::vector<int> entryTops;
};

// Checks every entry of the statistics block and returns each entry's page and top, so callers can
// check where the block was split. Entry 0 is the header row, the last entry is the total, and
// each entry holds four memos: a caption, then three sums.
BlockLayout CheckBlock(const TFRLists& l, int items)
{
    const auto pageOf = PageOf(l.frReport);
    BlockLayout layout;
    EXPECT_EQ(l.StatisticsEntries.size(), static_cast<std::size_t>(items) + 1);
    for (std::size_t e = 0; e < l.StatisticsEntries.size(); ++e) {
        const auto& entry = l.StatisticsEntries[e];
        EXPECT_EQ(BoxOf(*entry[0]).left, 30);
        // An item's sums are figures; its caption and the header row are texts.
        for (std::size_t c = 0; c < entry.size(); ++c)
            EXPECT_EQ(entry[c]->Kind, e > 0 && c > 0 ? TMemoKind::Figure : TMemoKind::Text) << e << " " << c;
        // The captions stand at 30 with width 150, and the sums at 190, 250 and 310 with widths
        // 50, 50 and 70.
        EXPECT_EQ((Box{entry[1]->Left, entry[2]->Left, entry[3]->Left, entry[0]->Width}),
                  (Box{190, 250, 310, 150}));
        EXPECT_EQ((Box{entry[1]->Width, entry[2]->Width, entry[3]->Width, entry[0]->Height}),
                  (Box{50, 50, 70, 16}));
        for (const TfrMemoView* memo : entry) {
            EXPECT_EQ(memo->Top, entry[0]->Top);
            // Never below the listing's own lowest line.
            EXPECT_LE(memo->Top + memo->Height, kReportLowestBottom);
        }
        layout.entryPages.push_back(pageOf.at(entry[0]));
        layout.entryTops.push_back(entry[0]->Top);
    }
    // Items follow 17 apart; a new page starts under its own header row at 60.
    std::size_t header = 0;
    // Starts at item 2 because item 1 sits two steps below the header, with the first separator
    // between them. Stops before the total, which the second separator divides from the last item.
    for (std::size_t i = 2; i + 1 < layout.entryTops.size(); ++i) {
        if (layout.entryPages[i] == layout.entryPages[i - 1]) {
            EXPECT_EQ(layout.entryTops[i], layout.entryTops[i - 1] + 17) << "item " << i;
            continue;
        }
        // On a continued page the header row stands at 60, so the first item lands at 60 + 17 =
        // 77. Each such page break must match the next continued header, taken in order.
        EXPECT_EQ(layout.entryTops[i], 77) << "item " << i;
        EXPECT_LT(header, l.StatisticsContinuedHeaders.size());
        if (header < l.StatisticsContinuedHeaders.size()) {
            EXPECT_EQ(pageOf.at(l.StatisticsContinuedHeaders[header++][0]), layout.entryPages[i]);
        }
    }
    // The total row is last, the second separator just above it on its page.
    const TfrMemoView& separator = *l.StatisticsSeparators[1];
    const auto& total = l.StatisticsEntries.back();
    EXPECT_EQ(total[0]->Text, "All");
    // The total is never separated from the separator above it.
    EXPECT_EQ(pageOf.at(&separator), pageOf.at(total[0]));
    EXPECT_EQ(separator.Top + 17, total[0]->Top);
    EXPECT_EQ(separator.Text, std::string(87, '-'));
    EXPECT_EQ(l.StatisticsSeparators[0]->Text, std::string(87, '-'));
    // With fewer than 2 items there is no item row, only the total.
    if (items >= 2) {
        const auto& lastItem = l.StatisticsEntries[static_cast<std::size_t>(items) - 1];
        EXPECT_EQ(lastItem[0]->Text, "type " + std::to_string(items - 1));
        // If the last item ended a page, the separator opens the next page at 77, under the
        // continued header.
        if (pageOf.at(lastItem[0]) == pageOf.at(&separator))
            EXPECT_EQ(lastItem[0]->Top + 17, separator.Top);
        else
            EXPECT_EQ(separator.Top, 77);
    }
    // Every page the block continues on has its number.
    for (std::size_t p = 0; p < l.frReport.Pages.size(); ++p) {
        // Page 0 of a report without detail lines is exempt from the page-number check. The
        // stand-alone statistic report numbers no pages, but its later pages are still checked.
        bool numbered = false;
        for (const TfrMemoView* number : l.PageNumbers)
            numbered =
                numbered || (pageOf.at(number) == static_cast<int>(p) && number->Text == std::to_string(p + 1));
        if (p > 0 || !l.DetailLines.empty()) {
            EXPECT_TRUE(numbered) << "page " << p;
        }
    }
    return layout;
}

TEST(FRListsTest, StatisticsBlockOnTheLastPageOrANewOne)
{
    struct Case {
        int rows, items;
        int pages;
        int blockPage, blockTop;
    };
    // 94 rows leave 40 lines on the last page: 54 - 40 - 4 = 10 items fit beside them.
    // Past 22 items the same test decides: a block that does not fit beside the
    // lines goes whole on a new page, where up to 52 items fit.
    for (const Case& c : std::vector<Case>{{94, 10, 2, 1, 80 + 17 * 40 + 16},
                                           {94, 11, 3, 2, 60},
                                           {1, 22, 1, 0, 113},
                                           {1, 49, 1, 0, 113},
                                           {1, 50, 2, 1, 60},
                                           {74, 30, 2, 1, 80 + 17 * 20 + 16},
                                           {74, 31, 3, 2, 60},
                                           {82, 23, 3, 2, 60},
                                           {74, 52, 3, 2, 60},
                                           {108, 1, 3, 2, 60}}) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, " << c.items << " items");
        Built b;
        MakeListing(b, c.rows, c.items);
        const TFRLists& l = b.lists;
        ASSERT_EQ(l.frReport.PageCount(), c.pages);
        const auto pageOf = PageOf(l.frReport);
        ASSERT_NE(l.StatisticsBanner, nullptr);
        EXPECT_EQ(pageOf.at(l.StatisticsBanner), c.blockPage);
        EXPECT_EQ(BoxOf(*l.StatisticsBanner), (Box{30, c.blockTop, 900, 16}));
        EXPECT_FALSE(l.StatisticsBanner->Bold);
        EXPECT_EQ(l.StatisticsBanner->Alignment, 3);
        // Layout down the block: banner, header row 17 lower, separator 34 lower, item i at
        // blockTop + 17 * (i + 2), then the second separator and the total. For 94 rows the end
        // banner stands at 80 + 17 * 40 = 760, and the block banner sits 16 under it at 776.
        EXPECT_EQ(l.StatisticsEntries[0][0]->Top, c.blockTop + 17);
        EXPECT_EQ(BoxOf(*l.StatisticsSeparators[0]), (Box{30, c.blockTop + 34, 900, 16}));
        for (int i = 1; i < c.items; ++i)
            EXPECT_EQ(l.StatisticsEntries[static_cast<std::size_t>(i)][0]->Top, c.blockTop + 17 * (i + 2));
        EXPECT_EQ(l.StatisticsSeparators[1]->Top, c.blockTop + 17 * (c.items + 2));
        EXPECT_EQ(l.StatisticsEntries.back()[0]->Top, c.blockTop + 17 * (c.items + 3));
        // None of these cases splits the block, so no continued header is made.
        EXPECT_TRUE(l.StatisticsContinuedHeaders.empty());
        const BlockLayout layout = CheckBlock(l, c.items);
        EXPECT_EQ(layout.entryPages.back(), c.blockPage);
        // With a single item, entry 1 is the All row, whose count is "9".
        EXPECT_EQ(l.StatisticsEntries[1][1]->Text, c.items > 1 ? "1" : "9");
        EXPECT_EQ(l.StatisticsEntries[0][3]->Text, "Стоимость");
    }
}

TEST(FRListsTest, LongStatisticListGoesOnOverThePageBoundaryWithTheTotalLast)
{
    struct Case {
        int rows, items; // rows 0: the statistic report of its own
        int pages;
        int firstPageItems; // items (total row not counted) on the block's first page
    };
    // A block that fits whole on a page of its own is never cut; only one of
    // more than 52 items goes on over pages, 55 items on each further page.
    for (const Case& c : std::vector<Case>{{82, 30, 3, 29},
                                           {82, 40, 3, 39},
                                           {94, 30, 3, 29},
                                           {0, 30, 1, 29},
                                           {1, 53, 3, 52},
                                           {1, 54, 3, 53},
                                           {0, 52, 1, 51},
                                           {0, 53, 2, 52},
                                           {0, 70, 2, 53},
                                           {0, 200, 4, 53}}) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, " << c.items << " items");
        Built b;
        // With no rows, the stand-alone statistic report is built, and it has no detail lines.
        if (c.rows > 0) {
            MakeListing(b, c.rows, c.items);
        } else {
            b.lists.Statistic = StatisticOf(c.items);
            MakeStatisticReport(b.lists, "9031234567", "2024.01.01 - 2024.01.31");
        }
        const TFRLists& l = b.lists;
        EXPECT_EQ(l.frReport.PageCount(), c.pages);
        const BlockLayout layout = CheckBlock(l, c.items);
        const int first = layout.entryPages[0];
        int onFirst = 0;
        // Counts only the items (entries 1 to size - 2) that stand on the block's first page.
        for (std::size_t i = 1; i + 1 < layout.entryPages.size(); ++i)
            onFirst += layout.entryPages[i] == first ? 1 : 0;
        // A block shorter than the page capacity puts all its items on the first page, hence the
        // min.
        EXPECT_EQ(onFirst, std::min(c.firstPageItems, c.items - 1));
        EXPECT_EQ(layout.entryPages.back(), c.pages - 1);
        // Every item is filled from its statistic row, the rest of the list included.
        for (int i = 1; i < c.items; ++i)
            EXPECT_EQ(l.StatisticsEntries[static_cast<std::size_t>(i)][0]->Text, "type " + std::to_string(i));
        // Each continued page repeats the header row at 60.
        for (const auto& header : l.StatisticsContinuedHeaders) {
            EXPECT_EQ(header[0]->Top, 60);
            EXPECT_EQ(header[3]->Text, "Стоимость");
        }
    }
}

TEST(FRListsTest, StatisticReportOfItsOwnHasTitlesAndStartsAtFifty)
{
    TFRLists l;
    l.Statistic = StatisticOf(3);
    MakeStatisticReport(l, "9031234567", "2024.01.01 - 2024.01.31");
    ASSERT_EQ(l.frReport.PageCount(), 1);
    // Without a listing, the block's banner starts at 50 rather than below an end banner.
    EXPECT_EQ(l.StatisticsBanner->Top, 50);
    EXPECT_EQ(l.TitleMemos[0]->Text, "Detalization for Number: 9031234567");
    EXPECT_EQ(l.TitleMemos[1]->Text, "For Period: 2024.01.01 - 2024.01.31");
    EXPECT_EQ(BoxOf(*l.TitleMemos[1]), (Box{430, 25, 300, 16}));
    EXPECT_EQ(l.StatisticsEntries[1][0]->Text, "type 1");
    EXPECT_EQ(l.StatisticsEntries[3][0]->Text, "All");
    // Banner + 17 * (items + 3): with 3 items, the total lands at 50 + 102 = 152.
    EXPECT_EQ(l.StatisticsEntries[3][0]->Top, 50 + 17 * 6);
    // Only listing pages get page numbers.
    EXPECT_TRUE(l.PageNumbers.empty());
}

TEST(FRListsTest, TextsInEveryPrintCodePageReadAsTheirLetters)
{
    // A charge row's caption comes from the bill (windows-1251); the type is an indication (UTF-8).
    const std::string billCaption = ConvertCoding("Абонентская плата", cmUtf8ToWin1251);
    const std::string indication = "Звонок";
    struct Case {
        int mode;
        std::string abonent, type;   // the letters after decoding
        std::string header0, banner; // the same for fixed texts
        TMemoCoding coding;
        std::string abonentBytes, typeBytes;
    };
    // Mode 0 keeps each text's own bytes, and mode 7 shows the same result. Mode 1 converts to
    // windows-1251, mode 2 to KOI8-R, and mode 3 transliterates to Latin and switches the fixed
    // texts to English.
    const std::vector<Case> cases = {
        {0, "Абонентская плата", "Звонок", "Время / Дата", kBeginBannerRussian, TMemoCoding::Stored, billCaption,
         indication},
        {1, "Абонентская плата", "Звонок", "Время / Дата", kBeginBannerRussian, TMemoCoding::Windows1251,
         billCaption, ConvertCoding(indication, cmUtf8ToWin1251)},
        {2, "Абонентская плата", "Звонок", "Время / Дата", kBeginBannerRussian, TMemoCoding::Koi8r,
         ConvertCoding("Абонентская плата", cmUtf8ToKoi8r), ConvertCoding(indication, cmUtf8ToKoi8r)},
        {3, "Abonentskaya plata", "Zvonok", "Time / Date", kBeginBannerEnglish, TMemoCoding::Latin,
         "Abonentskaya plata", "Zvonok"},
        {7, "Абонентская плата", "Звонок", "Время / Дата", kBeginBannerRussian, TMemoCoding::Stored, billCaption,
         indication},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Built b;
        b.rows.Add(0);
        // The Abonent cell gets windows-1251 bytes and the Type cell gets UTF-8, so each mode is
        // checked on both source encodings.
        b.rows.cells[0][3] = billCaption;
        b.rows.cells[0][5] = indication;
        b.lists.Rows = &b.rows.Source();
        b.lists.Statistic = {{"Звонок", "60", "1", "1.5"}, {"All", "60", "1", "1.5"}};
        b.lists.modeConvertCoding = c.mode;
        MakeFilterReport(b.lists, "9031234567", "2024.01.01 - 2024.01.31", 1, true);
        const TDataLineFR& line = b.lists.DetailLines[1];
        // Text holds the stored bytes, and MemoTextUtf8 reads them back as letters according to
        // Coding.
        EXPECT_EQ(line.Cells[2]->Text, c.abonentBytes);
        EXPECT_EQ(line.Cells[4]->Text, c.typeBytes);
        EXPECT_EQ(MemoTextUtf8(*line.Cells[2]), c.abonent);
        EXPECT_EQ(MemoTextUtf8(*line.Cells[4]), c.type);
        // Coding records which code page the memo's bytes are in.
        EXPECT_EQ(line.Cells[2]->Coding, c.coding);
        EXPECT_EQ(MemoTextUtf8(*b.lists.DetailLines[0].Cells[0]), c.header0);
        EXPECT_EQ(MemoTextUtf8(*b.lists.BeginBanner), c.banner);
        // Titles and the statistic rows are never converted.
        EXPECT_EQ(b.lists.StatisticsEntries[1][0]->Text, "Звонок");
        EXPECT_EQ(MemoTextUtf8(*b.lists.StatisticsEntries[1][0]), "Звонок");
        // Fixed captions of the statistics block follow the mode's language, while the item
        // captions stay unconverted.
        EXPECT_EQ(MemoTextUtf8(*b.lists.StatisticsEntries[0][0]), c.mode == 3 ? "Type" : "Тип");
        EXPECT_EQ(MemoTextUtf8(*b.lists.StatisticsBanner),
                  c.mode == 3 ? kStatisticsBannerEnglish : kStatisticsBannerRussian);
        EXPECT_EQ(MemoTextUtf8(*b.lists.TitleMemos[0]), "Detalization for Number: 9031234567");
    }
}

TEST(FRListsTest, CharacterTheCodePageLacksIsDropped)
{
    struct Case {
        int mode;
        std::string expected;
    };
    // "中" has no place in windows-1251, KOI8-R or the Latin transliteration, so only mode 0 keeps
    // it, leaving two spaces in the others. Mode 3 turns "Ё" into "E" and "ж" into "zh".
    for (const Case& c :
         std::vector<Case>{{0, "Иван 中 Ёж"}, {1, "Иван  Ёж"}, {2, "Иван  Ёж"}, {3, "Ivan  Ezh"}}) {
        SCOPED_TRACE(c.mode);
        TfrMemoView memo;
        // The text is converted for the mode first, then the memo is told which coding it holds,
        // so MemoTextUtf8 can decode it.
        memo.AddLine(PrintDataText("Иван 中 Ёж", c.mode));
        memo.Coding = PrintCoding(c.mode);
        EXPECT_EQ(MemoTextUtf8(memo), c.expected);
    }
}

TEST(FRListsTest, MemoLinesAreAppended)
{
    TfrMemoView memo;
    memo.AddLine("one");
    memo.AddLine("");
    memo.AddLine("three");
    // An empty line is kept as a line of its own, and the lines keep their order.
    EXPECT_EQ(memo.Lines(), (std::vector<std::string>{"one", "", "three"}));
}

} // namespace

namespace {

std::string Describe(const TfrMemoView& m)
{
    std::ostringstream out;
    // Lists every attribute the layout sets, so a page mismatch names the exact differing field.
    // The narrow fields are cast to int so they print as numbers.
    out << "(" << m.Left << "," << m.Top << " " << m.Width << "x" << m.Height << " size " << int(m.FontSize)
        << (m.Bold ? " bold" : "") << " align " << int(m.Alignment) << " coding " << int(m.Coding) << " kind "
        << int(m.Kind) << " run-on " << m.RunOnWidth << ") " << m.Text;
    return out.str();
}

std::vector<std::string> Describe(const TfrPage& page)
{
    std::vector<std::string> memos;
    for (const TfrMemoView& memo : page.Objects)
        memos.push_back(Describe(memo));
    return memos;
}

// The report laid out a page at a time shows, page by page and memo by memo,
// what the whole listing laid out at once shows, whichever order the pages are asked in.
TEST(FilterReportTest, PagesLaidOutOnDemandAreThoseOfTheWholeListing)
{
    struct Case {
        int rows, items, mode;
    };
    for (const Case& c : std::vector<Case>{{0, 3, 0},
                                           {1, 0, 0},
                                           {54, 0, 1},
                                           {55, 0, 0},
                                           {94, 10, 2},
                                           {94, 11, 3},
                                           {108, 1, 0},
                                           {109, 0, 1},
                                           {1, 200, 0},
                                           {500, 53, 0},
                                           {1000, 30, 3}}) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, " << c.items << " items, mode " << c.mode);
        Built whole;
        MakeListing(whole, c.rows, c.items, c.mode);
        const TfrReport& expected = whole.lists.frReport;

        // Built from the same view and statistic list as the whole listing, but it lays out pages
        // only when asked.
        const TFilterReport report(whole.rows.Source(), StatisticOf(c.items), c.mode, "9031234567",
                                   "2024.01.01 - 2024.01.31", c.rows, c.items > 0);
        ASSERT_EQ(report.PageCount(), expected.PageCount());
        std::vector<int> order;
        // Asks for the pages from last to first, then every second page again from the start. For
        // 3 pages the order is 2, 1, 0, 0, 2, so repeated and out-of-order requests must give the
        // same pages.
        for (int p = expected.PageCount() - 1; p >= 0; --p)
            order.push_back(p);
        for (int p = 0; p < expected.PageCount(); p += 2)
            order.push_back(p);
        for (int p : order) {
            SCOPED_TRACE(testing::Message() << "page " << p);
            // Compares memo by memo in page order, so a moved, missing or extra memo fails.
            EXPECT_EQ(Describe(report.Page(p)), Describe(expected.Page(p)));
        }
    }
}

} // namespace
