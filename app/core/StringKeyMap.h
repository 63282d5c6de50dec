// A hash map keyed by texts that can be searched with a string_view, so a
// lookup per record or per bill line needs no temporary string.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

struct TStringKeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct TStringKeyEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
};

template <typename Value>
using TStringKeyMap = std::unordered_map<std::string, Value, TStringKeyHash, TStringKeyEqual>;
