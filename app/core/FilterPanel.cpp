/*
 * Holds the filter panel's and filter view's rules that need no widgets: which index tag to use,
 * how view texts compare with ASCII case ignored, and how the owner list is ordered.
 * SortOwnerItems takes its order from OwnerItemsOrder, so both give the same order.
 */
#include "app/core/FilterPanel.h"

#include "app/core/StoredText.h"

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
        // Only the bytes 'a'..'z' are raised to upper case. Every other byte, including any above
        // 127, keeps its value, so 'b' equals 'B' but a non-Latin letter does not match its other
        // case.
        return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 0x20) : c;
    };
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = upper(a[i]);
        const unsigned char y = upper(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When the shared part is equal, the shorter text comes first: "ab" sorts before "abc".
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::vector<std::size_t> OwnerItemsOrder(const std::vector<std::string>& items)
{
    // Letters of either alphabet and either encoding compare without regard to case.
    std::vector<std::string> keys;
    keys.reserve(items.size());
    for (const std::string& item : items)
        keys.push_back(ComparableKey(item));
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Because the sort is stable, items with equal keys keep their list order and duplicates stay
    // next to one another.
    std::stable_sort(order.begin(), order.end(),
                     [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    return order;
}

void SortOwnerItems(std::vector<std::string>& items)
{
    const std::vector<std::size_t> order = OwnerItemsOrder(items);
    std::vector<std::string> sorted;
    sorted.reserve(items.size());
    for (std::size_t position : order)
        sorted.push_back(std::move(items[position]));
    items = std::move(sorted);
}
