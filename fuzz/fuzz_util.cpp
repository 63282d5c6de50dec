// The utility library's parsers and text routines, and the program's own
// number, date and code-page conversions, on arbitrary texts. The first byte
// chooses the routine, the second is its small numeric argument; the rest is
// the text, cut in two at the first zero byte where a routine takes two.
#include "FuzzCommon.h"

#include "app/core/CodePages.h"
#include "app/core/Formats.h"
#include "util/Case.h"
#include "util/Dates.h"
#include "util/Extraction.h"
#include "util/ListViewFiles.h"
#include "util/Paths.h"
#include "util/Searching.h"
#include "util/Spacing.h"
#include "util/Splitting.h"
#include "util/TextFiles.h"
#include "util/WordWrap.h"

#include <string>
#include <vector>

namespace {

// A minimal TwoColumnListView kept in a vector of caption and sub-item pairs; Caption and SubItem
// use at(), so a bad index throws rather than reading out of bounds.
class VectorListView : public TwoColumnListView {
public:
    int ItemCount() const override { return static_cast<int>(items_.size()); }
    std::string Caption(int index) const override { return items_.at(static_cast<size_t>(index)).first; }
    std::string SubItem(int index) const override { return items_.at(static_cast<size_t>(index)).second; }
    void AddItem(const std::string& caption, const std::string& subItem) override
    {
        items_.emplace_back(caption, subItem);
    }
    void ClearItems() override { items_.clear(); }

private:
    std::vector<std::pair<std::string, std::string>> items_;
};

// Runs routine group which % 24, so 30 picks group 6. arg is signed, from -128 to 127, so negative
// counts and widths reach the routines. a is the text before the first zero byte, b the text after
// it, and whole keeps any zero bytes.
void Run(uint8_t which, int8_t arg, const std::string& a, const std::string& b, const std::string& whole)
{
    std::vector<std::string> list;
    int n = 0;
    switch (which % 24) {
    case 0: {
        std::int32_t v = 0;
        double d = 0;
        (void)TryStrToInt32(whole, v);
        (void)TryStrToFloat(whole, d);
        (void)IsIntStr(whole);
        (void)IsFloatStr(whole);
        (void)LeadingIntLength(whole);
        (void)StrToIntDefZero(whole);
        // SplitLeadingDigits changes its argument, so it gets a copy and whole stays intact for
        // nothing else to miss.
        std::string rest = whole;
        (void)SplitLeadingDigits(rest);
        break;
    }
    case 1:
        (void)ParseDate(whole, arg & 3);
        (void)ParseTime(whole);
        (void)ParseDateTime(whole, arg & 3);
        (void)ParseNumber(whole);
        break;
    case 2:
        for (int mode : {1, 2, 4, 5, 6, 10, 11})
            (void)ConvertCoding(whole, mode);
        break;
    case 3:
        (void)HMSToMSec(whole);
        (void)SrtTimeToMSec(whole);
        (void)IsTimeStr(whole);
        (void)TimeLineKind(whole);
        (void)PadMSecStr(whole, arg & 1);
        (void)TrimFloatZeros(whole, static_cast<uint8_t>(arg));
        break;
    case 4:
        // The first byte of b is the delimiter, or a space when b is empty.
        SplitByChar(a, b.empty() ? ' ' : b[0], list);
        (void)CountFields(a, b.empty() ? ' ' : b[0]);
        (void)JoinLinesFrom(list, arg, b);
        break;
    case 5:
        // The three splitters each write into the same list in turn, so JoinLinesTwin sees only
        // SplitBySplitPair's result.
        SplitByStr(a, b, list, arg & 1);
        SplitByStrTwin(a, b, list, arg & 2);
        SplitBySplitPair(a, b, list, arg & 4);
        (void)JoinLinesTwin(list, b);
        break;
    case 6:
        SplitWords(whole, list);
        SplitWordsDelims(a, b, list);
        break;
    case 7:
        // arg is the width, so zero and negative widths are tried.
        WrapTextSimple(arg, arg & 3, arg & 4, whole, list);
        break;
    case 8:
        // Several fields are packed into arg. For arg 90 (binary 1011010): (90>>2)&7 = 6, 90&3 =
        // 2, (90>>4)&7 = 5, and the three flags are false, true, false.
        WrapText(arg, (arg >> 2) & 7, arg & 3, (arg >> 4) & 7, arg & 1, arg & 2, arg & 4, b, a, list);
        break;
    case 9:
        (void)CropByRatio(a, arg, static_cast<int8_t>(b.size()), static_cast<int8_t>(arg >> 3));
        (void)CropByRatioWrapped(a, arg, static_cast<int8_t>(b.size() % 7), static_cast<int8_t>(arg & 3),
                                 static_cast<int8_t>(arg >> 2));
        break;
    case 10:
        (void)StripTags(whole);
        (void)ControlsToSpaces(whole);
        (void)CollapseSpaces(whole);
        (void)TrimLeadingDashes(whole);
        (void)RemoveQuotes(whole);
        (void)ReplaceYo(whole);
        break;
    case 11:
        (void)ReplaceAll(b, a, whole, arg & 1);
        (void)ReplaceAll(a, b, whole, arg & 2);
        (void)ReplaceWholeWord(a, b, whole, arg & 4);
        (void)DeleteSubstr(a, b);
        break;
    case 12:
        (void)SpaceAfterPunctuation(whole);
        (void)SpaceAfterDelims(a, b);
        (void)SpaceAfterDelimsEx(a, b, whole, arg);
        (void)RemoveSpaceBeforeDelims(a, b);
        (void)TrimDelims(a, b);
        (void)EndsWithDelimiter(a, b);
        break;
    case 13: {
        bool newSentence = arg & 1;
        (void)SentenceCase(a, b, newSentence);
        (void)SentenceCaseHtml(a, b, newSentence);
        (void)CapitalizeName(whole, arg);
        (void)CapitalizeWords(whole);
        (void)CapitalizeFirst(whole);
        break;
    }
    case 14: {
        (void)TranslitRus(whole);
        (void)TranslitRusSimple(whole);
        (void)SwitchKeyboardLayout(whole);
        (void)SwapCase(whole);
        // FixCaseAfterApostrophe works on its argument in place, so it gets a copy of whole.
        std::string t = whole;
        (void)FixCaseAfterApostrophe(t);
        // Five counters are passed to CountLetterCases for it to fill; their values are not
        // checked.
        int o = 0, ul = 0, ll = 0, uc = 0, lc = 0;
        (void)CountLetterCases(whole, o, ul, ll, uc, lc);
        break;
    }
    case 15:
        (void)CopyBeforeNthChar(a, b.empty() ? ',' : b[0], arg);
        (void)CopyAfterNthChar(a, b.empty() ? ',' : b[0], arg);
        (void)CopyBetweenNthChar(a, b.empty() ? '(' : b[0], b.size() < 2 ? ')' : b[1], arg);
        (void)CopyBetweenToNthChar(a, b.empty() ? '(' : b[0], b.size() < 2 ? ')' : b[1], arg);
        (void)CopyBetweenCharsBack(a, b.empty() ? '(' : b[0], b.size() < 2 ? ')' : b[1]);
        (void)CopyBeforeSubstr(a, b);
        (void)CopyAfterSubstr(a, b);
        (void)CopyBeforeLastCharBack(a, b.empty() ? '.' : b[0]);
        break;
    case 16:
        (void)CompareTextRu(a, b);
        (void)CompareTextRuN(a, b, arg);
        (void)PosText(a, b);
        (void)CountSubstr(a, b, arg & 1);
        (void)StartsWithText(a, b, arg & 1, arg & 2);
        (void)MaskListHasExt(a, b);
        break;
    case 17:
        (void)JoinPathSep(a, b, static_cast<uint8_t>(arg));
        (void)ParentPath(whole, static_cast<uint8_t>(arg));
        (void)ParentPathBackslash(whole);
        (void)FileExtOf(whole);
        (void)ChangeFileExtMode(a, b, arg);
        (void)ReplaceUnescapedChar(a, b.empty() ? ',' : b[0]);
        break;
    case 18: {
        VectorListView view;
        try {
            // Lines of whole fill the view. A std::runtime_error from a malformed list is
            // swallowed, and so is one from the two reads that follow.
            LoadListViewFromStrings(view, SplitTextLines(whole), arg & 1);
            ListViewCaptionsToStrings(view, list);
            (void)IndexOfListViewCaption(view, a);
        } catch (const std::runtime_error&) {
        }
        break;
    }
    case 19:
        try {
            (void)MonthName(a, b);
            (void)FormatDateTime(a, static_cast<double>(arg) * 1000.5);
        } catch (const ConversionError&) {
        }
        break;
    case 20:
        // n comes from b, and 0 when b is no number; the cast below maps a negative n such as -1
        // to 65535.
        n = StrToIntDefZero(b);
        (void)PadIntStr(n, arg, arg & 1);
        (void)ZeroPadInt(n, static_cast<uint8_t>(arg));
        (void)KeyToRussianLetter(static_cast<uint16_t>(n));
        break;
    case 21:
        (void)CountLowerCyr(whole);
        (void)CountCharsIn(a, b);
        (void)FirstDigitPos(whole);
        (void)JoinNonEmpty(a, b, whole);
        break;
    case 22:
        (void)LowerCaseRu(whole);
        (void)UpperCaseRu(whole);
        (void)TrimCharTwin(a, b.empty() ? ' ' : b[0]);
        (void)TrimCharOnce(a, b.empty() ? ' ' : b[0]);
        (void)CollapseChar(a, b.empty() ? ' ' : b[0]);
        break;
    case 23: {
        double d = 0;
        // Only a text that parses as a number reaches the decoders. A ConversionError for a value
        // they cannot handle is caught here.
        if (TryStrToFloat(whole, d)) {
            try {
                (void)DecodeDateTime(d);
                (void)FormatDateTime("yyyy.mm.dd hh:nn:ss.zzz", d);
                double v = d;
                (void)TimeToHMS(v);
            } catch (const ConversionError&) {
            }
        }
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first two bytes are control bytes, so shorter inputs carry no work; whole is everything
    // after them.
    if (size < 2)
        return 0;
    const std::string whole(reinterpret_cast<const char*>(data) + 2, size - 2);
    // "ab\0cd" gives a = "ab" and b = "cd". With no zero byte, substr(0, npos) makes a the whole
    // text and b is empty.
    const size_t zero = whole.find('\0');
    const std::string a = whole.substr(0, zero);
    const std::string b = zero == std::string::npos ? std::string() : whole.substr(zero + 1);
    try {
        // data[1] is read as signed: 200 becomes -56.
        Run(data[0], static_cast<int8_t>(data[1]), a, b, whole);
    } catch (const ConversionError&) {
        // The date and time routines raise it for a text that is no time.
    }
    return 0;
}
