// Every record, message and owner the import gives for each bill under tests/data/bills,
// with the fills off and on, byte for byte as tests/data/bills/expected-records.txt holds
// them. Any change of the import's inner workings must leave this output unchanged.
// VOSTREL_WRITE_EXPECTED=1 writes the file anew (only after a wanted change of behaviour).
#include "app/core/BillImport.h"
#include "app/core/CodePages.h"
#include "util/TextFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct DumpSink : TImportSink {
    std::string out;
    void OwnerMet(const std::string& owner) override { out += "owner " + owner + "\n"; }
    void TypeExplanation(const std::string& t) override { out += "type " + t + "\n"; }
    void CodeExplanation(const std::string& c) override { out += "code " + c + "\n"; }
    bool StoreRecord(const TCallRecord& r) override
    {
        out += "record";
        for (const std::string& field : r)
            out += "|" + field;
        out += "\n";
        return true;
    }
    void CallsLineDone() override { out += "calls line done\n"; }
    void ChargeRowStored() override { out += "charge row\n"; }
    void NotStoredMessage(const std::string& m) override { out += "message " + m + "\n"; }
};

std::string DumpAll()
{
    // A book that answers some numbers only in another written form, and codes and types
    // written with leading zeros.
    const TNameValueLookup book({"[Abonents]", "+79121234567=\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd", "89127654321=Petr",
                                 "74951234567=Office", "0987654321=Self"});
    const TNameValueLookup codes({"G=GSM", "g=lower", "1=Outgoing", "2=Incoming", "08=SMS out"});
    std::string out;
    for (const char* name :
         {"one-owner.txt", "two-owners-roaming.txt", "bill.html", "broken.txt", "charges-first.txt"}) {
        TTextLines lines;
        EXPECT_TRUE(ReadTextLines(std::string(VOSTREL_TEST_DATA) + "/bills/" + name, lines)) << name;
        for (int variant = 0; variant < 3; ++variant) {
            TImportSettings settings;
            settings.FillAbonNamesOnAddDetalization = variant > 0;
            settings.FillCodesTypesOnAddDetalization = variant > 0;
            settings.modePhoneCode = variant > 0 ? 1 : 0;
            settings.PhoneCodeTown = variant == 2 ? "343" : "";
            settings.UsePrimaryServiceNumber = variant == 2;
            settings.PrimaryServiceNumber = "9000000000";
            DumpSink sink;
            const TImportOutcome o = RunDetailImport(lines, BillKindOf(name), BuiltInRegisterFields(), settings,
                                                     variant > 0 ? book : TNameValueLookup(),
                                                     variant > 0 ? codes : TNameValueLookup(), sink);
            out += "== " + std::string(name) + " variant " + std::to_string(variant) + "\n" + sink.out;
            out += "stored " + std::to_string(o.RecordsStored) + " stopped " + std::to_string(o.Stopped) + " at "
                + std::to_string(o.StopLine) + " " + o.StopReason + " owner " + o.OwnerNumber + "\n";
        }
    }
    return out;
}

} // namespace

TEST(BillImportRecords, EveryBillGivesTheStoredOutputByteForByte)
{
    const std::string path = std::string(VOSTREL_TEST_DATA) + "/bills/expected-records.txt";
    const std::string actual = DumpAll();
    if (std::getenv("VOSTREL_WRITE_EXPECTED") != nullptr) {
        std::ofstream(path, std::ios::binary) << actual;
        GTEST_SKIP() << "wrote " << path;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << path;
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(actual, expected);
}
