#include "app/core/FilterPanel.h"

#include "util/Case.h"

#include <algorithm>
#include <numeric>

std::string FilterIndexTagName(bool forceDateIndex, bool dateChecked)
{
    return forceDateIndex || dateChecked ? "DateTime" : "Owner";
}

int CompareFilterViewText(std::string_view a, std::string_view b)
{
    const auto upper = [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 0x20) : c;
    };
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = upper(a[i]);
        const unsigned char y = upper(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

namespace {

bool OwnerItemLess(const std::string& x, const std::string& y)
{
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char a, char b) {
        return static_cast<unsigned char>(LowerChar(a)) < static_cast<unsigned char>(LowerChar(b));
    });
}

} // namespace

std::vector<std::size_t> OwnerItemsOrder(const std::vector<std::string>& items)
{
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&items](std::size_t a, std::size_t b) { return OwnerItemLess(items[a], items[b]); });
    return order;
}

void SortOwnerItems(std::vector<std::string>& items)
{
    std::stable_sort(items.begin(), items.end(), OwnerItemLess);
}
