// The generated bill the import benchmarks read, with its abonents book and codes list.
#pragma once

#include "app/core/BillImport.h"
#include "app/core/NameValueLookup.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

// What varies between the benchmarks' bills; the defaults make bench_import's bill.
struct BenchBillShape {
    bool minimumTrafficCharge = true;   // a second charge line after the monthly fee
    long long firstNumber = 9120000000; // calls line i dials firstNumber + (i * 37) % numbers
    int numbers = 20000;
    int codes = 300;   // calls line i has code "C<i % codes>"
    int firstType = 1; // and type firstType + i % 250
};

// `callsLines` calls lines spread over `owners` accounts, each account with its balance
// block and its charges; windows-1251 lines.
std::vector<std::string> GenerateBenchBill(int callsLines, int owners, const BenchBillShape& shape = {});
// 10,000 names, every other generated number among them in its "+7" form.
TNameValueLookup GenerateBenchBook();
// 250 codes and 250 types.
TNameValueLookup GenerateBenchCodes();
// The import as the benchmarks run it: both fills on, numbers looked up by their last ten digits.
TImportSettings BenchImportSettings();

// A folder of this process for the benchmarks' files, "/" at its end, removed at exit.
std::string BenchScratchDir();

// A sink that keeps no record, so a benchmark measures the import alone; the roaming text,
// the last field, is read so that nothing of a record can be optimised away.
struct TDiscardingSink : TImportSink {
    void OwnerMet(const std::string&) override {}
    void TypeExplanation(const std::string&) override {}
    void CodeExplanation(const std::string&) override {}
    bool StoreRecord(const TCallRecord& record) override
    {
        benchmark::DoNotOptimize(record[11].size());
        return true;
    }
    void NotStoredMessage(const std::string&) override {}
};
