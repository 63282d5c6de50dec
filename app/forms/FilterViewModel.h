// The model behind the filter view lvFilter (and the counts row lvCounts): shows
// the rows of a row store (app/core/PackedRows.h), and announces each change to
// the views, whether made here or by the logic writing the store.
#pragma once

#include "app/core/PackedRows.h"
#include "app/forms/DisplayText.h"

#include <QAbstractTableModel>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class FilterViewModel : public QAbstractTableModel, private TRowObserver {
    Q_OBJECT
public:
    static constexpr int ColumnCount = kRowColumns;

    // Read access to one stored row, valid until the model next changes.
    using RowRef = TRowStore::RowRef;
    // Negative, zero or positive, like a three-way text compare.
    using RowCompare = TRowStore::RowCompare;
    using TextCompare = TRowStore::TextCompare;

    explicit FilterViewModel(QObject* parent = nullptr);
    // Shows rows kept elsewhere; the store must outlive the model.
    explicit FilterViewModel(TRowStore& rows, QObject* parent = nullptr);
    ~FilterViewModel() override;

    // Qt model interface (read-only).
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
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
    // The rows as the logic reads them.
    const TRowStore& Rows() const { return rows_; }
    // The rows as the logic writes them; the views follow each write.
    TListRows& ListRows() { return rows_; }

    // Appends one row; inside a bulk update it is shown at the update's end.
    // `subItemCount` is how many sub-items the row's source gave (a short line
    // of a call list file gives fewer than eleven); the missing ones read empty.
    void AppendRow(const TCallRecord& texts);
    void AppendRow(const TRowTexts& texts, int subItemCount = ColumnCount - 1);
    // The sub-items the row was given (0..11); writing a later sub-item extends it.
    int SubItemCount(int row) const;
    // Appends a batch as one insertion.
    void AppendRows(const std::vector<TCallRecord>& rows);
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
        explicit BulkUpdate(FilterViewModel& model)
            : model_(model)
        {
            model_.BeginUpdate();
        }
        ~BulkUpdate() { model_.EndUpdate(); }
        BulkUpdate(const BulkUpdate&) = delete;
        BulkUpdate& operator=(const BulkUpdate&) = delete;

    private:
        FilterViewModel& model_;
    };

private:
    void RowsAboutToBeAppended(int first, int last) override;
    void RowsAppended(int first, int last) override;
    void ItemChanged(int row, int column) override;
    void AboutToClear() override;
    void Cleared() override;

    void AnnouncePendingRows();
    void ApplyOrder(const std::vector<std::uint32_t>& order);

    std::unique_ptr<TRowStore> ownRows_; // null when the rows are kept elsewhere
    TRowStore& rows_;
    int shownRows_ = 0; // rows announced to views
    int updateDepth_ = 0;
    bool changedInUpdate_ = false;
    std::array<QString, ColumnCount> captions_;
    DisplayConverter convert_;
};
