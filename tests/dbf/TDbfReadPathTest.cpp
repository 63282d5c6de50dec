// Reading records: the mapped file as it grows and changes, rows in tag order, the blank trim,
// and a start that leaves a valid production index alone.
#include "DbfTestUtil.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <tuple>

using namespace dbftest;

namespace {

// Reference trim: only the blank 0x20 is dropped, so a tab, a 0xA0 byte or a zero byte at the end
// stays part of the text.
std::string NaiveTrim(std::string_view s)
{
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return std::string(s);
}

// The model of one record: the three fields the test changes.
struct ModelRecord {
    std::string owner, dateTime, number;
    // A deleted record drops out of every expected read, whatever the order.
    bool deleted = false;
};

// What every way of reading must give, in the order of `field` (0 Owner, 1 DateTime, -1 physical).
std::vector<std::string> Expected(const std::vector<ModelRecord>& model, int field)
{
    // Each entry pairs a sort key with a model index; the index breaks ties, so equal keys come
    // out in record-number order.
    std::vector<std::tuple<std::string, std::size_t>> keyed;
    for (std::size_t i = 0; i < model.size(); ++i) {
        if (model[i].deleted)
            continue;
        std::string key = field == 0 ? model[i].owner : field == 1 ? model[i].dateTime : std::string();
        // Keys are padded to the tag widths of 12 and 19; in physical order every key is empty, so
        // the sort falls back to the index, which is file order.
        key.resize(field == 0 ? 12 : field == 1 ? 19 : 0, ' ');
        keyed.emplace_back(key, i);
    }
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::string> rows;
    for (const auto& [key, i] : keyed)
        rows.push_back(Cat(model[i].owner, "|", model[i].dateTime, "|", model[i].number));
    return rows;
}

// The rows read three ways: the cursor's fields, the cursor's row read once, and rows by position.
void ExpectReads(TDbf& t, const std::vector<std::string>& expected, const std::string& where)
{
    // All three readings must equal the same expected list, so a stale or wrongly trimmed value in
    // any one of them shows up.
    std::vector<std::string> byField, byCurrentRow, byPosition;
    for (t.First(); !t.Eof(); t.Next()) {
        byField.push_back(Cat(t.FieldView(0), "|", t.FieldView(1), "|", t.FieldView(2)));
        const TDbfRow row = t.CurrentRow();
        byCurrentRow.push_back(Cat(row.Field(0), "|", row.Field(1), "|", row.Field(2)));
    }
    // RecordAt takes positions 0 to VisibleCount minus 1 in the order of the current tag.
    for (int64_t k = 0; k < t.VisibleCount(); ++k) {
        const TDbfRow row = t.RecordAt(k);
        byPosition.push_back(Cat(row.Field(0), "|", row.Field(1), "|", row.Field(2)));
    }
    EXPECT_EQ(byField, expected) << where;
    EXPECT_EQ(byCurrentRow, expected) << where;
    EXPECT_EQ(byPosition, expected) << where;
}

} // namespace

TEST(DbfTrimRight, DropsExactlyTheTrailingBlanksAtEveryWidthAndPlace)
{
    // Widths around the 8- and 32-byte steps; texts ending anywhere, with blanks inside and
    // bytes that only look blank (tab, no-break space, zero).
    for (std::size_t width = 0; width <= 80; ++width) {
        for (std::size_t length = 0; length <= width; ++length) {
            // The inner character sits at every third place (i % 3 == 1), so blanks and
            // near-blanks fall inside the text as well as before the padding.
            for (const char inner : {'x', ' ', '\t', '\xa0', '\0'}) {
                std::string field(width, ' ');
                for (std::size_t i = 0; i < length; ++i)
                    field[i] = (i % 3 == 1) ? inner : static_cast<char>('a' + i % 26);
                const std::string_view got = DbfTrimRight(field.data(), width);
                // The trimmed view must start at the field's own bytes and not at a copy.
                ASSERT_EQ(got.data(), field.data());
                ASSERT_EQ(std::string(got), NaiveTrim(field)) << "width " << width << " length " << length;
            }
        }
    }
}

TEST(TDbfRow, FieldsWithTrailingBlanksReadAsStoredButTrimmed)
{
    ScratchDir dir;
    TDbf t;
    CreateOpenWithTags(t, dir);
    // Twelve values, one per field: inner blanks as in "7 9 1" stay, " " trims to empty, a lone
    // 0xA0 byte and the trailing tab of "1.50 \t" are kept, and the 60 leading blanks before "z"
    // stay.
    const std::vector<std::string> values = {"700062",  "2024.01.02 03:04:05",
                                             "7 9 1",   std::string(99, 'n') + "x",
                                             "a  b  ",  std::string(30, 'T'),
                                             " ",       "\xa0",
                                             "1.50 \t", "",
                                             "0.00",    std::string(60, ' ') + "z"};
    AppendRecord(t, values);
    // After the commit the record is read from the file, not from the held-back buffer.
    t.Commit();
    t.First();
    const TDbfRow row = t.CurrentRow();
    for (int f = 0; f < 12; ++f) {
        const std::string expected = NaiveTrim(values[static_cast<std::size_t>(f)]);
        EXPECT_EQ(row.Field(f), expected) << "field " << f;
        EXPECT_EQ(t.RecordAt(0).Field(f), expected) << "field " << f;
        EXPECT_EQ(t.FieldView(f), expected) << "field " << f;
    }
    // Field numbers outside the record, too high or negative, read as empty text rather than
    // failing.
    EXPECT_EQ(row.Field(12), "");
    EXPECT_EQ(row.Field(-1), "");
}

TEST(TDbfRow, EveryFieldWidthAndPlaceTrimsLikeTheNaiveTrim)
{
    // Fields of every width to 20 and some wide ones, in a long record and in records shorter
    // than 16 bytes; values of every length with blanks and near-blanks inside, kept in the
    // file, held back and being edited.
    const std::vector<std::vector<int>> layouts = {
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 33, 47},
        {16, 1, 15, 2, 14},
        {3, 5},
        {14},
        {15},
        {1}};
    // Each layout gets its own table in its own scratch directory.
    for (std::size_t l = 0; l < layouts.size(); ++l) {
        const std::vector<int>& widths = layouts[l];
        ScratchDir dir;
        TDbf t;
        t.SetFilePath(dir.Dir());
        t.SetTableName("w.dbf");
        for (std::size_t f = 0; f < widths.size(); ++f)
            t.FieldDefs().Add(Cat("F", std::to_string(f)), static_cast<uint16_t>(widths[f]), true);
        t.CreateTable();
        t.Open();
        std::vector<std::vector<std::string>> records;
        for (int length = 0; length <= 47; ++length) {
            for (const char inner : {'x', ' ', '\t', '\xa0', '\0'}) {
                std::vector<std::string> values;
                for (std::size_t f = 0; f < widths.size(); ++f) {
                    // The length runs to 47 but is capped at the field width, so narrow fields are
                    // filled completely.
                    std::string v(static_cast<std::size_t>(std::min(length, widths[f])), ' ');
                    for (std::size_t i = 0; i < v.size(); ++i)
                        v[i] = i % 3 == 1 ? inner : static_cast<char>('a' + (i + f) % 26);
                    // Odd lengths end in a blank that the trim must drop: at width 3 with 'x'
                    // inside, field 0 holds "axc", which becomes "ax " and reads back as "ax".
                    if (!v.empty() && length % 2)
                        v.back() = ' ';
                    values.push_back(v);
                }
                records.push_back(values);
                // Each layout receives 48 lengths times 5 inner characters, 240 records.
                AppendRecord(t, values);
            }
        }
        const auto check = [&](const std::string& where) {
            for (std::size_t r = 0; r < records.size(); ++r) {
                const TDbfRow row = t.RecordAt(static_cast<int64_t>(r));
                for (std::size_t f = 0; f < widths.size(); ++f)
                    ASSERT_EQ(row.Field(static_cast<int>(f)), NaiveTrim(records[r][f]))
                        << where << " layout " << l << " record " << r << " field " << f;
            }
        };
        // The first check runs before the commit, so the records are still held back.
        check("held back");
        t.Commit();
        check("in the file");
        t.First();
        // No tag is set, so First is record 1, and it is the record under edit below.
        t.Edit();
        for (std::size_t f = 0; f < widths.size(); ++f) {
            // Half the width in 'e' plus one blank: width 1 gives " ", which reads as empty, and
            // width 7 gives "eee ", which reads as "eee".
            const std::string value = std::string(static_cast<std::size_t>(widths[f]) / 2, 'e') + " ";
            t.Fields(static_cast<int>(f)).SetAsString(value);
            // During the edit, CurrentRow must already show the value just set, trimmed.
            ASSERT_EQ(t.CurrentRow().Field(static_cast<int>(f)), NaiveTrim(value)) << "editing, layout " << l;
        }
        t.Post();
    }
}

TEST(MappedReads, FollowTheFileThroughGrowthAppendsEditsAndDeletes)
{
    ScratchDir dir;
    TDbf t;
    CreateOpenWithTags(t, dir);
    std::mt19937 rng(77);
    std::vector<ModelRecord> model;
    const auto append = [&](int n) {
        for (int i = 0; i < n; ++i) {
            // The owner cycles with the record count (k % 5), not with the random stream.
            const std::size_t k = model.size();
            // Owners take turns record by record, so Owner order jumps through the whole file.
            model.push_back({Cat("7000", std::to_string(k % 5)),
                             Cat("2024.01.", std::to_string(10 + rng() % 20), " 10:00:00"),
                             std::to_string(rng() % 100000)});
            AppendRecord(t, {model.back().owner, model.back().dateTime, model.back().number});
        }
    };
    const auto check = [&](const std::string& where) {
        for (int field : {-1, 0, 1}) {
            // Every check reads in file order, in Owner order and in DateTime order.
            t.SetIndexName(field == 0 ? "Owner" : field == 1 ? "DateTime" : "");
            ExpectReads(t, Expected(model, field), Cat(where, " order ", std::to_string(field)));
        }
    };
    // The first 200 records are committed before any read.
    append(200);
    t.Commit();
    check("first records");
    // Far past the first map: the file grows several times over while rows are read between.
    for (int round = 0; round < 6; ++round) {
        // After six rounds of 700 the table holds 4400 records; commits happen only on even
        // rounds, so odd rounds read with records still held back.
        append(700);
        if (round % 2 == 0)
            t.Commit();
        check(Cat("growth round ", std::to_string(round)));
    }
    // Edits and deletes go to the file with pwrite; reads see them at once, written or still held back.
    for (int step = 0; step < 60; ++step) {
        // The tag alternates step by step, so positions are drawn in both key orders.
        t.SetIndexName(step % 2 ? "Owner" : "DateTime");
        t.GoToPosition(static_cast<int64_t>(rng() % static_cast<unsigned>(t.VisibleCount())));
        ModelRecord& m = model[static_cast<std::size_t>(t.RecNo() - 1)];
        // Steps 4, 9, 14 and so on delete, 12 deletes in all; every other step rewrites Number,
        // and steps divisible by 3 also move the record to a "6x" owner.
        if (step % 5 == 4) {
            t.Delete();
            m.deleted = true;
        } else {
            t.Edit();
            // The assignment inside the call updates the model and passes the same text to the
            // field.
            t.FieldByName("Number").SetAsString(m.number = Cat("e", std::to_string(step)));
            if (step % 3 == 0)
                t.FieldByName("Owner").SetAsString(m.owner = Cat("6", std::to_string(step % 4)));
            t.Post();
        }
        // Steps 19, 39 and 59 append 30 more records between the edits.
        if (step % 20 == 19)
            append(30);
    }
    check("after edits");
    t.Refresh();
    check("after refresh");
    t.Close();
    t.Open();
    check("after reopen");
}

TEST(MappedReads, AScanStartedThenLeftForAppendsAndACloseLosesNothing)
{
    // A scan's start maps the file's pages in the background; appends that outgrow the map,
    // a close and the table's end meet that work still going.
    ScratchDir dir;
    std::vector<std::string> expected;
    {
        TDbf t;
        CreateOpenWithTags(t, dir);
        // 30000 committed records give the later scans a large file to start on.
        for (int i = 0; i < 30000; ++i) {
            expected.push_back(Cat("7", std::to_string(i)));
            AppendRecord(t, {expected.back()});
        }
        t.Commit();
    }
    // Even rounds append 8000 records after the scan has started; round 3 closes explicitly, while
    // the other rounds end when t goes out of scope.
    for (int round = 0; round < 6; ++round) {
        TDbf t;
        DefineRecordTable(t, dir);
        t.Open();
        t.First();
        ASSERT_EQ(t.FieldView(0), expected.front());
        if (round % 2 == 0) {
            for (int i = 0; i < 8000; ++i) {
                expected.push_back(Cat("8", std::to_string(round), "-", std::to_string(i)));
                AppendRecord(t, {expected.back()});
            }
            t.Commit();
            // The last visible record must be the last one appended, although the file has grown
            // since the scan started.
            ASSERT_EQ(t.RecordAt(t.VisibleCount() - 1).Field(0), expected.back());
        }
        if (round == 3)
            t.Close();
    }
    TDbf t;
    DefineRecordTable(t, dir);
    t.Open();
    std::vector<std::string> read;
    for (t.First(); !t.Eof(); t.Next())
        read.emplace_back(t.FieldView(0));
    // The final read must hold the first 30000 records followed by the three batches of 8000, in
    // the order they were appended.
    EXPECT_EQ(read, expected);
}

TEST(PositionAfterKeyPrefix, CountsTheRowsThatSortUpToThePrefixInEitherTag)
{
    ScratchDir dir;
    TDbf t;
    CreateOpenWithTags(t, dir);
    std::mt19937 rng(3);
    std::vector<ModelRecord> model;
    const auto append = [&](int n) {
        for (int i = 0; i < n; ++i) {
            model.push_back({Cat("70", std::to_string(rng() % 7)),
                             Cat("2024.0", std::to_string(1 + rng() % 3), ".1", std::to_string(rng() % 9)), ""});
            AppendRecord(t, {model.back().owner, model.back().dateTime});
        }
    };
    const auto check = [&](const std::string& where) {
        for (int field : {0, 1}) {
            t.SetIndexName(field == 0 ? "Owner" : "DateTime");
            // Each prefix is compared on at most its own length of bytes: for Owner "703" the
            // padded key "703         " starts with "703 ", which sorts below "7035" and is
            // counted; "1" counts nothing, and the empty prefix counts every row.
            for (const std::string prefix : {"", "70", "703", "7035", "2024.02", "2024.02.14", "2024.02.14 ",
                                             "2024.0", "2024.03.19 00:00:00 and more", "1", "9"}) {
                int64_t expected = 0;
                for (const ModelRecord& m : model) {
                    if (m.deleted)
                        continue;
                    std::string key = field == 0 ? m.owner : m.dateTime;
                    key.resize(field == 0 ? 12 : 19, ' ');
                    // The long DateTime prefix is longer than the 19-byte key, so compare clamps
                    // to the key; a key that matches the prefix's first 19 bytes is shorter and
                    // still counts.
                    if (key.compare(0, prefix.size(), prefix) <= 0)
                        ++expected;
                }
                EXPECT_EQ(t.PositionAfterKeyPrefix(prefix), expected)
                    << where << " field " << field << " '" << prefix << "'";
                EXPECT_EQ(t.OrderView().PositionAfterKeyPrefix(prefix), expected)
                    << where << " view, field " << field;
            }
        }
        t.SetIndexName("");
        // With no tag set, both calls return -1.
        EXPECT_EQ(t.PositionAfterKeyPrefix("70"), -1);
        EXPECT_EQ(t.OrderView().PositionAfterKeyPrefix("70"), -1);
    };
    // The counts are checked on committed records, then with 50 held back, then after 40 deletes.
    append(300);
    t.Commit();
    check("in the file");
    append(50);
    check("some held back");
    for (int i = 0; i < 40; ++i) {
        t.SetIndexName("");
        t.GoToPosition(static_cast<int64_t>(rng() % static_cast<unsigned>(t.VisibleCount())));
        model[static_cast<std::size_t>(t.RecNo() - 1)].deleted = true;
        t.Delete();
    }
    check("after deletes");
}

TEST(StartWithAValidIndex, WritesNoIndexFileAndAStaleOneOnce)
{
    ScratchDir dir;
    {
        TDbf t;
        CreateOpenWithTags(t, dir);
        for (int i = 0; i < 500; ++i)
            AppendRecord(
                t,
                {Cat("7000", std::to_string(i % 3)), Cat("2024.02.", std::to_string(10 + i % 17), " 11:00:00")});
    }
    const std::string mdx = dir.File("Vostrel.mdx");
    const std::string validBytes = ReadBytes(mdx);
    // The timestamp is set 48 hours back, so any write to the index file moves it.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(48);
    // Every start opens exclusively and adds both tags again, the way a caller would on each run.
    const auto start = [&dir](TDbf& t) {
        DefineRecordTable(t, dir);
        t.SetExclusive(true);
        t.UpdateIndexDefs();
        t.Open();
        t.AddIndex("Owner", "Owner");
        t.AddIndex("DateTime", "DateTime");
    };

    fs::last_write_time(mdx, old);
    {
        TDbf t;
        start(t);
        // Adding tags that the valid index already holds must leave the file untouched.
        EXPECT_EQ(fs::last_write_time(mdx), old) << "a valid index was written again";
        t.SetIndexName("Owner");
        EXPECT_EQ(WalkRecNos(t).size(), 500u);
    }
    EXPECT_EQ(ReadBytes(mdx), validBytes);

    // A command that appended and was killed before the close: the stored index lacks a record.
    {
        TDbf t;
        start(t);
        // The append is committed, but the index restored below lacks it, which leaves that index
        // stale against the table.
        AppendRecord(t, {"70001", "2024.01.01 00:00:00"});
        t.Commit();
        t.SetIndexName("Owner");
        EXPECT_EQ(WalkRecNos(t).size(), 501u);
    }
    // Putting back the saved bytes produces an index with no entry for record 501.
    WriteBytes(mdx, validBytes);
    fs::last_write_time(mdx, old);
    TDbf t;
    start(t);
    // Opening over the stale index writes it again.
    EXPECT_NE(fs::last_write_time(mdx), old);
    const std::string rebuilt = ReadBytes(mdx);
    EXPECT_NE(rebuilt, validBytes);
    // Rebuilt at open; the two adds that follow leave it as written.
    fs::last_write_time(mdx, old);
    t.AddIndex("Owner", "Owner");
    t.AddIndex("DateTime", "DateTime");
    EXPECT_EQ(fs::last_write_time(mdx), old);
    t.SetIndexName("DateTime");
    const std::vector<int64_t> byDate = WalkRecNos(t);
    ASSERT_EQ(byDate.size(), 501u);
    // Record 501's date, 2024.01.01, is earlier than every 2024.02 date, so it comes first in
    // DateTime order.
    EXPECT_EQ(byDate.front(), 501);
    // A change since the last write makes the next add write the file.
    AppendRecord(t, {"70002", "2023.12.31 00:00:00"});
    t.AddIndex("DateTime", "DateTime");
    EXPECT_NE(fs::last_write_time(mdx), old);
    // The Perl walk sees 502 entries: the 501 records plus this append.
    EXPECT_EQ(PerlTagWalk(mdx, "DATETIME").size(), 502u);
}

TEST(AddIndexes, KeepsTheTagsBeforeAFailingOneInTheFile)
{
    ScratchDir dir;
    TDbf t;
    DefineRecordTable(t, dir);
    t.CreateTable();
    t.SetExclusive(true);
    t.Open();
    AppendRecord(t, {"B", "2"});
    AppendRecord(t, {"A", "1"});
    // The second definition names a field the table lacks; the call throws, while the Owner tag,
    // added before the failure, is already in the file with both records.
    EXPECT_THROW(t.AddIndexes({{"Owner", "Owner"}, {"Bad", "NoSuchField"}, {"DateTime", "DateTime"}}), EDbfError);
    EXPECT_EQ(PerlTagWalk(dir.File("Vostrel.mdx"), "OWNER").size(), 2u);
    t.Close();
    // After the close, reading the definitions again finds only OWNER, so DateTime, listed after
    // the failing definition, was never added.
    t.UpdateIndexDefs();
    ASSERT_EQ(t.IndexDefsCount(), 1);
    EXPECT_EQ(t.IndexDefName(0), "OWNER");
}

TEST(TDbfRow, NarrowFieldsNextToFullOnesTrimLikeWideOnes)
{
    // Narrow fields first and in the middle of the record, each between fields of any filling.
    ScratchDir dir;
    TDbf t;
    t.SetFilePath(dir.Dir());
    t.SetTableName("Narrow.dbf");
    // Fields of widths 1 and 2 sit first and in the middle, with wider fields on both sides.
    const std::vector<int> widths = {3, 1, 7, 2, 5, 7, 4, 6, 1, 12, 7};
    for (std::size_t i = 0; i < widths.size(); ++i)
        t.FieldDefs().Add(Cat("F", std::to_string(i)), static_cast<uint16_t>(widths[i]), true);
    t.CreateTable();
    t.Open();
    std::mt19937 rng(5);
    const std::string alphabet = "ab \t\xa0\x00";
    std::vector<std::vector<std::string>> values;
    for (int r = 0; r < 400; ++r) {
        std::vector<std::string> record;
        for (int w : widths) {
            // Each value takes a random length from 0 to the full width, so neighbours range from
            // empty to completely filled.
            std::string v(rng() % static_cast<unsigned>(w + 1), ' ');
            for (char& c : v)
                c = alphabet[rng() % alphabet.size()];
            record.push_back(v);
        }
        values.push_back(record);
        AppendRecord(t, record);
    }
    t.Commit();
    // Records are read by position after the commit and compared field by field with the reference
    // trim.
    for (int64_t k = 0; k < t.VisibleCount(); ++k) {
        const TDbfRow row = t.RecordAt(k);
        for (std::size_t f = 0; f < widths.size(); ++f)
            ASSERT_EQ(std::string(row.Field(static_cast<int>(f))),
                      NaiveTrim(values[static_cast<std::size_t>(k)][f]))
                << "record " << k << " field " << f;
    }
}
