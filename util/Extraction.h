// Case-insensitive comparison and cutting pieces out of windows-1251 texts.
// The cut routines take the text first; they compare bytes exactly.
#pragma once

#include <cstdint>
#include <string>

int CompareTextRu(const std::string& first, const std::string& second);
int CompareTextRuN(const std::string& first, const std::string& second, int count);

std::string CopyBeforeChar(const std::string& s, char c);
std::string CopyBeforeNthChar(const std::string& s, char c, std::int8_t n);
std::string CopyBeforeSubstr(const std::string& s, const std::string& sub);
std::string CopyAfterLastChar(const std::string& s, char c);
std::string CopyBeforeLastChar(const std::string& s, char c);
std::string CopyBeforeLastCharBack(const std::string& s, char c);
std::string CopyAfterChar(const std::string& s, char c);
std::string CopyAfterNthChar(const std::string& s, char c, std::int8_t n);
std::string CopyAfterSubstr(const std::string& s, const std::string& sub);
std::string CopyBetweenChars(const std::string& s, char open, char close);
std::string CopyBetweenNthChar(const std::string& s, char open, char close, std::int8_t n);
std::string CopyBetweenToNthChar(const std::string& s, char open, char close, std::int8_t n);
std::string CopyBetweenCharsBack(const std::string& s, char open, char close);

bool MaskListHasExt(const std::string& maskList, const std::string& ext);
