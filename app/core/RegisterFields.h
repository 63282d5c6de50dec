// The register fields: the fifteen bill captions the importer and the month
// summary match, and the length of the balance date, kept in "fields.dat" as
// sixteen lines of windows-1251 text (never trimmed; later lines survive).
#pragma once

#include "util/TextFiles.h"

#include <array>
#include <string>
#include <vector>

inline constexpr const char* kRegisterFieldsFileName = "fields.dat";
inline constexpr int kRegisterCaptionCount = 15;
inline constexpr int kDefaultDateLength = 10;

// The built-in captions as UTF-8, in the order of the file's lines.
const std::array<std::string, kRegisterCaptionCount>& BuiltInRegisterCaptionsUtf8();

// The captions in windows-1251, as the bills carry them.
struct TRegisterFields {
    std::string AbonPay;
    std::string MinTrafPay;
    std::string AddAbonPay;
    std::string AddService1;
    std::string AddService2;
    std::string AddService3;
    std::string VedomostRoaming;
    std::string VedomostAdding;
    std::string VedomostTalk;
    std::string Type;
    std::string Code;
    std::string Spaces5;
    std::string Minus;
    std::string BalanceInfo;
    std::string BalanceDate;
    int DateLength = kDefaultDateLength;

    // Caption k in the order of the file's lines (0..14).
    std::string& Caption(int k);
    const std::string& Caption(int k) const;
};

// The built-in values converted to windows-1251, DateLength 10.
TRegisterFields BuiltInRegisterFields();

// What the start of the program takes from "fields.dat".
struct TRegisterFieldsLoad {
    TTextLines List; // RegisterFieldsList: the lines as read
    TRegisterFields Fields;
    // The file exists but could not be read: it must not be replaced at exit.
    bool ReadFailed = false;
};

// More than 15 lines give the captions from lines 0..14 as they are and
// DateLength from line 15 (10 when that line is no whole number); fewer lines,
// no file or an unreadable file give the built-in values.
TRegisterFieldsLoad LoadRegisterFields(const std::string& path);

// Writes the list unchanged (LF line ends), atomically. Nothing is written
// when `readFailedAtStart`, so a file that could not be read is not lost.
// False when the file could not be written (`reason` then says why) or was
// left alone.
bool SaveRegisterFields(const std::string& path, const TTextLines& list, bool readFailedAtStart,
                        std::string* reason = nullptr);
