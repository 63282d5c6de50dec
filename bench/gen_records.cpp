/*
 * Generates deterministic call records and writes them into a new table for the benchmarks.
 * GenerateCallRecord maps index i to a bill, one owner in one month, and to a place in that bill
 * according to the layout. From that place it takes the call's time, and from a hash of i every
 * other field, so a record depends only on i, count and layout. WriteGeneratedRecordTable creates
 * a table from GeneratedRecordFields and appends count such records; OpenBenchTable reopens it and
 * adds the Owner and DateTime tags.
 */
#include "gen_records.h"

#include "dbf/TDbf.h"

#include <cstdio>
#include <filesystem>

namespace {

// 5 owners times 12 months gives 60 bills.
constexpr std::size_t kOwners = 5;
constexpr std::size_t kMonths = 12;

// A cheap deterministic hash, so record i is the same whatever else is generated.
uint64_t Mix(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// Joins texts (GCC 12 warns falsely on literal + std::string).
template <class... Parts>
std::string Cat(const Parts&... parts)
{
    // The fold appends the parts left to right; each part must be accepted by std::string::append.
    std::string out;
    (out.append(parts), ...);
    return out;
}

std::string Two(unsigned v)
{
    char buf[4];
    // The value is reduced to two digits, so two digits and the NUL always fit in the 4-byte
    // buffer.
    std::snprintf(buf, sizeof buf, "%02u", v % 100);
    return buf;
}

} // namespace

const std::vector<std::pair<std::string, int>>& GeneratedRecordFields()
{
    // The widths add up to 338 bytes, and the table's deletion flag byte makes each record 339
    // bytes. The order must match r[0] to r[11] in GenerateCallRecord.
    static const std::vector<std::pair<std::string, int>> fields = {
        {"Owner", 12}, {"DateTime", 19}, {"Number", 12}, {"Abonent", 100}, {"Code", 30}, {"Type", 30},
        {"Sec", 7},    {"Min", 7},       {"Cost", 7},    {"MTP", 7},       {"All", 7},   {"Roaming", 100}};
    return fields;
}

std::vector<std::string> GenerateCallRecord(std::size_t i, std::size_t count, OwnerLayout layout)
{
    // Windows-1251 names and indications, as the import stores them.
    static const char* names[] = {"",
                                  "",
                                  "\xc8\xe2\xe0\xed \xcf\xe5\xf2\xf0\xee\xe2",
                                  "\xcc\xe0\xf0\xe8\xff",
                                  "\xd0\xe0\xe1\xee\xf2\xe0",
                                  "\xc4\xee\xec"};
    static const char* types[] = {"\xc8\xf1\xf5\xee\xe4\xff\xf9\xe8\xe9", "\xc2\xf5\xee\xe4\xff\xf9\xe8\xe9",
                                  "SMS", "MMS", "GPRS"};
    const std::size_t bills = kOwners * kMonths;
    // The + 1 makes 60 * perBill greater than count, so every bill index stays below 60. For count
    // 1,000,000, perBill is 16667, and in the Grouped layout record 500000 is item 16657 of bill
    // 29.
    const std::size_t perBill = count / bills + 1;
    std::size_t bill, inBill;
    if (layout == OwnerLayout::Grouped) {
        bill = i / perBill;
        inBill = i % perBill;
    } else {
        // Inside a month the owners take turns: record i belongs to owner i % kOwners.
        const std::size_t perMonth = perBill * kOwners;
        const std::size_t inMonth = i % perMonth;
        bill = i / perMonth * kOwners + inMonth % kOwners;
        inBill = inMonth / kOwners;
    }
    const unsigned month = static_cast<unsigned>(bill / kOwners % kMonths) + 1;
    const std::size_t owner = bill % kOwners;
    // Spread the bill's calls evenly over its month, keeping them in time order.
    const uint64_t second = static_cast<uint64_t>(inBill) * (28ULL * 86400) / perBill;
    const uint64_t h = Mix(i);
    const unsigned day = static_cast<unsigned>(second / 86400) + 1;
    const unsigned hour = static_cast<unsigned>(second / 3600 % 24);
    const unsigned minute = static_cast<unsigned>(second / 60 % 60);
    const unsigned sec = static_cast<unsigned>(second % 60);
    // Durations run from 0 to 899 s; minutes are rounded up, so 61 s gives 2 and 0 s gives 0. The
    // cost is two per minute, with its cents taken from other hash bits.
    const unsigned duration = static_cast<unsigned>(h % 900);
    const unsigned minutes = (duration + 59) / 60;
    char cost[16];
    std::snprintf(cost, sizeof cost, "%u.%02u", minutes * 2, static_cast<unsigned>(h >> 20) % 100);

    std::vector<std::string> r(12);
    // Owner 4 gets "79" + "14938268".
    r[0] = Cat("79", std::to_string(10000000 + owner * 1234567));
    r[1] = Cat("2024.", Two(month), ".", Two(day), " ", Two(hour), ":", Two(minute), ":", Two(sec));
    // Only 3000 distinct dialled numbers occur, so each one repeats often.
    r[2] = Cat("79", std::to_string(160000000 + (h >> 8) % 3000));
    // Entries 0 and 1 are empty, so about a third of the records have no Abonent text.
    r[3] = names[(h >> 16) % 6];
    r[4] = std::to_string(1000 + (h >> 24) % 40);
    r[5] = types[(h >> 32) % 5];
    r[6] = std::to_string(duration);
    r[7] = std::to_string(minutes);
    r[8] = cost;
    r[9].assign(1, '0');
    r[10] = cost;
    // About one record in twenty gets the roaming text; the rest leave it empty.
    r[11] = (h >> 40) % 20 == 0 ? "\xd0\xee\xf3\xec\xe8\xed\xe3" : "";
    return r;
}

std::string WriteGeneratedRecordTable(const std::string& directory, std::size_t count,
                                      const std::string& tableName, OwnerLayout layout)
{
    std::filesystem::create_directories(directory);
    const std::string path = (std::filesystem::path(directory) / tableName).string();
    // Any older file is removed so that CreateTable starts from nothing.
    std::filesystem::remove(path);
    TDbf t;
    t.SetFilePath(directory);
    t.SetTableName(tableName);
    t.SetTableLevel(25);
    // Fields are defined in GeneratedRecordFields order, so Fields(f) below matches r[f].
    for (const auto& [name, width] : GeneratedRecordFields())
        t.FieldDefs().Add(name, static_cast<uint16_t>(width), true);
    t.CreateTable();
    // The table is created first, then opened exclusively. Each record is an Append, twelve
    // SetAsString calls and a Post.
    t.SetExclusive(true);
    t.Open();
    for (std::size_t i = 0; i < count; ++i) {
        const std::vector<std::string> r = GenerateCallRecord(i, count, layout);
        t.Append();
        for (int f = 0; f < 12; ++f)
            t.Fields(f).SetAsString(r[static_cast<std::size_t>(f)]);
        t.Post();
    }
    t.Close();
    return path;
}

std::string BenchTempDir(const char* name)
{
    // The name is fixed rather than unique, and nothing removes the folder, so runs that pass the
    // same name reuse it.
    const std::string dir = (std::filesystem::temp_directory_path() / name).string() + "/";
    std::filesystem::create_directories(dir);
    return dir;
}

void OpenBenchTable(TDbf& table, const std::string& directory)
{
    table.SetFilePath(directory);
    table.SetTableName("Vostrel.dbf");
    table.SetExclusive(true);
    table.Open();
    table.AddIndex("Owner", "Owner");
    table.AddIndex("DateTime", "DateTime");
}
