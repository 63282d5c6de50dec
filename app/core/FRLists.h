// Printed reports as plain data: pages of text memos at fixed positions (page
// units of 96 an inch, an A4 page 794 x 1123), built first and filled with
// their texts afterwards. The windows draw these pages; nothing here knows Qt.
//
// The report module keeps, between building and filling, references to the
// memos the fillers write: the titles, the banners, the detail lines, the page
// numbers and the statistics block.
#pragma once

#include "app/core/FilterStatistic.h"
#include "app/core/RowSource.h"

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kReportPageWidth = 794; // A4 at 96 units an inch
inline constexpr int kReportPageHeight = 1123;
inline constexpr int kMemoDefaultFontSize = 10; // points
inline constexpr int kLinesPerPage = 54;
inline constexpr int kLineStep = 17;
inline constexpr int kStatisticsPageTop = 60;   // the block on a page of its own
inline constexpr int kStatisticsReportTop = 50; // the block as a report of its own
// The lowest edge the listing reaches: its end banner under a full page. Below
// it most printers cannot print, so nothing of a report goes lower.
inline constexpr int kReportLowestBottom = 80 + kLineStep * kLinesPerPage + 16;

// Alignment codes of a memo: 0 left, 1 right, 2 centre. Code 3 is drawn left.
inline constexpr int kAlignLeft = 0;
inline constexpr int kAlignRight = 1;
inline constexpr int kAlignCenter = 2;
inline constexpr int kAlignBanner = 3;

// The code page a memo's bytes are in, so the renderer reads them back as the
// letters they stand for.
enum class TMemoCoding : std::uint8_t {
    Stored, // as a stored text is shown: valid UTF-8 as UTF-8, else windows-1251
    Windows1251,
    Koi8r,
    Latin, // transliterated; what is left beyond ASCII is windows-1251
};

// The print code page (setting modeConvertCoding): 0 (and any other value)
// texts as held, 1 windows-1251, 2 KOI8-R, 3 transliteration.
TMemoCoding PrintCoding(int modeConvertCoding);

// A stored text (a windows-1251 bill text or a UTF-8 name or indication) in
// the print code page: converted from what it really is; a character the
// target lacks is dropped.
std::string PrintDataText(std::string_view stored, int modeConvertCoding);
// A fixed caption: the Russian (UTF-8) one in the print code page, or the
// English one in transliteration mode.
std::string PrintFixedText(std::string_view russian, std::string_view english, int modeConvertCoding);

// What gives way when a memo's text is wider than the memo: a text is cut
// after its last whole character; a figure must keep every digit, so it is
// drawn smaller instead.
enum class TMemoKind : std::uint8_t { Text, Figure };

struct TfrMemoView;
// A memo's text as UTF-8 letters, read from the code page it is kept in.
std::string MemoTextUtf8(const TfrMemoView& memo);
// Bytes kept in `coding` as UTF-8 letters.
std::string CodedMemoTextUtf8(std::string_view text, TMemoCoding coding);

// A text looked for in a report as its pages show it, letter case folded as
// the program folds it everywhere ("ё" as "е").
class TReportTextFinder {
public:
    explicit TReportTextFinder(std::string_view textUtf8);
    bool Empty() const { return key_.empty(); }
    bool Matches(const TfrMemoView& memo) const;
    bool MatchesUtf8(std::string_view utf8) const;
    // A stored text (a windows-1251 bill text or a UTF-8 name) as the print
    // code page prints it.
    bool MatchesPrinted(std::string_view stored, int modeConvertCoding) const;

private:
    std::string key_;
    mutable std::string folded_;
};

struct TfrMemoView {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    std::string Text; // its lines, separated by "\n"
    std::uint8_t FontSize = kMemoDefaultFontSize;
    bool Bold = false;
    std::uint8_t Alignment = kAlignLeft;
    TMemoCoding Coding = TMemoCoding::Stored;
    TMemoKind Kind = TMemoKind::Text;
    int RunOnWidth = 0; // free units right of the box a figure may run on into

    void SetBounds(int left, int top, int width, int height);
    // Appends a line to the memo's text.
    void AddLine(std::string_view line);
    std::vector<std::string> Lines() const;
};

// A page owns its memos; references to them stay valid while the page lives.
struct TfrPage {
    std::deque<TfrMemoView> Objects;
    TfrMemoView& CreateMemo();
};

// What the renderers draw: a report's pages, in order. A page may be laid out
// only when it is asked for, so a report need not hold all its memos at once.
class TReportPages {
public:
    virtual ~TReportPages() = default;
    virtual int PageCount() const = 0;
    // Page `index` (0-based, below PageCount()); valid until the next call.
    virtual const TfrPage& Page(int index) const = 0;
    // False only when page `index` surely holds no memo the finder matches; a
    // report that lays its pages out on demand answers without laying it out.
    virtual bool PageMayMatch(int index, const TReportTextFinder& finder) const;

protected:
    TReportPages() = default;
    TReportPages(const TReportPages&) = default;
    TReportPages& operator=(const TReportPages&) = default;
};

// A report whose pages are all held.
struct TfrReport : TReportPages {
    std::deque<TfrPage> Pages;
    void Clear();
    TfrPage& AddPage();
    int PageCount() const override { return static_cast<int>(Pages.size()); }
    const TfrPage& Page(int index) const override { return Pages[static_cast<std::size_t>(index)]; }
};

// A memo of a report: its page and its place in the page's objects.
struct TReportPlace {
    int Page = 0;
    int Memo = 0;
    bool operator==(const TReportPlace&) const = default;
};

// The first memo after `from` (before it when not `forward`) whose text holds
// the finder's, going round the report once; `from.Memo` -1 (or less) searches
// page `from.Page` whole first, a memo past the page's last stands at the
// page's end, and a page outside the report is the nearest page, searched
// whole first. None when no memo holds it.
std::optional<TReportPlace> FindInReport(const TReportPages& report, const TReportTextFinder& finder,
                                         TReportPlace from, bool forward);

// Printed columns: widths and the Russian and English header texts.
inline constexpr int kCellCount = 9;
inline constexpr std::array<int, kCellCount> kCellWidths = {126, 90, 100, 40, 50, 45, 45, 60, 100};
extern const std::array<std::string_view, kCellCount> kHeaderRussian;
extern const std::array<std::string_view, kCellCount> kHeaderEnglish;
// The filter view's columns (0 Owner, 1.. its sub-items) printed in the cells.
inline constexpr std::array<int, kCellCount> kCellSourceColumns = {1, 2, 3, 4, 5, 6, 7, 8, 11};

// Banners of 81 characters.
extern const std::string kBeginBannerRussian;
extern const std::string kEndBannerRussian;
extern const std::string kBeginBannerEnglish;
extern const std::string kEndBannerEnglish;
extern const std::string kStatisticsBannerRussian;
extern const std::string kStatisticsBannerEnglish;
extern const std::array<std::string_view, 4> kStatisticsHeaderRussian;
extern const std::array<std::string_view, 4> kStatisticsHeaderEnglish;
inline constexpr int kStatisticsSeparatorLength = 87;

// One printed line of the detail listing: nine memos on a page, in column order.
class TDataLineFR {
public:
    int LineNo = 0; // 0 for the column header line
    std::array<TfrMemoView*, kCellCount> Cells{};

    // Places the nine cells at (left, top + offset), each next cell `gap`
    // right of the last; cell 7 two units lower, and at 8 pt on the header line.
    // On a data line Number, Sec, Min and Cost are figures.
    void Init(int left, int top, int height, int offset, int gap, int lineNo, TfrPage& page);
    bool CheckNoNil() const;
    // Appends each text, in the print code page, as a line of its cell.
    void SetStrData(const std::array<std::string_view, kCellCount>& texts, int modeConvertCoding);
};

// Page count and lines on the last page for `rows` rows, 54 a page.
void DetailPagination(int rows, int& pageCount, int& lastPageLines);

// The report module.
class TFRLists {
public:
    TfrReport frReport;
    // The page of the whole report that frReport's first page is: a listing may
    // be laid out a few pages at a time.
    int FirstPage = 0;

    // What the builders and fillers read: the filter view, the statistic list
    // (its texts as shown, the total row last) and the print code page.
    const TRowSource* Rows = nullptr;
    std::vector<TStatisticRow> Statistic;
    int modeConvertCoding = 0;

    // Module state between building and filling.
    std::array<TfrMemoView*, 2> TitleMemos{};
    TfrMemoView* BeginBanner = nullptr;
    TfrMemoView* EndBanner = nullptr;
    std::vector<TDataLineFR> DetailLines; // the header line first
    std::vector<TfrMemoView*> PageNumbers;
    TfrMemoView* StatisticsBanner = nullptr;
    std::array<TfrMemoView*, 2> StatisticsSeparators{};
    // Column memos (type, Sec, Min, Cost) of the block: entry 0 the header row,
    // entries 1.. the items of the statistic list, the total row last.
    std::vector<std::array<TfrMemoView*, 4>> StatisticsEntries;
    // The header rows repeated on the pages the block continues on.
    std::vector<std::array<TfrMemoView*, 4>> StatisticsContinuedHeaders;

    void CreateTitleMemos(TfrPage& page, int left, int top, int width, int height);
    void FillTitleMemos(const std::string& owner, const std::string& period);
    // Lays out the pages from `firstPage` on, `pageLimit` of them (all when
    // negative), as they stand in the listing of `rowCount` rows; the
    // statistics block comes with the last page.
    void BuildDetailPages(int rowCount, bool addStatistics, int firstPage = 0, int pageLimit = -1);
    void FillDetailPages(const std::string& owner, const std::string& period, int rowCount, bool addStatistics);
    // `top` 0 means 50.
    void BuildStatisticsBlock(int itemCount, int top, bool onExistingPage);
    void FillStatisticsBlock(const std::string& owner, const std::string& period, int itemCount,
                             bool onExistingPage);
    void FreeDetailLists();

private:
    TfrMemoView& AddPageNumber(TfrPage& page, int number);
    std::array<TfrMemoView*, 4> AddStatisticsRow(TfrPage& page, int top);
};

// "Print Filtered...": the listing of `rowCount` rows, with the statistics
// block when asked; "Print Filtered Statistic...": the block alone.
void MakeFilterReport(TFRLists& lists, const std::string& owner, const std::string& period, int rowCount,
                      bool addStatistics);
// The pages from `firstPage` on (`pageLimit` of them, all when negative) of
// the same listing, exactly as MakeFilterReport lays them out.
void MakeFilterReportPages(TFRLists& lists, const std::string& owner, const std::string& period, int rowCount,
                           bool addStatistics, int firstPage, int pageLimit);

// "Print Filtered..." as the preview and the printer take it: the pages of
// MakeFilterReport, each laid out when it is asked for. It holds its settings,
// the last page of the listing with the statistics block's pages, and the one
// page asked for last, whatever the number of rows. The rows must outlive it.
class TFilterReport final : public TReportPages {
public:
    TFilterReport(const TRowSource& rows, std::vector<TStatisticRow> statistic, int modeConvertCoding,
                  std::string owner, std::string period, int rowCount, bool addStatistics);
    TFilterReport(const TFilterReport&) = delete;
    TFilterReport& operator=(const TFilterReport&) = delete;

    int PageCount() const override;
    const TfrPage& Page(int index) const override;
    // A page of the listing is judged by its rows and its number alone.
    bool PageMayMatch(int index, const TReportTextFinder& finder) const override;

private:
    const TRowSource& rows_;
    int modeConvertCoding_;
    std::string owner_;
    std::string period_;
    int rowCount_;
    int listingPages_ = 1;
    TfrReport tail_; // from the listing's last page on
    mutable TfrPage page_;
    mutable int pageIndex_ = -1;
};
void MakeStatisticReport(TFRLists& lists, const std::string& owner, const std::string& period);

// A file name (without extension) for a report of `owner` and `period`, both
// UTF-8: the two joined by a blank, with every character a file name cannot
// or should not hold (a path separator, one of `:*?"<>|`, a control or format
// character such as a direction override, a line or paragraph separator) made
// "_", no leading or trailing blank or dot, at most 200 bytes; "Detalization"
// when nothing is left.
std::string ReportFileName(std::string_view owner, std::string_view period);
