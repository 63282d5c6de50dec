// Breaking a windows-1251 text into lines at blanks, from its start or its end.
// The wrap routines replace the caller's list with the lines, in reading order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Cuts full-width lines at blanks; a word longer than the width stays whole on its own
// line. Mode 1 evens out three lines. An empty text or a single blank leaves the list
// untouched (not cleared). Widths below 1 are taken as 1.
void WrapTextSimple(int width, int mode, bool fromEnd, const std::string& text, std::vector<std::string>& list);

// Aims at lines of even length: a target width from the text's length and the line
// limit, breaks after commas and periods, wide letters counted wider, optional rebalancing.
// Widths below 1 are taken as 1.
void WrapText(int width, int lineLimit, int tolerance, int ratioLimit, bool fromEnd, bool wideLetters,
              bool rebalance, const std::string& wideLetterSet, const std::string& text,
              std::vector<std::string>& list);

// Reverses the items in place.
void ReverseList(std::vector<std::string>& list);
// The quotient rounded up, for negative operands too (-7, 2 gives -3); 0 for a divisor of 0.
int CeilDiv(int dividend, int divisor);

// A denominator of 0 gives the empty text.
std::string CropByRatioWrapped(const std::string& text, std::int8_t numerator, std::int8_t denominator,
                               std::int8_t where, std::int8_t wrapMode);
