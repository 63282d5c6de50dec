/*
 * Gives the fifteen bill captions and the balance date length, either from the lines of
 * "fields.dat" or from a built-in UTF-8 table converted to windows-1251. Caption(k) maps a line
 * index to a member, so the built-in path and the loader fill the struct with the same loop.
 * LoadRegisterFields keeps the lines it read in List so that SaveRegisterFields can write them
 * back unchanged. The ReadFailed flag it sets is the one the save must be given.
 */
#include "app/core/RegisterFields.h"

#include "app/core/CodePages.h"
#include "util/Searching.h"
#include "util/TextFiles.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

const std::array<std::string, kRegisterCaptionCount>& BuiltInRegisterCaptionsUtf8()
{
    // A function-local static, built once on the first call; the returned reference stays valid
    // for the rest of the run.
    static const std::array<std::string, kRegisterCaptionCount> captions = {
        "Ежемесячная абонентская плата  ",
        "Ежемесячная минимальная оплата за трафик",
        "Ежемесячная абонентская плата за дополнительные услуги",
        "Услуга \"Свои Люди\"",
        "Услуга",
        "Минимальное ежемесячное начисление",
        "Ведомость разговоров при роуминге",
        "Ведомость начислений",
        "Ведомость разговоров",
        "Тип:",
        "Код:",
        "     ",
        "Руб#Стр.#Дата#-#<",
        "СВЕДЕНИЯ О СОСТОЯНИИ БАЛАНСА",
        "БАЛАНС НА",
    };
    return captions;
}

std::string& TRegisterFields::Caption(int k)
{
    // The non-const overload reuses the const switch, so the mapping from index to member exists
    // only once.
    return const_cast<std::string&>(static_cast<const TRegisterFields*>(this)->Caption(k));
}

const std::string& TRegisterFields::Caption(int k) const
{
    // The indices follow the file's lines. DateLength has no index, and any k outside 0..14
    // throws, e.g. Caption(15).
    switch (k) {
    case 0:
        return AbonPay;
    case 1:
        return MinTrafPay;
    case 2:
        return AddAbonPay;
    case 3:
        return AddService1;
    case 4:
        return AddService2;
    case 5:
        return AddService3;
    case 6:
        return VedomostRoaming;
    case 7:
        return VedomostAdding;
    case 8:
        return VedomostTalk;
    case 9:
        return Type;
    case 10:
        return Code;
    case 11:
        return Spaces5;
    case 12:
        return Minus;
    case 13:
        return BalanceInfo;
    case 14:
        return BalanceDate;
    default:
        throw std::out_of_range("register field index");
    }
}

TRegisterFields BuiltInRegisterFields()
{
    TRegisterFields fields;
    const auto& captions = BuiltInRegisterCaptionsUtf8();
    for (int k = 0; k < kRegisterCaptionCount; ++k)
        fields.Caption(k) = ConvertCoding(captions[k], cmUtf8ToWin1251);
    fields.DateLength = kDefaultDateLength;
    return fields;
}

TRegisterFieldsLoad LoadRegisterFields(const std::string& path)
{
    TRegisterFieldsLoad result;
    if (PathExists(path)) {
        // A failed read clears the partial lines, so the built-in branch below is taken and the
        // caller learns not to overwrite the file.
        if (!ReadTextLines(path, result.List)) {
            result.List.clear();
            result.ReadFailed = true;
        }
    }
    if (result.List.size() > static_cast<std::size_t>(kRegisterCaptionCount)) {
        for (int k = 0; k < kRegisterCaptionCount; ++k)
            result.Fields.Caption(k) = std::string(result.List[k]);
        std::int32_t length = kDefaultDateLength;
        // A date length that is no whole number keeps the built-in 10.
        result.Fields.DateLength =
            TryStrToInt32(std::string(result.List[kRegisterCaptionCount]), length) ? length : kDefaultDateLength;
    } else {
        // List keeps the short file's lines as read; only Fields falls back.
        result.Fields = BuiltInRegisterFields();
    }
    return result;
}

bool SaveRegisterFields(const std::string& path, const TTextLines& list, bool readFailedAtStart,
                        std::string* reason)
{
    if (readFailedAtStart)
        return false;
    return WriteTextLines(path, list, reason);
}
