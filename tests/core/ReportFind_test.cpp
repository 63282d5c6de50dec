// Finding a text in a printed report, and the file name a report is saved under.
#include "app/core/FRLists.h"

#include "CellRows.h"
#include "app/core/CodePages.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Row(int i)
{
    return {"o",
            "2024.01.02 10:00:00",
            std::to_string(9160000000LL + i),
            "",
            "700",
            "voice",
            "60",
            "1",
            "1.50",
            "0",
            "1.50",
            ""};
}

std::vector<TStatisticRow> Statistic()
{
    return {{"type 1", "60", "1", "1.5"}, {"type 2", "60", "1", "1.5"}, {"All", "120", "2", "3"}};
}

// Every memo of the report that holds the text, in page and memo order.
std::vector<TReportPlace> EveryMatch(const TfrReport& report, const TReportTextFinder& finder)
{
    std::vector<TReportPlace> places;
    for (int p = 0; p < report.PageCount(); ++p) {
        const auto& objects = report.Page(p).Objects;
        for (std::size_t k = 0; k < objects.size(); ++k)
            if (finder.Matches(objects[k]))
                places.push_back({p, static_cast<int>(k)});
    }
    return places;
}

// The places find visits going on from the start until it comes round.
std::vector<TReportPlace> Visited(const TReportPages& report, const TReportTextFinder& finder, bool forward)
{
    std::vector<TReportPlace> places;
    std::optional<TReportPlace> at =
        FindInReport(report, finder, {forward ? 0 : report.PageCount() - 1, -1}, forward);
    while (at && (places.empty() || !(*at == places.front())) && places.size() < 10000) {
        places.push_back(*at);
        at = FindInReport(report, finder, *at, forward);
    }
    return places;
}

// The listing laid out page by page as it is asked for finds every memo,
// in order, that the listing laid out whole holds: rows, page numbers,
// titles, header, banners and the statistics block; backwards the same in
// reverse; a text nowhere in it, nothing.
TEST(ReportFindTest, ListingLaidOutOnDemandFindsWhatTheWholeListingHolds)
{
    constexpr int kRows = 54 * 5 + 7;
    CellRows view;
    for (int i = 0; i < kRows; ++i)
        view.cells.push_back(Row(i));
    view.cells[130][3] = "Иван Пётр";
    view.cells[131][3] = ConvertCoding("АБОНЕНТСКАЯ ПЛАТА", cmUtf8ToWin1251); // a bill's caption
    for (const int mode : {0, 1, 2, 3}) {
        SCOPED_TRACE(mode);
        TFRLists whole;
        whole.Rows = &view;
        whole.Statistic = Statistic();
        whole.modeConvertCoding = mode;
        MakeFilterReport(whole, "9031234567", "2024.01.01 - 2024.01.31", kRows, true);
        const TFilterReport lazy(view, Statistic(), mode, "9031234567", "2024.01.01 - 2024.01.31", kRows, true);
        ASSERT_EQ(lazy.PageCount(), whole.frReport.PageCount());
        for (const char* text : {"9160000100", "4", "16000002", "DETALIZATION FOR", "конец", "end", "type 2",
                                 "1.50", "иван петр", "ivan", "абонентская", "plata", "nowhere"}) {
            SCOPED_TRACE(text);
            const TReportTextFinder finder(text);
            const std::vector<TReportPlace> expected = EveryMatch(whole.frReport, finder);
            EXPECT_EQ(Visited(lazy, finder, true), expected);
            const std::vector<TReportPlace> backwards(expected.rbegin(), expected.rend());
            EXPECT_EQ(Visited(lazy, finder, false), backwards);
        }
    }
}

// Letter case folds as the program folds it everywhere, "ё" as "е", in the
// letters the page shows: a transliterated page shows Latin letters.
TEST(ReportFindTest, CaseFoldsAsEverywhereInTheLettersThePageShows)
{
    CellRows view;
    view.cells = {Row(0), Row(1)};
    view.cells[0][3] = ConvertCoding("Абонентская плата", cmUtf8ToWin1251);
    view.cells[1][3] = "Пётр Ёлкин";
    struct Case {
        int mode;
        const char* text;
        bool found;
    };
    const std::vector<Case> cases = {
        {0, "АБОНЕНТСКАЯ", true},  {1, "абонентская ПЛАТА", true},
        {2, "Абонентская", true},  {0, "петр елкин", true},
        {1, "ПЁТР", true},         {2, "ёлкин", true},
        {3, "абонентская", false}, {3, "ABONENTSK", true},
        {3, "petr", true},         {0, "TIME / DATE", false},
        {3, "TIME / DATE", true},  {0, "время / дата", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.text);
        const TFilterReport report(view, {}, c.mode, "9031234567", "2024.01.01 - 2024.01.31", 2, false);
        EXPECT_EQ(FindInReport(report, TReportTextFinder(c.text), {0, -1}, true).has_value(), c.found);
    }
}

TEST(ReportFindTest, EmptyTextFindsNothing)
{
    CellRows view;
    view.cells = {Row(0)};
    const TFilterReport report(view, {}, 0, "", "", 1, false);
    EXPECT_FALSE(FindInReport(report, TReportTextFinder(""), {0, -1}, true).has_value());
}

// A listing of five pages whose rows hold no digit: a text put on one row,
// or a page's number, stands on one page only.
struct OnePageFixture {
    CellRows view;
    OnePageFixture(int row, const std::string& text)
    {
        for (int i = 0; i < kLinesPerPage * 5; ++i)
            view.cells.push_back(std::vector<std::string>(12, "row"));
        if (row >= 0)
            view.cells[static_cast<std::size_t>(row)][3] = text;
    }
};

// A text on one row of a page laid out on demand, or a page's number, is found
// on that page from either end of the report; with it the only match, "Find
// next" comes round to it again.
TEST(ReportFindTest, ATextOnOnePageOnlyIsFoundThereAndFoundAgainByFindNext)
{
    struct Case {
        const char* name;
        int row; // -1: the text is in no row
        const char* text;
        int page;
    };
    const std::vector<Case> cases = {
        {"first row of page 3", 2 * kLinesPerPage, "needle", 2},
        {"last row of page 3", 3 * kLinesPerPage - 1, "needle", 2},
        {"first row of page 2", kLinesPerPage, "needle", 1},
        {"first row of page 4", 3 * kLinesPerPage, "needle", 3},
        {"page number 3", -1, "3", 2},
        {"page number 4", -1, "4", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OnePageFixture fixture(c.row, c.text);
        const int rows = static_cast<int>(fixture.view.cells.size());
        TFRLists whole;
        whole.Rows = &fixture.view;
        MakeFilterReport(whole, "owner", "period", rows, false);
        const TFilterReport lazy(fixture.view, {}, 0, "owner", "period", rows, false);
        const TReportTextFinder finder(c.text);
        const std::vector<TReportPlace> expected = EveryMatch(whole.frReport, finder);
        ASSERT_EQ(expected.size(), 1u);
        ASSERT_EQ(expected[0].Page, c.page);
        const TReportPlace last{lazy.PageCount() - 1, -1};
        for (const TReportPages* report :
             {static_cast<const TReportPages*>(&lazy), static_cast<const TReportPages*>(&whole.frReport)}) {
            EXPECT_EQ(FindInReport(*report, finder, {0, -1}, true), expected[0]);
            EXPECT_EQ(FindInReport(*report, finder, last, false), expected[0]);
            for (const bool forward : {true, false}) {
                SCOPED_TRACE(forward ? "find next" : "find previous");
                EXPECT_EQ(FindInReport(*report, finder, expected[0], forward), expected[0]);
            }
        }
    }
}

// Any start place is safe: a page or memo index below or past the report's,
// on an empty page or report. A memo past its page's end stands at that end;
// below -1, as -1, the page whole; a page outside the report, the nearest
// page whole.
TEST(ReportFindTest, EveryStartPlaceIsSafe)
{
    constexpr int kLow = std::numeric_limits<int>::min();
    constexpr int kHigh = std::numeric_limits<int>::max();
    const auto make = [](const std::vector<std::vector<std::string>>& pages) {
        TfrReport report;
        for (const std::vector<std::string>& texts : pages) {
            TfrPage& page = report.AddPage();
            for (const std::string& text : texts)
                page.CreateMemo().AddLine(text);
        }
        return report;
    };
    // "a" stands at (0,0), (0,2) and (2,1); page 1 is empty.
    const TfrReport three = make({{"a", "x", "a"}, {}, {"x", "a"}});
    const TfrReport single = make({{"x"}, {"a"}});
    const TfrReport blank = make({{}, {}});
    const TfrReport none = make({});
    using Place = std::optional<TReportPlace>;
    struct Case {
        const TfrReport* report;
        TReportPlace from;
        Place forward, backward;
    };
    const std::vector<Case> cases = {
        {&three, {0, -1}, TReportPlace{0, 0}, TReportPlace{0, 2}},
        {&three, {0, 0}, TReportPlace{0, 2}, TReportPlace{2, 1}},
        {&three, {0, 2}, TReportPlace{2, 1}, TReportPlace{0, 0}},
        {&three, {0, 3}, TReportPlace{2, 1}, TReportPlace{0, 2}},
        {&three, {0, 7}, TReportPlace{2, 1}, TReportPlace{0, 2}},
        {&three, {0, kHigh}, TReportPlace{2, 1}, TReportPlace{0, 2}},
        {&three, {0, -2}, TReportPlace{0, 0}, TReportPlace{0, 2}},
        {&three, {0, kLow}, TReportPlace{0, 0}, TReportPlace{0, 2}},
        {&three, {1, 0}, TReportPlace{2, 1}, TReportPlace{0, 2}},
        {&three, {1, 5}, TReportPlace{2, 1}, TReportPlace{0, 2}},
        {&three, {1, kHigh}, TReportPlace{2, 1}, TReportPlace{0, 2}},
        {&three, {2, 1}, TReportPlace{0, 0}, TReportPlace{0, 2}},
        {&three, {2, 2}, TReportPlace{0, 0}, TReportPlace{2, 1}},
        {&three, {2, kHigh}, TReportPlace{0, 0}, TReportPlace{2, 1}},
        {&three, {-1, -1}, TReportPlace{0, 0}, TReportPlace{0, 2}},
        {&three, {kLow, 3}, TReportPlace{0, 0}, TReportPlace{0, 2}},
        {&three, {3, -1}, TReportPlace{2, 1}, TReportPlace{2, 1}},
        {&three, {kHigh, kHigh}, TReportPlace{2, 1}, TReportPlace{2, 1}},
        {&single, {1, 0}, TReportPlace{1, 0}, TReportPlace{1, 0}},
        {&single, {1, 1}, TReportPlace{1, 0}, TReportPlace{1, 0}},
        {&single, {1, kHigh}, TReportPlace{1, 0}, TReportPlace{1, 0}},
        {&single, {0, 5}, TReportPlace{1, 0}, TReportPlace{1, 0}},
        {&blank, {0, 0}, std::nullopt, std::nullopt},
        {&blank, {1, kHigh}, std::nullopt, std::nullopt},
        {&blank, {kLow, kLow}, std::nullopt, std::nullopt},
        {&none, {0, 0}, std::nullopt, std::nullopt},
        {&none, {kHigh, kHigh}, std::nullopt, std::nullopt},
    };
    const TReportTextFinder a("a");
    const TReportTextFinder nowhere("nowhere");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.report->PageCount() << " pages, from " << c.from.Page << ", " << c.from.Memo);
        EXPECT_EQ(FindInReport(*c.report, a, c.from, true), c.forward);
        EXPECT_EQ(FindInReport(*c.report, a, c.from, false), c.backward);
        EXPECT_EQ(FindInReport(*c.report, nowhere, c.from, true), Place());
        EXPECT_EQ(FindInReport(*c.report, nowhere, c.from, false), Place());
    }
}

TEST(ReportFileNameTest, OwnerAndPeriodMadeASafeFileName)
{
    struct Case {
        std::string owner, period, name;
    };
    const std::vector<Case> cases = {
        {"9031234567", "2024.01.01 - 2024.01.31", "9031234567 2024.01.01 - 2024.01.31"},
        {"", "2024.01.01 - 2024.01.31", "2024.01.01 - 2024.01.31"},
        {"Иван", "", "Иван"},
        {"a/b\\c:d*e?f\"g<h>i|j", "x", "a_b_c_d_e_f_g_h_i_j x"},
        {"tab\there\nnew", "", "tab_here_new"},
        {"../..", "", "_"},
        {" .hidden. ", "", "hidden"},
        {"", "", "Detalization"},
        {"...", " ", "Detalization"},
        {std::string(150, 'x') + "Ж", std::string(60, 'y'), std::string(150, 'x') + "Ж " + std::string(47, 'y')},
        {std::string(199, 'x') + "Ж", "", std::string(199, 'x')},
        // C1 controls, format characters (direction controls among them: "\u202E" shows
        // "invoice\u202Efdp.exe" as "invoiceexe.pdf"), line and paragraph separators.
        {"a\u0080b\u0085c\u009F", "d", "a_b_c_ d"},
        {"invoice\u202Efdp.exe", "", "invoice_fdp.exe"},
        {"\u202A\u202B\u202C\u202D", "\u2066\u2067\u2068\u2069", "____ ____"},
        {"\u200El\u200Fr", "", "_l_r"},
        {"line\u2028para\u2029", "", "line_para_"},
        {"\u00AD\u200B\u2060\uFEFF\uFFF9", "\u061C\u06DD", "_____ __"},
        {"tag\U000E0001\U000E0041", "\U0001D173", "tag__ _"},
        // Letters, signs and blanks of every width stay.
        {"Ж\u00A0\u00A9\u2026\u202F\u20AC", "\U0001F600", "Ж\u00A0\u00A9\u2026\u202F\u20AC \U0001F600"},
        {std::string(198, 'x') + "\u202E", "", std::string(198, 'x') + "_"},
        // A byte that is no UTF-8 letter is no character of these either.
        {"a\x85"
         "b\xE2\x80",
         "",
         "a\x85"
         "b\xE2\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owner + " | " + c.period);
        const std::string name = ReportFileName(c.owner, c.period);
        EXPECT_EQ(name, c.name);
        EXPECT_LE(name.size(), 200u);
    }
}

} // namespace
