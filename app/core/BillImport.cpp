/*
 * Turns the lines of a text or HTML bill into twelve-field call records and hands each one to a
 * TImportSink. LineLoop walks the lines once and keeps, from line to line, the open section, the
 * owner number and the balance date. A calls line is split into tokens, given an abonent name and
 * decoded codes, shaped to twelve columns and stored. A charge line becomes a service record whose
 * number is "S" plus the owner. An error on any line ends the loop through an exception that Run
 * records with its line number, and the records stored before it stay. ImportDetailLinesOld is a
 * separate, simpler pass that only collects rows and owners into a TOldImportParse.
 */
#include "app/core/BillImport.h"

#include "app/core/AbonentsBook.h"
#include "app/core/CodePages.h"
#include "app/core/Formats.h"
#include "app/core/RecordTable.h"
#include "app/core/Settings.h"
#include "dbf/TDbf.h"
#include "util/Case.h"
#include "util/Paths.h"
#include "util/Searching.h"
#include "util/Spacing.h"
#include "util/Splitting.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace {

constexpr int kUtf8ToCp1251 = 11;
constexpr int kCp1251ToUtf8 = 1;

// "Телефон:" in windows-1251.
const std::string kPhoneCaption = "\xD2\xE5\xEB\xE5\xF4\xEE\xED:";
// "Дата" in windows-1251: the older importer skips lines holding it.
const std::string kDateWord = "\xC4\xE0\xF2\xE0";

// An error that ends the line loop; the records stored before it stay.
struct ImportStop : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Talk and Roaming lines go to CallsLine and Charges lines to ChargeLine; under None nothing is
// stored.
enum class Section { None, Talk, Roaming, Charges };

// A caption's position (from 1) in a line, both already case-folded; an
// empty caption is found nowhere. Folding is byte for byte, so positions are
// those of the line as read.
int FoldedPos(const std::string& foldedCaption, const std::string& foldedLine)
{
    // Positions count from 1, so 0 means not found: a caption at index 4 gives 5.
    if (foldedCaption.empty())
        return 0;
    const auto p = foldedLine.find(foldedCaption);
    return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}

// Searches the line as read, not the folded one; the position counts from 1, and 0 means there is
// no marker.
int MarkerPos(const std::string& line)
{
    auto p = line.find(kOwnerMarker);
    return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}

const std::string& TokenAt(const std::vector<std::string>& tokens, std::size_t i)
{
    // The message counts fields from 1, so index 5 is reported as field 6.
    if (i >= tokens.size())
        throw ImportStop("the line is too short: it has no field " + std::to_string(i + 1));
    return tokens[i];
}

// The explanation line as shown: leading dashes, blanks and "_" dropped, UTF-8.
std::string ExplanationText(const std::string& line)
{
    return ConvertCoding(TrimLeadingDashes(line), kCp1251ToUtf8);
}

// Splits a calls line at its runs of blanks; a line of blanks alone gives one empty token.
// (What collapsing the blanks, trimming one from each end and splitting at each one gives.)
// The tokens are found as views into the line and written over the strings already in
// `tokens`, so a line costs no allocation once the vector has grown.
// Tokens from the 16th on come as one, joined by single blanks: no step takes them apart,
// a roaming line joins them so anyway, and a line of millions of tiny fields stays one text.
void SplitCallsLine(const std::string& line, std::vector<std::string>& tokens)
{
    constexpr std::size_t kTokensApart = 15;
    // Only the count n of tokens filled is tracked. The final resize drops strings left over from
    // a longer previous line. For example, "  05.01  12:00 123 " gives "05.01", "12:00" and "123".
    std::size_t n = 0;
    const std::string_view rest(line);
    std::size_t at = 0;
    while (true) {
        at = rest.find_first_not_of(' ', at);
        if (at == std::string_view::npos)
            break;
        if (n == kTokensApart) {
            std::string& joined = n < tokens.size() ? tokens[n] : tokens.emplace_back();
            // The tail runs from this token to the last non-blank, so trailing blanks never reach
            // the joined text.
            const std::string_view tail = rest.substr(at, rest.find_last_not_of(' ') + 1 - at);
            joined.clear();
            joined.reserve(tail.size());
            for (std::size_t i = 0; i < tail.size(); ++i)
                if (tail[i] != ' ' || tail[i - 1] != ' ')
                    joined += tail[i];
            ++n;
            break;
        }
        std::size_t end = rest.find(' ', at);
        if (end == std::string_view::npos)
            end = rest.size();
        const std::string_view token = rest.substr(at, end - at);
        if (n < tokens.size())
            tokens[n].assign(token);
        else
            tokens.emplace_back(token);
        ++n;
        at = end;
    }
    // An empty or all-blank line still gives one empty token, so callers can use front() and
    // tokens[0].
    if (n == 0) {
        if (tokens.empty())
            tokens.emplace_back();
        tokens[0].clear();
        n = 1;
    }
    tokens.resize(n);
}

// True when some byte of the text is outside ASCII.
bool HasHighByte(std::string_view text)
{
    std::size_t i = 0;
    // Reads eight bytes at a time. memcpy avoids an unaligned read, and the mask tests the top bit
    // of every byte, so byte order does not matter. The next loop checks the last bytes, up to
    // seven.
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        if (word & 0x8080808080808080ULL)
            return true;
    }
    for (; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) & 0x80)
            return true;
    return false;
}

void InsertAt(std::vector<std::string>& tokens, std::size_t pos, std::string value)
{
    // A pos equal to the size appends; only a pos beyond it fails.
    if (pos > tokens.size())
        throw ImportStop("the line is too short: it has no field " + std::to_string(pos));
    tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(pos), std::move(value));
}

// Turns the date token into the table's form; a first field that is no date
// ends the import.
std::string TableDateOf(const std::string& billDate, const char* what)
{
    // Parsed in the bill's date form and rewritten in the table's form. The error message shows
    // the offending text converted to UTF-8.
    const auto date = ParseDate(billDate, kDateModeBill);
    if (!date)
        throw ImportStop(std::string(what) + " \"" + ConvertCoding(billDate, kCp1251ToUtf8) + "\" is not a date");
    return FormatDate(*date, kDateModeTable);
}

// The roaming columns: Min and MTP empty, Cost and All the same bill field,
// the remaining fields joined into Roaming.
void ShapeRoamingColumns(std::vector<std::string>& tokens)
{
    // Trace of the three inserts: an empty field goes to 7, the bill field pushed to 8 is copied
    // in at 8, and another empty field goes to 9. That leaves 7 and 9 empty and the same value at
    // 8 and 10, with what followed from 11 on.
    InsertAt(tokens, 7, std::string());
    const std::string cost = TokenAt(tokens, 8);
    InsertAt(tokens, 8, cost);
    InsertAt(tokens, 9, std::string());
    // Twelve or fewer tokens need no joining and are left as they are.
    if (tokens.size() < 13)
        return;
    // All extra tokens in one pass: erasing them one by one is quadratic in
    // a long line.
    std::string& roaming = tokens[11];
    std::size_t length = roaming.size();
    for (std::size_t i = 12; i < tokens.size(); ++i)
        length += 1 + tokens[i].size();
    roaming.reserve(length);
    for (std::size_t i = 12; i < tokens.size(); ++i) {
        roaming += ' ';
        roaming += tokens[i];
    }
    tokens.resize(12);
}

class LineLoop {
public:
    LineLoop(const TTextLines& lines, const std::string& kind, const TRegisterFields& fields,
             const TImportSettings& settings, const TNameValueLookup& book, const TNameValueLookup& codes,
             TImportSink& sink)
        : lines_(lines),
          fields_(fields),
          settings_(settings),
          book_(book),
          codes_(codes),
          sink_(sink),
          text_(kind == "txt"),
          html_(kind == "html")
    {
        // Minus words are separated by '#'. The first one also serves as the end word that closes
        // a charge amount.
        SplitByChar(fields_.Minus, '#', minusWords_);
        endWord_ = minusWords_.empty() ? std::string() : minusWords_.front();
        for (const auto& word : minusWords_)
            foldedMinusWords_.push_back(LowerCaseRu(word));
        // The office address is held as UTF-8 but compared against raw windows-1251 lines, so it
        // is converted once here.
        officeAddress_ = ConvertCoding(kOfficeAddressUtf8, kUtf8ToCp1251);
        phoneCaption_ = LowerCaseRu(kPhoneCaption);
        balanceInfo_ = LowerCaseRu(fields_.BalanceInfo);
        balanceDateCaption_ = LowerCaseRu(fields_.BalanceDate);
        roamingHeader_ = LowerCaseRu(fields_.VedomostRoaming);
        addingHeader_ = LowerCaseRu(fields_.VedomostAdding);
        talkHeader_ = LowerCaseRu(fields_.VedomostTalk);
        // Folding keeps ASCII bytes ASCII, so a caption with a byte beyond it is never found
        // in a line without one; when every caption has such a byte, those lines need no fold.
        captionsNeedHighByte_ = true;
        for (const std::string* caption :
             {&phoneCaption_, &balanceInfo_, &balanceDateCaption_, &roamingHeader_, &addingHeader_, &talkHeader_})
            if (!caption->empty() && !HasHighByte(*caption))
                captionsNeedHighByte_ = false;
        for (const auto& word : foldedMinusWords_)
            if (!word.empty() && !HasHighByte(word))
                captionsNeedHighByte_ = false;
    }

    TImportOutcome Run()
    {
        std::size_t i = 0;
        try {
            // i is declared outside the try, so the catch can report the line that threw.
            for (; i < lines_.size(); ++i)
                if (!Step(i))
                    break;
        } catch (const std::exception& e) {
            outcome_.Stopped = true;
            // StopLine counts from 1.
            outcome_.StopLine = static_cast<int>(i) + 1;
            outcome_.StopReason = e.what();
        }
        // The owner is returned even when the loop stopped.
        outcome_.OwnerNumber = owner_;
        return outcome_;
    }

private:
    // One line; false ends the loop (the HTML office address).
    bool Step(std::size_t i)
    {
        const std::string line(lines_[i]);
        // Folded once for every caption test of this line; an empty fold finds no caption.
        if (captionsNeedHighByte_ && !HasHighByte(line))
            folded_.clear();
        else
            folded_ = LowerCaseRu(line);
        if (html_) {
            // In HTML the office address marks the end of the call data: returning false ends Run
            // without an error.
            if (line.find(officeAddress_) != std::string::npos)
                return false;
            // In HTML the first phone-caption line that carries the owner marker sets the owner,
            // once for the whole bill.
            if (!htmlOwnerTaken_ && FoldedPos(phoneCaption_, folded_)) {
                if (const int p = MarkerPos(line)) {
                    htmlOwnerTaken_ = ownerFound_ = true;
                    owner_ = ExtractOwnerNumber(line, p);
                }
            }
        }
        // A balance-info caption closes any open section, and its line is consumed.
        if (!balanceInfoSeen_ && FoldedPos(balanceInfo_, folded_)) {
            balanceInfoSeen_ = true;
            section_ = Section::None;
            return true;
        }
        // Only the first balance-date caption after a balance-info caption is read. In HTML it
        // also opens the charges section.
        if (balanceInfoSeen_ && !balanceDateSeen_) {
            if (const int p = FoldedPos(balanceDateCaption_, folded_)) {
                balanceDateSeen_ = true;
                balanceDate_ =
                    BalanceDateOfLine(line, p, static_cast<int>(fields_.BalanceDate.size()), fields_.DateLength);
                if (html_)
                    section_ = Section::Charges;
                return true;
            }
        }
        // Inside a section with no owner yet, lines are skipped until one carries the owner
        // marker; that line then goes on to be parsed.
        if (section_ != Section::None && !ownerFound_) {
            const int p = MarkerPos(line);
            if (!p)
                return true;
            ownerFound_ = true;
            owner_ = ExtractOwnerNumber(line, p);
        }
        if (!SectionHeader(line))
            return true;
        switch (section_) {
        case Section::Talk:
        case Section::Roaming:
            CallsLine(i);
            break;
        case Section::Charges:
            ChargeLine(line);
            break;
        case Section::None:
            break;
        }
        return true;
    }

    // Opens a section at a header line; false when the line is consumed.
    bool SectionHeader(const std::string& line)
    {
        Section opened = Section::None;
        // The roaming header is tested first and in every bill kind. The adding header opens
        // charges only in text bills, and the talk header only in text or HTML bills.
        if (FoldedPos(roamingHeader_, folded_))
            opened = Section::Roaming;
        else if (text_ && FoldedPos(addingHeader_, folded_))
            opened = Section::Charges;
        else if ((text_ || html_) && FoldedPos(talkHeader_, folded_))
            opened = Section::Talk;
        if (opened == Section::None)
            return true;
        section_ = opened;
        // A new section needs a new balance-info caption before a balance date is read again.
        balanceInfoSeen_ = balanceDateSeen_ = false;
        // A header that carries the owner marker is parsed as a data line too. One without it is
        // consumed, and the owner must come from a later line.
        if (const int p = MarkerPos(line)) {
            ownerFound_ = true;
            owner_ = ExtractOwnerNumber(line, p);
            return true;
        }
        ownerFound_ = false;
        return false;
    }

    bool StartsWithCaption(const std::string& caption, const std::string& line) const
    {
        return StartsWithText(caption, line, true, true);
    }

    void CallsLine(std::size_t i)
    {
        const std::string line(lines_[i]);
        // The type explanation is shown once. When the next line is not the code caption it is
        // appended as a continuation, yet that line is still handled in its own step.
        if (!typeShown_ && StartsWithCaption(fields_.Type, line)) {
            std::string text = ExplanationText(line);
            if (i + 1 < lines_.size() && !StartsWithCaption(fields_.Code, std::string(lines_[i + 1])))
                text += ' ' + ExplanationText(std::string(lines_[i + 1]));
            typeShown_ = true;
            sink_.TypeExplanation(text);
            return;
        }
        if (!codeShown_ && StartsWithCaption(fields_.Code, line)) {
            codeShown_ = true;
            sink_.CodeExplanation(ExplanationText(line));
            return;
        }
        if (StartsWithText(fields_.Spaces5, line, false, true))
            return;
        for (const auto& word : foldedMinusWords_)
            if (FoldedPos(word, folded_))
                return;

        SplitCallsLine(line, tokens_);
        // A first token without leading digits marks no call line and is skipped silently. One
        // with digits must parse as a date, or the import stops.
        if (LeadingIntLength(tokens_.front()) == 0)
            return;
        const std::string date = TableDateOf(tokens_.front(), "the first field");
        // Field 1 becomes "date time" in table form and field 0 becomes the owner, so the bill's
        // own first field is dropped.
        tokens_[1] = date + ' ' + TokenAt(tokens_, 1);

        tokens_[0] = owner_;
        sink_.OwnerMet(owner_);

        const std::string& number = TokenAt(tokens_, 2);
        // A number shorter than three characters gets two empty fields in front of it, which moves
        // it to index 4. Otherwise the name goes in at 3, right after the number.
        if (number.size() < 3) {
            InsertAt(tokens_, 2, std::string());
            InsertAt(tokens_, 2, std::string());
        } else {
            std::string name = book_.Find(number);
            // The number itself was just looked up: only its other written forms are left.
            if (name.empty() && settings_.FillAbonNamesOnAddDetalization)
                name = FindAbonentNameByVariants(number, settings_.PhoneCodeTown, settings_.modePhoneCode, book_);
            InsertAt(tokens_, 3, std::move(name));
        }
        // An integer at index 4 gets an empty field in front of it, which moves the integer to 5.
        if (IsIntStr(TokenAt(tokens_, 4)))
            InsertAt(tokens_, 4, std::string());
        if (settings_.FillCodesTypesOnAddDetalization)
            DecodeCodeTypeTokens(tokens_, codes_);

        const std::string& seconds = TokenAt(tokens_, 6);
        // A dotted decimal at index 6 gets "0" in front of it, which moves it to 7. This happens
        // for roaming lines, or when the line has fewer than eleven tokens.
        if (seconds.find('.') != std::string::npos && IsFloatStr(seconds)) {
            if (section_ == Section::Roaming || tokens_.size() < 11)
                InsertAt(tokens_, 6, "0");
        }
        // Roaming lines are reshaped to twelve columns; talk lines get an empty last column.
        if (section_ == Section::Roaming)
            ShapeRoamingColumns(tokens_);
        else
            tokens_.emplace_back();

        // Exactly twelve tokens make a record. Fewer give the not-stored message with fields 1 and
        // 2. More are passed over without a message.
        if (tokens_.size() == 12) {
            TCallRecord record;
            for (std::size_t k = 0; k < 12; ++k)
                record[k] = std::move(tokens_[k]); // the next line splits into fresh tokens
            record[3] = TrimChar(record[3], ' ');
            if (sink_.StoreRecord(record))
                ++outcome_.RecordsStored;
        } else if (tokens_.size() < 12) {
            sink_.NotStoredMessage(std::string(kDataNotStoredMsg) + "\r\n" + tokens_[1] + ' ' + tokens_[2]);
        }
        // The sink hears of every calls line that got this far, stored or not.
        sink_.CallsLineDone();
    }

    void ChargeLine(const std::string& line)
    {
        // The captions are tried in this order and the first one found wins, so a line holding two
        // captions is charged under the earlier one.
        const std::string* captions[] = {&fields_.MinTrafPay,  &fields_.AddAbonPay,  &fields_.AbonPay,
                                         &fields_.AddService1, &fields_.AddService2, &fields_.AddService3};
        std::string amount;
        const std::string* matched = nullptr;
        for (const std::string* caption : captions) {
            if (ExtractChargeAmount(*caption, line, endWord_, amount)) {
                matched = caption;
                break;
            }
        }
        // Lines with no caption, or with a caption but no amount before the end word, are skipped.
        if (!matched || amount.empty())
            return;
        // A charge is dated with the bill's balance date; without one the import stops.
        if (balanceDate_.empty())
            throw ImportStop("a charge line comes before any balance date");
        const std::string date = TableDateOf(balanceDate_, "the balance date");

        // Charges go to the primary service number when the settings ask for it, and otherwise to
        // the current owner.
        const std::string& owner = settings_.UsePrimaryServiceNumber ? settings_.PrimaryServiceNumber : owner_;
        // The record holds the owner, the balance date at 00:00:01, the owner behind "S" (which
        // FindAbonentName never names), the trimmed caption as the name, "service" in the code and
        // type columns, and the amount at 8 and 10.
        std::vector<std::string> tokens = {owner,       date + " 00:00:01",
                                           "S" + owner, TrimChar(*matched, ' '),
                                           "service",   "service",
                                           "0.00",      "0.00",
                                           amount,      "0.00",
                                           amount,      std::string()};
        if (settings_.FillCodesTypesOnAddDetalization)
            DecodeCodeTypeTokens(tokens, codes_);
        TCallRecord record;
        for (std::size_t k = 0; k < 12; ++k)
            record[k] = std::move(tokens[k]);
        // Only records the sink accepted are counted and reported as charge rows.
        if (sink_.StoreRecord(record)) {
            ++outcome_.RecordsStored;
            sink_.ChargeRowStored();
        }
    }

    const TTextLines& lines_;
    const TRegisterFields& fields_;
    const TImportSettings& settings_;
    const TNameValueLookup& book_;
    const TNameValueLookup& codes_;
    TImportSink& sink_;
    // Set from the bill kind, "txt" or "html". Any other kind leaves both false, and then only
    // roaming headers open a section.
    const bool text_;
    const bool html_;

    std::vector<std::string> minusWords_;
    std::vector<std::string> foldedMinusWords_;
    std::string endWord_;
    std::string officeAddress_;
    // The captions the loop looks for, case-folded, and the current line likewise.
    std::string phoneCaption_, balanceInfo_, balanceDateCaption_, roamingHeader_, addingHeader_, talkHeader_;
    std::string folded_;
    bool captionsNeedHighByte_ = true;
    // Reused for every calls line, so splitting costs no allocation once the vector has grown.
    std::vector<std::string> tokens_;

    // State carried from line to line: the open section, whether its owner was found, and the
    // balance caption pair.
    Section section_ = Section::None;
    bool ownerFound_ = false;
    bool htmlOwnerTaken_ = false;
    bool balanceInfoSeen_ = false;
    bool balanceDateSeen_ = false;
    // Keeps the last date read, across sections, for the charge lines that follow.
    std::string balanceDate_;
    // Each explanation is shown at most once per import.
    bool typeShown_ = false;
    bool codeShown_ = false;
    std::string owner_;
    TImportOutcome outcome_;
};

} // namespace

bool TTableImportSink::StoreRecord(const TCallRecord& record)
{
    // An inactive table stores nothing, and the false keeps the count of stored records in step
    // with the table.
    if (!table_.Active())
        return false;
    // Field indexes are looked up by name on the first stored record and then cached, so the
    // table's fields must not change while the sink is in use.
    if (!resolved_) {
        for (std::size_t i = 0; i < fieldIndex_.size(); ++i)
            fieldIndex_[i] = table_.FieldByName(kRecordFields[i].Name).Index();
        resolved_ = true;
    }
    table_.Append();
    for (std::size_t i = 0; i < fieldIndex_.size(); ++i)
        table_.Fields(fieldIndex_[i]).SetAsString(record[i]);
    table_.Post();
    return true;
}

TImportSettings ImportSettingsOf(const TSettings& settings)
{
    TImportSettings result;
    // Copies only the settings the import reads, so LineLoop never sees TSettings.
    result.FillAbonNamesOnAddDetalization = settings.FillAbonNamesOnAddDetalization;
    result.FillCodesTypesOnAddDetalization = settings.FillCodesTypesOnAddDetalization;
    result.modePhoneCode = settings.modePhoneCode;
    result.PhoneCodeTown = settings.PhoneCodeTown;
    result.UsePrimaryServiceNumber = settings.UsePrimaryServiceNumber;
    result.PrimaryServiceNumber = settings.PrimaryServiceNumber;
    return result;
}

std::string BillKindOf(const std::string& fileName)
{
    // The extension is case-folded, so upper-case and lower-case extensions give the same kind.
    return LowerCaseRu(FileExtOf(fileName));
}

std::string ExtractOwnerNumber(const std::string& line, int markerPos)
{
    // markerPos counts from 1, and the owner starts three bytes after the marker's start. For
    // example, a marker at 5 starts the owner at index 7. At most ten bytes are kept before blanks
    // are removed, so the result can be shorter than ten.
    const std::size_t start = static_cast<std::size_t>(markerPos - 1) + 3;
    std::string rest = start < line.size() ? line.substr(start) : std::string();
    if (rest.size() > 10)
        rest.resize(10);
    return RemoveSpaces(rest);
}

void DecodeCodeTypeTokens(std::vector<std::string>& tokens, const TNameValueLookup& codes)
{
    // Without code lines, or with fewer than six tokens, nothing changes.
    if (!codes.HasLines() || tokens.size() < 6)
        return;
    // Only the code and type columns, indexes 4 and 5, are decoded.
    for (std::size_t i : {4u, 5u}) {
        std::string& token = tokens[i];
        if (token.empty())
            continue;
        std::string key = token;
        std::int32_t value = 0;
        // An integer token is normalized through int32, so "007" is looked up as "7". A token that
        // does not convert is looked up as written.
        if (IsIntStr(token) && TryStrToInt32(token, value))
            key = std::to_string(value);
        const std::string& indication = codes.Find(key);
        // A code the list does not hold keeps its token.
        if (!indication.empty())
            token = indication;
    }
}

std::string BalanceDateOfLine(const std::string& line, int captionPos, int captionLength, int dateLength)
{
    // Skips the caption and one character after it: a caption at 3 of length 5 starts the text at
    // index 8.
    const std::size_t start = static_cast<std::size_t>(captionPos - 1 + captionLength + 1);
    if (start >= line.size())
        return std::string();
    std::string s = line.substr(start);
    // FirstDigitPos counts from 1. With no digit (0), the text is taken from its start.
    const int digit = FirstDigitPos(s);
    // dateLength characters are kept, or none when it is negative; then blanks are removed.
    s = s.substr(digit > 0 ? static_cast<std::size_t>(digit - 1) : 0,
                 static_cast<std::size_t>(dateLength > 0 ? dateLength : 0));
    return ReplaceChar('-', '.', RemoveSpaces(s));
}

bool ExtractChargeAmount(const std::string& caption, const std::string& line, const std::string& endWord,
                         std::string& amount)
{
    const int p = PosText(caption, line);
    if (p == 0)
        return false;
    const int q = PosText(endWord, line);
    // PosText counts from 1. For example, a caption at 1 of length 4 and an end word at 15 give
    // from 6 and to 14, which is nine characters.
    const int from = p + static_cast<int>(caption.size()) + 1; // from 1; one character skipped
    const int to = q - 1;
    // When the end word is missing (0) or comes too early, the amount is empty but the caption
    // still counts as found, so ChargeLine stops trying the other captions.
    if (to < from)
        amount.clear();
    else
        amount =
            RemoveSpaces(line.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1)));
    return true;
}

TImportOutcome RunDetailImport(const TTextLines& billLines, const std::string& billKind,
                               const TRegisterFields& fields, const TImportSettings& settings,
                               const TNameValueLookup& book, const TNameValueLookup& codes, TImportSink& sink)
{
    // A fresh loop is built for each import, so no state carries over from one bill to the next.
    return LineLoop(billLines, billKind, fields, settings, book, codes, sink).Run();
}

void ImportDetailLinesOld(const TTextLines& billLines, const TRegisterFields& fields, const TNameValueLookup& book,
                          TOldImportParse& parse)
{
    std::vector<std::string> tokens;
    std::string owner;
    bool parsing = false, roaming = false, typeShown = false, codeShown = false;
    for (const std::string_view view : billLines) {
        const std::string line(view);
        // Any line with the owner marker sets the owner here, inside a section or not. It takes
        // the whole rest of the line, with no ten-byte limit.
        if (const auto p = line.find(kOwnerMarker); p != std::string::npos)
            owner = RemoveSpaces(line.substr(p + 3));
        // The roaming header only marks the lines after it as roaming; parsing must already be on
        // from a talk header, which also clears roaming.
        if (!fields.VedomostRoaming.empty() && line.find(fields.VedomostRoaming) != std::string::npos) {
            roaming = true;
            continue;
        }
        if (!fields.VedomostTalk.empty() && line.find(fields.VedomostTalk) != std::string::npos) {
            parsing = true;
            roaming = false;
            continue;
        }
        if (!parsing)
            continue;
        if (!typeShown && StartsWithText(fields.Type, line, true, true)) {
            typeShown = true;
            parse.TypeExplanationUtf8 = ExplanationText(line);
            continue;
        }
        if (!codeShown && StartsWithText(fields.Code, line, true, true)) {
            codeShown = true;
            parse.CodeExplanationUtf8 = ExplanationText(line);
            continue;
        }
        // Spaces5 lines and lines holding the date word are skipped.
        if (StartsWithText(fields.Spaces5, line, false, true) || line.find(kDateWord) != std::string::npos)
            continue;
        SplitCallsLine(line, tokens);
        // There is no leading-digit check here: a first token that is not a date throws ImportStop
        // out of this function.
        const std::string date = TableDateOf(tokens.front(), "the first field");
        tokens[1] = date + ' ' + TokenAt(tokens, 1);
        tokens[0] = owner;
        // Each run of one owner is listed once, so an owner that comes back after another is
        // listed again.
        if (parse.Owners.empty() || parse.Owners.back() != owner)
            parse.Owners.push_back(owner);
        if (TokenAt(tokens, 2).size() < 3) {
            InsertAt(tokens, 2, std::string());
            InsertAt(tokens, 2, std::string());
        } else {
            InsertAt(tokens, 3, book.Find(tokens[2]));
        }
        if (IsIntStr(TokenAt(tokens, 4)))
            InsertAt(tokens, 4, std::string());
        if (roaming)
            ShapeRoamingColumns(tokens);
        else
            tokens.emplace_back();
        // Rows of twelve or fewer tokens are kept, short ones included; longer rows are dropped.
        if (!tokens.empty() && tokens.size() <= 12)
            parse.Rows.push_back(tokens);
    }
}
