// The read-only model behind the record grid dbgDetaliz: the rows of the
// record table in its current order, read on demand so that only the rows on
// screen are ever fetched.
#pragma once

#include "app/forms/DisplayText.h"

#include <QAbstractTableModel>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class TDbf;

class RecordGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RecordGridModel(QObject* parent = nullptr);
    ~RecordGridModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The table shown; not owned. Null shows nothing.
    void SetTable(TDbf* table);
    TDbf* Table() const { return table_; }

    // The data source's enabled state: while off the grid is detached and shows no rows.
    void SetEnabled(bool enabled);
    bool Enabled() const { return enabled_; }

    // Brings the views up to the table as it is now. Records added, deleted,
    // edited or reordered are announced as row count and data changes, so a
    // view keeps its scroll position and current row; a table that was opened,
    // closed or given other fields resets the views.
    void Refresh();
    // Resets the views unconditionally.
    void Reload();

    // Column titles and cell alignment, set by the main window; a column
    // without a title shows its field's name.
    void SetColumnTitle(int column, const QString& title);
    QString ColumnTitle(int column) const;
    void SetColumnAlignment(int column, Qt::Alignment alignment);
    Qt::Alignment ColumnAlignment(int column) const;

    void SetDisplayConverter(DisplayConverter converter);

    // The stored text of a visible cell (empty when out of range or unreadable).
    std::string CellText(int row, int column) const;

private:
    struct CachedRow {
        std::int64_t row = -1;
        std::vector<std::string> texts;
    };
    const CachedRow* ReadRow(int row) const;
    void Capture();
    void DropCache() const;
    std::vector<QString> ReadFieldNames() const;
    int ReadVisibleRows() const;

    TDbf* table_ = nullptr;
    bool enabled_ = true;
    int rows_ = 0;
    int columns_ = 0;
    std::uint64_t seenModification_ = 0;
    // The table's modification count the cached rows were read at.
    mutable std::uint64_t cacheModification_ = 0;
    mutable bool refreshQueued_ = false;
    bool seenActive_ = false;
    std::vector<QString> fieldNames_;
    std::vector<QString> titles_;
    std::vector<Qt::Alignment> alignments_;
    DisplayConverter convert_;

    // Direct-mapped cache of recently read rows: rows on screen are read once
    // per repaint, not once per cell.
    static constexpr std::size_t CacheSize = 256;
    mutable std::array<CachedRow, CacheSize> cache_;
};
