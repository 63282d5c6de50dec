// The model behind the filter view lvFilter (and the counts row lvCounts):
// rows of twelve stored byte texts, kept in one arena so that a million rows
// stay cheap. Column 0 is the row's caption (Owner), columns 1..11 its
// sub-items 0..10 (DateTime, Number, Abonent, Code, Type, Sec, Min, Cost, MTP,
// All, Roaming). A row keeps at most 65535 bytes of text (a record has at most
// a few thousand); the last cells of a longer row, which only a broken file
// gives, are cut.
#pragma once

#include "app/core/PackedRows.h"
#include "app/forms/DisplayText.h"
#include "app/forms/TrivialArray.h"

#include <QAbstractTableModel>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class FilterViewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int ColumnCount = 12;
    static_assert(ColumnCount == kPackedColumns);
    using RowTexts = std::array<std::string, ColumnCount>;

    // Read access to one stored row, valid until the model next changes.
    class RowRef {
    public:
        std::string_view Item(int column) const;
        std::string_view Caption() const { return Item(0); }
        std::string_view SubItem(int index) const { return Item(index + 1); }

    private:
        friend class FilterViewModel;
        RowRef(const FilterViewModel* model, std::size_t slot) : model_(model), slot_(slot) {}
        const FilterViewModel* model_;
        std::size_t slot_;
    };
    // Negative, zero or positive, like a three-way text compare.
    using RowCompare = std::function<int(const RowRef&, const RowRef&)>;
    using TextCompare = std::function<int(std::string_view, std::string_view)>;

    explicit FilterViewModel(QObject* parent = nullptr);
    ~FilterViewModel() override;

    // Qt model interface (read-only).
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Column captions as the main window sets them.
    void SetColumnCaption(int column, const QString& caption);
    QString ColumnCaption(int column) const;

    void SetDisplayConverter(DisplayConverter converter);

    // Rows. Out-of-range positions read as empty texts and are ignored by writers.
    int RowCount() const;
    std::string Item(int row, int column) const;
    std::string_view ItemView(int row, int column) const;
    std::string Caption(int row) const { return Item(row, 0); }
    std::string SubItem(int row, int index) const { return Item(row, index + 1); }
    RowRef Row(int row) const;

    // Appends one row; inside a bulk update it is shown at the update's end.
    // `subItemCount` is how many sub-items the row's source gave (a short line
    // of a call list file gives fewer than eleven); the missing ones read empty.
    void AppendRow(const RowTexts& texts);
    void AppendRow(const std::array<std::string_view, ColumnCount>& texts, int subItemCount = ColumnCount - 1);
    // The sub-items the row was given (0..11); writing a later sub-item extends it.
    int SubItemCount(int row) const;
    // Appends a batch as one insertion.
    void AppendRows(const std::vector<RowTexts>& rows);
    // Appends rows packed elsewhere, taking their blocks over; each has every sub-item.
    void AppendRows(TPackedRows&& rows);
    void SetItem(int row, int column, std::string_view text);
    void RemoveRow(int row);
    void Clear();

    // Stable reordering of the rows; rows that compare equal keep their order.
    void Sort(const RowCompare& compare);
    void SortByColumn(int column, const TextCompare& compare);

    // A bulk update gathers appended rows and changed cells and announces them
    // once at its end (one insertion, one change). Nested calls are counted.
    void BeginUpdate();
    void EndUpdate();
    bool InUpdate() const { return updateDepth_ > 0; }

    class BulkUpdate {
    public:
        explicit BulkUpdate(FilterViewModel& model) : model_(model) { model_.BeginUpdate(); }
        ~BulkUpdate() { model_.EndUpdate(); }
        BulkUpdate(const BulkUpdate&) = delete;
        BulkUpdate& operator=(const BulkUpdate&) = delete;

    private:
        FilterViewModel& model_;
    };

private:
    // Row texts live in large blocks that never move, so growing never copies
    // what is already stored.
    class TextArena {
    public:
        char* Allocate(std::size_t bytes);
        // Keeps blocks filled elsewhere, holding `bytes` of row text.
        void Adopt(std::vector<std::unique_ptr<char[]>>&& blocks, std::uint64_t bytes);
        void Clear();
        std::uint64_t Bytes() const { return bytes_; }
        // Blocks are made ahead only while rows are added in bulk.
        void SetInBulk(bool inBulk);

    private:
        using Block = std::unique_ptr<char[]>;
        void PrepareSpareBlocks();

        bool inBulk_ = false;

        std::vector<Block> blocks_;
        std::vector<Block> spare_;                   // ready for the next allocations
        std::future<std::vector<Block>> nextSpare_;  // blocks a helper is getting ready
        char* next_ = nullptr;
        std::size_t free_ = 0;
        std::uint64_t bytes_ = 0;
    };
    // One row: its texts back to back, and where each ends.
    using Slot = TPackedRow;
    std::string_view SlotItem(std::size_t slot, int column) const;
    void StoreRow(const std::array<std::string_view, ColumnCount>& texts, int subItemCount);
    void CompactIfWasteful();
    void AnnouncePendingRows();
    void ApplyOrder(const std::vector<std::uint32_t>& order);

    TextArena arena_;
    TrivialArray<Slot> slots_;
    std::vector<std::uint8_t> subItemCounts_;  // beside slots_, one per row
    std::uint64_t wasted_ = 0;
    int shownRows_ = 0;  // rows announced to views
    int updateDepth_ = 0;
    bool changedInUpdate_ = false;
    std::array<QString, ColumnCount> captions_;
    DisplayConverter convert_;
};
