// The word wrap as it was before it was made linear: it erases each line from the front of
// a copy of the rest, so its time grows with the square of the text. The tests hold the
// linear routines to its lines, text by text, on texts short enough for it.
#pragma once

#include "util/Searching.h"
#include "util/WordWrap.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace quadratic {

using Lines = std::vector<std::string>;

inline int length(const std::string& s)
{
    return static_cast<int>(s.size());
}

inline std::string firstChars(const std::string& s, int count)
{
    return s.substr(0, static_cast<std::size_t>(std::clamp(count, 0, length(s))));
}

inline std::string lastChars(const std::string& s, int count)
{
    const int n = std::clamp(count, 0, length(s));
    return s.substr(s.size() - static_cast<std::size_t>(n));
}

// Extra width a line's wide letters take: one character for 1 to 4 of them, two for more.
inline int wideAllowance(int wideCount)
{
    if (wideCount <= 0)
        return 0;
    return wideCount <= 4 ? 1 : 2;
}

// Ends one line cut from the start of `rest`: `piece` holds the first characters of the
// rest as it was and `rest` the characters after them.
inline void finishCutFromStart(std::string& piece, std::string& rest, Lines& list)
{
    if (!piece.empty() && piece.back() == ' ') {
        piece.pop_back();
    } else if (!rest.empty() && rest.front() == ' ') {
        rest.erase(0, 1);
    } else {
        // A word runs across the cut: end the line at the piece's last blank.
        const std::size_t blank = piece.rfind(' ');
        const std::string tail = blank == std::string::npos ? piece : piece.substr(blank + 1);
        const std::string before = blank == std::string::npos ? std::string() : piece.substr(0, blank);
        if (!before.empty()) {
            piece = before;
            rest = tail + rest;
        } else {
            // No blank to break at: the word stays whole, longer than the width.
            const std::string joined = tail + rest;
            const std::size_t next = joined.find(' ');
            piece = joined.substr(0, next);
            rest = next == std::string::npos ? std::string() : joined.substr(next);
        }
    }
    list.push_back(piece);
}

// The mirror image of finishCutFromStart: `piece` holds the last characters of the rest
// as it was and `rest` the characters before them.
inline void finishCutFromEnd(std::string& piece, std::string& rest, Lines& list)
{
    if (!piece.empty() && piece.front() == ' ') {
        piece.erase(0, 1);
    } else if (!rest.empty() && rest.back() == ' ') {
        rest.pop_back();
    } else {
        const std::size_t blank = piece.find(' ');
        const std::string head = blank == std::string::npos ? piece : piece.substr(0, blank);
        const std::string after = blank == std::string::npos ? std::string() : piece.substr(blank + 1);
        if (!after.empty()) {
            piece = after;
            rest = rest + head;
        } else {
            const std::string joined = rest + head;
            const std::size_t last = joined.rfind(' ');
            piece = last == std::string::npos ? joined : joined.substr(last + 1);
            rest = joined.substr(0, joined.size() - piece.size());
        }
    }
    list.push_back(piece);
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
    Lines& list;
    int targetWidth = 0;
    int leastLines = 0;
};

inline int wideAllowanceOf(const WrapContext& wrap, const std::string& s)
{
    return wrap.wideLetters ? wideAllowance(CountCharsIn(wrap.wideLetterSet, s)) : 0;
}

inline bool isBreakMark(char c)
{
    return c == ' ' || c == ',' || c == '.';
}

// Appends the lines of the text broken at `width`; returns the ratio of the longest
// line to the shortest.
inline int BreakLines(const WrapContext& wrap, int width)
{
    // A width below 1 would cut nothing; every cut takes at least one character.
    width = std::max(width, 1);
    Lines& list = wrap.list;
    const std::size_t firstNew = list.size();
    std::string rest = wrap.text;
    while (length(rest) > width) {
        int cut = width;
        std::string piece = wrap.fromEnd ? lastChars(rest, cut) : firstChars(rest, cut);
        const int allowance = wideAllowanceOf(wrap, piece);
        if (allowance > 0) {
            cut = std::max(width - allowance, 1);
            piece = wrap.fromEnd ? lastChars(rest, cut) : firstChars(rest, cut);
        }
        const int least = (width / 3) * 2;
        if (!wrap.fromEnd && !piece.empty() && !isBreakMark(piece.back())) {
            // Prefer to end the line right after a comma or a period.
            const std::size_t comma = piece.rfind(',');
            const std::size_t period = piece.rfind('.');
            const int a = comma == std::string::npos ? 0 : static_cast<int>(comma);
            const int b = period == std::string::npos ? 0 : static_cast<int>(period);
            const int longer = std::max(a, b);
            if (longer > 0 && longer >= least) {
                cut = longer + 1;
                piece = firstChars(piece, cut);
            }
        }
        if (wrap.fromEnd && !piece.empty() && !isBreakMark(piece.front())) {
            // Prefer to begin the line right after a comma or a period.
            const std::size_t comma = piece.find(',');
            const std::size_t period = piece.find('.');
            const std::string a = comma == std::string::npos ? std::string() : piece.substr(comma + 1);
            const std::string b = period == std::string::npos ? std::string() : piece.substr(period + 1);
            const std::string& longer = a.size() >= b.size() ? a : b;
            if (!longer.empty() && length(longer) >= least) {
                cut = std::max(length(longer) - (longer.front() == ' ' ? 1 : 0), 1);
                piece = lastChars(longer, cut);
            }
        }
        if (wrap.fromEnd) {
            rest.erase(rest.size() - static_cast<std::size_t>(cut));
            finishCutFromEnd(piece, rest, list);
        } else {
            rest.erase(0, static_cast<std::size_t>(cut));
            finishCutFromStart(piece, rest, list);
        }
    }
    if (!rest.empty())
        list.push_back(rest);
    if (wrap.fromEnd)
        std::reverse(list.begin() + static_cast<std::ptrdiff_t>(firstNew), list.end());

    if (list.empty())
        return 1;
    const auto [shortest, longest] = std::minmax_element(
        list.begin(), list.end(), [](const std::string& x, const std::string& y) { return x.size() < y.size(); });
    if (shortest->empty())
        return 0;
    return length(*longest) / length(*shortest);
}

// Breaks again at `width`, unless that is the target width the lines were first broken at.
inline void rebreak(const WrapContext& wrap, int width)
{
    if (width == wrap.targetWidth)
        return;
    wrap.list.clear();
    BreakLines(wrap, width);
}

inline void moveWordsBetweenLines(const WrapContext& wrap)
{
    const Lines& lines = wrap.list;
    Lines moved;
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

inline void RebalanceLines(const WrapContext& wrap)
{
    Lines& list = wrap.list;
    const int count = static_cast<int>(list.size());
    if (count > wrap.lineLimit) {
        if (wrap.targetWidth < wrap.width) {
            list.clear();
            BreakLines(wrap, wrap.width);
        }
        return;
    }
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
    if (count > wrap.leastLines) {
        if (longest > 0.67 * wrap.width)
            rebreak(wrap, wrap.width - 3);
        else if (!list.empty())
            moveWordsBetweenLines(wrap);
        return;
    }
    if (longest - shortest > wrap.tolerance) {
        int width = (longest + shortest) / 2 + 1;
        if (static_cast<long long>(count) * width > length(wrap.text))
            width = std::min(width, wrap.width);
        rebreak(wrap, width);
    }
}

inline void MergeLastShortLine(const WrapContext& wrap)
{
    Lines& list = wrap.list;
    if (list.size() < 2)
        return;
    const std::size_t first = wrap.fromEnd ? 0 : list.size() - 2;
    const std::string& upper = list[first];
    const std::string& lower = list[first + 1];
    const int mergeWidth = wrap.width - wideAllowanceOf(wrap, upper + lower);
    if (length(upper) + length(lower) + 1 <= mergeWidth) {
        list[first] = upper + ' ' + lower;
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(first) + 1);
    }
}

inline void WrapTextSimple(int width, int mode, bool fromEnd, const std::string& text,
                           std::vector<std::string>& list)
{
    if (text.empty() || text == " ")
        return;
    width = std::max(width, 1);
    list.clear();
    std::string rest = text;
    while (length(rest) > width) {
        if (fromEnd) {
            std::string piece = lastChars(rest, width);
            rest.erase(rest.size() - static_cast<std::size_t>(width));
            finishCutFromEnd(piece, rest, list);
        } else {
            std::string piece = firstChars(rest, width);
            rest.erase(0, static_cast<std::size_t>(width));
            finishCutFromStart(piece, rest, list);
        }
    }
    if (!rest.empty())
        list.push_back(rest);
    if (fromEnd)
        std::reverse(list.begin(), list.end());

    if (mode == 1 && list.size() == 3) {
        // A long last line: pull the second line's first word up when it fits.
        const int l1 = length(list[0]);
        const int l2 = length(list[1]);
        const int l3 = length(list[2]);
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

inline void WrapText(int width, int lineLimit, int tolerance, int ratioLimit, bool fromEnd, bool wideLetters,
                     bool rebalance, const std::string& wideLetterSet, const std::string& text,
                     std::vector<std::string>& list)
{
    list.clear();
    if (text.empty())
        return;
    width = std::max(width, 1);
    WrapContext wrap{width, lineLimit, tolerance, fromEnd, wideLetters, wideLetterSet, text, list};

    const int textLength = length(text);
    wrap.leastLines = CeilDiv(textLength, width);
    if (lineLimit <= 0 || wrap.leastLines > lineLimit) {
        wrap.targetWidth = width;
    } else {
        wrap.targetWidth = textLength / wrap.leastLines + 2;
        if (wrap.targetWidth > width)
            wrap.targetWidth = width;
        else if (wrap.targetWidth <= 0.67 * width)
            wrap.targetWidth = static_cast<int>(std::lround(0.8 * width));
    }

    const int ratio = BreakLines(wrap, wrap.targetWidth);
    if (!rebalance)
        return;
    if (ratio >= ratioLimit) {
        RebalanceLines(wrap);
        MergeLastShortLine(wrap);
    }
    const int count = static_cast<int>(list.size());
    if (count > lineLimit || count > wrap.leastLines)
        WrapTextSimple(width, lineLimit, fromEnd, text, list);
}

} // namespace quadratic
