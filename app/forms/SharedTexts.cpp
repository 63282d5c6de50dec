/*
 * Holds one program-wide set of window captions in a static object made on first use, which Apply
 * overwrites from a language file's lines.
 */
#include "app/forms/SharedTexts.h"

#include "app/core/CodePages.h"
#include "app/forms/ListsContext.h"

TSharedTexts& SharedTexts()
{
    // Built on the first call, so every caller shares this object, and the English defaults stand
    // until Apply runs.
    static TSharedTexts texts;
    return texts;
}

void TSharedTexts::Apply(const TLanguageLines& lng)
{
    // Index 125 is the last line read, so at least 126 lines are needed; a file of exactly 125
    // lines stops here.
    if (lng.Count() <= 125)
        return;
    const auto line = [&lng](int index) { return lng.Line(index, cmWin1251ToUtf8); };
    ErrorTitle = line(120);
    LanguageTitle = line(121);
    Printing = line(122);
    FindPrevious = line(123);
    FindNext = line(124);
    NotFound = line(125);
}
