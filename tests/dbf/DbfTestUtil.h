// Helpers shared by the table component's tests: a scratch directory, file bytes,
// the call-record table definition and running the independent reader scripts.
#pragma once

#include "tests/ScratchDir.h"

#include "dbf/TDbf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace dbftest {

namespace fs = std::filesystem;

inline const std::vector<std::pair<std::string, int>>& RecordFields()
{
    static const std::vector<std::pair<std::string, int>> fields = {
        {"Owner", 12}, {"DateTime", 19}, {"Number", 12}, {"Abonent", 100}, {"Code", 30}, {"Type", 30},
        {"Sec", 7},    {"Min", 7},       {"Cost", 7},    {"MTP", 7},       {"All", 7},   {"Roaming", 100}};
    return fields;
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The names of the entries of `dir`, sorted.
inline std::vector<std::string> EntryNames(const ScratchDir& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Dir()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

inline void CopySample(const std::string& sample, const ScratchDir& dir)
{
    const fs::path from = fs::path(VOSTREL_SAMPLES_DIR) / sample;
    for (const char* name : {"Vostrel.dbf", "Vostrel.mdx"})
        fs::copy_file(from / name, dir.File(name), fs::copy_options::overwrite_existing);
}

// Sets up `t` as the application does: path, name, level 25 and the twelve fields.
inline void DefineRecordTable(TDbf& t, const ScratchDir& dir, const std::string& name = "Vostrel.dbf")
{
    t.SetFilePath(dir.Dir());
    t.SetTableName(name);
    t.SetTableLevel(25);
    t.FieldDefs().Clear();
    for (const auto& [field, width] : RecordFields())
        t.FieldDefs().Add(field, static_cast<uint16_t>(width), true);
    t.SetDateTimeHandling(TDateTimeHandling::dtDateTime);
}

// Creates, opens and adds both tags, as the first start of the program does.
inline void CreateOpenWithTags(TDbf& t, const ScratchDir& dir)
{
    DefineRecordTable(t, dir);
    t.CreateTable();
    t.SetExclusive(true);
    t.Open();
    t.AddIndex("Owner", "Owner");
    t.AddIndex("DateTime", "DateTime");
}

inline void AppendRecord(TDbf& t, const std::vector<std::string>& values)
{
    t.Append();
    for (std::size_t i = 0; i < values.size(); ++i)
        t.Fields(static_cast<int>(i)).SetAsString(values[i]);
    t.Post();
}

// Owner and DateTime of every row in the current order, as "owner|datetime".
inline std::vector<std::string> Walk(TDbf& t)
{
    std::vector<std::string> rows;
    for (t.First(); !t.Eof(); t.Next())
        rows.push_back(t.FieldByName("Owner").AsString() + "|" + t.FieldByName("DateTime").AsString());
    return rows;
}

inline std::vector<int64_t> WalkRecNos(TDbf& t)
{
    std::vector<int64_t> rows;
    for (t.First(); !t.Eof(); t.Next())
        rows.push_back(t.RecNo());
    return rows;
}

inline std::string Hex(std::string_view bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// Readers' "R"/"D" lines of the records in `bytes` (whole records of the given field widths).
inline std::vector<std::string> RecordLines(const std::string& bytes, const std::vector<int>& widths)
{
    std::size_t length = 1;
    for (int w : widths)
        length += static_cast<std::size_t>(w);
    std::vector<std::string> active, deleted;
    for (std::size_t at = 0; at + length <= bytes.size(); at += length) {
        std::string line = bytes[at] == '*' ? "D " : "R ";
        std::size_t field = at + 1;
        for (std::size_t i = 0; i < widths.size(); ++i) {
            if (i)
                line += "|";
            // Readers give a field without its trailing blanks.
            std::string value = bytes.substr(field, static_cast<std::size_t>(widths[i]));
            value.erase(value.find_last_not_of(' ') + 1);
            line += Hex(value);
            field += static_cast<std::size_t>(widths[i]);
        }
        (bytes[at] == '*' ? deleted : active).push_back(line);
    }
    active.insert(active.end(), deleted.begin(), deleted.end());
    return active;
}

// Joins texts (avoids a false -Wrestrict warning of GCC 12 on literal + std::string).
template <class... Parts>
std::string Cat(const Parts&... parts)
{
    std::string out;
    (out.append(parts), ...);
    return out;
}

inline std::string Quote(const std::string& s)
{
    return "'" + s + "'";
}

// Runs a command and returns its standard output; fails the test on a non-zero exit, unless
// `status` is given to take the exit status.
inline std::vector<std::string> RunLines(const std::string& command, int* status = nullptr)
{
    std::vector<std::string> lines;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return lines;
    }
    std::string current;
    std::array<char, 4096> buf{};
    std::size_t n;
    std::string all;
    while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0)
        all.append(buf.data(), n);
    const int exit = ::pclose(pipe);
    if (status != nullptr)
        *status = exit;
    else
        EXPECT_EQ(exit, 0) << command << "\n" << all.substr(0, 2000);
    std::istringstream in(all);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

inline std::string ScriptPath(const std::string& name)
{
    return std::string(VOSTREL_SOURCE_DIR) + "/tests/dbf/" + name;
}

// dbfread's view of a table: "V ..." / "F ..." lines, then "R"/"D" lines of hex fields.
inline std::vector<std::string> DbfreadDump(const std::string& dbf)
{
    return RunLines("/usr/bin/python3 " + Quote(ScriptPath("read_dbf.py")) + " " + Quote(dbf));
}

// The lines a reader printed for each of `files`, from one run that put "== <file>" before each.
inline std::vector<std::vector<std::string>> LinesPerFile(const std::vector<std::string>& lines,
                                                          const std::vector<std::string>& files)
{
    std::vector<std::vector<std::string>> dumps;
    for (const std::string& line : lines) {
        if (line.rfind("== ", 0) == 0)
            dumps.emplace_back();
        else if (!dumps.empty())
            dumps.back().push_back(line);
    }
    EXPECT_EQ(dumps.size(), files.size());
    dumps.resize(files.size());
    return dumps;
}

// DbfreadDump of several tables, from one run of the interpreter.
inline std::vector<std::vector<std::string>> DbfreadDumps(const std::vector<std::string>& dbfs)
{
    std::string command = "/usr/bin/python3 -c "
        + Quote("import runpy, sys\n"
                "script = sys.argv[1]\n"
                "for f in sys.argv[2:]:\n"
                "    print(\"== \" + f, flush=True)\n"
                "    sys.argv = [script, f]\n"
                "    runpy.run_path(script, run_name=\"__main__\")\n"
                "    sys.stdout.flush()\n")
        + " " + Quote(ScriptPath("read_dbf.py"));
    for (const std::string& dbf : dbfs)
        command += " " + Quote(dbf);
    return LinesPerFile(RunLines(command), dbfs);
}

// Perl XBase's view of a table, which goes by the header count: "R"/"D" lines as DbfreadDump's.
inline std::vector<std::string> XBaseDump(const std::string& dbf, int* status = nullptr)
{
    return RunLines("/usr/bin/perl " + Quote(ScriptPath("read_xbase.pl")) + " " + Quote(dbf), status);
}

// XBaseDump of several tables, from one run of the interpreter.
inline std::vector<std::vector<std::string>> XBaseDumps(const std::vector<std::string>& dbfs)
{
    std::string command = "/usr/bin/perl -e "
        + Quote("my $script = shift; $| = 1;"
                " for my $f (@ARGV) { print \"== $f\\n\"; local @ARGV = ($f); do $script; die $@ if $@; }")
        + " " + Quote(ScriptPath("read_xbase.pl"));
    for (const std::string& dbf : dbfs)
        command += " " + Quote(dbf);
    return LinesPerFile(RunLines(command), dbfs);
}

// Perl XBase::Index's walk of a tag: "recno hexkey" lines in key order.
inline std::vector<std::string> PerlTagWalk(const std::string& mdx, const std::string& tag)
{
    return RunLines("/usr/bin/perl " + Quote(ScriptPath("walk_mdx.pl")) + " " + Quote(mdx) + " " + Quote(tag));
}

} // namespace dbftest
