/*
 * Shows the abonents book as a two-column list and keeps it in step with the file. Each add, edit
 * or delete is written to the file first, and the row changes only when that write succeeded.
 * FormCreate loads the rows, takes captions from the language file and creates the one
 * TAbonentForm that every add and edit reuses; the destructor deletes it. Commands come from the
 * context menu, from Insert, F4 or Delete on the list, or from a double click. Each row keeps its
 * number's file bytes beside the shown text, so the entry can be found again even when those bytes
 * are not UTF-8.
 */
#include "app/forms/AbonentsBookForm.h"

#include "app/core/AbonentsBook.h"
#include "app/core/CodePages.h"
#include "app/forms/AbonentForm.h"
#include "app/forms/Dialogs.h"
#include "app/forms/DisplayText.h"
#include "app/forms/KeyPresses.h"
#include "util/Paths.h"

#include <QAction>
#include <QEvent>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToUtf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

// Only a..z fold; every other byte, Cyrillic included, by its value.
int CompareLatinFolded(const QString& a, const QString& b)
{
    // Compares UTF-8 bytes, so non-ASCII characters order by their encoded bytes. "abc" against
    // "ABD" gives -1 at the third byte, and "ab" sorts before "abc" by length.
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    const auto fold = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + 0x20) : u;
    };
    const qsizetype n = std::min(x.size(), y.size());
    for (qsizetype i = 0; i < n; ++i) {
        const auto cx = fold(x[i]);
        const auto cy = fold(y[i]);
        if (cx != cy)
            return cx < cy ? -1 : 1;
    }
    return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
}

// A row keeps its number as the file's bytes: a key is never converted, and
// one that is no UTF-8 (a bill text in windows-1251) must still be found again.
constexpr int kNumberBytesRole = Qt::UserRole;

void SetRowNumber(QTreeWidgetItem* item, const std::string& number)
{
    // The shown text may differ from the file bytes, which go into the role below.
    item->setText(0, DefaultDisplayText(number));
    item->setData(0, kNumberBytesRole, QByteArray(number.data(), static_cast<qsizetype>(number.size())));
}

std::string RowNumber(const QTreeWidgetItem* item)
{
    const QVariant bytes = item->data(0, kNumberBytesRole);
    // A row without stored bytes falls back to its shown text as UTF-8.
    return bytes.isValid() ? bytes.toByteArray().toStdString() : ToUtf8(item->text(0));
}

} // namespace

TAbonentsBookForm::TAbonentsBookForm(const TListsContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      context_(context)
{
    setObjectName("AbonentsBookForm");
    InstallKeyPressGate();
    setWindowTitle("Abonents Book");
    setFixedSize(380, 270);

    lvAbonentsBook = new QTreeWidget(this);
    lvAbonentsBook->setObjectName("lvAbonentsBook");
    lvAbonentsBook->setGeometry(0, 0, 380, 236);
    lvAbonentsBook->setColumnCount(2);
    lvAbonentsBook->setHeaderLabels({"Number", "Abonent"});
    lvAbonentsBook->setColumnWidth(0, 140);
    lvAbonentsBook->setColumnWidth(1, 220);
    lvAbonentsBook->setRootIsDecorated(false);
    lvAbonentsBook->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvAbonentsBook->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvAbonentsBook->header()->setSectionsClickable(true);
    lvAbonentsBook->setContextMenuPolicy(Qt::CustomContextMenu);

    btnClose = new QPushButton("Close", this);
    btnClose->setGeometry((380 - 150) / 2, 240, 150, 26);

    // The shortcuts are shown in the menu; the list's key handler runs them,
    // so one key press runs one command.
    pmAbonentsBook = new QMenu(this);
    pmAdd = pmAbonentsBook->addAction("Add...");
    pmAdd->setShortcut(QKeySequence(Qt::Key_Insert));
    pmEdit = pmAbonentsBook->addAction("Edit...");
    pmEdit->setShortcut(QKeySequence(Qt::Key_F4));
    pmDelete = pmAbonentsBook->addAction("Delete");
    pmDelete->setShortcut(QKeySequence(Qt::Key_Delete));
    for (QAction* a : {pmAdd, pmEdit, pmDelete})
        a->setShortcutContext(Qt::WidgetShortcut);

    connect(pmAdd, &QAction::triggered, this, [this] { pmAddClick(); });
    connect(pmEdit, &QAction::triggered, this, [this] { pmEditClick(); });
    connect(pmDelete, &QAction::triggered, this, [this] { pmDeleteClick(); });
    connect(lvAbonentsBook, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmAbonentsBook->popup(lvAbonentsBook->viewport()->mapToGlobal(pos)); });
    connect(lvAbonentsBook->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { lvAbonentsBookColumnClick(column); });
    connect(btnClose, &QPushButton::clicked, this, [this] { accept(); });
    // The filters here catch the list's command keys, double clicks on the viewport, and key
    // releases for Esc.
    lvAbonentsBook->installEventFilter(this);
    // A double click on a row or on the empty part of the list.
    lvAbonentsBook->viewport()->installEventFilter(this);
    btnClose->installEventFilter(this);

    // Runs the dialog modally by default and can be replaced before any add or edit.
    ExecAbonentForm = [](TAbonentForm& form) { return form.exec(); };

    FormCreate();
    btnClose->setFocus();
}

TAbonentsBookForm::~TAbonentsBookForm()
{
    FormDestroy();
}

std::string TAbonentsBookForm::BookFile() const
{
    return JoinPath(context_.DataDir, kAbonentsFileName);
}

void TAbonentsBookForm::FormCreate()
{
    const TLanguageLines lng = ReadLanguageLines(context_.LanguageFile());
    if (!lng.Exists) {
        CantDeleteMsg = "Can't delete old Record in Abonents Book!";
        ConfirmDeleteMsg = "Do You really want to delete Abonent";
    } else if (lng.Count() > 53) {
        setWindowTitle(lng.Line(33, cmWin1251ToUtf8));
        lvAbonentsBook->headerItem()->setText(0, lng.Line(6, cmWin1251ToUtf8));
        lvAbonentsBook->headerItem()->setText(1, lng.Line(45, cmWin1251ToUtf8));
        pmAdd->setText(lng.Line(46, cmWin1251ToUtf8) + "...");
        pmEdit->setText(lng.Line(48, cmWin1251ToUtf8) + "...");
        pmDelete->setText(lng.Line(49, cmWin1251ToUtf8));
        CantDeleteMsg = lng.Line(53, cmWin1251ToUtf8);
        ConfirmDeleteMsg = lng.Line(54, cmWin1251ToUtf8);
        if (context_.modeConvertCodingIFace == 0)
            btnClose->setText(lng.Line(43, context_.InterfaceMode()));
    }

    // Rows appear in file order; SortColumn stays -1 until a header is clicked.
    for (const auto& entry : LoadAbonentsBookEntries(BookFile(), context_.SaveFileInUTF8)) {
        auto* item = new QTreeWidgetItem(lvAbonentsBook);
        SetRowNumber(item, entry.Number);
        item->setText(1, FromUtf8(entry.Name));
    }

    QFont font = lvAbonentsBook->font();
    font.setPointSize(context_.FontSize);
    lvAbonentsBook->setFont(font);

    // Parented to the book and also deleted in FormDestroy. Deleting a child removes it from its
    // parent, so Qt does not delete it again.
    AbonentForm = new TAbonentForm(context_, this);
}

void TAbonentsBookForm::FormDestroy()
{
    delete AbonentForm;
    AbonentForm = nullptr;
}

bool TAbonentsBookForm::WriteAbonent(const std::string& oldNumber, bool namesInUtf8)
{
    return WriteAbonentAs(oldNumber, ToUtf8(AbonentForm->edNumber->text()), namesInUtf8);
}

bool TAbonentsBookForm::WriteAbonentAs(const std::string& oldNumber, const std::string& number, bool namesInUtf8)
{
    const std::string name = ToUtf8(AbonentForm->edName->text());
    std::string reason;
    // On failure, reason holds the text appended to the message shown below.
    const TAbonentWrite written = TryWriteAbonentEntry(BookFile(), oldNumber, number, name, namesInUtf8, &reason);
    if (written == TAbonentWrite::Written)
        return true;
    // Say what failed: the name itself, or the book, where the old entry then stays too.
    const QString why = QStringLiteral("\n") + QString::fromUtf8(reason);
    if (written == TAbonentWrite::NameRefused)
        ShowMessageBox(kAbonentNameRefusedMsg);
    else if (!oldNumber.empty() && !CantDeleteMsg.isEmpty())
        ShowMessageBox(CantDeleteMsg + why);
    else
        ShowMessageBox(kAbonentsWriteErrorMsg + why);
    return false;
}

void TAbonentsBookForm::pmAddClick()
{
    // A new entry starts as "79" with an empty name. That number is under four characters, so OK
    // stays disabled until the user types more.
    AbonentForm->SetAbonent("79", "");
    if (ExecAbonentForm(*AbonentForm) != QDialog::Accepted)
        return;
    // The row follows the file: it is added only when the entry was written.
    if (!WriteAbonent("", context_.SaveFileInUTF8))
        return;
    auto* item = new QTreeWidgetItem(lvAbonentsBook);
    // The row stores the typed number as UTF-8, the same bytes handed to the write.
    SetRowNumber(item, ToUtf8(AbonentForm->edNumber->text()));
    item->setText(1, AbonentForm->edName->text());
}

void TAbonentsBookForm::pmEditClick()
{
    const auto selected = lvAbonentsBook->selectedItems();
    if (selected.isEmpty())
        return;
    // The first selected row becomes current without changing the selection.
    lvAbonentsBook->setCurrentItem(selected.first(), 0, QItemSelectionModel::NoUpdate);
    QTreeWidgetItem* item = lvAbonentsBook->currentItem();
    if (!item) {
        ShowMessageBox("Item Not Focused!");
        return;
    }
    // The dialog gets the shown number, not the file bytes.
    AbonentForm->SetAbonent(item->text(0), item->text(1));
    if (ExecAbonentForm(*AbonentForm) != QDialog::Accepted)
        return;
    const std::string oldNumber = RowNumber(item);
    const QString newNumber = AbonentForm->edNumber->text();
    // An unchanged number is written as the bytes the file holds.
    const bool unchanged = newNumber == item->text(0);
    const std::string number = unchanged ? oldNumber : ToUtf8(newNumber);
    // An unchanged number passes no old key to remove, and a failure is then reported as the
    // generic write error. A changed number passes the old key, to be removed first.
    const bool written = unchanged ? WriteAbonentAs("", number, context_.SaveFileInUTF8)
                                   : WriteAbonentAs(oldNumber, number, context_.SaveFileInUTF8);
    if (!written)
        return;
    // The row's bytes become what was written, so a later edit or delete finds the new key.
    SetRowNumber(item, number);
    item->setText(1, AbonentForm->edName->text());
}

void TAbonentsBookForm::pmDeleteClick()
{
    if (lvAbonentsBook->selectedItems().isEmpty())
        return;
    // Deletes the current row; the check above only stops deletion when nothing is selected.
    QTreeWidgetItem* item = lvAbonentsBook->currentItem();
    if (!item)
        return;
    const QString number = item->text(0);
    // Asks only when ConfirmDelete is set, quoting the shown number.
    if (context_.ConfirmDelete && !AskYesNo(ConfirmDeleteMsg + " \"" + number + "\" ?"))
        return;
    std::string reason;
    // The entry is found by its stored bytes, and the row is removed only after the file changed.
    if (!DeleteAbonentEntry(BookFile(), RowNumber(item), &reason)) {
        ShowMessageBox(kAbonentsWriteErrorMsg + QStringLiteral("\n") + QString::fromUtf8(reason));
        return;
    }
    delete item;
}

void TAbonentsBookForm::lvAbonentsBookDblClick()
{
    // Add when nothing is selected, otherwise Edit of the selection.
    if (lvAbonentsBook->selectedItems().isEmpty())
        pmAddClick();
    else
        pmEditClick();
}

void TAbonentsBookForm::lvAbonentsBookKeyDown(int key)
{
    switch (key) {
    case Qt::Key_Insert:
        pmAddClick();
        break;
    case Qt::Key_Delete:
        pmDeleteClick();
        break;
    case Qt::Key_F4:
        pmEditClick();
        break;
    default:
        break;
    }
}

int TAbonentsBookForm::lvAbonentsBookCompare(const QTreeWidgetItem* item1, const QTreeWidgetItem* item2) const
{
    // Any column but 1, including the initial -1, sorts by number.
    const int column = SortColumn == 1 ? 1 : 0;
    return CompareLatinFolded(item1->text(column), item2->text(column));
}

void TAbonentsBookForm::lvAbonentsBookColumnClick(int column)
{
    SortColumn = column == 1 ? 1 : 0;
    QTreeWidgetItem* current = lvAbonentsBook->currentItem();
    std::vector<QTreeWidgetItem*> items;
    // Rows are taken out, sorted and put back. stable_sort keeps rows with equal keys in their
    // previous order, which is file order on the first sort.
    while (lvAbonentsBook->topLevelItemCount() > 0)
        items.push_back(lvAbonentsBook->takeTopLevelItem(0));
    std::stable_sort(items.begin(), items.end(), [this](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        return lvAbonentsBookCompare(a, b) < 0;
    });
    for (QTreeWidgetItem* item : items)
        lvAbonentsBook->addTopLevelItem(item);
    // Reinstates the row that was current before the rows were taken out, without changing the
    // selection.
    if (current)
        lvAbonentsBook->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
}

void TAbonentsBookForm::FormKeyUp(int key, Qt::KeyboardModifiers modifiers)
{
    // As in the edit dialog: only Shift, Ctrl and Alt count as held.
    const auto held = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key == Qt::Key_Escape && held == Qt::NoModifier)
        reject();
}

void TAbonentsBookForm::keyPressEvent(QKeyEvent* event)
{
    // Esc acts on its release, and only without modifiers.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TAbonentsBookForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick && watched == lvAbonentsBook->viewport()) {
        // Let the list select the row under the pointer first.
        const bool handled = QDialog::eventFilter(watched, event);
        lvAbonentsBookDblClick();
        return handled;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == lvAbonentsBook
            && (key->key() == Qt::Key_Insert || key->key() == Qt::Key_Delete || key->key() == Qt::Key_F4)) {
            lvAbonentsBookKeyDown(key->key());
            // Returning true consumes the key, so the list does not handle it again and each press
            // runs one command.
            return true;
        }
    } else if (event->type() == QEvent::KeyRelease) {
        // The release of an Esc that closed a question or the popup menu over the book
        // never reaches it (the key press gate): a release here ends a press made here.
        auto* key = static_cast<QKeyEvent*>(event);
        FormKeyUp(key->key(), key->modifiers());
    }
    return QDialog::eventFilter(watched, event);
}

void ShowAbonentsBook(const TListsContext& context, QWidget* parent)
{
    // Lives on the stack, so its destructor deletes the edit dialog once exec returns.
    TAbonentsBookForm form(context, parent);
    form.exec();
}
