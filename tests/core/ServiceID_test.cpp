/*
 * Checks, through two parameterised gtest suites, how AddServiceID and DeleteServiceID edit a list
 * of service identifiers joined by "#". Each ServiceCase row holds an identifier, a list and the
 * list expected back. The rows cover empty inputs, letter case, windows-1251 Cyrillic, "ё" against
 * "е", and identifiers that are parts of others. Adding counts an identifier found anywhere inside
 * the list as present, while deleting matches only a whole identifier.
 */
#include "app/core/ServiceID.h"

#include "tests/CaseName.h"

#include <gtest/gtest.h>

namespace {

struct ServiceCase {
    const char* identifier;
    const char* list;
    const char* expected;
};

// gtest prints a failing parameter through this overload, which it finds by argument-dependent
// lookup beside ServiceCase.
void PrintTo(const ServiceCase& c, std::ostream* os)
{
    *os << CaseName(c.identifier, "In", c.list, "Gives", c.expected);
}

// "голос" (voice) and "смс" in windows-1251.
#define VOICE "\xE3\xEE\xEB\xEE\xF1"
// Adjacent string literals join at compile time, so "1#" VOICE in a row is a single literal.
#define VOICE_UPPER "\xC3\xCE\xCB\xCE\xD1"
#define SMS_RU "\xF1\xEC\xF1"
#define HEDGEHOG_YO "\xB8\xE6" // "ёж"
#define HEDGEHOG_E "\xE5\xE6"  // "еж"

class AddServiceIDTest : public ::testing::TestWithParam<ServiceCase> {};

TEST_P(AddServiceIDTest, AppendsOnlyWhatIsNotThere)
{
    const ServiceCase& c = GetParam();
    EXPECT_EQ(AddServiceID(c.identifier, c.list), c.expected) << c.identifier << " + " << c.list;
}

// Adding to an empty list gives the bare identifier, and adding an empty identifier returns the
// list unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, AddServiceIDTest,
                         ::testing::Values(ServiceCase{"7", "", "7"}, // no "#" before the first identifier
                                           ServiceCase{"", "1#2", "1#2"}, ServiceCase{"", "", ""},
                                           ServiceCase{"9", "8", "8#9"},
                                           ServiceCase{"M", "1#2#G#m", "1#2#G#m"}, // m is there, case ignored
                                           ServiceCase{"5", "51#52", "51#52"},     // occurs inside 51
                                           ServiceCase{"53", "51#52", "51#52#53"},
                                           ServiceCase{VOICE_UPPER, "1#" VOICE, "1#" VOICE},
                                           ServiceCase{HEDGEHOG_YO, HEDGEHOG_E, HEDGEHOG_E}),
                         NameFromPrintTo());

class DeleteServiceIDTest : public ::testing::TestWithParam<ServiceCase> {};

TEST_P(DeleteServiceIDTest, RemovesOneWholeIdentifierWithOneSeparator)
{
    const ServiceCase& c = GetParam();
    EXPECT_EQ(DeleteServiceID(c.identifier, c.list), c.expected) << c.identifier << " - " << c.list;
}

// Deletion takes one separator with the identifier: the one after it when it is first, otherwise
// the one before. So "1#2#G" less "1" is "2#G", and less "G" is "1#2".
INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteServiceIDTest,
    ::testing::Values(ServiceCase{"2", "1#2#G", "1#G"}, ServiceCase{"1", "1#2#G", "2#G"},
                      ServiceCase{"G", "1#2#G", "1#2"}, ServiceCase{"g", "1#2#G", "1#2"}, // case ignored
                      ServiceCase{"5", "1#51", "1#51"}, // no whole identifier 5: type 11 must not appear
                      ServiceCase{"5", "51", "51"}, ServiceCase{"51", "51", ""}, // the only identifier goes
                      ServiceCase{"51", "1#51#52", "1#52"},
                      ServiceCase{"5", "51#5#52", "51#52"}, // the whole one, not the first substring
                      ServiceCase{"1", "11#1", "11"}, ServiceCase{"", "1#2", "1#2"},
                      ServiceCase{"3", "1#2", "1#2"},
                      ServiceCase{"1#2", "1#2#3", "1#2#3"}, // a "#" never belongs to an identifier
                      ServiceCase{"2", "1##2", "1#"},       // one separator goes, the empty part stays
                      ServiceCase{"1", "1", ""}, ServiceCase{"x", "", ""},
                      ServiceCase{VOICE_UPPER, "1#" VOICE "#" SMS_RU "#2", "1#" SMS_RU "#2"},
                      ServiceCase{VOICE, VOICE "#" SMS_RU "#2", SMS_RU "#2"},
                      ServiceCase{HEDGEHOG_YO, "1#" HEDGEHOG_E "#2", "1#2"}), // "ё" as "е"
    NameFromPrintTo());

} // namespace
