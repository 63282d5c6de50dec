#include "app/core/FilterStatistic.h"

#include "app/core/Counts.h"
#include "app/core/Formats.h"

#include <array>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr std::array<int, 3> kSummedColumns{6, 7, 8};  // Sec, Min, Cost of a filter-view row
constexpr int kTypeColumn = 5;

struct TSums {
    std::array<double, 3> Values{};
    std::string Error;  // the first text of this type that is no number
};

struct StringViewHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

} // namespace

std::vector<TStatisticRow> FillStatisticRows(const std::vector<std::string>& indications,
                                             const std::string& allCaption)
{
    std::vector<TStatisticRow> rows;
    std::unordered_set<std::string> seen;
    for (const std::string& text : indications)
        if (seen.insert(text).second)
            rows.push_back(TStatisticRow{text, {}, {}, {}});
    rows.push_back(TStatisticRow{allCaption, {}, {}, {}});
    return rows;
}

TStatisticResult ComputeFilterStatistic(std::vector<TStatisticRow>& list, bool rebuild,
                                        const std::vector<std::string>& indications,
                                        const std::string& allCaption, const TRowSource& view)
{
    TStatisticResult result;
    if (rebuild)
        list = FillStatisticRows(indications, allCaption);
    if (list.empty())
        return result;

    // One pass over the view: the sums of every listed type at once.
    std::unordered_map<std::string, TSums, StringViewHash, std::equal_to<>> sums;
    for (std::size_t r = 0; r + 1 < list.size(); ++r)
        sums.try_emplace(list[r].Caption);
    for (int row = 0; row < view.RowCount; ++row) {
        const auto found = sums.find(view.Item(row, kTypeColumn));
        if (found == sums.end() || !found->second.Error.empty())
            continue;
        TSums& typeSums = found->second;
        for (std::size_t k = 0; k < kSummedColumns.size(); ++k) {
            const std::string_view text = view.Item(row, kSummedColumns[k]);
            if (text.empty())
                continue;
            const std::optional<double> value = ParseNumber(text);
            if (!value) {
                typeSums.Error = NotANumberMessage(text);
                break;
            }
            typeSums.Values[k] += *value;
        }
    }

    // The rows in list order, as a row-by-row computation would leave them.
    std::array<double, 3> totals{};
    std::unordered_set<std::string> counted;
    std::size_t r = 0;
    while (r + 1 < list.size()) {
        const TSums& typeSums = sums.find(list[r].Caption)->second;
        if (!typeSums.Error.empty()) {
            result.Ok = false;
            result.Error = typeSums.Error;
            return result;
        }
        const auto& v = typeSums.Values;
        if (rebuild && v[0] == 0 && v[1] == 0 && v[2] == 0) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(r));
            continue;
        }
        list[r].Sec = FormatNumber(v[0]);
        list[r].Min = FormatNumber(v[1]);
        list[r].Cost = FormatNumber(v[2]);
        // A caption listed twice shows its sums twice but counts once.
        if (counted.insert(list[r].Caption).second)
            for (std::size_t k = 0; k < totals.size(); ++k)
                totals[k] += v[k];
        ++r;
    }
    TStatisticRow& total = list.back();
    total.Sec = FormatNumber(totals[0]);
    total.Min = FormatNumber(totals[1]);
    total.Cost = FormatNumber(totals[2]);
    return result;
}
