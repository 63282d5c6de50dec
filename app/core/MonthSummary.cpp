/*
 * Copies the opening part of a bill into a summary file by looking for a fixed sequence of keys,
 * one at a time, in the bill's lines. KeysFor picks the key list for the bill kind,
 * BuildMonthSummary collects the lines, MonthSummaryFileName derives the file name, and
 * SaveMonthSummaryFile ties them together and writes the file in one piece. A key is searched only
 * after the one before it has been found, so a missing key ends the collection.
 */
#include "app/core/MonthSummary.h"

#include "app/core/BillImport.h"
#include "app/core/CodePages.h"
#include "util/Dates.h"
#include "util/Extraction.h"
#include "util/FileReplace.h"
#include "util/Paths.h"
#include "util/Searching.h"
#include "util/Spacing.h"

const std::string kSummarySeparator = std::string(6, ' ') + std::string(80, '-');

namespace {

constexpr int kUtf8ToCp1251 = 11;

// Order matters: each key is looked for only after the previous one; index 18 gets a separator
// line before it, and the two empty slots are filled from the register fields.
const char* const kTextKeysUtf8[] = {
    "Счет клиента :",
    "Клиент :",
    nullptr, // BalanceInfo
    nullptr, // BalanceDate
    "Начислено за период :",
    "Исходящие местные",
    "Исходящие междугородние/международные",
    "Услуги связи российских операторов по роумингу",
    "SMS-сообщения",
    "Внутрисетевые вызовы",
    "Исходящий на обл. центр",
    "Ежемесячная минимальная оплата за трафик",
    "Услуга \"Свои Люди\"",
    "ИСОО Ежемесячные начисления",
    "Вызовы внутри корпоративной группы",
    "Premium SMS CP",
    "Ежемесячная абонентская плата за дополнительные услуги",
    "Исходящие вызовы ОАО \"Вострел\"",
    "Итого (Телефония)",
    "Итого (GPRS)",
    "В том числе НДС",
    "Итог без НДС",
};

// Only keys 0 to 4 are needed here: an HTML bill stops after the balance block, and key 4 only
// marks where that block ends.
const char* const kHtmlKeysUtf8[] = {
    "СЧЕТ КЛИЕНТА:", "Клиент:", nullptr, nullptr, "Ведомость разговоров.",
};

std::vector<std::string> KeysFor(const std::string& kind, const TRegisterFields& fields)
{
    std::vector<std::string> keys;
    auto fill = [&](const char* const* begin, const char* const* end) {
        for (auto k = begin; k != end; ++k)
            keys.push_back(*k ? ConvertCoding(*k, kUtf8ToCp1251) : std::string());
        // The null entries first become empty strings and are then overwritten with the register
        // fields, so slots 2 and 3 are never empty because of the tables.
        keys[2] = fields.BalanceInfo;
        keys[3] = fields.BalanceDate;
    };
    if (kind == "txt")
        fill(std::begin(kTextKeysUtf8), std::end(kTextKeysUtf8));
    else if (kind == "html")
        fill(std::begin(kHtmlKeysUtf8), std::end(kHtmlKeysUtf8));
    else
        keys = {fields.BalanceInfo, fields.BalanceDate};
    return keys;
}

// A part of the file's name as the bill gives it, less tags (an HTML bill's
// account line keeps them) and control characters.
std::string NamePart(const std::string& text)
{
    std::string s;
    for (unsigned char c : StripTags(text))
        if (c >= 0x20 && c != 0x7F)
            s += static_cast<char>(c);
    return TrimChar(s, ' ');
}

} // namespace

TMonthSummary BuildMonthSummary(const TTextLines& billLines, const std::string& billKind,
                                const TRegisterFields& fields)
{
    TMonthSummary summary;
    const bool html = billKind == "html";
    const bool other = billKind != "txt" && !html;
    const std::vector<std::string> keys = KeysFor(billKind, fields);
    auto& out = summary.Lines;
    auto shown = [&](const std::string& line) { return html ? StripTags(line) : line; };

    std::size_t key = 0;
    for (std::size_t i = 0; i < billLines.size() && key < keys.size(); ++i) {
        const std::string line(billLines[i]);
        // PosText gives a 1-based position, 0 when the key is absent; lines before the current key
        // are skipped.
        const int p = PosText(keys[key], line);
        if (p == 0)
            continue;
        if (key == 0) {
            // E.g. a key of 12 bytes found at p = 5 gives after = 16, and the account is the rest
            // of the line from byte 16, trimmed.
            const std::size_t after = static_cast<std::size_t>(p - 1) + keys[0].size();
            summary.Account = TrimChar(after < line.size() ? line.substr(after) : std::string(), ' ');
            out.emplace_back();
        } else if (key == 3 && !other) {
            summary.Date = BalanceDateOfLine(line, p, static_cast<int>(keys[3].size()), fields.DateLength);
            out.emplace_back();
            std::size_t j = i;
            for (; j < billLines.size() && PosText(keys[4], std::string(billLines[j])) == 0; ++j)
                out.push_back(shown(std::string(billLines[j])));
            if (html) {
                // The last six collected lines are dropped (all of them when there are six or
                // fewer); e.g. ten lines leave four.
                out.resize(out.size() > 6 ? out.size() - 6 : 0);
                break;
            }
            out.push_back(kSummarySeparator);
            // Key 4 never occurred, so nothing more can match.
            if (j >= billLines.size())
                break;
            i = j - 1; // the line holding key 4 is examined next, with key 4
        } else if (key == 18) {
            out.push_back(kSummarySeparator);
            out.push_back(line);
        } else {
            out.push_back(shown(line));
        }
        ++key;
    }
    return summary;
}

std::string MonthSummaryFileName(const std::string& account, const std::string& date, const std::string& language)
{
    // An empty account part is allowed: an account caption that ends its line,
    // the normal layout of a ".htm" bill, gives "-[NullDate.].sum".
    const std::string year = NamePart(CopyAfterLastChar(date, '.'));
    const std::string month = NamePart(MonthName(language, CopyBetweenChars(date, '.', '.')));
    const std::string name = NamePart(account) + "-[" + year + "." + month + "].sum";
    // A "/" would put the file into another folder; the name always ends in
    // "].sum", so it can never be "." or "..".
    if (name.find('/') != std::string::npos)
        return std::string();
    return name;
}

TSummaryWrite SaveMonthSummaryFile(const TTextLines& billLines, const std::string& billKind,
                                   const std::string& billDirectory, const TRegisterFields& fields,
                                   const std::string& language)
{
    TSummaryWrite result;
    TMonthSummary summary = BuildMonthSummary(billLines, billKind, fields);
    if (summary.Lines.empty())
        return result;
    // A single blank counts as no date too.
    if (summary.Date.empty() || summary.Date == " ")
        summary.Date = kNullDate;
    // Only a text bill gets a closing separator.
    if (billKind == "txt")
        summary.Lines.push_back(kSummarySeparator);
    const std::string name = MonthSummaryFileName(summary.Account, summary.Date, language);
    if (name.empty()) {
        result.Message = std::string(kSaveSummaryErrorMsg)
            + "\nthe account or the date holds a \"/\", and the file "
              "would not stay in the bill's folder";
        return result;
    }
    result.Path = JoinPath(billDirectory, name);
    std::string bytes;
    // Every line, the last included, ends with LF.
    for (const auto& line : summary.Lines) {
        bytes += line;
        bytes += '\n';
    }
    std::string reason;
    if (WriteFileAtomically(result.Path, bytes, &reason))
        result.Written = true;
    else
        result.Message = std::string(kSaveSummaryErrorMsg) + "\n" + reason;
    return result;
}
