// Test helper: writes Cyrillic test inputs readably in UTF-8 source and
// turns them into the windows-1251 bytes the library works on.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

inline std::string w1251(std::string_view utf8)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        if ((c & 0xE0) != 0xC0 || i + 1 >= utf8.size())
            throw std::invalid_argument("w1251: only ASCII and Cyrillic letters are supported");
        const unsigned code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3Fu);
        if (code >= 0x410 && code <= 0x44F)
            out += static_cast<char>(code - 0x410 + 0xC0);
        else if (code == 0x401)
            out += '\xA8';
        else if (code == 0x451)
            out += '\xB8';
        else
            throw std::invalid_argument("w1251: character outside windows-1251 letters");
    }
    return out;
}
