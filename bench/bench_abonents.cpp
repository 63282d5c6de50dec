// The number lookup and the collection of unnamed numbers at scale: a book of
// 10,000 entries against 1,000,000 numbers and records.
#include "gen_records.h"

#include "app/core/AbonentsBook.h"
#include "dbf/TDbf.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kBookEntries = 10'000;
constexpr int kNumbers = 1'000'000;

fs::path BenchDir()
{
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path()
            / ("vostrel-bench-abonents-" + std::to_string(static_cast<long>(::getpid())));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

std::string TenDigits(long long n)
{
    std::string s = std::to_string(9160000000LL + n % 1000000000LL);
    return s.substr(s.size() - 10);
}

// A book whose entries stand behind "+7", as the unnamed-number commands write them.
std::vector<std::string> BookLines()
{
    std::vector<std::string> lines{"[Abonents]"};
    for (int i = 0; i < kBookEntries; ++i)
        lines.push_back("+7" + TenDigits(i * 37LL) + "=Abonent " + std::to_string(i));
    return lines;
}

// Numbers as bills carry them: with 8, with 7, bare ten digits and town numbers;
// about a third of them are in the book.
std::vector<std::string> Numbers()
{
    std::vector<std::string> numbers;
    numbers.reserve(kNumbers);
    for (int i = 0; i < kNumbers; ++i) {
        const std::string ten = TenDigits((i % 3 == 0 ? (i / 3) % kBookEntries : kBookEntries + i) * 37LL);
        switch (i % 4) {
        case 0:
            numbers.push_back("8" + ten);
            break;
        case 1:
            numbers.push_back("7" + ten);
            break;
        case 2:
            numbers.push_back(ten);
            break;
        default:
            numbers.push_back(ten.substr(3));
            break; // seven digits after the town code
        }
    }
    return numbers;
}

const std::string& BookFile()
{
    static const std::string path = [] {
        const std::string p = (BenchDir() / "abonents.dat").string();
        std::ofstream out(p, std::ios::binary);
        for (const auto& line : BookLines())
            out << line << '\n';
        return p;
    }();
    return path;
}

void BM_FindAbonentName(benchmark::State& state)
{
    const auto numbers = Numbers();
    const auto lines = BookLines();
    std::size_t named = 0;
    for (auto _ : state) {
        // One operation: the index is built once, then every number is looked up.
        const TAbonentLookup lookup(lines);
        named = 0;
        for (const auto& number : numbers)
            named += !FindAbonentName(number, "916", 1, lookup).empty();
        benchmark::DoNotOptimize(named);
    }
    state.counters["named"] = static_cast<double>(named);
    state.SetItemsProcessed(state.iterations() * kNumbers);
}
BENCHMARK(BM_FindAbonentName)->Unit(benchmark::kMillisecond);

void BM_AddNoNameNumbersFromList(benchmark::State& state)
{
    const auto numbers = Numbers();
    const TNoNameOptions options{"916", 1, "NoName"};
    std::size_t collected = 0;
    for (auto _ : state) {
        const auto result = AddNoNameNumbersFromList(
            kNumbers, [&](int row, int column) { return column == 1 ? numbers[row] : std::string(); }, 2, 6,
            options, BookFile(), true);
        collected = result.Lines.size();
        benchmark::DoNotOptimize(collected);
    }
    state.counters["collected"] = static_cast<double>(collected);
    state.SetItemsProcessed(state.iterations() * kNumbers);
}
BENCHMARK(BM_AddNoNameNumbersFromList)->Unit(benchmark::kMillisecond);

void BM_AddNoNameNumbersFromTable(benchmark::State& state)
{
    static const std::string dir = [] {
        const std::string d = (BenchDir() / "table").string() + "/";
        WriteGeneratedRecordTable(d, kNumbers);
        return d;
    }();
    TDbf table;
    table.SetFilePath(dir);
    table.SetTableName("Vostrel.dbf");
    table.SetExclusive(true);
    table.Open();
    // A third of the generated records have no name; those go through the lookup.
    const int nameField = table.FieldIndex("Abonent");
    const TNoNameOptions options{"916", 1, "NoName"};
    std::size_t collected = 0;
    for (auto _ : state) {
        const auto result = AddNoNameNumbersFromTable(table, nameField, 6, options, BookFile(), true);
        collected = result.Lines.size();
        benchmark::DoNotOptimize(collected);
    }
    state.counters["collected"] = static_cast<double>(collected);
    state.SetItemsProcessed(state.iterations() * table.RecordCount());
}
BENCHMARK(BM_AddNoNameNumbersFromTable)->Unit(benchmark::kMillisecond);

void BM_WriteNoNameNumbers(benchmark::State& state)
{
    // Ten thousand new entries into the book, one rewrite of the file.
    std::vector<std::string> lines;
    for (int i = 0; i < kBookEntries; ++i)
        lines.push_back("+7" + TenDigits(5'000'000LL + i) + "=NoName");
    const std::string path = (BenchDir() / "abonents-write.dat").string();
    for (auto _ : state) {
        state.PauseTiming();
        fs::copy_file(BookFile(), path, fs::copy_options::overwrite_existing);
        state.ResumeTiming();
        benchmark::DoNotOptimize(WriteNoNameNumbers(path, lines, "NoName", true, nullptr));
    }
    state.SetItemsProcessed(state.iterations() * kBookEntries);
}
BENCHMARK(BM_WriteNoNameNumbers)->Unit(benchmark::kMillisecond);

struct Cleanup {
    // Made after the directory's name, so it is removed before that name is gone.
    Cleanup() { BenchDir(); }
    ~Cleanup()
    {
        std::error_code ec;
        fs::remove_all(BenchDir(), ec);
    }
} cleanup;

} // namespace

BENCHMARK_MAIN();
