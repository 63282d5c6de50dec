/*
 * Builds the synthetic inputs of the import benchmarks: a bill as windows-1251 lines, an abonents
 * book, a codes-and-types list, the import settings and one scratch folder per process. Each
 * lookup is built from "name=value" lines passed to TNameValueLookup. The numbers, codes and types
 * the bill's calls lines use are chosen so that some of them are found in the book and codes lists
 * and some are not.
 */
#include "gen_bill.h"

#include "app/core/CodePages.h"
#include "app/core/Settings.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

// The literals in this file are UTF-8 while the bill lines must be windows-1251; owner digits are
// appended after conversion because they are ASCII.
std::string cp(const std::string& utf8)
{
    return ConvertCoding(utf8, cmUtf8ToWin1251);
}

} // namespace

std::vector<std::string> GenerateBenchBill(int callsLines, int owners, const BenchBillShape& shape)
{
    std::vector<std::string> bill;
    // Integer division drops the remainder: 1000 lines over 3 owners gives 333 lines each, 999 in
    // all.
    const int perOwner = callsLines / owners;
    char buf[160];
    for (int o = 0; o < owners; ++o) {
        // Owner 0 gets "9000000010", owner 5 gets "9000000015".
        const std::string owner = "90000000" + std::to_string(10 + o);
        bill.push_back(cp("СВЕДЕНИЯ О СОСТОЯНИИ БАЛАНСА"));
        bill.push_back(cp("БАЛАНС НА 31.01.2009 г."));
        bill.push_back(cp("Ведомость начислений +7/") + owner);
        bill.push_back(cp("Ежемесячная абонентская плата   99.00 Руб"));
        if (shape.minimumTrafficCharge)
            bill.push_back(cp("Ежемесячная минимальная оплата за трафик  12.50 Руб"));
        bill.push_back(cp("Ведомость разговоров +7/") + owner);
        for (int i = 0; i < perOwner; ++i) {
            // Example for i = 40 with the default shape: date 13.01.2009, time 16:40:40, number
            // 9120000000 + 1480, code "C40", type 41 and 40 seconds.
            std::snprintf(buf, sizeof buf, "%02d.01.2009 %02d:%02d:%02d  %lld  C%d  %d  %d  1  1.50  0.00  1.50",
                          1 + i % 28, i % 24, i % 60, (i * 7) % 60, shape.firstNumber + (i * 37) % shape.numbers,
                          i % shape.codes, shape.firstType + i % 250, i % 600);
            bill.emplace_back(buf);
        }
    }
    return bill;
}

TNameValueLookup GenerateBenchBook()
{
    std::vector<std::string> lines = {"[Abonents]"};
    char buf[64];
    for (int i = 0; i < 10000; ++i) {
        // The book holds +7912 followed by the even offsets 0 to 19998, so only the calls lines
        // whose (i * 37) % numbers is even find a name.
        std::snprintf(buf, sizeof buf, "+7912%07d=Name %d", i * 2, i);
        lines.emplace_back(buf);
    }
    return TNameValueLookup(std::move(lines));
}

TNameValueLookup GenerateBenchCodes()
{
    std::vector<std::string> lines;
    for (int i = 0; i < 250; ++i) {
        // Only codes C0 to C249 and types 0 to 249 are present, so with the default shape codes
        // C250 to C299 and type 250 find no explanation.
        lines.push_back("C" + std::to_string(i) + "=Code " + std::to_string(i));
        lines.push_back(std::to_string(i) + "=Type " + std::to_string(i));
    }
    return TNameValueLookup(std::move(lines));
}

TImportSettings BenchImportSettings()
{
    TSettings settings;
    settings.FillAbonNamesOnAddDetalization = true;
    settings.FillCodesTypesOnAddDetalization = true;
    settings.modePhoneCode = 1;
    return ImportSettingsOf(settings);
}

std::string BenchScratchDir()
{
    // The function-local static makes the folder once per process, on the first call. mkdtemp
    // fills in the XXXXXX and creates the folder, and a failure ends the run. removeAtExit is
    // static because the lambda given to atexit cannot capture. remove_all takes an error_code so
    // that the cleanup cannot throw at exit.
    static const std::string dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "vostrel-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        static const std::string removeAtExit = pattern;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(removeAtExit, ec);
        });
        return pattern + "/";
    }();
    return dir;
}
