// ConvertCoding beside iconv alone on the same bytes, in the same run, on the
// texts where dropping characters costs most: a windows-1251 bill full of
// characters KOI8-R lacks (interface mode 1 converts every line so), UTF-8
// names full of characters neither single-byte page has, and a plain bill.
// "iconv alone" is one iconv call with //IGNORE over the whole text: the
// least any conversion by iconv can cost. The table at the end gives ours ÷
// iconv for each text.
#include "app/core/CodePages.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>
#include <iconv.h>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kTextBytes = 1 << 20;

// Bill lines whose text is half characters KOI8-R lacks ("№", dashes, quotes,
// Ukrainian and Serbian letters) and half Russian letters.
std::string Win1251BillLacking()
{
    std::string text;
    const std::string russian = "\xD3\xF1\xEB\xF3\xE3\xE0 \xF1\xE2\xFF\xE7\xE8"; // "Услуга связи"
    for (int i = 0; text.size() < kTextBytes; ++i) {
        char head[64];
        std::snprintf(head, sizeof head, "%02d.01.2009 %02d:%02d:00 912%07d ", 1 + i % 28, i % 24, i % 60, i);
        text += head;
        for (int k = 0; k < 24; ++k) {
            const unsigned char lacking[] = {0xB9, 0x96, 0x97, 0xAB, 0xBB, 0xAA, 0xBA, 0xAF, 0xBF, 0xB2, 0xB3,
                                             0xA5, 0xB4, 0x80, 0x8A, 0x9A, 0x8C, 0x9C, 0xA1, 0xA2, 0x84, 0x93};
            text += static_cast<char>(lacking[(i + k) % sizeof lacking]);
            text += russian[static_cast<std::size_t>(k) % russian.size()];
        }
        text += '\n';
    }
    return text;
}

// A plain bill: Russian words, digits and blanks, nothing dropped.
std::string Win1251BillPlain()
{
    std::string text;
    const std::string words = "\xC8\xF1\xF5\xEE\xE4\xFF\xF9\xE8\xE9 \xE7\xE2\xEE\xED\xEE\xEA \xEF\xEE "
                              "\xF1\xEE\xF2\xEE\xE2\xEE\xE9 \xF1\xE2\xFF\xE7\xE8";
    for (int i = 0; text.size() < kTextBytes; ++i) {
        char head[64];
        std::snprintf(head, sizeof head, "%02d.01.2009 %02d:%02d:00 912%07d ", 1 + i % 28, i % 24, i % 60, i);
        text += head;
        text += words;
        text += '\n';
    }
    return text;
}

// KOI8-R text full of box drawing, which windows-1251 lacks.
std::string Koi8rLacking()
{
    std::string text;
    for (int i = 0; text.size() < kTextBytes; ++i) {
        text += static_cast<char>(0x80 + i % 0x20); // box drawing and blocks
        text += static_cast<char>(0xC0 + i % 0x40); // letters
        if (i % 40 == 39)
            text += '\n';
    }
    return text;
}

// UTF-8 names mostly of characters no single-byte page here has: Chinese,
// Greek, accented Latin, signs and emoji, between Russian words.
std::string Utf8ManyForeign()
{
    std::string text;
    const char* const pieces[] = {"中文名字", "Ελληνικά", "Müller Ærø", "€™≈", "😀👍", "Иван", "日本", "ŁódźŠ"};
    for (int i = 0; text.size() < kTextBytes; ++i) {
        text += pieces[i % 8];
        text += i % 5 == 4 ? '\n' : ' ';
    }
    return text;
}

// One iconv call with //IGNORE over the whole text.
std::string IconvAlone(iconv_t cd, const std::string& text)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out(text.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    std::size_t used = 0;
    while (inLeft > 0) {
        char* outPtr = out.data() + used;
        std::size_t outLeft = out.size() - used;
        const char* before = in;
        const std::size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        used = out.size() - outLeft;
        if (r != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG)
            out.resize(out.size() * 2);
        else if (errno == EILSEQ && in == before) {
            ++in; // //IGNORE reports what it skipped; never stand still
            --inLeft;
        } else if (errno != EILSEQ)
            break;
    }
    out.resize(used);
    return out;
}

struct Case {
    const char* name;
    int mode;
    const char* to;
    const char* from;
    std::string (*make)();
};

const Case kCases[] = {
    {"mode 5, windows-1251 bill, KOI8-R lacks half", 5, "KOI8-R//IGNORE", "WINDOWS-1251", Win1251BillLacking},
    {"mode 6, KOI8-R, windows-1251 lacks half", 6, "WINDOWS-1251//IGNORE", "KOI8-R", Koi8rLacking},
    {"mode 11, UTF-8 of many foreign characters", 11, "WINDOWS-1251//IGNORE", "UTF-8", Utf8ManyForeign},
    {"mode 10, UTF-8 of many foreign characters", 10, "KOI8-R//IGNORE", "UTF-8", Utf8ManyForeign},
    {"mode 4, plain windows-1251 bill", 4, "UTF-8//IGNORE", "WINDOWS-1251", Win1251BillPlain},
    {"mode 11, the plain bill in UTF-8", 11, "WINDOWS-1251//IGNORE", "UTF-8",
     [] { return ConvertCoding(Win1251BillPlain(), 1); }},
};

void BM_Ours(benchmark::State& state, const Case* c)
{
    const std::string text = c->make();
    for (auto _ : state)
        benchmark::DoNotOptimize(ConvertCoding(text, c->mode).size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_Iconv(benchmark::State& state, const Case* c)
{
    const std::string text = c->make();
    iconv_t cd = iconv_open(c->to, c->from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        state.SkipWithError("iconv_open failed");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(IconvAlone(cd, text).size());
    iconv_close(cd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Console output as usual, and each run's time kept for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                msPerIteration[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> msPerIteration;
};

} // namespace

int main(int argc, char** argv)
{
    for (const Case& c : kCases) {
        benchmark::RegisterBenchmark((std::string("ours/") + c.name).c_str(), BM_Ours, &c)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("iconv/") + c.name).c_str(), BM_Iconv, &c)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-48s %12s %12s %8s\n", "1 MB text", "ours ms", "iconv ms", "ratio");
    for (const Case& c : kCases) {
        const auto ours = reporter.msPerIteration.find(std::string("ours/") + c.name);
        const auto ref = reporter.msPerIteration.find(std::string("iconv/") + c.name);
        if (ours == reporter.msPerIteration.end() || ref == reporter.msPerIteration.end())
            continue;
        std::printf("%-48s %12.2f %12.2f %7.2fx\n", c.name, ours->second, ref->second, ours->second / ref->second);
    }
    benchmark::Shutdown();
    return 0;
}
