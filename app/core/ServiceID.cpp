/*
 * Adds and removes identifiers in "#"-separated lists, folding each piece with ComparableKey so
 * that letter case and encoding do not matter. ComparableList folds identifier by identifier and
 * rejoins the pieces with "#". ListContains then searches that folded list for the folded
 * identifier as a substring. AddServiceID uses it to refuse repeats, and DeleteServiceID uses it
 * as an early exit before its whole-identifier scan.
 */
#include "app/core/ServiceID.h"

#include "app/core/StoredText.h"

#include <cstddef>

namespace {

// The list folded identifier by identifier, so that a list whose identifiers
// came in different encodings is still read right.
std::string ComparableList(const std::string& list)
{
    std::string result;
    std::size_t start = 0;
    // The test is `<=` so that the last piece is visited, even an empty one after a trailing "#";
    // an empty list yields one empty piece.
    while (start <= list.size()) {
        std::size_t end = list.find('#', start);
        if (end == std::string::npos)
            end = list.size();
        result += ComparableKey(std::string_view(list).substr(start, end - start), true);
        if (end < list.size())
            result += '#';
        start = end + 1;
    }
    return result;
}

bool ListContains(const std::string& list, const std::string& identifier)
{
    // A substring match: "51#52" contains "5", so AddServiceID("5", "51#52") returns the list
    // unchanged.
    return ComparableList(list).find(ComparableKey(identifier, true)) != std::string::npos;
}

} // namespace

std::string AddServiceID(const std::string& identifier, const std::string& list)
{
    if (identifier.empty())
        return list;
    if (list.empty())
        return identifier;
    if (ListContains(list, identifier))
        return list;
    return list + "#" + identifier;
}

std::string DeleteServiceID(const std::string& identifier, const std::string& list)
{
    if (identifier.empty() || !ListContains(list, identifier))
        return list;
    const std::string wanted = ComparableKey(identifier, true);
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find('#', start);
        if (end == std::string::npos)
            end = list.size();
        const std::size_t length = end - start;
        // Empty pieces, as between the two signs of "##", are skipped.
        if (length > 0 && ComparableKey(std::string_view(list).substr(start, length), true) == wanted) {
            std::size_t from = start;
            std::size_t count = length;
            // For example, "1#2#3" minus "2" gives from 1, count 2 and the result "1#3". "1#2"
            // minus "1" gives count 2 and the result "2". A lone "1" gives "".
            if (start > 0) { // the "#" before it goes with it
                --from;
                ++count;
            } else if (end < list.size()) { // the first one takes the "#" after it
                ++count;
            }
            std::string result = list;
            result.erase(from, count);
            return result;
        }
        start = end + 1;
    }
    return list;
}
