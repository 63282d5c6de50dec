// Small rules of the filter panel and the filter view that need no widgets.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The index tag the panel chooses: "DateTime" when forced or when the Date
// box is checked, else "Owner".
std::string FilterIndexTagName(bool forceDateIndex, bool dateChecked);

// The filter view's column compare: the Latin letters a..z without regard to
// case, every other byte by its value, a text that begins a longer one first.
// Numbers compare as texts ("100" before "20").
int CompareFilterViewText(std::string_view a, std::string_view b);

// The owner list sorted ascending, letters without regard to case; equal
// items keep their order and duplicates stay.
void SortOwnerItems(std::vector<std::string>& items);
// The same order as positions into `items`, for lists whose items carry more
// than their text.
std::vector<std::size_t> OwnerItemsOrder(const std::vector<std::string>& items);
