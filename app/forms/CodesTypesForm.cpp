#include "app/forms/CodesTypesForm.h"

#include "app/core/CodePages.h"
#include "app/core/CodesTypes.h"
#include "app/forms/Dialogs.h"
#include "app/forms/KeyPresses.h"
#include "app/forms/ListViewQt.h"
#include "util/ListViewFiles.h"
#include "util/Paths.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <exception>
#include <utility>

TCodesTypesForm::TCodesTypesForm(const std::string& codesTypesDir, const std::string& codesTypesLanguage,
                                 int modeConvertCodingIFace, bool saveFileInUTF8, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      CodesTypesDir(codesTypesDir),
      CodesTypesLanguage(codesTypesLanguage),
      modeConvertCodingIFace_(modeConvertCodingIFace),
      saveFileInUTF8_(saveFileInUTF8)
{
    InstallKeyPressGate();
    setObjectName("CodesTypesForm");
    setWindowTitle("Codes / Types");
    setFixedSize(190, 225);

    StringListView = new QTreeWidget(this);
    StringListView->setObjectName("StringListView");
    StringListView->setGeometry(0, 0, 190, 192);
    StringListView->setColumnCount(2);
    StringListView->setHeaderLabels({"Code", "Indication"});
    // The indication keeps its width and the code takes the rest, so both stand
    // whole inside the list whether the vertical bar shows or not.
    StringListView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringListView->header()->setStretchLastSection(false);
    StringListView->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    StringListView->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    StringListView->setColumnWidth(1, 90);
    StringListView->setRootIsDecorated(false);
    StringListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringListView->setContextMenuPolicy(Qt::CustomContextMenu);

    bbtnClose = new QPushButton("Close", this);
    bbtnClose->setGeometry(45, 196, 100, 26);

    edString4ListView = new QLineEdit(this);
    edString4ListView->setObjectName("edString4ListView");
    // Framed, so that it shows over the list even while it holds no text.
    edString4ListView->setFrame(true);
    edString4ListView->hide();

    // The shortcuts are shown in the menu; the list's key handler runs them.
    pmCodesTypes = new QMenu(this);
    pmEdit = pmCodesTypes->addAction("Edit");
    pmEdit->setShortcut(QKeySequence(Qt::Key_F4));
    pmAddCopy = pmCodesTypes->addAction("Add/Copy");
    pmAddCopy->setShortcut(QKeySequence(Qt::Key_F5));
    pmDelete = pmCodesTypes->addAction("Delete");
    pmDelete->setShortcut(QKeySequence(Qt::Key_F8));
    for (QAction* a : {pmEdit, pmAddCopy, pmDelete})
        a->setShortcutContext(Qt::WidgetShortcut);
    connect(pmEdit, &QAction::triggered, this, [this] { pmEditClick(); });
    connect(pmAddCopy, &QAction::triggered, this, [this] { pmAddCopyClick(); });
    connect(pmDelete, &QAction::triggered, this, [this] { pmDeleteClick(); });
    connect(StringListView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmCodesTypes->popup(StringListView->viewport()->mapToGlobal(pos)); });
    connect(bbtnClose, &QPushButton::clicked, this, [this] { bbtnCloseClick(); });
    StringListView->installEventFilter(this);
    edString4ListView->installEventFilter(this);

    FormCreate();
    StringListView->setFocus();
}

std::string TCodesTypesForm::CodesTypesFile() const
{
    return JoinPath(CodesTypesDir, kCodesTypesFileName);
}

void TCodesTypesForm::FormCreate()
{
    const TLanguageLines lng = ReadLanguageLines(LanguageFilePath(CodesTypesDir, CodesTypesLanguage));
    if (lng.Exists && lng.Count() > 51) {
        setWindowTitle(lng.Line(50, cmWin1251ToUtf8));
        StringListView->headerItem()->setText(0, lng.Line(51, cmWin1251ToUtf8));
        StringListView->headerItem()->setText(1, lng.Line(52, cmWin1251ToUtf8));
        pmAddCopy->setText(lng.Line(47, cmWin1251ToUtf8));
        pmEdit->setText(lng.Line(48, cmWin1251ToUtf8));
        pmDelete->setText(lng.Line(49, cmWin1251ToUtf8));
        if (modeConvertCodingIFace_ == 0)
            bbtnClose->setText(lng.Line(43, modeConvertCodingIFace_ + 4));
    }
    try {
        ListViewQt view(*StringListView);
        LoadListViewFromFile(view, CodesTypesFile(), saveFileInUTF8_);
    } catch (const std::exception& e) {
        loadError_ = QString::fromUtf8(e.what());
        ShowErrorBox(loadError_);
    }
    Modified = false;
}

int TCodesTypesForm::EditorRowHeight() const
{
    if (StringListView->topLevelItemCount() > 0)
        return StringListView->visualItemRect(StringListView->topLevelItem(0)).height();
    return edString4ListView->sizeHint().height();
}

void TCodesTypesForm::ShowEditor(int top, const QString& text)
{
    // Over the indication of the row at `top` (in the list's viewport), inside the list.
    const QWidget* viewport = StringListView->viewport();
    const int left = StringListView->header()->sectionViewportPosition(1);
    const int width = std::min(StringListView->columnWidth(1), viewport->width() - left);
    const QPoint origin = viewport->mapTo(this, QPoint(left, top));
    edString4ListView->setGeometry(origin.x(), origin.y(), width, EditorRowHeight());
    edString4ListView->setText(text);
    edString4ListView->show();
    edString4ListView->raise();
    edString4ListView->setFocus();
}

void TCodesTypesForm::HideEditor()
{
    DropNewRow();
    edString4ListView->hide();
    StringListView->setFocus();
}

void TCodesTypesForm::DropNewRow()
{
    delete std::exchange(newRow_, nullptr);
}

void TCodesTypesForm::pmAddCopyClick()
{
    DropNewRow();
    EditMode = emAddCopy;
    const int count = StringListView->topLevelItemCount();
    // The last row's indication to start from; on an empty list the editor keeps its text.
    QString text = edString4ListView->text();
    if (count > 0) {
        EditIndex = count - 1;
        text = StringListView->topLevelItem(EditIndex)->text(1);
    }
    // The row to come stands at the end of the list while it is edited, so
    // that the list can show it; it stays only when the editor commits.
    newRow_ = new QTreeWidgetItem(StringListView, QStringList{QString::number(count + 1), QString()});
    StringListView->scrollToItem(newRow_);
    ShowEditor(StringListView->visualItemRect(newRow_).top(), text);
}

void TCodesTypesForm::pmEditClick()
{
    QTreeWidgetItem* item = StringListView->currentItem();
    if (StringListView->selectedItems().isEmpty() || !item)
        return;
    EditMode = emEdit;
    EditIndex = StringListView->indexOfTopLevelItem(item);
    ShowEditor(StringListView->visualItemRect(item).top(), item->text(1));
}

void TCodesTypesForm::pmDeleteClick()
{
    QTreeWidgetItem* item = StringListView->currentItem();
    if (StringListView->selectedItems().isEmpty() || !item)
        return;
    EditMode = emDelete;
    delete item;
    Modified = true;
}

void TCodesTypesForm::StringListViewKeyUp(int key)
{
    switch (key) {
    case Qt::Key_F4:
        pmEditClick();
        break;
    case Qt::Key_F5:
        pmAddCopyClick();
        break;
    case Qt::Key_F8:
        pmDeleteClick();
        break;
    default:
        break;
    }
}

void TCodesTypesForm::edString4ListViewKeyUp(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F2) {
        // A row is one line of "codetype.dat": a pasted line break becomes a blank.
        QString text = edString4ListView->text();
        text.replace(QChar('\r'), QChar(' '));
        text.replace(QChar('\n'), QChar(' '));
        if (EditMode == emAddCopy) {
            QTreeWidgetItem* item =
                newRow_ ? std::exchange(newRow_, nullptr) : new QTreeWidgetItem(StringListView);
            item->setText(0, QString::number(StringListView->topLevelItemCount()));
            item->setText(1, text);
            Modified = true;
        } else if (EditMode == emEdit) {
            if (QTreeWidgetItem* item = StringListView->topLevelItem(EditIndex)) {
                item->setText(1, text);
                Modified = true;
            }
        }
        HideEditor();
    } else if (key == Qt::Key_Escape) {
        HideEditor();
    }
}

void TCodesTypesForm::edString4ListViewExit()
{
    DropNewRow();
    edString4ListView->hide();
}

void TCodesTypesForm::bbtnCloseClick()
{
    if (!edString4ListView->isHidden())
        return;
    if (Modified && !loadError_.isEmpty()) {
        // The rows are not the file's: writing them would lose what could not be read.
        ShowErrorBox(loadError_);
    } else if (Modified) {
        try {
            ListViewQt view(*StringListView);
            SaveListViewToFile(view, CodesTypesFile(), saveFileInUTF8_);
        } catch (const std::exception& e) {
            // The file keeps its previous content. The dialog closes all the
            // same: no key closes it, so staying open would trap the user
            // wherever the file can never be written.
            ShowErrorBox(QString::fromUtf8(e.what()));
        }
    }
    accept();
}

void TCodesTypesForm::keyPressEvent(QKeyEvent* event)
{
    // No key closes the dialog: only Close does.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TCodesTypesForm::reject()
{
    // Only Close ends the dialog.
}

bool TCodesTypesForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edString4ListView) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Keep Enter and Esc from reaching the dialog's buttons; they act on release.
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)
                return true;
        } else if (event->type() == QEvent::KeyRelease) {
            edString4ListViewKeyUp(static_cast<QKeyEvent*>(event)->key());
            return true;
        } else if (event->type() == QEvent::FocusOut) {
            // Only focus that moves to another control of the dialog leaves the
            // editor; switching windows or opening a popup keeps it and its text.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                edString4ListViewExit();
        }
    } else if (watched == StringListView && event->type() == QEvent::KeyRelease) {
        StringListViewKeyUp(static_cast<QKeyEvent*>(event)->key());
    }
    return QDialog::eventFilter(watched, event);
}

bool ExecuteCodesTypes(const std::string& dataDirectory, const std::string& language, int modeConvertCodingIFace,
                       bool saveFileInUTF8, QWidget* parent)
{
    TCodesTypesForm form(dataDirectory, language, modeConvertCodingIFace, saveFileInUTF8, parent);
    form.exec();
    return form.Modified;
}
