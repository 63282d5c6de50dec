#include "app/core/Formats.h"

std::optional<double> EncodeDate(int, int, int) { return std::nullopt; }
std::optional<double> EncodeTime(int, int, int, int) { return std::nullopt; }
void DecodeDate(double, int& y, int& m, int& d) { y = m = d = 0; }
void DecodeTime(double, int& h, int& m, int& s, int& ms) { h = m = s = ms = 0; }
std::optional<double> ParseDate(std::string_view, int) { return std::nullopt; }
std::optional<double> ParseTime(std::string_view) { return std::nullopt; }
std::optional<double> ParseDateTime(std::string_view, int) { return std::nullopt; }
std::string FormatDate(double, int) { return {}; }
std::string FormatTime(double) { return {}; }
std::string FormatDateTime(double, int) { return {}; }
std::optional<double> ParseNumber(std::string_view) { return std::nullopt; }
std::string FormatNumber(double) { return {}; }
