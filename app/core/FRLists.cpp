/*
 * Builds printed reports as plain page data and searches them. Stored texts are converted to the
 * print code page on the way in, and read back as UTF-8 for searching. TFRLists works in two
 * steps: a build step creates the memos on the pages and keeps pointers to them, and a fill step
 * writes texts through those pointers, so building must come first and nothing may clear the pages
 * in between. TFilterReport lays out the listing's last page and the statistics pages once, and
 * any other page when it is asked for. FindInReport walks any TReportPages, skipping the pages
 * PageMayMatch rules out.
 */
#include "app/core/FRLists.h"

#include "app/core/CodePages.h"
#include "app/core/StoredText.h"
#include "util/Case.h"
#include "util/Utf8Text.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace {

// `before` fill characters, a blank, the words, a blank, then `after` fill characters; for example
// Banner('=', 2, "A", 3) gives "== A ===".
std::string Banner(char fill, int before, std::string_view words, int after)
{
    return std::string(static_cast<std::size_t>(before), fill) + " " + std::string(words) + " "
        + std::string(static_cast<std::size_t>(after), fill);
}

// The text in windows-1251, from whatever the store holds it in.
std::string ToWindows1251(std::string_view stored)
{
    // Valid UTF-8 is converted; anything else is taken as windows-1251 already.
    return IsUtf8Text(stored) ? ConvertCoding(stored, cmUtf8ToWin1251) : std::string(stored);
}

// Page units: the left margin, the gap between cells, a line's height and the top of the first
// data line. The header line sits 34 units above that top.
constexpr int kLeft = 30;
constexpr int kGap = 10;
constexpr int kLineHeight = 16;
constexpr int kFirstLineTop = 80;
constexpr int kHeaderOffset = -34;
// Cell index of Cost: it is laid 2 units lower, and at 8 pt on the header line.
constexpr int kCostCell = 7;
constexpr std::array<int, 4> kFigureCells = {1, 5, 6, kCostCell}; // Number, Sec, Min, Cost
constexpr int kBannerTop = 60;
constexpr int kBannerWidth = 900;
constexpr int kTitleTop = 25;
constexpr int kTitleWidth = 300;
constexpr int kPageNumberLeft = 720;
constexpr int kPageNumberWidth = 20;
// Left edges and widths of the statistics block's four columns.
constexpr std::array<int, 4> kStatisticsLefts = {30, 190, 250, 310};
constexpr std::array<int, 4> kStatisticsWidths = {150, 50, 50, 70};
// Room the statistics block needs besides its items: banner, header, two separators.
constexpr int kStatisticsExtraLines = 4;
// Ties the header's kReportLowestBottom, which is written with its own literals, to these
// constants: 80 + 17 * 54 + 16 = 1014. Changing one side alone stops the build.
static_assert(kReportLowestBottom == kFirstLineTop + kLineStep * kLinesPerPage + kLineHeight);

} // namespace

// In cell order. Through SetStrData the Russian headers are converted like data.
const std::array<std::string_view, kCellCount> kHeaderRussian = {
    "Время / Дата", "Номер", "Абонент", "Код", "Тип", "Сек", "Мин", "Стоимость", "Роуминг"};
const std::array<std::string_view, kCellCount> kHeaderEnglish = {
    "Time / Date", "Number", "Abonent", "Code", "Type", "Sec", "Min", "Cost", "Roaming"};
// The fill counts differ so that every banner comes to 81 characters, e.g. 30 + 1 + 18 + 1 + 31
// here. They are counts of characters; in UTF-8 the Russian letters take more bytes.
const std::string kBeginBannerRussian = Banner('=', 30, "Начало Детализации", 31);
const std::string kEndBannerRussian = Banner('=', 31, "Конец Детализации", 31);
const std::string kBeginBannerEnglish = Banner('=', 30, "Detalization Begin", 31);
const std::string kEndBannerEnglish = Banner('=', 31, "Detalization End", 32);
const std::string kStatisticsBannerRussian = Banner('-', 34, "Статистика", 35);
const std::string kStatisticsBannerEnglish = Banner('-', 35, "Statistic", 35);
const std::array<std::string_view, 4> kStatisticsHeaderRussian = {"Тип", "Сек", "Мин", "Стоимость"};
const std::array<std::string_view, 4> kStatisticsHeaderEnglish = {"Type", "Sec", "Min", "Cost"};

// Only 1, 2 and 3 choose a code page; 0, negatives and any other value keep texts as held.
TMemoCoding PrintCoding(int modeConvertCoding)
{
    switch (modeConvertCoding) {
    case 1:
        return TMemoCoding::Windows1251;
    case 2:
        return TMemoCoding::Koi8r;
    case 3:
        return TMemoCoding::Latin;
    default:
        return TMemoCoding::Stored;
    }
}

std::string PrintDataText(std::string_view stored, int modeConvertCoding)
{
    const TMemoCoding coding = PrintCoding(modeConvertCoding);
    // ASCII is printed alike in every mode, so no conversion is needed.
    if (coding == TMemoCoding::Stored || IsAsciiText(stored))
        return std::string(stored);
    // A bill text is windows-1251 already; a name or indication is UTF-8.
    switch (coding) {
    case TMemoCoding::Windows1251:
        return ToWindows1251(stored);
    case TMemoCoding::Koi8r:
        // KOI8-R is reached from either source encoding, chosen by whether the text reads as
        // UTF-8.
        return IsUtf8Text(stored) ? ConvertCoding(stored, cmUtf8ToKoi8r) : ConvertCoding(stored, cmWin1251ToKoi8r);
    case TMemoCoding::Latin:
        // Transliteration works on windows-1251, so a UTF-8 name is converted first.
        return TranslitRus(ToWindows1251(stored));
    case TMemoCoding::Stored:
        break;
    }
    return std::string(stored);
}

std::string PrintFixedText(std::string_view russian, std::string_view english, int modeConvertCoding)
{
    // In Latin mode the English caption replaces the Russian one instead of being transliterated.
    if (PrintCoding(modeConvertCoding) == TMemoCoding::Latin)
        return std::string(english);
    return PrintDataText(russian, modeConvertCoding);
}

// The reverse of PrintDataText's output. Latin is read as windows-1251 because that is what is
// left beyond ASCII after transliteration.
std::string CodedMemoTextUtf8(std::string_view text, TMemoCoding coding)
{
    if (IsAsciiText(text))
        return std::string(text);
    switch (coding) {
    case TMemoCoding::Stored:
        return StoredTextToUtf8(text);
    case TMemoCoding::Windows1251:
    case TMemoCoding::Latin:
        return ConvertCoding(text, cmWin1251ToUtf8);
    case TMemoCoding::Koi8r:
        return ConvertCoding(text, cmKoi8rToUtf8);
    }
    return StoredTextToUtf8(text);
}

std::string MemoTextUtf8(const TfrMemoView& memo)
{
    return CodedMemoTextUtf8(memo.Text, memo.Coding);
}

// The key is folded once here. An empty key makes every match false.
TReportTextFinder::TReportTextFinder(std::string_view textUtf8)
    : key_(ComparableKey(textUtf8, true))
{
}

bool TReportTextFinder::MatchesUtf8(std::string_view utf8) const
{
    if (key_.empty())
        return false;
    // folded_ is a buffer reused from call to call, which is why it is mutable in a const method.
    ComparableKeyInto(folded_, utf8, true);
    return folded_.find(key_) != std::string::npos;
}

bool TReportTextFinder::Matches(const TfrMemoView& memo) const
{
    if (IsAsciiText(memo.Text))
        return MatchesUtf8(memo.Text);
    return MatchesUtf8(MemoTextUtf8(memo));
}

bool TReportTextFinder::MatchesPrinted(std::string_view stored, int modeConvertCoding) const
{
    if (IsAsciiText(stored))
        return MatchesUtf8(stored); // printed as it stands in every code page
    // Converting as the printer would, then reading back as the renderer would, means a character
    // dropped by the print code page is dropped from the searched text too.
    return MatchesUtf8(
        CodedMemoTextUtf8(PrintDataText(stored, modeConvertCoding), PrintCoding(modeConvertCoding)));
}

// The default never skips a page; reports that lay out pages on demand override it.
bool TReportPages::PageMayMatch(int, const TReportTextFinder&) const
{
    return true;
}

std::optional<TReportPlace> FindInReport(const TReportPages& report, const TReportTextFinder& finder,
                                         TReportPlace from, bool forward)
{
    const int pages = report.PageCount();
    if (finder.Empty() || pages == 0)
        return std::nullopt;
    const int start = std::clamp(from.Page, 0, pages - 1);
    // A `from.Page` outside the report is clamped, split stays false, and the start page is
    // searched whole on visit 0 and not visited again.
    const bool split = from.Page == start && from.Memo >= 0;
    const int step = forward ? 1 : -1;
    // The start page is looked at first past `from`, and, when the search
    // began inside it, once more at the end for what lies before `from`.
    for (int visit = 0; visit <= pages; ++visit) {
        if (visit == pages && !split)
            break;
        // Wraps in both directions; e.g. 3 pages, start 0, backward visit 1: ((0 - 1) % 3 + 3) % 3
        // = 2.
        const int index = ((start + step * visit) % pages + pages) % pages;
        if (!report.PageMayMatch(index, finder))
            continue;
        const TfrPage& page = report.Page(index);
        const int count = static_cast<int>(page.Objects.size());
        // A start past the page's memos stands at the page's end.
        const int at = std::min(from.Memo, count);
        int first = 0;
        int last = count - 1;
        // Forward with at 4: visit 0 searches memos 5..last and the last visit searches 0..4, so
        // the memo at `from` is tried only after going round. With at equal to count, visit 0
        // searches an empty range and the last visit searches the page whole.
        if (split && visit == 0)
            (forward ? first : last) = forward ? at + 1 : at - 1;
        else if (split && visit == pages)
            (forward ? last : first) = forward ? std::min(at, count - 1) : at;
        // When first > last the loop runs no iteration.
        for (int k = forward ? first : last; k >= first && k <= last; k += step)
            if (finder.Matches(page.Objects[static_cast<std::size_t>(k)]))
                return TReportPlace{index, k};
    }
    return std::nullopt;
}

void TfrMemoView::SetBounds(int left, int top, int width, int height)
{
    Left = left;
    Top = top;
    Width = width;
    Height = height;
}

void TfrMemoView::AddLine(std::string_view line)
{
    // AddLine("") on an empty memo leaves it empty, so a following AddLine("x") gives "x", not
    // "\nx".
    if (!Text.empty())
        Text += '\n';
    Text += line;
}

// Empty text gives no lines; "a\n" gives "a" and "".
std::vector<std::string> TfrMemoView::Lines() const
{
    std::vector<std::string> lines;
    if (Text.empty())
        return lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = Text.find('\n', start);
        lines.push_back(Text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return lines;
        start = end + 1;
    }
}

TfrMemoView& TfrPage::CreateMemo()
{
    // A deque keeps references to earlier memos valid when more are added; the pointers TFRLists
    // keeps rely on this.
    return Objects.emplace_back();
}

void TfrReport::Clear()
{
    Pages.clear();
}

TfrPage& TfrReport::AddPage()
{
    // Likewise, pages already added keep their addresses.
    return Pages.emplace_back();
}

void TDataLineFR::Init(int left, int top, int height, int offset, int gap, int lineNo, TfrPage& page)
{
    LineNo = lineNo;
    int cellLeft = left;
    // Each cell starts width + gap to the right of the last one: cell 0 at 30, cell 1 at 30 + 126
    // + 10 = 166.
    for (int k = 0; k < kCellCount; ++k) {
        TfrMemoView& memo = page.CreateMemo();
        const int width = kCellWidths[static_cast<std::size_t>(k)];
        memo.SetBounds(cellLeft, top + offset + (k == kCostCell ? 2 : 0), width, height);
        if (k == kCostCell && lineNo == 0)
            memo.FontSize = 8;
        // Header cells stay text, so a header that is too wide is cut rather than shrunk.
        if (lineNo != 0 && std::find(kFigureCells.begin(), kFigureCells.end(), k) != kFigureCells.end())
            memo.Kind = TMemoKind::Figure;
        Cells[static_cast<std::size_t>(k)] = &memo;
        cellLeft += width + gap;
    }
}

bool TDataLineFR::CheckNoNil() const
{
    // False for a line Init never ran on, since Cells starts all null.
    return std::all_of(Cells.begin(), Cells.end(), [](const TfrMemoView* memo) { return memo != nullptr; });
}

// Each call appends a line, so a line filled twice shows two lines of text.
void TDataLineFR::SetStrData(const std::array<std::string_view, kCellCount>& texts, int modeConvertCoding)
{
    const TMemoCoding coding = PrintCoding(modeConvertCoding);
    for (std::size_t k = 0; k < Cells.size(); ++k) {
        Cells[k]->AddLine(PrintDataText(texts[k], modeConvertCoding));
        Cells[k]->Coding = coding;
    }
}

// Examples: 0 rows gives 1 page and 0 lines; 54 gives 1 and 54; 55 gives 2 and 1; 108 gives 2 and
// 54. Negative rows count as 0.
void DetailPagination(int rows, int& pageCount, int& lastPageLines)
{
    if (rows <= kLinesPerPage) {
        pageCount = 1;
        lastPageLines = std::max(rows, 0);
        return;
    }
    pageCount = rows / kLinesPerPage + (rows % kLinesPerPage != 0 ? 1 : 0);
    lastPageLines = rows % kLinesPerPage != 0 ? rows % kLinesPerPage : kLinesPerPage;
}

void TFRLists::CreateTitleMemos(TfrPage& page, int left, int top, int width, int height)
{
    TfrMemoView& first = page.CreateMemo();
    first.SetBounds(left, top, width, height);
    first.Bold = true;
    TfrMemoView& second = page.CreateMemo();
    // The second title starts 100 units right of the first one's right edge.
    second.SetBounds(left + width + 100, top, width, height);
    second.Bold = true;
    TitleMemos = {&first, &second};
}

void TFRLists::FillTitleMemos(const std::string& owner, const std::string& period)
{
    // Null when page 0 was not laid out, so filling a later window writes no titles.
    if (TitleMemos[0])
        TitleMemos[0]->AddLine("Detalization for Number: " + owner);
    if (TitleMemos[1])
        TitleMemos[1]->AddLine("For Period: " + period);
}

TfrMemoView& TFRLists::AddPageNumber(TfrPage& page, int number)
{
    TfrMemoView& memo = page.CreateMemo();
    memo.SetBounds(kPageNumberLeft, kTitleTop, kPageNumberWidth, kLineHeight);
    memo.Alignment = kAlignBanner;
    memo.Kind = TMemoKind::Figure;
    // The figure may run on to the page's right edge: 794 - (720 + 20) = 54 units.
    memo.RunOnWidth = kReportPageWidth - (kPageNumberLeft + kPageNumberWidth);
    memo.AddLine(std::to_string(number));
    PageNumbers.push_back(&memo);
    return memo;
}

void TFRLists::BuildDetailPages(int rowCount, bool addStatistics, int firstPage, int pageLimit)
{
    // All kept pointers point into frReport's pages, which Clear below destroys, so they are reset
    // first.
    FreeDetailLists();
    BeginBanner = EndBanner = nullptr;
    TitleMemos = {};
    StatisticsBanner = nullptr;
    StatisticsSeparators = {};
    StatisticsEntries.clear();
    StatisticsContinuedHeaders.clear();

    int pageCount = 0;
    int lastPageLines = 0;
    DetailPagination(rowCount, pageCount, lastPageLines);
    // pageCount is at least 1, so the clamp range is never empty.
    FirstPage = std::clamp(firstPage, 0, pageCount - 1);
    // E.g. 200 rows give 4 pages; firstPage 1 with pageLimit 2 lays out pages 1 and 2, and
    // reserves min(200, 108) + 1 lines, one of them for a header line.
    const int endPage = pageLimit < 0 ? pageCount : std::min(pageCount, FirstPage + pageLimit);
    const long long windowLines = static_cast<long long>(endPage - FirstPage) * kLinesPerPage;
    DetailLines.reserve(static_cast<std::size_t>(std::min<long long>(std::max(rowCount, 0), windowLines)) + 1);
    PageNumbers.reserve(static_cast<std::size_t>(endPage - FirstPage) + 1);

    frReport.Clear();
    for (int p = FirstPage; p < endPage; ++p) {
        TfrPage& page = frReport.AddPage();
        AddPageNumber(page, p + 1);
        // Titles, header line and begin banner belong to the whole report's page 0 only. The
        // header line is added before any data line, so DetailLines starts with it.
        if (p == 0) {
            CreateTitleMemos(page, kLeft, kTitleTop, kTitleWidth, kLineHeight);
            DetailLines.emplace_back().Init(kLeft, kFirstLineTop, kLineHeight, kHeaderOffset, kGap, 0, page);
            BeginBanner = &page.CreateMemo();
            BeginBanner->SetBounds(kLeft, kBannerTop, kBannerWidth, kLineHeight);
            BeginBanner->Bold = true;
            BeginBanner->Alignment = kAlignBanner;
        }
        // Judged against the whole report's page count, so the end banner and the block appear
        // only in a window that reaches the last page.
        const bool last = p == pageCount - 1;
        const int lines = last ? lastPageLines : kLinesPerPage;
        for (int j = 1; j <= lines; ++j)
            DetailLines.emplace_back().Init(kLeft, kFirstLineTop, kLineHeight, kLineStep * (j - 1), kGap, j, page);
        if (!last)
            continue;
        EndBanner = &page.CreateMemo();
        EndBanner->SetBounds(kLeft, kFirstLineTop + kLineStep * lines, kBannerWidth, kLineHeight);
        EndBanner->Bold = true;
        EndBanner->Alignment = kAlignBanner;
        if (!addStatistics)
            continue;
        const int items = static_cast<int>(Statistic.size());
        // The block goes beside the lines only when it fits there whole.
        if ((kLinesPerPage - lines) - kStatisticsExtraLines >= items) {
            BuildStatisticsBlock(items, EndBanner->Top + kLineHeight, true);
        } else {
            TfrPage& blockPage = frReport.AddPage();
            // frReport already counts the new page, so this is its 1-based number: FirstPage 3
            // with 2 held pages gives 5.
            AddPageNumber(blockPage, FirstPage + frReport.PageCount());
            BuildStatisticsBlock(items, kStatisticsPageTop, true);
        }
    }
}

void TFRLists::FillDetailPages(const std::string& owner, const std::string& period, int rowCount,
                               bool addStatistics)
{
    // Fills what BuildDetailPages laid out; it must follow a build with the same rowCount.
    FillTitleMemos(owner, period);
    const TMemoCoding coding = PrintCoding(modeConvertCoding);
    for (auto [memo, russian, english] : {std::tuple{BeginBanner, &kBeginBannerRussian, &kBeginBannerEnglish},
                                          std::tuple{EndBanner, &kEndBannerRussian, &kEndBannerEnglish}}) {
        if (!memo)
            continue;
        memo->AddLine(PrintFixedText(*russian, *english, modeConvertCoding));
        memo->Coding = coding;
    }
    // Capped by the rows the source really has. With no Rows no data line is filled.
    const int rows = std::max(0, std::min(rowCount, Rows != nullptr ? Rows->RowCount() : 0));
    // The first line laid out shows the first row of its page.
    int row = FirstPage * kLinesPerPage;
    std::array<std::string, kCellCount> copies;
    std::array<std::string_view, kCellCount> texts;
    for (TDataLineFR& line : DetailLines) {
        // The first unbuilt line ends the fill.
        if (!line.CheckNoNil())
            break;
        if (line.LineNo == 0) {
            line.SetStrData(coding == TMemoCoding::Latin ? kHeaderEnglish : kHeaderRussian, modeConvertCoding);
            continue;
        }
        // When the source has fewer rows than rowCount, the remaining lines stay empty.
        if (row >= rows)
            break;
        // A cell's text is valid only until the next one is read.
        for (std::size_t k = 0; k < kCellCount; ++k) {
            copies[k] = Rows->Item(row, kCellSourceColumns[k]);
            texts[k] = copies[k];
        }
        line.SetStrData(texts, modeConvertCoding);
        ++row;
    }
    if (addStatistics)
        FillStatisticsBlock(owner, period, static_cast<int>(Statistic.size()), true);
}

std::array<TfrMemoView*, 4> TFRLists::AddStatisticsRow(TfrPage& page, int top)
{
    std::array<TfrMemoView*, 4> row{};
    for (std::size_t c = 0; c < row.size(); ++c) {
        row[c] = &page.CreateMemo();
        row[c]->SetBounds(kStatisticsLefts[c], top, kStatisticsWidths[c], kLineHeight);
    }
    return row;
}

void TFRLists::BuildStatisticsBlock(int itemCount, int top, bool onExistingPage)
{
    // The block's own report begins at 50.
    if (top == 0)
        top = kStatisticsReportTop;
    StatisticsEntries.clear();
    StatisticsContinuedHeaders.clear();
    StatisticsSeparators = {};
    // A block of its own, or one with no page to go on, starts a fresh one-page report with titles
    // and drops every listing pointer.
    if (!onExistingPage || frReport.Pages.empty()) {
        frReport.Clear();
        FirstPage = 0;
        FreeDetailLists();
        BeginBanner = EndBanner = nullptr;
        CreateTitleMemos(frReport.AddPage(), kLeft, kTitleTop, kTitleWidth, kLineHeight);
    }
    TfrPage* page = &frReport.Pages.back();

    const auto addBannerLike = [&page](int y) {
        TfrMemoView& memo = page->CreateMemo();
        memo.SetBounds(kLeft, y, kBannerWidth, kLineHeight);
        memo.Alignment = kAlignBanner;
        return &memo;
    };
    // The banner at top, the header row at top + 17 and the first separator at top + 34; items
    // follow from top + 51.
    StatisticsBanner = addBannerLike(top);
    StatisticsEntries.push_back(AddStatisticsRow(*page, top + kLineStep));
    StatisticsSeparators[0] = addBannerLike(top + 2 * kLineStep);

    // A list longer than a page continues on new pages, each with its number
    // and its own header row; the separator and the total row stay together.
    int y = top + 3 * kLineStep;
    const auto makeRoom = [&](int lines) {
        // A new page is started when the rows would end below 1014; e.g. y 1000 with 1 line: 1000
        // + 16 = 1016. makeRoom(2) keeps the second separator and the total row on the same page.
        if (y + kLineStep * (lines - 1) + kLineHeight <= kReportLowestBottom)
            return;
        page = &frReport.AddPage();
        AddPageNumber(*page, FirstPage + frReport.PageCount());
        // Continued headers are kept apart from StatisticsEntries, so entry i stays item i.
        StatisticsContinuedHeaders.push_back(AddStatisticsRow(*page, kStatisticsPageTop));
        y = kStatisticsPageTop + kLineStep;
    };
    const auto addItem = [&](int itemTop) {
        std::array<TfrMemoView*, 4> row = AddStatisticsRow(*page, itemTop);
        for (std::size_t c = 1; c < row.size(); ++c)
            row[c]->Kind = TMemoKind::Figure; // the sums
        StatisticsEntries.push_back(row);
    };
    // All items but the last, the total row, which follows the second separator; with itemCount
    // items StatisticsEntries holds itemCount + 1 rows.
    for (int i = 1; i < itemCount; ++i) {
        makeRoom(1);
        addItem(y);
        y += kLineStep;
    }
    if (itemCount > 0) {
        makeRoom(2);
        StatisticsSeparators[1] = addBannerLike(y);
        addItem(y + kLineStep);
    }
}

void TFRLists::FillStatisticsBlock(const std::string& owner, const std::string& period, int itemCount,
                                   bool onExistingPage)
{
    // On an existing page FillDetailPages has already filled the titles.
    if (!onExistingPage)
        FillTitleMemos(owner, period);
    const TMemoCoding coding = PrintCoding(modeConvertCoding);
    if (StatisticsBanner) {
        StatisticsBanner->AddLine(
            PrintFixedText(kStatisticsBannerRussian, kStatisticsBannerEnglish, modeConvertCoding));
        StatisticsBanner->Coding = coding;
    }
    std::vector<std::array<TfrMemoView*, 4>*> headers;
    if (!StatisticsEntries.empty())
        headers.push_back(&StatisticsEntries.front());
    for (auto& header : StatisticsContinuedHeaders)
        headers.push_back(&header);
    // Only the banner and the header rows get the print code page; item memos keep the Stored
    // coding and take their texts as held.
    for (auto* header : headers)
        for (std::size_t c = 0; c < header->size(); ++c) {
            (*header)[c]->AddLine(
                PrintFixedText(kStatisticsHeaderRussian[c], kStatisticsHeaderEnglish[c], modeConvertCoding));
            (*header)[c]->Coding = coding;
        }
    const std::string separator(kStatisticsSeparatorLength, '-');
    for (TfrMemoView* memo : StatisticsSeparators)
        if (memo)
            memo->AddLine(separator);

    // Never more items than requested, than the statistic list holds, or than rows were built for.
    const std::size_t items = std::min({static_cast<std::size_t>(std::max(itemCount, 0)), Statistic.size(),
                                        StatisticsEntries.empty() ? 0 : StatisticsEntries.size() - 1});
    for (std::size_t i = 1; i <= items; ++i) {
        const std::array<TfrMemoView*, 4>& entry = StatisticsEntries[i];
        // A row with a missing memo stops the fill there.
        if (std::any_of(entry.begin(), entry.end(), [](const TfrMemoView* memo) { return memo == nullptr; }))
            break;
        const TStatisticRow& row = Statistic[i - 1];
        entry[0]->AddLine(row.Caption);
        entry[1]->AddLine(row.Sec);
        entry[2]->AddLine(row.Min);
        entry[3]->AddLine(row.Cost);
    }
}

void TFRLists::FreeDetailLists()
{
    DetailLines.clear();
    // Releases the capacity as well, not only the entries.
    DetailLines.shrink_to_fit();
    PageNumbers.clear();
    PageNumbers.shrink_to_fit();
}

void MakeFilterReport(TFRLists& lists, const std::string& owner, const std::string& period, int rowCount,
                      bool addStatistics)
{
    // The whole listing: page 0 on, every page.
    MakeFilterReportPages(lists, owner, period, rowCount, addStatistics, 0, -1);
}

void MakeFilterReportPages(TFRLists& lists, const std::string& owner, const std::string& period, int rowCount,
                           bool addStatistics, int firstPage, int pageLimit)
{
    // Build first; the fill writes through the pointers the build kept.
    lists.BuildDetailPages(rowCount, addStatistics, firstPage, pageLimit);
    lists.FillDetailPages(owner, period, rowCount, addStatistics);
}

TFilterReport::TFilterReport(const TRowSource& rows, std::vector<TStatisticRow> statistic, int modeConvertCoding,
                             std::string owner, std::string period, int rowCount, bool addStatistics)
    : rows_(rows),
      modeConvertCoding_(modeConvertCoding),
      owner_(std::move(owner)),
      period_(std::move(period)),
      rowCount_(rowCount)
{
    int lastPageLines = 0;
    // E.g. 200 rows give 4 listing pages; tail_ then holds page index 3 and any page the block
    // adds.
    DetailPagination(rowCount, listingPages_, lastPageLines);
    // The statistics block decides how many pages follow the listing's last
    // one, so that page and the block's are laid out now, once.
    TFRLists lists;
    lists.Rows = &rows_;
    // The statistic list lives only in this one lists; later pages are laid out without the block.
    lists.Statistic = std::move(statistic);
    lists.modeConvertCoding = modeConvertCoding_;
    MakeFilterReportPages(lists, owner_, period_, rowCount_, addStatistics, listingPages_ - 1, -1);
    // The pages move out whole, memos included; the pointers in `lists` are not used again.
    tail_.Pages = std::move(lists.frReport.Pages);
}

int TFilterReport::PageCount() const
{
    // E.g. 4 listing pages and a tail of 2 give 3 + 2 = 5.
    return listingPages_ - 1 + tail_.PageCount();
}

const TfrPage& TFilterReport::Page(int index) const
{
    const int tailStart = listingPages_ - 1;
    if (index >= tailStart)
        return tail_.Page(index - tailStart);
    // One listing page at a time is cached in page_. Asking for another index replaces it, so an
    // earlier reference then shows the new page.
    if (index != pageIndex_) {
        TFRLists lists;
        lists.Rows = &rows_;
        lists.modeConvertCoding = modeConvertCoding_;
        // A one-page window without the block; the last listing page never comes here, since it
        // lives in the tail.
        MakeFilterReportPages(lists, owner_, period_, rowCount_, false, index, 1);
        pageIndex_ = -1;
        page_ = std::move(lists.frReport.Pages.front());
        pageIndex_ = index;
    }
    return page_;
}

bool TFilterReport::PageMayMatch(int index, const TReportTextFinder& finder) const
{
    // The first page holds the titles and the header, the tail the blocks.
    if (index <= 0 || index >= listingPages_ - 1)
        return true;
    if (finder.MatchesUtf8(std::to_string(index + 1)))
        return true;
    // Rows of page `index` only, e.g. index 2 checks rows 108..161 and the page number "3".
    const int rows = std::max(0, std::min(rowCount_, rows_.RowCount()));
    const int end = std::min(rows, (index + 1) * kLinesPerPage);
    for (int row = index * kLinesPerPage; row < end; ++row)
        for (const int column : kCellSourceColumns)
            if (finder.MatchesPrinted(rows_.Item(row, column), modeConvertCoding_))
                return true;
    return false;
}

namespace {

// Characters a name shows nothing of, or shows in a misleading order: the
// controls, the format characters (direction overrides and isolates among
// them) and the line and paragraph separators (Unicode's Cc, Cf, Zl and Zp).
bool IsHiddenCharacter(char32_t code)
{
    // Inclusive ranges; a code is hidden when it falls in any of them.
    static constexpr std::array<std::pair<char32_t, char32_t>, 23> kRanges = {{
        {0x0000, 0x001F},   {0x007F, 0x009F},   {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},
        {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
        {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},
        {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3},
        {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
    }};
    return std::any_of(kRanges.begin(), kRanges.end(),
                       [code](const auto& range) { return code >= range.first && code <= range.second; });
}

} // namespace

std::string ReportFileName(std::string_view owner, std::string_view period)
{
    std::string joined(owner);
    if (!joined.empty() && !period.empty())
        joined += ' ';
    joined += period;
    std::string name;
    name.reserve(joined.size());
    for (std::size_t i = 0; i < joined.size();) {
        const auto lead = static_cast<unsigned char>(joined[i]);
        // Length from the lead byte: 0xF0 and above 4, 0xE0 and above 3, 0xC0 and above 2, else 1.
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        const std::string_view letter = std::string_view(joined).substr(i, length);
        // A lone continuation byte or a broken sequence is copied as a byte, so windows-1251 text
        // passes through.
        if (lead >= 0x80 && (length == 1 || !IsUtf8Text(letter))) {
            name += joined[i++]; // a byte that is no UTF-8 letter stays as it is
            continue;
        }
        // The lead byte keeps its low 7 - length bits, e.g. 0xD0 0x94: (0xD0 & 0x1F) << 6 | 0x14 =
        // 0x414.
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k)
            code = code << 6 | (static_cast<unsigned char>(letter[k]) & 0x3F);
        if (IsHiddenCharacter(code)
            || (code < 0x80
                && std::string_view("/\\:*?\"<>|").find(static_cast<char>(code)) != std::string_view::npos))
            name += '_';
        else
            name += letter;
        i += length;
    }
    constexpr std::size_t kLongest = 200;
    if (name.size() > kLongest) {
        std::size_t cut = kLongest;
        // name[cut] is the first byte dropped; while it is a continuation byte the cut steps back,
        // so a letter spanning byte 200 is dropped whole.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut; // never inside a UTF-8 letter
        name.resize(cut);
    }
    // Trimming comes after the cut, so the name may end shorter than 200 bytes.
    const std::size_t begin = name.find_first_not_of(" .");
    if (begin == std::string::npos)
        return "Detalization";
    name = name.substr(begin, name.find_last_not_of(" .") - begin + 1);
    return name;
}

void MakeStatisticReport(TFRLists& lists, const std::string& owner, const std::string& period)
{
    const int items = static_cast<int>(lists.Statistic.size());
    // A top of 0 gives 50; not on an existing page, so the report is cleared and its titles are
    // created and then filled.
    lists.BuildStatisticsBlock(items, 0, false);
    lists.FillStatisticsBlock(owner, period, items, false);
}
