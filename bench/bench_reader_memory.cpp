// The memory each reader of outside files holds while it reads a large input:
// every reader runs in a fresh process of this program, which reports the
// peak of its resident memory (VmHWM) less what it held before the read. The
// table at the end gives that peak ÷ the input's size. The inputs are made
// once, VOSTREL_READER_MB megabytes each (64 by default), in a temporary
// folder removed at exit.
#include "gen_bill.h"

#include "app/core/AbonentsBook.h"
#include "app/core/BillImport.h"
#include "app/core/CallListFiles.h"
#include "app/core/CodePages.h"
#include "app/core/CodesTypes.h"
#include "app/core/LegacyBase.h"
#include "app/core/MonthSummary.h"
#include "app/core/RegisterFields.h"
#include "app/core/Settings.h"
#include "app/forms/FilterViewModel.h"
#include "app/forms/ListsContext.h"
#include "util/DataFiles.h"
#include "util/FileReplace.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The parent's environment is handed to each child unchanged, so the child inherits settings such
// as VOSTREL_READER_MB.
extern char** environ;

namespace {

// The size in bytes is megabytes shifted left by 20. An unset, zero, negative or non-numeric value
// (atol gives 0 for text) falls back to 64, which gives 67,108,864 bytes.
std::size_t InputBytes()
{
    const char* mb = std::getenv("VOSTREL_READER_MB");
    const long value = mb ? std::atol(mb) : 64;
    return static_cast<std::size_t>(value > 0 ? value : 64) << 20;
}

// Converts UTF-8 literals to Windows-1251, so the generated files hold text in that single-byte
// coding.
std::string cp(const std::string& utf8)
{
    return ConvertCoding(utf8, cmUtf8ToWin1251);
}

// Lines made by `line(i)` up to the size.
std::string Lines(const std::function<std::string(int)>& line)
{
    // Calls line(0), line(1), and so on until the text reaches the size. The last line may run
    // past the size, so the 256 spare bytes reserved let a final line of up to 256 bytes be added
    // without the string growing again.
    std::string text;
    const std::size_t size = InputBytes();
    text.reserve(size + 256);
    for (int i = 0; text.size() < size; ++i)
        text += line(i);
    return text;
}

std::string SettingsIni()
{
    return Lines([](int i) {
        // A section header opens before every 50th key. For example, i = 100 writes "[Section2]"
        // and then "Key0=Value 100".
        std::string s = i % 50 == 0 ? "[Section" + std::to_string(i / 50) + "]\n" : std::string();
        return s + "Key" + std::to_string(i % 50) + "=Value " + std::to_string(i) + "\n";
    });
}

// The shortest lines a settings file can hold many of.
std::string SettingsIniShortLines()
{
    return Lines([](int i) {
        // Sections open every 1000 lines, so one section holds keys k0 to k999, each set to 1.
        std::string s = i % 1000 == 0 ? "[S" + std::to_string(i / 1000) + "]\n" : std::string();
        return s + "k" + std::to_string(i % 1000) + "=1\n";
    });
}

std::string AbonentsDat()
{
    const std::string name = cp("Иванов Пётр ");
    // The section header comes first, ahead of the generated lines and outside the size count.
    std::string text = "[Abonents]\n";
    return text + Lines([&](int i) {
               // Each i gives a distinct number, because 1000000 + i never repeats. So every key
               // is unique and a lookup keeps one entry per line.
               return "+7912" + std::to_string(1000000 + i) + "=" + name + std::to_string(i) + "\n";
           });
}

std::string CodeTypeDat()
{
    const std::string name = cp("Исходящий звонок ");
    return Lines([&](int i) { return "C" + std::to_string(i) + "=" + name + std::to_string(i) + "\n"; });
}

std::string ShortLines()
{
    const std::string owner = cp("Оператор ");
    return Lines([&](int i) { return owner + std::to_string(i) + "\r\n"; });
}

std::string LanguageFile()
{
    const std::string caption = cp("Фильтр по владельцу ");
    return Lines([&](int i) { return caption + std::to_string(i) + "\r\n"; });
}

std::string CallListFile()
{
    const std::string type = cp("Исх");
    return Lines([&](int i) {
        char buf[160];
        // The day runs 1 to 28, the hour is i % 24 and the minute is i % 60. For example, i = 0
        // gives "2009.01.01 00:00:00=9120000000##G#…#1#1#1.50#0#1.50#".
        std::snprintf(buf, sizeof buf, "2009.01.%02d %02d:%02d:00=912%07d##G#%s#%d#1#1.50#0#1.50#\n", 1 + i % 28,
                      i % 24, i % 60, i % 10000000, type.c_str(), 1 + i % 250);
        return std::string(buf);
    });
}

std::string BillManyLines()
{
    // One header line precedes the calls lines, so the import recognises the bill before it parses
    // them.
    std::string text = cp("Ведомость разговоров +7/0123456789") + "\n";
    return text + Lines([](int i) {
               char buf[128];
               std::snprintf(buf, sizeof buf,
                             "%02d.01.2009 %02d:%02d:%02d  912%07d  G  1  %d  1  1.50  0.00  1.50\n", 1 + i % 28,
                             i % 24, i % 60, (i * 7) % 60, i % 10000000, 1 + i % 250);
               return std::string(buf);
           });
}

std::string BillRoamingLine(const char* field)
{
    std::string text = cp("Ведомость разговоров при роуминге +7/0123456789") + "\n";
    // The whole input becomes a single line: a header and one call, then the field repeated until
    // the size is reached, and only then a line end.
    text += "11.01.2009 09:00:00 9121234567 G 1 60 5.00";
    const std::size_t size = InputBytes();
    text.reserve(size + 64);
    for (int i = 0; text.size() < size; ++i)
        text += field;
    return text + "\n";
}

std::string BillRoamingLineWords()
{
    return BillRoamingLine(" Italia");
}
std::string BillRoamingLineLetters()
{
    return BillRoamingLine(" a");
}

std::string MonthSummaryBill()
{
    const TRegisterFields fields = BuiltInRegisterFields();
    std::string text;
    // Six register captions, each followed by an amount, come ahead of the calls lines that the
    // summary reads.
    for (int k = 0; k < 6; ++k)
        text += fields.Caption(k) + " 1.00\n";
    return text + BillManyLines();
}

// The import command's reading: the bill's lines, then the import.
void ImportBill(const std::string& path)
{
    // The lines are read first and then imported with empty settings, book and codes. The
    // discarding sink keeps no records, so the peak covers reading and parsing alone.
    TTextLines lines;
    ReadTextLines(path, lines);
    TDiscardingSink sink;
    benchmark::DoNotOptimize(
        RunDetailImport(lines, "txt", BuiltInRegisterFields(), {}, {}, {}, sink).RecordsStored);
}

// name picks the reader on the child's command line and keys the results. Readers that share a
// fileName share one generated file, so they must share the same make.
struct Reader {
    std::string name;
    std::string fileName;
    std::string (*make)();
    std::function<void(const std::string& path)> read;
};

// Nothing but line ends: the most lines a file of its size can hold.
std::string NewlinesOnly()
{
    // A file of InputBytes() line ends is the largest number of empty lines that size can hold.
    return std::string(InputBytes(), '\n');
}

// Nothing but comment lines, which an ini keeps where they stand.
std::string CommentLinesOnly()
{
    return Lines([](int) { return std::string(";\n"); });
}

// BM_ReaderPeak writes each file name only once, with the make of the first reader that uses it.
// That is why both abonents.dat readers, and all three codetype.dat readers, name the same
// generator.
std::vector<Reader> OwnInputReaders()
{
    return {
        {"settings.ini", "settings.ini", SettingsIni,
         [](const std::string& path) {
             TSettings settings;
             ReadSettingsFile(path, settings);
         }},
        {"settings.ini, short lines", "short.ini", SettingsIniShortLines,
         [](const std::string& path) {
             TSettings settings;
             ReadSettingsFile(path, settings);
         }},
        {"abonents.dat, number lookup", "abonents.dat", AbonentsDat,
         [](const std::string& path) { benchmark::DoNotOptimize(LoadAbonentLookup(path, false).Size()); }},
        {"abonents.dat, book dialog", "abonents.dat", AbonentsDat,
         [](const std::string& path) { benchmark::DoNotOptimize(LoadAbonentsBookEntries(path, false).size()); }},
        {"codetype.dat, indication lookup", "codetype.dat", CodeTypeDat,
         [](const std::string& path) { benchmark::DoNotOptimize(LoadIndicationLookup(path, false).Size()); }},
        {"codetype.dat, combo items", "codetype.dat", CodeTypeDat,
         [](const std::string& path) { benchmark::DoNotOptimize(ReadCodesTypesIndications(path, false)); }},
        {"codetype.dat, dialog rows", "codetype.dat", CodeTypeDat,
         [](const std::string& path) { benchmark::DoNotOptimize(LoadCodesTypesRows(path, false).size()); }},
        {"fields.dat", "fields.dat", CodeTypeDat,
         [](const std::string& path) { benchmark::DoNotOptimize(LoadRegisterFields(path).List.size()); }},
        {"opercode.dat, Vostrel.dat lines", "opercode.dat", ShortLines,
         [](const std::string& path) {
             TTextLines lines;
             ReadTextLines(path, lines);
             benchmark::DoNotOptimize(lines.size());
         }},
        {"Vostrel.dat, owners of the legacy base", "Vostrel.dat", ShortLines,
         [](const std::string& path) { benchmark::DoNotOptimize(ReadTextFileLines(path).size()); }},
        {"language file", "English.lng", LanguageFile,
         [](const std::string& path) { benchmark::DoNotOptimize(ReadLanguageLines(path).Count()); }},
        {"call list file (and legacy base)", "owner.dat", CallListFile,
         [](const std::string& path) {
             // The call list is loaded into the view model's own rows, so the peak includes what
             // the filter view holds for them.
             FilterViewModel model;
             TListRows& rows = model.ListRows();
             LoadCallListFile(rows, path, "owner", 0, true);
             benchmark::DoNotOptimize(rows.RowCount());
         }},
        {"bill import, many calls lines", "bill.txt", BillManyLines, ImportBill},
        {"bill import, one roaming line of words", "roaming.txt", BillRoamingLineWords, ImportBill},
        {"bill import, one roaming line of letters", "letters.txt", BillRoamingLineLetters, ImportBill},
        {"month summary", "summary.txt", MonthSummaryBill,
         [](const std::string& path) {
             TTextLines lines;
             ReadTextLines(path, lines);
             benchmark::DoNotOptimize(BuildMonthSummary(lines, "txt", BuiltInRegisterFields()).Lines.size());
         }},
    };
}

// Every reader on its own input, then on a file of nothing but line ends; the ini
// readers on a file of nothing but comments too.
std::vector<Reader> Readers()
{
    std::vector<Reader> readers = OwnInputReaders();
    // Only the readers present before the loop are visited, so the variants pushed during it are
    // never copied again.
    const std::size_t own = readers.size();
    for (std::size_t i = 0; i < own; ++i) {
        // These read as another reader of the list does.
        if (readers[i].fileName == "short.ini" || readers[i].fileName == "roaming.txt"
            || readers[i].fileName == "letters.txt")
            continue;
        // The copy is taken before push_back, which may move the vector's elements. The suffixed
        // name keeps every name unique, which both the child's lookup and the results map rely on.
        Reader blank = readers[i];
        blank.name += ", newlines only";
        blank.fileName = "newlines-" + blank.fileName;
        blank.make = NewlinesOnly;
        readers.push_back(blank);
    }
    // Two readers gain a comments variant, named with the prefix "comments-" (for example
    // "comments-settings.ini").
    for (std::size_t i = 0; i < own; ++i)
        if (readers[i].fileName == "settings.ini" || readers[i].fileName == "abonents.dat") {
            Reader comments = readers[i];
            comments.name += ", comment lines only";
            comments.fileName = "comments-" + comments.fileName;
            comments.make = CommentLinesOnly;
            readers.push_back(comments);
        }
    return readers;
}

// Returns the kilobyte figure of the first line that starts with field. The number is parsed from
// just past the field's colon, and atol skips the spaces. If no line matches, the result is -1.
long StatusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0)
            return std::atol(line.c_str() + length + 1);
    return -1;
}

// The child: reads the file and prints the peak it added, in kilobytes.
int MeasureInChild(const std::string& readerName, const std::string& path)
{
    // The child rebuilds the same list and matches by name. An unknown name exits with 1, which
    // the parent turns into -1.
    for (const Reader& reader : Readers())
        if (readerName == reader.name) {
            // Resident size before the read, subtracted from the peak after it. For example, a
            // VmRSS of 5,000 kB before and a VmHWM of 70,000 kB after prints 65,000.
            const long before = StatusKb("VmRSS:");
            reader.read(path);
            std::printf("%ld\n", StatusKb("VmHWM:") - before);
            return 0;
        }
    return 1;
}

// The peak in kilobytes a fresh process adds while the reader reads the file; -1 on failure.
long PeakOfChild(const std::string& readerName, const std::string& path)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, stdout goes to the pipe's write end and the read end is closed. The one
    // printed number is the only output the parent receives.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // The program reruns its own executable with "--read", the reader's name and the path, which
    // main sends to MeasureInChild.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<char*> args = {const_cast<char*>(self.c_str()), const_cast<char*>("--read"),
                               const_cast<char*>(readerName.c_str()), const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must be closed before reading; otherwise read would never
    // see end of file after the child exits.
    close(fds[1]);
    std::string out;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // A signal, a non-zero exit or no output at all counts as failure.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || out.empty())
        return -1;
    return std::atol(out.c_str());
}

// One entry per reader name, filled in by BM_ReaderPeak and printed by main after all the
// benchmarks have run.
struct Result {
    double inputMb = 0;
    double peakMb = 0;
    double seconds = 0;
};
std::map<std::string, Result> results;

void BM_ReaderPeak(benchmark::State& state, const Reader* reader)
{
    // Maps a file name to its path. An empty path means the file has not been written yet.
    static std::map<std::string, std::string> made; // file name -> path
    std::string& path = made[reader->fileName];
    if (path.empty()) {
        path = BenchScratchDir() + reader->fileName;
        if (!WriteFileAtomically(path, reader->make())) {
            state.SkipWithError("cannot write the input");
            return;
        }
    }
    // The size is taken from the file on disk, in MiB, so the header lines and the last line's
    // overshoot count too.
    const double inputMb = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
    long peakKb = -1;
    double seconds = 0;
    // Iterations(1) makes this loop run once. The time includes starting the child process as well
    // as the read.
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        peakKb = PeakOfChild(reader->name, path);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // A failed child skips the reader before it is stored, so the reader is missing from the final
    // table.
    if (peakKb < 0) {
        state.SkipWithError("the reading process failed");
        return;
    }
    const double peakMb = static_cast<double>(peakKb) / 1024;
    state.counters["input_MB"] = inputMb;
    state.counters["peak_MB"] = peakMb;
    // For example, a 64 MB input that peaks at 160 MB gives 2.5.
    state.counters["peak/input"] = peakMb / inputMb;
    results[reader->name] = {inputMb, peakMb, seconds};
}

} // namespace

int main(int argc, char** argv)
{
    // Exactly three arguments after the program name select child mode; nothing is registered or
    // run then.
    if (argc == 4 && std::strcmp(argv[1], "--read") == 0)
        return MeasureInChild(argv[2], argv[3]);

    // The list is static so the Reader pointers passed to each benchmark stay valid until the run
    // ends.
    static const std::vector<Reader> readers = Readers();
    for (const Reader& reader : readers)
        benchmark::RegisterBenchmark(reader.name.c_str(), BM_ReaderPeak, &reader)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The summary is printed in list order, with one row for each reader that has a result.
    std::printf("\n%-54s %10s %10s %11s %10s\n", "reader", "input MB", "peak MB", "peak/input", "seconds");
    for (const Reader& reader : readers) {
        const auto it = results.find(reader.name);
        if (it == results.end())
            continue;
        const Result& r = it->second;
        std::printf("%-54s %10.1f %10.1f %10.2fx %10.2f\n", reader.name.c_str(), r.inputMb, r.peakMb,
                    r.peakMb / r.inputMb, r.seconds);
    }
    benchmark::Shutdown();
    return 0;
}
