// The record table after a crash: the import runs in a child process (import_driver, the real
// import and table code) that is killed after a command, at random moments of a large import,
// and at each write of a session in turn (the preloaded kill_at_write library). After every
// kill the file as the kill left it shows the same records to our component (read-only),
// dbfread and Perl XBase; then the table must open, hold whole records only, all records of
// the commands that had returned, and show the same records to all three again.
#include "tests/dbf/DbfTestUtil.h"

#include "dbf/DbfBytes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <thread>

using namespace dbftest;

namespace {

constexpr std::size_t kHeader = 417;
constexpr std::size_t kRecord = 339;

// Under the sanitizers each run of the driver costs many times more: there the kills sample the
// same ground more thinly (fewer random moments, one point of each kind of kill point), so the
// suite stays within minutes on a small machine; the other builds try every point.
#ifdef VOSTREL_SANITIZED
constexpr bool kSampleKills = true;
#else
constexpr bool kSampleKills = false;
#endif

struct Env {
    std::string name, value;
};

// A running import_driver with its standard output.
class Driver {
public:
    Driver(const std::string& dir, const std::string& mode, const std::vector<std::string>& commands,
           const std::vector<Env>& env = {})
    {
        int out[2];
        if (::pipe(out) != 0)
            throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            for (const Env& e : env)
                ::setenv(e.name.c_str(), e.value.c_str(), 1);
            std::vector<std::string> args = {VOSTREL_IMPORT_DRIVER, dir, mode};
            args.insert(args.end(), commands.begin(), commands.end());
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        out_ = out[0];
    }
    ~Driver()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
        ::close(out_);
    }
    // The next line the driver says, "" when it ended.
    std::string Line()
    {
        std::string line;
        char c;
        while (::read(out_, &c, 1) == 1) {
            if (c == '\n')
                return line;
            line.push_back(c);
        }
        return "";
    }
    void Kill() { ::kill(pid_, SIGKILL); }
    int Wait()
    {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

// kill_at_write, after the sanitizer runtime when the driver needs that first.
std::string Preload()
{
    return VOSTREL_DRIVER_PRELOAD;
}

// Runs a whole session; returns the record count after each command.
std::vector<uint32_t> RunToEnd(const std::string& dir, const std::vector<std::string>& commands,
                               const std::vector<Env>& env = {})
{
    Driver driver(dir, "close", commands, env);
    std::vector<uint32_t> counts;
    for (std::string line = driver.Line(); !line.empty(); line = driver.Line())
        if (line.rfind("done ", 0) == 0)
            counts.push_back(static_cast<uint32_t>(std::stoul(line.substr(line.rfind(' ')))));
    const int status = driver.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return counts;
}

std::vector<std::string> ReadLinesOf(const std::string& path)
{
    std::vector<std::string> lines;
    std::istringstream in(ReadBytes(path));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The bill of one owner with `calls` more call lines, each of its own number.
std::string LargeBill(const ScratchDir& dir, const std::string& name, int calls)
{
    const std::vector<std::string> lines = ReadLinesOf(std::string(VOSTREL_TEST_DATA) + "/bills/one-owner.txt");
    std::string text;
    for (const std::string& line : lines) {
        if (line.rfind("05.01.2009", 0) == 0)
            for (int k = 0; k < calls; ++k) {
                char call[96];
                std::snprintf(call, sizeof call,
                              "%02d.01.2009 %02d:%02d:%02d  912%07d  G   1   65  2   3.00  0.00 3.00\n",
                              1 + k % 28, k / 3600 % 24, k / 60 % 60, k % 60, k);
                text += call;
            }
        text += line + "\n";
    }
    const std::string path = dir.File(name);
    WriteBytes(path, text);
    return path;
}

// The table as the program finds it at its next start; the component's active rows.
struct Reopened {
    bool opened = false;
    std::string error;
    int64_t count = 0;
    std::vector<std::string> rows; // "R hex|hex..." in physical order
    int64_t pastCount = 0;         // whole records found past the count
    std::string pastFile;          // the table they went to
};

// `readOnly`: the file as it is, nothing repaired or written.
Reopened Reopen(const ScratchDir& dir, bool readOnly = false)
{
    Reopened r;
    TDbf t;
    DefineRecordTable(t, dir);
    t.SetReadOnly(readOnly);
    t.SetExclusive(!readOnly);
    if (!readOnly)
        t.SetOpenMode(TDbfOpenMode::omAutoCreate);
    try {
        t.UpdateIndexDefs();
        t.Open();
        r.opened = true;
        r.count = t.RecordCount();
        r.pastCount = t.RecordsPastCount();
        r.pastFile = t.RecordsPastCountFile();
        t.SetIndexName("");
        for (t.First(); !t.Eof(); t.Next()) {
            std::string line = "R ";
            for (int i = 0; i < t.FieldCount(); ++i) {
                if (i)
                    line += "|";
                line += Hex(t.FieldView(i));
            }
            r.rows.push_back(line);
        }
        t.Close();
    } catch (const EDbfError& e) {
        r.error = e.what();
    }
    return r;
}

uint32_t HeaderCount(const std::string& bytes)
{
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[4]) | static_cast<unsigned char>(bytes[5]) << 8
                                 | static_cast<unsigned char>(bytes[6]) << 16
                                 | static_cast<uint32_t>(static_cast<unsigned char>(bytes[7])) << 24);
}

std::string Records(const std::string& bytes, uint32_t count)
{
    return bytes.substr(kHeader, count * kRecord);
}

// The file after a reopen: whole records, as many as one of the command ends left, each equal
// to the record a run without a kill wrote there (`alternative`, when given, is another
// acceptable image of the records, e.g. before a delete), then the end marker. What a killed
// command wrote after them stays behind the marker.
void ExpectWholeCommands(const std::string& dbf, const std::vector<uint32_t>& ends, const std::string& reference,
                         const std::string& alternative, const std::string& trial)
{
    const std::string bytes = ReadBytes(dbf);
    ASSERT_GE(bytes.size(), kHeader + 1) << trial;
    const uint32_t count = HeaderCount(bytes);
    EXPECT_NE(std::find(ends.begin(), ends.end(), count), ends.end()) << trial << ": count " << count;
    ASSERT_GE(bytes.size(), kHeader + count * kRecord + 1) << trial;
    EXPECT_EQ(bytes[kHeader + count * kRecord], '\x1a') << trial;
    const std::string records = Records(bytes, count);
    const bool asReference = records == Records(reference, count);
    const bool asAlternative = !alternative.empty() && records == Records(alternative, count);
    EXPECT_TRUE(asReference || asAlternative) << trial << ": a record differs from the one written without a kill";
}

// The names of the folder's files that a write's temporary would have.
std::vector<std::string> Temporaries(const ScratchDir& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Dir()))
        if (entry.path().filename().string().find(".tmp") != std::string::npos)
            names.push_back(entry.path().filename().string());
    return names;
}

} // namespace

// The command returned, then the program was killed: the next start finds every record.
TEST(CrashDurability, RecordsOfAReturnedImportSurviveAKill)
{
    for (const char* bill : {"one-owner.txt", "two-owners-roaming.txt", "bill.html"}) {
        const std::string path = std::string(VOSTREL_TEST_DATA) + "/bills/" + bill;
        ScratchDir reference, killed;
        const std::vector<uint32_t> counts = RunToEnd(reference.Dir(), {"import:" + path, "import:" + path});
        ASSERT_EQ(counts.size(), 2u) << bill;
        ASSERT_GT(counts[0], 0u) << bill;
        {
            Driver driver(killed.Dir(), "hold", {"import:" + path, "import:" + path});
            EXPECT_EQ(driver.Line(), "open");
            EXPECT_EQ(driver.Line(), "done 1 " + std::to_string(counts[0]));
            EXPECT_EQ(driver.Line(), "done 2 " + std::to_string(counts[1]));
            driver.Kill();
            EXPECT_EQ(WTERMSIG(driver.Wait()), SIGKILL);
        }
        const Reopened after = Reopen(killed);
        ASSERT_TRUE(after.opened) << bill << ": " << after.error;
        EXPECT_EQ(after.count, counts[1]) << bill;
        EXPECT_EQ(after.rows, Reopen(reference).rows) << bill;
    }
}

// Killed at random moments of a large import: the table opens every time, its count is that
// of the whole records in the file, and each of them is the record the import wrote there.
TEST(CrashDurability, KilledAtRandomMomentsOfALargeImport)
{
    ScratchDir bills, reference;
    const std::string bill = LargeBill(bills, "large.txt", 20000);
    const std::vector<std::string> commands = {"import:" + bill, "import:" + bill};
    const auto start = std::chrono::steady_clock::now();
    std::vector<uint32_t> ends =
        RunToEnd(reference.Dir(), commands, {{"SKIP_SYNC", "1"}, {"LD_PRELOAD", Preload()}});
    const auto took =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    ASSERT_EQ(ends.size(), 2u);
    ASSERT_GT(ends[0], 20000u);
    ends.insert(ends.begin(), 0);
    const std::string referenceBytes = ReadBytes(reference.File("Vostrel.dbf"));

    const unsigned seed = std::random_device{}();
    std::mt19937 rng(seed);
    // One moment in each of as many equal spans of the import, so a few trials still reach
    // its start, its middle and its end.
    const int trials = kSampleKills ? 8 : 20;
    for (int trial = 0; trial < trials; ++trial) {
        ScratchDir dir;
        const auto span = took.count() / trials + 1;
        const auto delay = std::chrono::microseconds(trial * span + static_cast<long long>(rng() % span));
        {
            Driver driver(dir.Dir(), "close", commands, {{"SKIP_SYNC", "1"}, {"LD_PRELOAD", Preload()}});
            ASSERT_EQ(driver.Line(), "open");
            std::this_thread::sleep_for(delay);
            driver.Kill();
            driver.Wait();
        }
        const std::string name = "trial " + std::to_string(trial) + " (seed " + std::to_string(seed) + ", "
            + std::to_string(delay.count()) + " us)";
        const Reopened after = Reopen(dir);
        ASSERT_TRUE(after.opened) << name << ": " << after.error;
        ExpectWholeCommands(dir.File("Vostrel.dbf"), ends, referenceBytes, "", name);
        EXPECT_EQ(static_cast<std::size_t>(after.count), after.rows.size()) << name;
    }
}

namespace {

// dbfread's records ("R"/"D" lines) of a table; it reads up to the end marker.
std::vector<std::string> DbfreadRecords(const std::string& dbf)
{
    std::vector<std::string> records;
    for (const std::string& line : DbfreadDump(dbf))
        if (line.rfind("R ", 0) == 0 || line.rfind("D ", 0) == 0)
            records.push_back(line);
    return records;
}

std::vector<std::string> ActiveLines(const std::vector<std::string>& lines)
{
    std::vector<std::string> active;
    for (const std::string& line : lines)
        if (line.rfind("R ", 0) == 0)
            active.push_back(line);
    return active;
}

} // namespace

// Killed at each write of a session in turn (and with half of that write done): the file as
// the kill left it, and again after the next open, shows the same records to our component,
// dbfread (which reads up to the end marker) and XBase (which goes by the count), all whole,
// all of the commands that had returned. The one kill allowed to differ before the open is
// the one between the commit's header count and the first new record's deletion flag (still
// the end marker there, so dbfread ends the table before the command's records); the open
// repairs it.
TEST(CrashDurability, EveryReaderAgreesAfterAKillAtAnyWrite)
{
    ScratchDir bills, reference;
    const std::string bill = LargeBill(bills, "middle.txt", 1000);
    const std::string small = std::string(VOSTREL_TEST_DATA) + "/bills/one-owner.txt";
    const std::vector<std::string> commands = {"import:" + bill, "import:" + small, "delete:2"};
    const std::string log = bills.File("writes.log");
    std::vector<uint32_t> ends =
        RunToEnd(reference.Dir(), commands, {{"WRITE_LOG", log}, {"LD_PRELOAD", Preload()}});
    ASSERT_EQ(ends.size(), 3u);
    ends.insert(ends.begin(), 0);
    const std::string finalBytes = ReadBytes(reference.File("Vostrel.dbf"));
    std::string beforeDelete = finalBytes;
    ASSERT_EQ(beforeDelete[kHeader + kRecord], '*');
    beforeDelete[kHeader + kRecord] = ' ';

    std::vector<std::string> ops; // the counted calls, in order
    std::vector<std::size_t> opBytes;
    std::vector<int> opCommits; // the commit syncs before each call
    int syncs = 0, countWrites = 0;
    std::string previous;
    std::size_t previousBytes = 0;
    bool afterFlag = false;
    std::vector<std::size_t> flagWrites; // calls that put a command's first flag over the old marker
    for (const std::string& line : ReadLinesOf(log)) {
        std::istringstream in(line);
        long n;
        std::string op;
        std::size_t bytes = 0;
        in >> n >> op >> bytes;
        if (op == "fdatasync") {
            ++syncs;
        } else if (op != "fsync") {
            ops.push_back(op);
            opBytes.push_back(bytes);
            opCommits.push_back(syncs);
        }
        // The header's date and count come only after the records they name are synced; a
        // file gets its name only after its bytes are synced.
        if (op == "pwrite" && bytes == 7) {
            ++countWrites;
            EXPECT_EQ(previous, "fdatasync") << line;
        }
        // Right after the count: the first new record's flag, then the sync that ends the command.
        if (afterFlag) {
            EXPECT_EQ(op, "fdatasync") << line;
        }
        afterFlag = false;
        if (previous == "pwrite" && previousBytes == 7) {
            EXPECT_EQ(op, "pwrite") << line;
            EXPECT_EQ(bytes, 1u) << line;
            flagWrites.push_back(ops.size());
            afterFlag = true;
        }
        if (op == "rename" || op == "link") {
            EXPECT_EQ(previous, "fsync") << line;
        }
        previous = op;
        previousBytes = bytes;
    }
    // Two syncs for an import (records, then the count naming them), one for a delete;
    // none for each record or batch.
    EXPECT_EQ(syncs, 5);
    EXPECT_EQ(countWrites, 2);
    EXPECT_EQ(flagWrites.size(), 2u);
    ASSERT_GT(ops.size(), 10u);

    // A kind of kill point: the call, its role in a commit (the count, the flag after it), the
    // commit it leads to, and the kill mode. Sampled, each kind is tried at one of its points.
    const unsigned seed = std::random_device{}();
    std::mt19937 rng(seed);
    std::map<std::string, std::vector<std::size_t>> kinds;
    for (std::size_t n = 1; n <= ops.size(); ++n) {
        const bool flag = std::find(flagWrites.begin(), flagWrites.end(), n) != flagWrites.end();
        const bool count = ops[n - 1] == "pwrite" && opBytes[n - 1] == 7;
        kinds[ops[n - 1] + (count ? " count" : "") + (flag ? " flag" : "") + " commit "
              + std::to_string(opCommits[n - 1])]
            .push_back(n);
    }
    std::map<std::string, std::size_t> chosen; // kind and mode -> the point tried
    for (const auto& [kind, points] : kinds)
        for (const char* mode : {"half", "before"})
            chosen[kind + " " + mode] = kSampleKills ? points[rng() % points.size()] : 0;
    std::size_t kindsTried = 0;

    int betweenCountAndFlagKills = 0;
    for (std::size_t n = 1; n <= ops.size(); ++n) {
        const bool isWrite = ops[n - 1] == "write" || ops[n - 1] == "pwrite";
        for (const char* mode : {"half", "before"}) {
            if (!isWrite && std::string(mode) == "half")
                continue;
            if (kSampleKills) {
                const auto kind = std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) {
                    return std::find(k.second.begin(), k.second.end(), n) != k.second.end();
                });
                if (chosen[kind->first + " " + mode] != n)
                    continue;
                ++kindsTried;
            }
            const std::string trial = "kill at call " + std::to_string(n) + " (" + ops[n - 1] + ", " + mode + ")";
            ScratchDir dir;
            {
                Driver driver(dir.Dir(), "close", commands,
                              {{"KILL_AT_WRITE", std::to_string(n)},
                               {"KILL_MODE", mode},
                               {"SKIP_SYNC", "1"},
                               {"LD_PRELOAD", Preload()}});
                const int status = driver.Wait();
                ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << trial;
            }
            // The file as the kill left it, before anything opens it for writing.
            if (fs::exists(dir.File("Vostrel.dbf"))) {
                const bool betweenCountAndFlag =
                    std::find(flagWrites.begin(), flagWrites.end(), n) != flagWrites.end();
                const std::vector<std::string> dbfread = DbfreadRecords(dir.File("Vostrel.dbf"));
                int xbaseStatus = 0;
                const std::vector<std::string> xbase = XBaseDump(dir.File("Vostrel.dbf"), &xbaseStatus);
                const Reopened asLeft = Reopen(dir, true);
                ASSERT_TRUE(asLeft.opened) << trial << " (read-only): " << asLeft.error;
                if (betweenCountAndFlag) {
                    // The count names the command's records, the first of them still flagged with the
                    // marker: dbfread ends the table before them, XBase refuses that record, our
                    // component lists them all.
                    EXPECT_NE(xbaseStatus, 0) << trial << " (as left)";
                    EXPECT_LT(dbfread.size(), asLeft.rows.size()) << trial << " (as left)";
                    EXPECT_TRUE(std::equal(dbfread.begin(), dbfread.end(), asLeft.rows.begin()))
                        << trial << " (as left)";
                    ++betweenCountAndFlagKills;
                } else {
                    EXPECT_EQ(xbaseStatus, 0) << trial << " (as left): " << (xbase.empty() ? "" : xbase[0]);
                    EXPECT_EQ(dbfread, xbase) << trial << " (as left)";
                    EXPECT_EQ(asLeft.rows, ActiveLines(xbase)) << trial << " (as left)";
                    EXPECT_EQ(static_cast<std::size_t>(asLeft.count), xbase.size()) << trial << " (as left)";
                }
            }
            const Reopened after = Reopen(dir);
            ASSERT_TRUE(after.opened) << trial << ": " << after.error;
            ExpectWholeCommands(dir.File("Vostrel.dbf"), ends, finalBytes, beforeDelete, trial);
            // What the killed write of a file left beside it is gone once the table is held again.
            EXPECT_EQ(Temporaries(dir), std::vector<std::string>{}) << trial;

            std::vector<std::string> dbfread;
            for (const std::string& line : DbfreadDump(dir.File("Vostrel.dbf")))
                if (line.rfind("R ", 0) == 0 || line.rfind("D ", 0) == 0)
                    dbfread.push_back(line);
            const std::vector<std::string> xbase = XBaseDump(dir.File("Vostrel.dbf"));
            EXPECT_EQ(dbfread, xbase) << trial;
            std::vector<std::string> active;
            for (const std::string& line : xbase)
                if (line.rfind("R ", 0) == 0)
                    active.push_back(line);
            EXPECT_EQ(after.rows, active) << trial;
            EXPECT_EQ(static_cast<std::size_t>(after.count), xbase.size()) << trial;
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
    // Each import's commit has that one point, killed before and in the middle of its write.
    EXPECT_EQ(betweenCountAndFlagKills, 4);
    if (kSampleKills) {
        std::size_t kindsWithMode = 0;
        for (const auto& [kind, points] : kinds)
            kindsWithMode += kind.rfind("write", 0) == 0 || kind.rfind("pwrite", 0) == 0 ? 2 : 1;
        EXPECT_EQ(kindsTried, kindsWithMode) << "seed " << seed;
    }
}

namespace {

// The file names of a folder other than the index's temporaries, with "@" after a link.
std::vector<std::string> FolderNames(const ScratchDir& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Dir())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("Vostrel.mdx.tmp", 0) == 0)
            continue;
        names.push_back(name + (entry.is_symlink() ? "@" : ""));
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// The index re-creation killed at each of its writes, and with each of its writes failing in
// turn, over every state of the index it may meet: the table file keeps its name and its bytes
// through all of them, nothing else takes a table's name, and the next open finds every record.
TEST(CrashDurability, IndexReCreationKeepsTheTableFileAtEveryKillAndFailure)
{
    ScratchDir bills, reference;
    const std::string bill = LargeBill(bills, "middle.txt", 100);
    const std::vector<uint32_t> counts = RunToEnd(reference.Dir(), {"import:" + bill});
    ASSERT_EQ(counts.size(), 1u);
    const std::string table = ReadBytes(reference.File("Vostrel.dbf"));
    const std::string index = ReadBytes(reference.File("Vostrel.mdx"));
    const std::vector<std::string> rows = Reopen(reference).rows;
    ASSERT_EQ(rows.size(), counts[0]);

    const struct {
        const char* name;
        void (*make)(const ScratchDir& dir, const std::string& index);
    } states[] = {
        {"no index", [](const ScratchDir&, const std::string&) {}},
        {"broken index",
         [](const ScratchDir& d, const std::string& i) {
             WriteBytes(d.File("Vostrel.mdx"), std::string(i.size(), 'z'));
         }},
        {"dangling index link",
         [](const ScratchDir& d, const std::string&) {
             fs::create_symlink("no-such-folder/Vostrel.mdx", d.File("Vostrel.mdx"));
         }},
    };
    for (const auto& state : states) {
        const auto prepare = [&](const ScratchDir& dir) {
            WriteBytes(dir.File("Vostrel.dbf"), table);
            state.make(dir, index);
        };
        const bool link = std::string(state.name) == "dangling index link";
        // The calls of a whole re-creation, then each of them killed or failing.
        std::vector<std::string> ops;
        {
            ScratchDir dir, logDir;
            prepare(dir);
            const std::string log = logDir.File("writes.log");
            RunToEnd(dir.Dir(), {"reindex"}, {{"WRITE_LOG", log}, {"LD_PRELOAD", Preload()}});
            for (const std::string& line : ReadLinesOf(log)) {
                std::istringstream in(line);
                long n;
                std::string op;
                in >> n >> op;
                if (op != "fdatasync" && op != "fsync")
                    ops.push_back(op);
            }
            // When nothing fails: the table file as it was, the new index beside it.
            EXPECT_TRUE(ReadBytes(dir.File("Vostrel.dbf")) == table) << state.name;
            EXPECT_EQ(FolderNames(dir),
                      (std::vector<std::string>{"Vostrel.dbf", link ? "Vostrel.mdx@" : "Vostrel.mdx"}))
                << state.name;
            if (!link) {
                EXPECT_TRUE(ReadBytes(dir.File("Vostrel.mdx")) == index) << state.name;
            }
        }
        // A written index is at least its temporary's bytes and the rename that names it.
        if (!link) {
            EXPECT_GE(ops.size(), 2u) << state.name;
        }
        for (std::size_t n = 1; n <= ops.size(); ++n) {
            for (const char* how : {"kill half", "kill before", "fail"}) {
                const bool write = ops[n - 1] == "write" || ops[n - 1] == "pwrite";
                if (std::string(how) == "kill half" && !write)
                    continue;
                const std::string trial = std::string(state.name) + ", " + how + " at call " + std::to_string(n)
                    + " (" + ops[n - 1] + ")";
                ScratchDir dir;
                prepare(dir);
                std::vector<Env> env = {{"SKIP_SYNC", "1"}, {"LD_PRELOAD", Preload()}};
                if (std::string(how) == "fail") {
                    env.push_back({"FAIL_AT_WRITE", std::to_string(n)});
                } else {
                    env.push_back({"KILL_AT_WRITE", std::to_string(n)});
                    env.push_back({"KILL_MODE", std::string(how) == "kill half" ? "half" : "before"});
                }
                {
                    Driver driver(dir.Dir(), "close", {"reindex"}, env);
                    driver.Wait();
                }
                EXPECT_TRUE(ReadBytes(dir.File("Vostrel.dbf")) == table) << trial << ": the table file changed";
                for (const std::string& name : FolderNames(dir))
                    EXPECT_TRUE(name == "Vostrel.dbf" || name.rfind("Vostrel.mdx", 0) == 0)
                        << trial << ": " << name;
                const Reopened after = Reopen(dir);
                ASSERT_TRUE(after.opened) << trial << ": " << after.error;
                EXPECT_EQ(after.rows, rows) << trial;
            }
        }
    }
}

// A command that appends and deletes its first new record, killed in its commit. Between the
// count and that record's flag: the open gives it the flag the commit would have written.
// Before the count: the first open puts the command's records, that one deleted, in a table of
// their own and cuts them off the table; the next open finds none.
TEST(CrashDurability, AKilledCommitKeepsTheDeletionOfItsFirstNewRecord)
{
    ScratchDir bills, reference, referenceFirst;
    const std::string bill = std::string(VOSTREL_TEST_DATA) + "/bills/one-owner.txt";
    const std::vector<std::string> commands = {"import:" + bill, "import-delete-first:" + bill};
    const std::string log = bills.File("writes.log");
    const std::vector<uint32_t> ends =
        RunToEnd(reference.Dir(), commands, {{"WRITE_LOG", log}, {"LD_PRELOAD", Preload()}});
    ASSERT_EQ(ends.size(), 2u);
    ASSERT_GT(ends[1], ends[0] + 1);
    const std::string finalBytes = ReadBytes(reference.File("Vostrel.dbf"));
    ASSERT_EQ(finalBytes[kHeader + ends[0] * kRecord], '*');
    const std::vector<std::string> finalRows = Reopen(reference).rows;
    ASSERT_EQ(finalRows.size(), ends[1] - 1);
    RunToEnd(referenceFirst.Dir(), {commands[0]});
    const std::vector<std::string> firstRows = Reopen(referenceFirst).rows;

    // The second commit's count (7 bytes) and the flag write right after it.
    std::vector<long> countCalls;
    long counted = 0;
    for (const std::string& line : ReadLinesOf(log)) {
        std::istringstream in(line);
        long n;
        std::string op;
        std::size_t bytes = 0;
        in >> n >> op >> bytes;
        if (op == "fdatasync" || op == "fsync")
            continue;
        ++counted;
        if (op == "pwrite" && bytes == 7)
            countCalls.push_back(counted);
    }
    ASSERT_EQ(countCalls.size(), 2u);
    std::vector<int> widths;
    for (const auto& field : RecordFields())
        widths.push_back(field.second);
    const std::string commandRecords =
        finalBytes.substr(kHeader + ends[0] * kRecord, (ends[1] - ends[0]) * kRecord);

    for (const bool beforeCount : {false, true}) {
        for (const char* mode : {"before", "half"}) {
            const std::string trial =
                std::string(beforeCount ? "before the count" : "between count and flag") + " (" + mode + ")";
            ScratchDir dir;
            {
                Driver driver(dir.Dir(), "close", commands,
                              {{"KILL_AT_WRITE", std::to_string(countCalls[1] + (beforeCount ? 0 : 1))},
                               {"KILL_MODE", mode},
                               {"SKIP_SYNC", "1"},
                               {"LD_PRELOAD", Preload()}});
                const int status = driver.Wait();
                ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << trial;
            }
            const std::string dbf = dir.File("Vostrel.dbf");
            const std::string left = ReadBytes(dbf);
            const uint32_t count = beforeCount ? ends[0] : ends[1];
            ASSERT_EQ(HeaderCount(left), count) << trial;
            // Read-only, as the kill left it: the same records as after the open.
            EXPECT_EQ(Reopen(dir, true).rows, beforeCount ? firstRows : finalRows) << trial;

            const Reopened first = Reopen(dir);
            ASSERT_TRUE(first.opened) << trial << ": " << first.error;
            EXPECT_EQ(first.count, count) << trial;
            EXPECT_EQ(first.rows, beforeCount ? firstRows : finalRows) << trial;
            const std::string opened = ReadBytes(dbf);
            EXPECT_EQ(Records(opened, count), Records(finalBytes, count)) << trial;
            EXPECT_EQ(DbfreadRecords(dbf), XBaseDump(dbf)) << trial;
            if (beforeCount) {
                // The bytes past the count, but for the flag the commit had not yet written.
                const std::string past = left.substr(kHeader + count * kRecord, commandRecords.size());
                EXPECT_EQ(past.substr(1), commandRecords.substr(1)) << trial;
                EXPECT_EQ(first.pastCount, ends[1] - ends[0]) << trial;
                ASSERT_FALSE(first.pastFile.empty()) << trial;
                EXPECT_EQ(DbfreadRecords(first.pastFile), RecordLines(commandRecords, widths)) << trial;
                EXPECT_EQ(XBaseDump(first.pastFile), RecordLines(commandRecords, widths)) << trial;
                EXPECT_EQ(opened.size(), kHeader + count * kRecord + 1) << trial;
            } else {
                EXPECT_EQ(first.pastCount, 0) << trial;
            }
            const Reopened second = Reopen(dir);
            EXPECT_EQ(second.pastCount, 0) << trial;
            EXPECT_EQ(second.pastFile, "") << trial;
            EXPECT_EQ(second.rows, first.rows) << trial;
            EXPECT_EQ(ReadBytes(dbf), opened) << trial;
        }
    }
}

namespace {

struct CountedCall {
    std::string op;
    std::size_t bytes = 0;
};

// The calls of a session's write log that change files, in order.
std::vector<CountedCall> CountedCalls(const std::string& log)
{
    std::vector<CountedCall> calls;
    for (const std::string& line : ReadLinesOf(log)) {
        std::istringstream in(line);
        long n;
        CountedCall call;
        in >> n >> call.op >> call.bytes;
        if (call.op != "fdatasync" && call.op != "fsync")
            calls.push_back(call);
    }
    return calls;
}

// The 1-based number of the last header count write (date and count, 7 bytes) among `calls`.
std::size_t LastCountWrite(const std::vector<CountedCall>& calls)
{
    for (std::size_t n = calls.size(); n > 0; --n)
        if (calls[n - 1].op == "pwrite" && calls[n - 1].bytes == 7)
            return n;
    return 0;
}

void CopyTable(const ScratchDir& from, const ScratchDir& to)
{
    for (const char* name : {"Vostrel.dbf", "Vostrel.mdx"})
        if (fs::exists(from.File(name)))
            fs::copy_file(from.File(name), to.File(name), fs::copy_options::overwrite_existing);
}

// Runs `commands` on the table in `dir` and kills the session at the `after`-th call after the
// header count write of its last command (0: the count write), before anything of that call is
// written.
void KillAtTheCount(const ScratchDir& dir, const std::vector<std::string>& commands, std::size_t after)
{
    ScratchDir probe, logs;
    CopyTable(dir, probe);
    RunToEnd(probe.Dir(), commands, {{"WRITE_LOG", logs.File("writes.log")}, {"LD_PRELOAD", Preload()}});
    const std::size_t count = LastCountWrite(CountedCalls(logs.File("writes.log")));
    ASSERT_GT(count, 0u);
    Driver driver(dir.Dir(), "close", commands,
                  {{"KILL_AT_WRITE", std::to_string(count + after)},
                   {"KILL_MODE", "before"},
                   {"SKIP_SYNC", "1"},
                   {"LD_PRELOAD", Preload()}});
    const int status = driver.Wait();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

// Killed at the header count write of its last command: that command's records stay past the
// count.
void KillBeforeTheCount(const ScratchDir& dir, const std::vector<std::string>& commands)
{
    KillAtTheCount(dir, commands, 0);
}

} // namespace

// A command whose first new record ends deleted or not, killed at each of its writes (whole,
// and with half of the write done): beside records past the count that could not be moved
// (their table cannot be written, as on a full disk or in a folder that may not be written),
// with and without a deleted first record among them, and with a deletion followed by two
// more batches of records. The next start shows the table as it was before the command or
// as a run without the kill left it, to our component (also read-only, as the kill left it),
// dbfread and XBase alike. Killed before the count names them, the command's records go to a
// table of their own, the first with the flag the command had given it.
TEST(CrashDurability, TheFirstNewRecordKeepsItsFlagAtEveryKill)
{
    ScratchDir bills;
    const std::string small = std::string(VOSTREL_TEST_DATA) + "/bills/one-owner.txt";
    const std::string stale = LargeBill(bills, "stale.txt", 20);
    const std::string large = LargeBill(bills, "large.txt", 1700); // two more batches and a rest
    const struct {
        const char* name;
        std::function<void(const ScratchDir&)> prepare;
        std::vector<std::string> command;
        bool deletesFirst; // the command deletes its first new record
        bool cannotMove;   // records past the count that cannot be moved
    } cases[] = {
        {"records past the count that could not be moved, the first of them deleted",
         [&](const ScratchDir& d) {
             RunToEnd(d.Dir(), {"import:" + small});
             KillBeforeTheCount(d, {"import-delete-first:" + stale});
         },
         {"import:" + small},
         false,
         true},
        {"records past the count that could not be moved, none deleted; the command deletes its first",
         [&](const ScratchDir& d) {
             RunToEnd(d.Dir(), {"import:" + small});
             KillBeforeTheCount(d, {"import:" + stale});
         },
         {"import-delete-first:" + small},
         true,
         true},
        {"a deletion followed by two more batches",
         [&](const ScratchDir& d) { RunToEnd(d.Dir(), {"import:" + small}); },
         {"import-delete-first-import:" + small + "," + large},
         true,
         false},
    };
    const auto inRecords = [](const std::vector<std::string>& lines) {
        std::vector<std::string> records;
        for (const std::string& line : lines)
            if (line.rfind("R ", 0) == 0 || line.rfind("D ", 0) == 0)
                records.push_back(line);
        return records;
    };
    for (const auto& c : cases) {
        ScratchDir prepared;
        c.prepare(prepared);
        if (::testing::Test::HasFatalFailure())
            return;
        std::vector<Env> env = {{"LD_PRELOAD", Preload()}};
        if (c.cannotMove)
            env.push_back({"FAIL_WRITES_TO", "-past-"});

        // The table before the command, and after it when nothing kills it.
        ScratchDir beforeDir, reference, logs;
        CopyTable(prepared, beforeDir);
        CopyTable(prepared, reference);
        std::vector<Env> logged = env;
        logged.push_back({"WRITE_LOG", logs.File("writes.log")});
        RunToEnd(reference.Dir(), c.command, logged);
        const std::vector<CountedCall> calls = CountedCalls(logs.File("writes.log"));
        const std::string done = ReadBytes(reference.File("Vostrel.dbf"));
        const uint32_t doneCount = HeaderCount(done);
        if (c.cannotMove) {
            // The records past the count are still there: the command was beside them.
            EXPECT_GT(done.size(), kHeader + (doneCount + 1) * kRecord) << c.name;
        } else {
            // Nothing stays behind the end marker.
            EXPECT_EQ(done.size(), kHeader + doneCount * kRecord + 1) << c.name;
        }
        // The header is the standard one again: its reserved bytes are all zero.
        EXPECT_EQ(Hex(done.substr(12, 16)), std::string(32, '0')) << c.name;
        EXPECT_EQ(Hex(done.substr(30, 2)), "0000") << c.name;
        EXPECT_EQ(done[kHeader + doneCount * kRecord], '\x1a') << c.name;
        const Reopened before = Reopen(beforeDir);
        const Reopened after = Reopen(reference);
        ASSERT_TRUE(before.opened && after.opened) << c.name;
        const std::vector<std::string> beforeRecords = inRecords(DbfreadDump(beforeDir.File("Vostrel.dbf")));
        const std::vector<std::string> afterRecords = inRecords(DbfreadDump(reference.File("Vostrel.dbf")));
        ASSERT_NE(before.rows, after.rows) << c.name;
        const std::size_t countAt = LastCountWrite(calls);
        ASSERT_GT(countAt, 0u) << c.name;
        // From here on the command's deletion is done (when it makes one) and its records stay
        // past the count: the commit's count write, or the second batch of the third case.
        std::size_t settledFrom = countAt;
        for (std::size_t n = 1; n <= calls.size() && !c.cannotMove; ++n)
            if (calls[n - 1].op == "pwrite" && calls[n - 1].bytes > 200000) {
                settledFrom = n;
                break;
            }
        ASSERT_TRUE(c.cannotMove || settledFrom < countAt) << c.name;

        // Sampled, each kind of call is killed at one of its points: the count, the flag after
        // it, a batch of records, and every other kind of call.
        std::map<std::string, std::vector<std::size_t>> kinds;
        for (std::size_t n = 1; n <= calls.size(); ++n) {
            const CountedCall& call = calls[n - 1];
            kinds[n == countAt              ? "count"
                      : n == countAt + 1    ? "flag"
                      : call.bytes > 200000 ? "batch"
                                            : call.op]
                .push_back(n);
        }
        const unsigned seed = std::random_device{}();
        std::mt19937 rng(seed);
        std::set<std::pair<std::size_t, std::string>> chosen; // call and mode
        for (const auto& [kind, points] : kinds)
            for (const char* mode : {"half", "before"})
                chosen.insert({points[rng() % points.size()], mode});

        // Each trial's table after the next start, read by the other readers all at once.
        std::vector<std::unique_ptr<ScratchDir>> dirs;
        std::vector<std::string> trials, tables;
        std::vector<bool> wholes;
        for (std::size_t n = 1; n <= calls.size(); ++n) {
            const bool write = calls[n - 1].op == "write" || calls[n - 1].op == "pwrite";
            for (const char* mode : {"half", "before"}) {
                if (!write && std::string(mode) == "half")
                    continue;
                if (kSampleKills && chosen.count({n, mode}) == 0)
                    continue;
                const std::string trial = std::string(c.name) + ": kill at call " + std::to_string(n) + " ("
                    + calls[n - 1].op + " " + std::to_string(calls[n - 1].bytes) + ", " + mode + "; seed "
                    + std::to_string(seed) + ")";
                dirs.push_back(std::make_unique<ScratchDir>());
                const ScratchDir& dir = *dirs.back();
                CopyTable(prepared, dir);
                {
                    std::vector<Env> killed = env;
                    killed.push_back({"KILL_AT_WRITE", std::to_string(n)});
                    killed.push_back({"KILL_MODE", mode});
                    killed.push_back({"SKIP_SYNC", "1"});
                    Driver driver(dir.Dir(), "close", c.command, killed);
                    const int status = driver.Wait();
                    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << trial;
                }
                const Reopened asLeft = Reopen(dir, true);
                ASSERT_TRUE(asLeft.opened) << trial << " (read-only): " << asLeft.error;
                EXPECT_TRUE(asLeft.rows == before.rows || asLeft.rows == after.rows) << trial << " (read-only)";

                const Reopened next = Reopen(dir);
                ASSERT_TRUE(next.opened) << trial << ": " << next.error;
                const bool whole = next.rows == after.rows;
                EXPECT_TRUE(whole || next.rows == before.rows) << trial;
                trials.push_back(trial);
                tables.push_back(dir.File("Vostrel.dbf"));
                wholes.push_back(whole);
                if (!whole && n >= settledFrom) {
                    EXPECT_NE(next.pastFile, "") << trial;
                    if (!next.pastFile.empty()) {
                        EXPECT_EQ(ReadBytes(next.pastFile)[kHeader], c.deletesFirst ? '*' : ' ') << trial;
                    }
                }
                if (::testing::Test::HasFatalFailure())
                    return;
            }
        }
        const std::vector<std::vector<std::string>> dbfread = DbfreadDumps(tables);
        const std::vector<std::vector<std::string>> xbase = XBaseDumps(tables);
        for (std::size_t i = 0; i < tables.size(); ++i) {
            EXPECT_EQ(inRecords(dbfread[i]), wholes[i] ? afterRecords : beforeRecords) << trials[i];
            EXPECT_EQ(xbase[i], wholes[i] ? afterRecords : beforeRecords) << trials[i];
        }
    }
}

namespace {

// A call of a session's write log, with the file it went to.
struct LoggedCall {
    std::string op;
    std::size_t bytes = 0;
    long long offset = -1;
    std::string data; // hex of a write of at most 8 bytes, else "-"
    std::string file;
};

std::vector<LoggedCall> LoggedCalls(const std::string& log)
{
    std::vector<LoggedCall> calls;
    for (const std::string& line : ReadLinesOf(log)) {
        std::istringstream in(line);
        long n;
        LoggedCall call;
        in >> n >> call.op >> call.bytes >> call.offset >> call.data;
        std::getline(in >> std::ws, call.file);
        calls.push_back(call);
    }
    return calls;
}

bool IsSync(const LoggedCall& call)
{
    return call.op == "fdatasync" || call.op == "fsync";
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

// While a command's first new record is deleted and its flag is still the end marker, the
// header's note (bytes 20-24) tells of the deletion. A power loss keeps any of the writes not
// yet synced: the note may go only once what gives the record its flag is on disk, or the
// deleted record comes back. Seen in the order of the session's writes and syncs: at the
// commit (the flag over the marker), at the open after a kill between the count and the flag
// (the flag the commit would have written), and at the open after a kill before the count
// (the record's copy beside the table, and the cut of the table).
TEST(CrashDurability, TheDeletionNoteGoesOnlyAfterWhatItGuardsIsSynced)
{
    const std::string small = std::string(VOSTREL_TEST_DATA) + "/bills/one-owner.txt";
    const std::vector<std::string> commands = {"import:" + small, "import-delete-first:" + small};
    const struct {
        const char* name;
        std::function<void(const ScratchDir&)> prepare;
        std::vector<std::string> logged; // the session whose calls are checked
    } cases[] = {
        {"the commit", [](const ScratchDir&) {}, commands},
        {"the open after a kill between the count and the flag",
         [&](const ScratchDir& d) {
             RunToEnd(d.Dir(), {commands[0]});
             KillAtTheCount(d, {commands[1]}, 1);
         },
         {}},
        {"the open after a kill before the count",
         [&](const ScratchDir& d) {
             RunToEnd(d.Dir(), {commands[0]});
             KillBeforeTheCount(d, {commands[1]});
         },
         {}},
    };
    for (const auto& c : cases) {
        ScratchDir dir, logs;
        c.prepare(dir);
        if (::testing::Test::HasFatalFailure())
            return;
        const std::string table = dir.File("Vostrel.dbf");
        uint32_t noted = 0; // the record the header's note names
        if (fs::exists(table)) {
            const std::string before = ReadBytes(table);
            if (before[24] == '*')
                noted = dbf_detail::GetU32(reinterpret_cast<const unsigned char*>(before.data()) + 20);
        }
        RunToEnd(dir.Dir(), c.logged, {{"WRITE_LOG", logs.File("writes.log")}, {"LD_PRELOAD", Preload()}});
        const std::vector<LoggedCall> calls = LoggedCalls(logs.File("writes.log"));

        int clears = 0;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            const LoggedCall& call = calls[i];
            if (call.file != table || call.op != "pwrite" || call.offset != 20 || call.bytes != 5)
                continue;
            if (EndsWith(call.data, "2a")) {
                noted = static_cast<uint32_t>(std::stoul(call.data.substr(6, 2) + call.data.substr(4, 2)
                                                             + call.data.substr(2, 2) + call.data.substr(0, 2),
                                                         nullptr, 16));
                continue;
            }
            ASSERT_EQ(call.data, "0000000000") << c.name;
            if (noted == 0)
                continue;
            // What gives the noted record its flag: the flag written over its marker; its copy in
            // a table of the records past the count (the record heads the copy's records); the
            // cut of the table file after the copy.
            std::vector<std::size_t> guarded;
            const long long flagAt = static_cast<long long>(kHeader + (noted - 1) * kRecord);
            for (std::size_t k = 0; k < i; ++k) {
                const LoggedCall& w = calls[k];
                const bool flag = w.file == table && w.op == "pwrite" && w.offset == flagAt && w.data == "2a";
                const bool copy = w.file.find("Vostrel-past-") != std::string::npos
                    && (w.op == "write" || w.op == "pwrite") && w.offset <= static_cast<long long>(kHeader)
                    && w.offset + static_cast<long long>(w.bytes) > static_cast<long long>(kHeader);
                const bool cut = w.file == table && w.op == "ftruncate";
                if (flag || copy || cut)
                    guarded.push_back(k);
            }
            ASSERT_FALSE(guarded.empty())
                << c.name << ": the note of record " << noted << " went, and nothing gave that record its flag";
            for (const std::size_t k : guarded) {
                bool synced = false;
                for (std::size_t m = k + 1; m < i && !synced; ++m)
                    synced = IsSync(calls[m]) && calls[m].file == calls[k].file;
                EXPECT_TRUE(synced) << c.name << ": the note of record " << noted << " went (call " << i
                                    << ") before a sync of " << calls[k].op << " " << calls[k].bytes << " at "
                                    << calls[k].offset << " to " << calls[k].file << " (call " << k << ")";
            }
            ++clears;
            noted = 0;
        }
        EXPECT_EQ(clears, 1) << c.name;
        // The note did its work: the deleted record stays deleted.
        const std::string after = ReadBytes(table);
        EXPECT_EQ(Hex(after.substr(20, 5)), "0000000000") << c.name;
    }
}
