// The abonents book dialog: every entry of "abonents.dat" as a row of number
// and name; adds, edits and deletes entries, writing each change at once.
#pragma once

#include "app/forms/ListsContext.h"

#include <QDialog>

#include <functional>
#include <string>

class QAction;
class QKeyEvent;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TAbonentForm;

class TAbonentsBookForm : public QDialog {
    Q_OBJECT
public:
    TAbonentsBookForm(const TListsContext& context, QWidget* parent = nullptr);
    ~TAbonentsBookForm() override;

    QTreeWidget* lvAbonentsBook = nullptr;
    QPushButton* btnClose = nullptr;
    QMenu* pmAbonentsBook = nullptr;
    QAction* pmAdd = nullptr;
    QAction* pmEdit = nullptr;
    QAction* pmDelete = nullptr;

    // The edit dialog, made with the book and reused for every add and edit.
    TAbonentForm* AbonentForm = nullptr;
    // Shows the edit dialog modally; tests put their own answer here.
    std::function<int(TAbonentForm&)> ExecAbonentForm;

    QString CantDeleteMsg;
    QString ConfirmDeleteMsg;
    int SortColumn = -1; // no header clicked yet: file order

    void FormCreate();
    void FormDestroy();
    void lvAbonentsBookDblClick();
    void lvAbonentsBookKeyDown(int key);
    void pmAddClick();
    void pmEditClick();
    void pmDeleteClick();
    void lvAbonentsBookColumnClick(int column);
    // Negative, zero or positive as the row's text in the sort column sorts
    // before, with or after the other's.
    int lvAbonentsBookCompare(const QTreeWidgetItem* item1, const QTreeWidgetItem* item2) const;
    void FormKeyUp(int key, Qt::KeyboardModifiers modifiers);

    // Writes the edit dialog's number and name, first removing `oldNumber`
    // when it is not empty. A failure is reported; false then, and the file
    // is as it was.
    bool WriteAbonent(const std::string& oldNumber, bool namesInUtf8);

    // WriteAbonent with the number given as the bytes to store.
    bool WriteAbonentAs(const std::string& oldNumber, const std::string& number, bool namesInUtf8);

    // The book's path in DataDir.
    std::string BookFile() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TListsContext context_;
};

// Makes the book dialog, shows it modally and frees it.
void ShowAbonentsBook(const TListsContext& context, QWidget* parent = nullptr);
