// Readers of outside files stay linear up to 10 MB inputs: a bill whose
// roaming calls line holds one huge run of extra fields, a bill of many calls
// lines, an ini of many sections and one of a single huge section, a
// name=value list file, a language file and the values of a key gathered
// from an ini of many sections. Each runs
// at 1, 2.5, 5 and 10 MB with a fitted complexity; the reference is cutting
// the same bytes into lines, which every reader does first. The word wrap
// runs at 1 and 8 MB: linear when 8 MB takes about 8 times as long.
#include "gen_bill.h"

#include "app/core/BillImport.h"
#include "app/core/CodePages.h"
#include "app/forms/ListsContext.h"
#include "util/DataFiles.h"
#include "util/FileReplace.h"
#include "util/IniFile.h"
#include "util/ListViewFiles.h"
#include "util/WordWrap.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string cp(const std::string& utf8)
{
    return ConvertCoding(utf8, 11);
}

// A roaming section of one calls line of about `bytes` bytes.
std::string RoamingLineBill(std::size_t bytes)
{
    std::string text = cp("Ведомость разговоров при роуминге +7/0123456789") + "\n";
    text += "11.01.2009 09:00:00 9121234567 G 1 60 5.00";
    for (int i = 0; text.size() < bytes; ++i)
        text += " Italia" + std::to_string(i % 1000);
    return text + "\n";
}

// A talk section of calls lines adding up to about `bytes` bytes.
std::string ManyLinesBill(std::size_t bytes)
{
    std::string text = cp("Ведомость разговоров +7/0123456789") + "\n";
    char buf[128];
    for (int i = 0; text.size() < bytes; ++i) {
        std::snprintf(buf, sizeof buf, "%02d.01.2009 %02d:%02d:%02d  912%07d  G  1  %d  1  1.50  0.00  1.50\n",
                      1 + i % 28, i % 24, i % 60, (i * 7) % 60, i % 10000000, 1 + i % 250);
        text += buf;
    }
    return text;
}

// Distinct sections of one key each, every tenth named again in upper case.
std::string ManySectionsIni(std::size_t bytes)
{
    std::string text;
    for (int i = 0; text.size() < bytes; ++i) {
        text += "[Section" + std::to_string(i) + "]\nKey=Value " + std::to_string(i) + "\n";
        if (i % 10 == 9)
            text += "[SECTION" + std::to_string(i - 5) + "]\nOther=1\n";
    }
    return text;
}

// One section of many keys, as a large abonents book.
std::string OneSectionIni(std::size_t bytes)
{
    std::string text = "[Abonents]\n";
    for (int i = 0; text.size() < bytes; ++i)
        text += "+7912" + std::to_string(1000000 + i) + "=Name " + std::to_string(i) + "\n";
    return text;
}

void ImportBill(benchmark::State& state, const std::string& text)
{
    const TRegisterFields fields = BuiltInRegisterFields();
    for (auto _ : state) {
        TTextLines lines;
        lines.AssignText(text);
        TDiscardingSink sink;
        const TImportOutcome outcome = RunDetailImport(lines, "txt", fields, {}, {}, {}, sink);
        benchmark::DoNotOptimize(outcome.RecordsStored);
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_ImportOneRoamingLine(benchmark::State& state)
{
    ImportBill(state, RoamingLineBill(static_cast<std::size_t>(state.range(0))));
}

void BM_ImportManyCallsLines(benchmark::State& state)
{
    ImportBill(state, ManyLinesBill(static_cast<std::size_t>(state.range(0))));
}

void LoadIni(benchmark::State& state, const std::string& text)
{
    for (auto _ : state) {
        IniFile ini;
        ini.LoadFromText(text);
        benchmark::DoNotOptimize(ini.SectionExists("Section1"));
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_IniManySections(benchmark::State& state)
{
    LoadIni(state, ManySectionsIni(static_cast<std::size_t>(state.range(0))));
}

void BM_IniOneHugeSection(benchmark::State& state)
{
    LoadIni(state, OneSectionIni(static_cast<std::size_t>(state.range(0))));
}

// The reference: the same bill bytes cut into lines and nothing more.
void BM_ReferenceSplitLines(benchmark::State& state)
{
    const std::string text = ManyLinesBill(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(SplitTextLines(text).size());
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// A file of the given bytes in a folder removed at exit.
std::string TempFile(const std::string& name, const std::string& bytes)
{
    const std::string path = BenchScratchDir() + name;
    if (!WriteFileAtomically(path, bytes))
        std::abort();
    return path;
}

class VectorListView : public TwoColumnListView {
public:
    int ItemCount() const override { return static_cast<int>(items_.size()); }
    std::string Caption(int index) const override { return items_[static_cast<size_t>(index)].first; }
    std::string SubItem(int index) const override { return items_[static_cast<size_t>(index)].second; }
    void AddItem(const std::string& caption, const std::string& subItem) override
    {
        items_.emplace_back(caption, subItem);
    }
    void ClearItems() override { items_.clear(); }

private:
    std::vector<std::pair<std::string, std::string>> items_;
};

// A name=value list in windows-1251, as the codes/types list keeps it.
void BM_ListViewFile(benchmark::State& state)
{
    std::string text;
    const std::string name = cp("Исходящий звонок ");
    for (int i = 0; text.size() < static_cast<std::size_t>(state.range(0)); ++i)
        text += "C" + std::to_string(i) + "=" + name + std::to_string(i) + "\n";
    const std::string path = TempFile("list.dat", text);
    for (auto _ : state) {
        VectorListView view;
        LoadListViewFromFile(view, path, false);
        benchmark::DoNotOptimize(view.ItemCount());
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The values of one key gathered from every section of an ini of many
// sections, every tenth named again in upper case.
void BM_MergeIniSectionValues(benchmark::State& state)
{
    std::string text;
    for (int i = 0; text.size() < static_cast<std::size_t>(state.range(0)); ++i) {
        text += "[Section" + std::to_string(i) + "]\nKey=Value " + std::to_string(i % 5000) + "\n";
        if (i % 10 == 9)
            text += "[SECTION" + std::to_string(i - 5) + "]\nKey=Other\n";
    }
    const std::string path = TempFile("merge.ini", text);
    for (auto _ : state) {
        std::vector<std::string> list;
        MergeIniSectionValues(path, "key", list);
        benchmark::DoNotOptimize(list.size());
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// A language file read and every line made interface text.
void BM_LanguageFile(benchmark::State& state)
{
    std::string text;
    const std::string caption = cp("Фильтр по владельцу ");
    for (int i = 0; text.size() < static_cast<std::size_t>(state.range(0)); ++i)
        text += caption + std::to_string(i) + "\r\n";
    const std::string path = TempFile("Big.lng", text);
    for (auto _ : state) {
        const TLanguageLines lng = ReadLanguageLines(path);
        qsizetype total = 0;
        for (int i = 0; i < lng.Count(); ++i)
            total += lng.Line(i, 1).size();
        benchmark::DoNotOptimize(total);
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Words, commas and periods, wrapped into lines of 60 (as the reports' memos are).
std::string WrapInput(std::size_t bytes)
{
    std::string text;
    const std::string words[] = {"call ", "roaming, ", "Italia ", "minutes. ", "a ", "outgoing "};
    for (std::size_t i = 0; text.size() < bytes; ++i)
        text += words[(i * 7 + i / 5) % 6];
    return text;
}

void BM_WrapText(benchmark::State& state)
{
    const std::string text = WrapInput(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::vector<std::string> lines;
        WrapText(60, 4, 3, 2, state.range(1) != 0, true, true, "WM", text, lines);
        benchmark::DoNotOptimize(lines.size());
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_WrapTextSimple(benchmark::State& state)
{
    const std::string text = WrapInput(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::vector<std::string> lines;
        WrapTextSimple(60, 1, state.range(1) != 0, text, lines);
        benchmark::DoNotOptimize(lines.size());
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

constexpr int64_t kMB = 1 << 20;

// 1 MB and 8 MB, from the start and from the end: linear when 8 MB takes about 8 times as long.
void WrapSizes(benchmark::internal::Benchmark* b)
{
    for (int64_t fromEnd : {0, 1})
        for (int64_t size : {kMB, 8 * kMB})
            b->Args({size, fromEnd});
    b->ArgNames({"bytes", "fromEnd"})->Unit(benchmark::kMillisecond);
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (int64_t size : {kMB, 5 * kMB / 2, 5 * kMB, 10 * kMB})
        b->Arg(size);
    b->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

} // namespace

BENCHMARK(BM_ReferenceSplitLines)->Apply(Sizes);
BENCHMARK(BM_ImportOneRoamingLine)->Apply(Sizes);
BENCHMARK(BM_ImportManyCallsLines)->Apply(Sizes);
BENCHMARK(BM_IniManySections)->Apply(Sizes);
BENCHMARK(BM_IniOneHugeSection)->Apply(Sizes);
BENCHMARK(BM_ListViewFile)->Apply(Sizes);
BENCHMARK(BM_LanguageFile)->Apply(Sizes);
BENCHMARK(BM_MergeIniSectionValues)->Apply(Sizes);
BENCHMARK(BM_WrapText)->Apply(WrapSizes);
BENCHMARK(BM_WrapTextSimple)->Apply(WrapSizes);

BENCHMARK_MAIN();
