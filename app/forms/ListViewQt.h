// The two-column list view of the list-view files over a QTreeWidget: the caption in
// column 0, the first sub-item in column 1, both as UTF-8.
#pragma once

#include "util/ListViewFiles.h"

class QTreeWidget;

class ListViewQt : public TwoColumnListView {
public:
    explicit ListViewQt(QTreeWidget& tree);

    int ItemCount() const override;
    std::string Caption(int index) const override;
    std::string SubItem(int index) const override;
    void AddItem(const std::string& caption, const std::string& subItem) override;
    void ClearItems() override;

private:
    QTreeWidget& tree_;
};
