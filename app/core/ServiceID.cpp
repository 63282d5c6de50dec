#include "app/core/ServiceID.h"

#include "util/Case.h"
#include "util/Searching.h"

#include <cstddef>

std::string AddServiceID(const std::string& identifier, const std::string& list)
{
    if (identifier.empty())
        return list;
    if (list.empty())
        return identifier;
    if (PosText(identifier, list) > 0)
        return list;
    return list + "#" + identifier;
}

std::string DeleteServiceID(const std::string& identifier, const std::string& list)
{
    if (identifier.empty() || PosText(identifier, list) == 0)
        return list;
    const std::string wanted = LowerCaseRu(identifier);
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find('#', start);
        if (end == std::string::npos)
            end = list.size();
        const std::size_t length = end - start;
        if (length > 0 && LowerCaseRu(list.substr(start, length)) == wanted) {
            std::size_t from = start;
            std::size_t count = length;
            if (start > 0) {  // the "#" before it goes with it
                --from;
                ++count;
            } else if (end < list.size()) {  // the first one takes the "#" after it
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
