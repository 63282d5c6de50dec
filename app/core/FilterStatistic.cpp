#include "app/core/FilterStatistic.h"

#include "app/core/Counts.h"
#include "app/core/Formats.h"
#include "app/core/StoredText.h"
#include "app/core/StringKeyMap.h"
#include "dbf/TDbf.h"

#include <array>
#include <exception>
#include <optional>
#include <string_view>
#include <unordered_set>

namespace {

constexpr std::array<int, 3> kSummedColumns{6, 7, 8}; // Sec, Min, Cost of a filter-view row
constexpr int kTypeColumn = 5;

struct TSums {
    std::array<double, 3> Values{};
    std::string Error; // the first text of this type that is no number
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

namespace {

// The computation over any rows: `scan` calls its argument once per row with
// the row's Type, a reader of its k-th summed text (Sec, Min, Cost), and what
// names the row in a reason.
template <typename Scan>
TStatisticResult ComputeStatistic(std::vector<TStatisticRow>& list, bool rebuild,
                                  const std::vector<std::string>& indications, const std::string& allCaption,
                                  const Scan& scan)
{
    TStatisticResult result;
    if (rebuild)
        list = FillStatisticRows(indications, allCaption);
    if (list.empty())
        return result;

    // One pass over the view: the sums of every listed type at once.
    TStringKeyMap<TSums> sums;
    for (std::size_t r = 0; r + 1 < list.size(); ++r)
        sums.try_emplace(list[r].Caption);
    std::string decoded;
    scan([&sums, &decoded](std::string_view type, const auto& summedText, const auto& placed) {
        auto found = sums.find(type);
        // The captions are interface texts (UTF-8); a Type stored in windows-1251
        // is the same text when it decodes to one of them.
        if (found == sums.end() && !IsUtf8Text(type)) {
            decoded = StoredTextToUtf8(type);
            found = sums.find(std::string_view(decoded));
        }
        if (found == sums.end() || !found->second.Error.empty())
            return;
        TSums& typeSums = found->second;
        for (std::size_t k = 0; k < typeSums.Values.size(); ++k) {
            const std::string_view text = summedText(k);
            if (text.empty())
                continue;
            const std::optional<double> value = ParseNumber(text);
            if (!value) {
                typeSums.Error = placed(NotANumberMessage(text));
                break;
            }
            typeSums.Values[k] += *value;
        }
    });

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

} // namespace

TStatisticResult ComputeFilterStatistic(std::vector<TStatisticRow>& list, bool rebuild,
                                        const std::vector<std::string>& indications, const std::string& allCaption,
                                        const TRowSource& view)
{
    return ComputeStatistic(list, rebuild, indications, allCaption, [&view](const auto& visit) {
        for (int row = 0; row < view.RowCount(); ++row)
            visit(
                view.Item(row, kTypeColumn),
                [&view, row](std::size_t k) { return view.Item(row, kSummedColumns[k]); },
                [row](const std::string& reason) { return InRow(reason, row + 1); });
    });
}

TStatisticResult CountTableStatistic(std::vector<TStatisticRow>& list, bool rebuild,
                                     const std::vector<std::string>& indications, const std::string& allCaption,
                                     TDbf& table)
{
    try {
        table.First();
        if (table.Eof())
            return ComputeStatistic(list, rebuild, indications, allCaption, [](const auto&) {});
        const int typeField = table.FieldByName("Type").Index();
        const std::array<int, 3> summed{table.FieldByName("Sec").Index(), table.FieldByName("Min").Index(),
                                        table.FieldByName("Cost").Index()};
        return ComputeStatistic(list, rebuild, indications, allCaption, [&](const auto& visit) {
            for (; !table.Eof(); table.Next())
                visit(
                    table.FieldView(typeField), [&](std::size_t k) { return table.FieldView(summed[k]); },
                    [&table](const std::string& reason) { return InRecord(reason, table.RecNo()); });
        });
    } catch (const std::exception& e) {
        TStatisticResult result;
        result.Ok = false;
        result.Error = e.what();
        return result;
    }
}
