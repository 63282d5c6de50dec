// The ini reader: parse an arbitrary text, read every key, write it back and
// parse that again: the same sections, keys and values. Then a write and a
// delete of each section's first key do what they promise.
#include "FuzzCommon.h"

#include "util/IniFile.h"

#include <string>
#include <vector>

namespace {

// One listed key with its section and value; Entries keeps the listing order, so two listings are
// compared position by position.
struct Entry {
    std::string section, key, value;
};

// Lists every key of every section with its value. The default is split into two literals so that
// "\x01" stays one byte; otherwise the hex escape would swallow the following "defa".
std::vector<Entry> Entries(const IniFile& ini)
{
    std::vector<Entry> out;
    for (const std::string& section : ini.ReadSections())
        for (const std::string& key : ini.ReadSection(section))
            out.push_back({section, key,
                           ini.ReadString(section, key,
                                          "\x01"
                                          "default")});
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IniFile first;
    // Any byte text is accepted; nothing is checked about how it parses, only what the parse then
    // promises.
    first.LoadFromText(fuzz::AsText(data, size));
    const std::vector<Entry> before = Entries(first);
    for (const Entry& e : before) {
        // A listed key must exist. The integer and bool reads only have to survive whatever text
        // the value holds.
        if (!first.KeyExists(e.section, e.key))
            fuzz::Fail("a listed key does not exist");
        (void)first.ReadInteger(e.section, e.key, 0);
        (void)first.ReadBool(e.section, e.key, false);
    }

    const std::string text = first.ToText();
    IniFile second;
    second.LoadFromText(text);
    const std::vector<Entry> after = Entries(second);
    // After writing back and parsing again, the same keys must appear in the same order with the
    // same values.
    if (after.size() != before.size())
        fuzz::Fail("another number of keys after writing back");
    for (size_t i = 0; i < before.size(); ++i)
        if (after[i].section != before[i].section || after[i].key != before[i].key
            || after[i].value != before[i].value)
            fuzz::Fail("another key or value after writing back");
    // A second write of the reparsed file must give the same text, so the writer's output is
    // already in its final form.
    if (second.ToText() != text)
        fuzz::Fail("writing back twice gives another text");

    // Change each section through its first key.
    for (const std::string& section : second.ReadSections()) {
        const std::vector<std::string> keys = second.ReadSection(section);
        // Sections with no keys are skipped, and so is an empty first key, so each write below
        // targets a key that is present and named.
        if (keys.empty() || keys.front().empty())
            continue;
        second.WriteString(section, keys.front(), "changed");
        if (second.ReadString(section, keys.front(), "") != "changed")
            fuzz::Fail("a written value does not read back");
        if (second.ReadSection(section).size() != keys.size())
            fuzz::Fail("writing a present key changed the number of keys");
        second.DeleteKey(section, keys.front());
        // keys holds at least one entry here, so keys.size() - 1 cannot wrap below zero.
        if (second.ReadSection(section).size() != keys.size() - 1)
            fuzz::Fail("deleting a key did not remove exactly one");
    }
    second.WriteString("Fuzz Section", "Key", "Value");
    // Names are matched without regard to case: written as "Fuzz Section" and "Key", then found as
    // "fuzz section", "FUZZ SECTION" and "key".
    if (!second.SectionExists("fuzz section") || second.ReadString("FUZZ SECTION", "key", "") != "Value")
        fuzz::Fail("a new section does not read back");
    IniFile third;
    third.LoadFromText(second.ToText());
    // The edited file must also reach its final form after one write and parse.
    if (third.ToText() != second.ToText())
        fuzz::Fail("a changed ini does not write back the same");
    return 0;
}
