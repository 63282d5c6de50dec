/*
 * Breaks a text into lines at blanks, cutting either from its start or from its end.
 * WrapTextSimple cuts full-width lines over a Rest view with cutFromStart or cutFromEnd. WrapText
 * first picks a target width from the text's length and the line limit. It then runs BreakLines,
 * which also breaks after commas and periods and narrows lines holding wide letters, and may
 * follow with RebalanceLines and MergeLastShortLine, which rewrite the caller's list through the
 * shared WrapContext. When the result still has too many lines, WrapText falls back to
 * WrapTextSimple at the full width. CropByRatioWrapped keeps the first or last line of a wrap at a
 * fraction of the text's length.
 */
#include "util/WordWrap.h"

#include "util/Searching.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>

namespace {

using Lines = std::vector<std::string>;

int length(const std::string& s)
{
    return static_cast<int>(s.size());
}

// Extra width a line's wide letters take: one character for 1 to 4 of them, two for more.
int wideAllowance(int wideCount)
{
    if (wideCount <= 0)
        return 0;
    return wideCount <= 4 ? 1 : 2;
}

// The text not yet cut into lines: bytes [begin, end) of the text. Cutting moves its
// ends and never copies it, so a long text is wrapped in time linear in its length.
struct Rest {
    std::string_view text;
    std::size_t begin = 0;
    std::size_t end = 0;

    std::size_t size() const { return end - begin; }
    std::string_view view() const { return text.substr(begin, end - begin); }
};

// Cuts one line of `cut` characters from the start of the rest, moved back to its
// piece's last blank when a word runs across the cut.
void cutFromStart(Rest& rest, std::size_t cut, Lines& list)
{
    // Three cases, for example with the rest "ab cdef" and a cut of 4: the piece "ab c" neither
    // ends in a blank nor is followed by one, so the line is "ab" and the rest resumes at "cdef".
    // Callers pass a cut smaller than the rest.
    const std::string_view piece = rest.text.substr(rest.begin, cut);
    const std::size_t after = rest.begin + cut;
    if (!piece.empty() && piece.back() == ' ') {
        list.emplace_back(piece.substr(0, piece.size() - 1));
        rest.begin = after;
    } else if (after < rest.end && rest.text[after] == ' ') {
        list.emplace_back(piece);
        rest.begin = after + 1;
    } else {
        const std::size_t blank = piece.rfind(' ');
        // A blank at position 0 is one left by an earlier over-long word; breaking there would
        // emit an empty line, so it is skipped instead.
        if (blank != std::string_view::npos && blank > 0) {
            list.emplace_back(piece.substr(0, blank));
            rest.begin += blank + 1;
        } else {
            // No blank to break at: the word stays whole, longer than the width.
            const std::size_t wordStart = blank == std::string_view::npos ? rest.begin : rest.begin + blank + 1;
            // The search is bounded by the rest's end so that it cannot run into bytes already cut
            // off by cutFromEnd.
            const std::size_t next = rest.text.substr(0, rest.end).find(' ', wordStart);
            const std::size_t wordEnd = next == std::string_view::npos ? rest.end : next;
            list.emplace_back(rest.text.substr(wordStart, wordEnd - wordStart));
            // The blank after the long word is kept, and the next cut skips it as a leading blank.
            rest.begin = wordEnd;
        }
    }
}

// The mirror image of cutFromStart: the line is cut from the rest's end.
void cutFromEnd(Rest& rest, std::size_t cut, Lines& list)
{
    const std::size_t before = rest.end - cut;
    const std::string_view piece = rest.text.substr(before, cut);
    // With the rest "abcd ef" and a cut of 3, the piece is "d ef"; it has no leading blank and "c"
    // is not a blank, so the line is "ef" and the rest ends before the blank.
    if (!piece.empty() && piece.front() == ' ') {
        list.emplace_back(piece.substr(1));
        rest.end = before;
    } else if (before > rest.begin && rest.text[before - 1] == ' ') {
        list.emplace_back(piece);
        rest.end = before - 1;
    } else {
        const std::size_t blank = piece.find(' ');
        // A blank as the piece's last character would give an empty line, so that case falls to
        // the whole-word branch.
        if (blank != std::string_view::npos && blank + 1 < piece.size()) {
            list.emplace_back(piece.substr(blank + 1));
            rest.end = before + blank;
        } else {
            const std::size_t wordEnd = blank == std::string_view::npos ? rest.end : before + blank;
            const std::string_view joined = rest.text.substr(rest.begin, wordEnd - rest.begin);
            const std::size_t last = joined.rfind(' ');
            const std::size_t wordStart = last == std::string_view::npos ? rest.begin : rest.begin + last + 1;
            list.emplace_back(rest.text.substr(wordStart, wordEnd - wordStart));
            // The rest may now end in a blank, which the next cut drops as a leading or trailing
            // blank.
            rest.end = wordStart;
        }
    }
}

// The arguments of one WrapText call, read by its steps.
struct WrapContext {
    int width;
    int lineLimit;
    int tolerance;
    bool fromEnd;
    bool wideLetters;
    const std::string& wideLetterSet;
    const std::string& text;
    // The caller's own list: every step clears or refills it in place.
    Lines& list;
    // The width the first BreakLines call used; rebreak treats it as already done.
    int targetWidth = 0;
    // The fewest lines the text can fill at the full width, rounded up.
    int leastLines = 0;
};

int wideAllowanceOf(const WrapContext& wrap, const std::string& s)
{
    // Wide letters are counted by membership in the caller's set, not by any property of the
    // encoding.
    return wrap.wideLetters ? wideAllowance(CountCharsIn(wrap.wideLetterSet, s)) : 0;
}

bool isBreakMark(char c)
{
    return c == ' ' || c == ',' || c == '.';
}

// Appends the lines of the text broken at `width`; returns the ratio of the longest
// line to the shortest.
int BreakLines(const WrapContext& wrap, int width)
{
    // A width below 1 would cut nothing; every cut takes at least one character.
    width = std::max(width, 1);
    Lines& list = wrap.list;
    // Only the lines appended by this call are reversed when cutting from the end.
    const std::size_t firstNew = list.size();
    Rest rest{wrap.text, 0, wrap.text.size()};
    while (rest.size() > static_cast<std::size_t>(width)) {
        int cut = width;
        const std::string_view whole = rest.view();
        auto ends = [&](int count) {
            const std::size_t n = static_cast<std::size_t>(count);
            return std::string(wrap.fromEnd ? whole.substr(whole.size() - n) : whole.substr(0, n));
        };
        std::string piece = ends(cut);
        // With a width of 20 and five wide letters in the piece, the allowance is 2 and the line
        // is cut at 18.
        const int allowance = wideAllowanceOf(wrap, piece);
        if (allowance > 0) {
            cut = std::max(width - allowance, 1);
            piece = ends(cut);
        }
        // A comma or period counts only in the last third of the line; with a width of 20, least
        // is 12, so a comma at index 14 gives a cut of 15.
        const int least = (width / 3) * 2;
        if (!wrap.fromEnd && !piece.empty() && !isBreakMark(piece.back())) {
            // Prefer to end the line right after a comma or a period.
            const std::size_t comma = piece.rfind(',');
            const std::size_t period = piece.rfind('.');
            const int a = comma == std::string::npos ? 0 : static_cast<int>(comma);
            const int b = period == std::string::npos ? 0 : static_cast<int>(period);
            const int longer = std::max(a, b);
            // Index 0 is treated as no mark at all.
            if (longer > 0 && longer >= least)
                cut = longer + 1;
        }
        if (wrap.fromEnd && !piece.empty() && !isBreakMark(piece.front())) {
            // Prefer to begin the line right after a comma or a period.
            const std::size_t comma = piece.find(',');
            const std::size_t period = piece.find('.');
            const std::size_t a = comma == std::string::npos ? 0 : piece.size() - comma - 1;
            const std::size_t b = period == std::string::npos ? 0 : piece.size() - period - 1;
            const std::size_t longer = std::max(a, b);
            if (longer > 0 && static_cast<int>(longer) >= least) {
                // When a blank follows the mark, the cut starts at it so that cutFromEnd drops the
                // blank and the rest ends with the mark.
                const bool blankFirst = piece[piece.size() - longer] == ' ';
                cut = std::max(static_cast<int>(longer) - (blankFirst ? 1 : 0), 1);
            }
        }
        if (wrap.fromEnd)
            cutFromEnd(rest, static_cast<std::size_t>(cut), list);
        else
            cutFromStart(rest, static_cast<std::size_t>(cut), list);
    }
    if (rest.size() > 0)
        list.emplace_back(rest.view());
    // Lines cut from the end are collected bottom-up.
    if (wrap.fromEnd)
        std::reverse(list.begin() + static_cast<std::ptrdiff_t>(firstNew), list.end());

    if (list.empty())
        return 1;
    // The ratio covers the whole list, so lines of 20 and 6 characters give 3; an empty line gives
    // 0 to avoid dividing by zero.
    const auto [shortest, longest] = std::minmax_element(
        list.begin(), list.end(), [](const std::string& x, const std::string& y) { return x.size() < y.size(); });
    if (shortest->empty())
        return 0;
    return length(*longest) / length(*shortest);
}

// Breaks again at `width`, unless that is the target width the lines were first broken at.
void rebreak(const WrapContext& wrap, int width)
{
    if (width == wrap.targetWidth)
        return;
    wrap.list.clear();
    BreakLines(wrap, width);
}

void moveWordsBetweenLines(const WrapContext& wrap)
{
    const Lines& lines = wrap.list;
    Lines moved;
    // Each following line gives at most one word to the line before it, and only while the joined
    // length stays within the full width. A one-word line is absorbed whole.
    if (!wrap.fromEnd) {
        moved.push_back(lines.front());
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            const std::size_t blank = line.find(' ');
            const std::string word = line.substr(0, blank);
            if (length(moved.back()) + 1 + length(word) <= wrap.width) {
                moved.back() += ' ' + word;
                if (blank != std::string::npos && blank + 1 < line.size())
                    moved.push_back(line.substr(blank + 1));
            } else {
                moved.push_back(line);
            }
        }
    } else {
        // Built bottom-up, then turned into reading order.
        moved.push_back(lines.back());
        // Runs i from the second-to-last line down to 0.
        for (std::size_t i = lines.size() - 1; i-- > 0;) {
            const std::string& line = lines[i];
            const std::size_t blank = line.rfind(' ');
            const std::string word = blank == std::string::npos ? line : line.substr(blank + 1);
            if (length(word) + 1 + length(moved.back()) <= wrap.width) {
                moved.back() = word + ' ' + moved.back();
                if (blank != std::string::npos && blank > 0)
                    moved.push_back(line.substr(0, blank));
            } else {
                moved.push_back(line);
            }
        }
        std::reverse(moved.begin(), moved.end());
    }
    if (!moved.empty())
        wrap.list = std::move(moved);
}

void RebalanceLines(const WrapContext& wrap)
{
    Lines& list = wrap.list;
    const int count = static_cast<int>(list.size());
    // Past the line limit, the only remedy is one more break at the full width, and only when the
    // target width was narrower.
    if (count > wrap.lineLimit) {
        if (wrap.targetWidth < wrap.width) {
            list.clear();
            BreakLines(wrap, wrap.width);
        }
        return;
    }
    // A jump is a pair of neighbouring lines whose lengths differ by more than the tolerance.
    int jumps = 0;
    int longest = 0;
    int shortest = INT_MAX;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const int len = length(list[i]);
        if (i > 0 && std::abs(len - length(list[i - 1])) > wrap.tolerance)
            ++jumps;
        longest = std::max(longest, len);
        shortest = std::min(shortest, len);
    }
    if (list.empty())
        shortest = 0;
    if (jumps > 1) {
        rebreak(wrap, wrap.width - 3);
        return;
    }
    // More lines than the minimum: narrow by 3 if some line is long, else shift words.
    if (count > wrap.leastLines) {
        if (longest > 0.67 * wrap.width)
            rebreak(wrap, wrap.width - 3);
        else if (!list.empty())
            moveWordsBetweenLines(wrap);
        return;
    }
    if (longest - shortest > wrap.tolerance) {
        // For lines of 30 and 10 characters, the new width is 21.
        int width = (longest + shortest) / 2 + 1;
        // The midpoint width may exceed the full width; it is capped only when the lines at that
        // width would hold more than the text's length.
        if (static_cast<long long>(count) * width > length(wrap.text))
            width = std::min(width, wrap.width);
        rebreak(wrap, width);
    }
}

void MergeLastShortLine(const WrapContext& wrap)
{
    Lines& list = wrap.list;
    if (list.size() < 2)
        return;
    // The pair holds the remainder line that BreakLines appended last: the bottom pair when
    // cutting from the start, the top pair when cutting from the end.
    const std::size_t first = wrap.fromEnd ? 0 : list.size() - 2;
    const std::string& upper = list[first];
    const std::string& lower = list[first + 1];
    // For a width of 20 with no wide letters, lines of 8 and 3 characters merge, since 8 + 3 + 1 =
    // 12.
    const int mergeWidth = wrap.width - wideAllowanceOf(wrap, upper + lower);
    if (length(upper) + length(lower) + 1 <= mergeWidth) {
        list[first] = upper + ' ' + lower;
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(first) + 1);
    }
}

} // namespace

int CeilDiv(int dividend, int divisor)
{
    if (divisor == 0)
        return 0;
    // In 64 bits so that the smallest int divided by -1 cannot overflow.
    const long long a = dividend;
    const long long b = divisor;
    long long quotient = a / b;
    // Division truncates toward zero, which already rounds up a negative quotient. With 7 and 2
    // the quotient 3 becomes 4, while -7 and 2 stays -3.
    if (a % b != 0 && ((a < 0) == (b < 0)))
        ++quotient;
    // Only INT_MIN divided by -1 yields 2^31, which is clamped to INT_MAX.
    return static_cast<int>(std::clamp<long long>(quotient, INT_MIN, INT_MAX));
}

void ReverseList(std::vector<std::string>& list)
{
    std::reverse(list.begin(), list.end());
}

void WrapTextSimple(int width, int mode, bool fromEnd, const std::string& text, std::vector<std::string>& list)
{
    // Returns before the list is cleared, so the caller's old lines stay.
    if (text.empty() || text == " ")
        return;
    width = std::max(width, 1);
    list.clear();
    Rest rest{text, 0, text.size()};
    while (rest.size() > static_cast<std::size_t>(width)) {
        if (fromEnd)
            cutFromEnd(rest, static_cast<std::size_t>(width), list);
        else
            cutFromStart(rest, static_cast<std::size_t>(width), list);
    }
    if (rest.size() > 0)
        list.emplace_back(rest.view());
    if (fromEnd)
        ReverseList(list);

    if (mode == 1 && list.size() == 3) {
        // A long last line: pull the second line's first word up when it fits.
        const int l1 = length(list[0]);
        const int l2 = length(list[1]);
        const int l3 = length(list[2]);
        // For lengths 5, 12 and 15, (5 + 12) / 2 = 8 is below 15 and 12 exceeds 5, so a word moves
        // when it fits. A one-word second line becomes empty.
        if ((l1 + l2) / 2 < l3 && l2 > l1) {
            const std::size_t blank = list[1].find(' ');
            const std::string word = list[1].substr(0, blank);
            if (l1 + 1 + length(word) <= width) {
                list[0] += ' ' + word;
                list[1] = blank == std::string::npos ? std::string() : list[1].substr(blank + 1);
            }
        }
    }
}

void WrapText(int width, int lineLimit, int tolerance, int ratioLimit, bool fromEnd, bool wideLetters,
              bool rebalance, const std::string& wideLetterSet, const std::string& text,
              std::vector<std::string>& list)
{
    list.clear();
    if (text.empty())
        return;
    width = std::max(width, 1);
    WrapContext wrap{width, lineLimit, tolerance, fromEnd, wideLetters, wideLetterSet, text, list};

    const int textLength = length(text);
    // For a text of 45 characters and a width of 40, this gives 2.
    wrap.leastLines = CeilDiv(textLength, width);
    if (lineLimit <= 0 || wrap.leastLines > lineLimit) {
        wrap.targetWidth = width;
    } else {
        // In that example the width is 45 / 2 + 2 = 24; since 24 is at most 0.67 × 40, it is
        // raised to lround(32) = 32.
        wrap.targetWidth = textLength / wrap.leastLines + 2;
        if (wrap.targetWidth > width)
            wrap.targetWidth = width;
        else if (wrap.targetWidth <= 0.67 * width)
            wrap.targetWidth = static_cast<int>(std::lround(0.8 * width));
    }

    const int ratio = BreakLines(wrap, wrap.targetWidth);
    if (!rebalance)
        return;
    // Rebalancing runs only when the longest line is at least ratioLimit times the shortest; a
    // ratio of 0 from an empty line qualifies only for a limit of 0 or less.
    if (ratio >= ratioLimit) {
        RebalanceLines(wrap);
        MergeLastShortLine(wrap);
    }
    const int count = static_cast<int>(list.size());
    // The fallback passes lineLimit as WrapTextSimple's mode, so the three-line evening applies
    // only when lineLimit is 1.
    if (count > lineLimit || count > wrap.leastLines)
        WrapTextSimple(width, lineLimit, fromEnd, text, list);
}

std::string CropByRatioWrapped(const std::string& text, std::int8_t numerator, std::int8_t denominator,
                               std::int8_t where, std::int8_t wrapMode)
{
    if (numerator > denominator || denominator == 0)
        return {};
    const int textLength = length(text);
    // Division comes first: a 100-character text at 1/3 gives 33 × 1 = 33.
    const int count = (textLength / denominator) * numerator;
    if (count > textLength || count <= 0)
        return {};
    // Only 0 (from the start) and 2 (from the end) wrap; any other value goes to CropByRatio.
    if (where != 0 && where != 2)
        return CropByRatio(text, numerator, denominator, where);
    Lines lines;
    WrapTextSimple(count, wrapMode, where == 2, text, lines);
    if (lines.empty())
        return {};
    // The line at the chosen end, which may be longer than count when a word runs across it.
    return where == 2 ? lines.back() : lines.front();
}
