// One table of stored-text pairs across both encodings, run against every
// comparison that goes through the stored-text rule (lookups, counts,
// identifier lists, the statistic, the owner sort, the services dialog).
#pragma once

#include <string>
#include <vector>

struct TStoredTextCase {
    const char* Note;
    std::string A;
    std::string B;
    bool SameNoCase; // equal without regard to letter case, "ё" apart from "е"
    bool SameYoAsYe; // the same with "ё" equal to "е"
    bool SameText;   // the very same text, in whatever encoding
};

// W: windows-1251, U: UTF-8.
inline const std::vector<TStoredTextCase>& StoredTextCases()
{
    static const std::vector<TStoredTextCase> cases{
        {"U Звонок / U звонок", "\xD0\x97\xD0\xB2\xD0\xBE\xD0\xBD\xD0\xBE\xD0\xBA",
         "\xD0\xB7\xD0\xB2\xD0\xBE\xD0\xBD\xD0\xBE\xD0\xBA", true, true, false},
        {"W Звонок / W звонок", "\xC7\xE2\xEE\xED\xEE\xEA", "\xE7\xE2\xEE\xED\xEE\xEA", true, true, false},
        {"U Звонок / W звонок", "\xD0\x97\xD0\xB2\xD0\xBE\xD0\xBD\xD0\xBE\xD0\xBA", "\xE7\xE2\xEE\xED\xEE\xEA",
         true, true, false},
        {"W БАНКИНФО / W БанкИнфо", "\xC1\xC0\xCD\xCA\xC8\xCD\xD4\xCE", "\xC1\xE0\xED\xEA\xC8\xED\xF4\xEE", true,
         true, false},
        {"U БАНКИНФО / W БанкИнфо", "\xD0\x91\xD0\x90\xD0\x9D\xD0\x9A\xD0\x98\xD0\x9D\xD0\xA4\xD0\x9E",
         "\xC1\xE0\xED\xEA\xC8\xED\xF4\xEE", true, true, false},
        {"U Всё / U Все", "\xD0\x92\xD1\x81\xD1\x91", "\xD0\x92\xD1\x81\xD0\xB5", false, true, false},
        {"W Всё / U Все", "\xC2\xF1\xB8", "\xD0\x92\xD1\x81\xD0\xB5", false, true, false},
        {"W ЁЖ / U ёж", "\xA8\xC6", "\xD1\x91\xD0\xB6", true, true, false},
        {"U ПЁТР / W пётр", "\xD0\x9F\xD0\x81\xD0\xA2\xD0\xA0", "\xEF\xB8\xF2\xF0", true, true, false},
        {"U Ш / U и", "\xD0\xA8", "\xD0\xB8", false, false, false},
        {"W Ш / U и", "\xD8", "\xD0\xB8", false, false, false},
        {"U я / W Я", "\xD1\x8F", "\xDF", true, true, false},
        {"U голос / W голос", "\xD0\xB3\xD0\xBE\xD0\xBB\xD0\xBE\xD1\x81", "\xE3\xEE\xEB\xEE\xF1", true, true,
         true},
        {"U голос / U голос", "\xD0\xB3\xD0\xBE\xD0\xBB\xD0\xBE\xD1\x81",
         "\xD0\xB3\xD0\xBE\xD0\xBB\xD0\xBE\xD1\x81", true, true, true},
        {"Call / cALL", "Call", "cALL", true, true, false},
        {"Call / Calls", "Call", "Calls", false, false, false},
        {"number / number", "+79031234567", "+79031234567", true, true, true},
    };
    return cases;
}
