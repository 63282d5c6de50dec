#include "app/core/CodePages.h"

std::string ConvertCoding(std::string_view text, int) { return std::string(text); }
std::string GetConvertedLine(const std::vector<std::string>*, int, int) { return {}; }
int InverseCodingMode(int) { return 0; }
bool DeleteFileByName(const std::string&) { return false; }
bool WriteFileAtomically(const std::string&, std::string_view) { return false; }
bool ReadFileBytes(const std::string&, std::string&) { return false; }
bool ReadTextLines(const std::string&, std::vector<std::string>&) { return false; }
std::vector<std::string> SplitTextLines(std::string_view) { return {}; }
bool WriteTextLines(const std::string&, const std::vector<std::string>&) { return false; }
