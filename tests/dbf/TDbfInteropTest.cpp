// Tables and indexes written by the component, read back by independent readers:
// python3-dbfread for the records, Perl XBase::Index for both tags walked in key order.
#include "DbfTestUtil.h"

#include <algorithm>
#include <map>

using namespace dbftest;

namespace {

// Model of the table after the run, indexed by record number minus one: the stored texts of each
// record and, kept parallel, whether it was deleted.
struct Written {
    std::vector<std::vector<std::string>> records; // stored texts, by record number - 1
    std::vector<bool> deleted;
};

// Blank-pads the text to the tag's key width, the form the tag keys are compared in below; for
// example "70003" at width 12 becomes "70003" followed by seven blanks.
std::string Padded(std::string text, std::size_t width)
{
    text.resize(width, ' ');
    return text;
}

} // namespace

// The parameter is how many records are appended before the edits.
class InteropTest : public ::testing::TestWithParam<int> {};

TEST_P(InteropTest, IndependentReadersSeeWhatWasWritten)
{
    const int count = GetParam();
    ScratchDir dir;
    Written w;
    {
        TDbf t;
        CreateOpenWithTags(t, dir);
        // A fixed seed makes every run write the same records, so a failure repeats.
        std::mt19937 rng(99);
        const std::vector<std::string> names = {"\xc8\xe2\xe0\xed \xcf\xe5\xf2\xf0\xee\xe2", "", "Anna",
                                                "\xd1\xeb\xf3\xe6\xe1\xe0 \xef\xee\xe4\xe4\xe5\xf0\xe6\xea\xe8"};
        for (int i = 0; i < count; ++i) {
            std::vector<std::string> rec = {Cat("7000", std::to_string(rng() % 7)),
                                            Cat("2024.", std::to_string(10 + rng() % 3), ".",
                                                std::to_string(10 + rng() % 20), " 1", std::to_string(rng() % 10),
                                                ":00:0", std::to_string(rng() % 10)),
                                            std::to_string(79000000000ULL + rng() % 1000),
                                            names[rng() % names.size()],
                                            Cat("C", std::to_string(rng() % 40)),
                                            "",
                                            std::to_string(rng() % 600),
                                            "1",
                                            "1.50",
                                            "",
                                            "2.50",
                                            i % 50 == 0 ? std::string(120, 'r') : std::string()};
            AppendRecord(t, rec);
            // The twelfth field is 100 bytes wide in the expected layout, so the 120-byte text
            // written every 50th record is stored cut to 100; the model keeps the cut text.
            rec[11].resize(std::min<std::size_t>(rec[11].size(), 100));
            w.records.push_back(rec);
            w.deleted.push_back(false);
        }
        // Some key edits and deletes after the appends.
        t.SetIndexName("");
        // With count below 10 this loop never runs, so the modulo below never divides by a
        // VisibleCount of zero.
        for (int i = 0; i < count / 10; ++i) {
            // No tag is set here, so the position is taken in file order; RecNo then maps the
            // chosen record back to its model entry.
            t.GoToPosition(static_cast<int64_t>(rng() % static_cast<unsigned>(t.VisibleCount())));
            auto& rec = w.records[static_cast<std::size_t>(t.RecNo() - 1)];
            // Steps 0, 3, 6 and so on delete; the others give Owner a "6999" value, which sorts
            // before every "7000" owner and so moves the record within the OWNER tag.
            if (i % 3 == 0) {
                w.deleted[static_cast<std::size_t>(t.RecNo() - 1)] = true;
                t.Delete();
            } else {
                t.Edit();
                rec[0] = Cat("6999", std::to_string(i % 4));
                t.FieldByName("Owner").SetAsString(rec[0]);
                t.Post();
            }
        }
        // The table is closed before the outside readers open its files.
        t.Close();
    }

    // Records and deletion flags through dbfread.
    const std::vector<std::string> dump = DbfreadDump(dir.File("Vostrel.dbf"));
    // The expected dump starts with a version line and the field names with their widths, followed
    // by one line per record.
    std::vector<std::string> expected = {"V FoxBASE",
                                         "F OWNER:12 DATETIME:19 NUMBER:12 ABONENT:100 CODE:30 TYPE:30 SEC:7 "
                                         "MIN:7 COST:7 MTP:7 ALL:7 ROAMING:100"};
    // Live records come first, then deleted ones, each group in record-number order, with every
    // field hex-encoded and the fields separated by '|'.
    for (const bool wantDeleted : {false, true})
        for (std::size_t r = 0; r < w.records.size(); ++r) {
            if (w.deleted[r] != wantDeleted)
                continue;
            std::string line = wantDeleted ? "D " : "R ";
            for (std::size_t f = 0; f < 12; ++f) {
                if (f)
                    line += "|";
                line += Hex(w.records[r][f]);
            }
            expected.push_back(line);
        }
    EXPECT_EQ(dump, expected);

    // Both tags in key order through Perl: every record (deleted ones keep their keys),
    // by key bytes and then record number.
    for (const auto& [tag, field, width] : {std::tuple<std::string, int, std::size_t>{"OWNER", 0, 12},
                                            std::tuple<std::string, int, std::size_t>{"DATETIME", 1, 19}}) {
        std::vector<std::pair<std::string, std::size_t>> keys;
        // Deleted records are included, because their keys stay in the tags.
        for (std::size_t r = 0; r < w.records.size(); ++r)
            keys.emplace_back(Padded(w.records[r][static_cast<std::size_t>(field)], width), r + 1);
        // Pairs sort by padded key bytes and then by record number; two records with Owner
        // "70003", say numbers 4 and 9, come out as 4 then 9.
        std::sort(keys.begin(), keys.end());
        std::vector<std::string> want;
        for (const auto& [key, recNo] : keys)
            want.push_back(std::to_string(recNo) + " " + Hex(key));
        EXPECT_EQ(PerlTagWalk(dir.File("Vostrel.mdx"), tag), want) << tag;
    }
}

// Runs with an empty table, a single record, the counts on either side of 64, and 3000 records (60
// of which carry the long twelfth field).
INSTANTIATE_TEST_SUITE_P(RecordCounts, InteropTest, ::testing::Values(0, 1, 63, 64, 3000),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Records" + std::to_string(info.param);
                         });

// A foreign (TDbf-written) table and index, appended to by us, stays readable by Perl.
TEST(InteropForeign, AppendingToAForeignTableGivesAnIndexPerlWalksInOrder)
{
    ScratchDir dir;
    CopySample("tdbf-500rec", dir);
    TDbf t;
    t.SetFilePath(dir.Dir());
    t.SetTableName("Vostrel.dbf");
    t.Open();
    for (int i = 0; i < 40; ++i)
        AppendRecord(t, {Cat("OWN00", std::to_string(i % 10)), "2023.01.01 00:00:00"});
    t.SetIndexName("Owner");
    std::vector<std::string> ours;
    // Walks the Owner tag through the component itself and records the order it yields.
    for (t.First(); !t.Eof(); t.Next())
        ours.push_back(std::to_string(t.RecNo()));
    t.Close();
    std::vector<std::string> perl;
    for (const std::string& line : PerlTagWalk(dir.File("Vostrel.mdx"), "OWNER"))
        perl.push_back(line.substr(0, line.find(' ')));
    // 540 is the sample's records plus the 40 appended here.
    EXPECT_EQ(perl.size(), 540u);
    EXPECT_EQ(perl, ours); // the sample has no deleted records
}
