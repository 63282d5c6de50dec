// Names for the cases of parameterized tests, made of what each case holds, so that a
// failure and `ctest -N` say which case it is instead of an index or raw bytes. A test
// name may hold only letters, digits and "_".
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

// A text as a piece of a name: ASCII letters and digits stay, "+" is spelled "Plus",
// every other ASCII character is "_", a byte above 0x7F is its hex ("xE3"); an empty
// text is "Empty".
inline std::string NamePart(std::string_view text)
{
    if (text.empty())
        return "Empty";
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string name;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            name += ch;
        } else if (c == '+') {
            name += "Plus";
        } else if (c >= 0x80) {
            name += 'x';
            name += hex[c >> 4];
            name += hex[c & 15];
        } else {
            name += '_';
        }
    }
    return name;
}

// The pieces joined by "_", each through NamePart.
template <typename... Texts>
std::string CaseName(const Texts&... texts)
{
    std::string name;
    ((name += (name.empty() ? "" : "_") + NamePart(std::string_view(texts))), ...);
    return name;
}

// The name generator of INSTANTIATE_TEST_SUITE_P for a case type whose PrintTo writes
// its name: the test is named as a failure prints its case.
struct NameFromPrintTo {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const
    {
        return ::testing::PrintToString(info.param);
    }
};
