/*
 * Adapts a QTreeWidget to the two-column list interface: each top-level item is one list entry,
 * with its caption in column 0 and its sub-item in column 1. Reads by index throw
 * std::out_of_range when no item is there, adding appends to the end, and clearing empties the
 * tree.
 */
#include "app/forms/ListViewQt.h"

#include <QString>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <stdexcept>

ListViewQt::ListViewQt(QTreeWidget& tree)
    : tree_(tree)
{
    // Column 1 must exist for the sub-item to be shown; a tree that already has more columns keeps
    // them.
    if (tree_.columnCount() < 2)
        tree_.setColumnCount(2);
}

int ListViewQt::ItemCount() const
{
    return tree_.topLevelItemCount();
}

std::string ListViewQt::Caption(int index) const
{
    const QTreeWidgetItem* item = tree_.topLevelItem(index);
    // topLevelItem gives null for a negative index or one at or past the count, so both cases
    // throw.
    if (!item)
        throw std::out_of_range("List index out of bounds");
    return item->text(0).toStdString();
}

std::string ListViewQt::SubItem(int index) const
{
    const QTreeWidgetItem* item = tree_.topLevelItem(index);
    // An item whose data reaches only column 0 has no sub-item and throws too.
    if (!item || item->columnCount() < 2)
        throw std::out_of_range("List index out of bounds");
    return item->text(1).toStdString();
}

void ListViewQt::AddItem(const std::string& caption, const std::string& subItem)
{
    // Giving the tree as parent appends the item as the last top-level item, and the tree owns it.
    auto* item = new QTreeWidgetItem(&tree_);
    item->setText(0, QString::fromStdString(caption));
    item->setText(1, QString::fromStdString(subItem));
}

void ListViewQt::ClearItems()
{
    tree_.clear();
}
