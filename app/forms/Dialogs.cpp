/*
 * Routes every modal box and file dialog through one static hook set. Each public function calls
 * its hook when one is set, and otherwise builds a QMessageBox or QFileDialog. Message boxes are
 * parented to the active window and show plain text. File dialogs turn the pipe-separated filter
 * pairs into Qt name filters and start at a path built from InitialDir and FileName. On acceptance
 * they write the chosen file and its 1-based filter position back into the TFileDialog.
 */
#include "app/forms/Dialogs.h"

#include "app/forms/SharedTexts.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

TDialogHooks& DialogHooks()
{
    // A function-local static, created on the first call and shared by every caller, so a hook set
    // by a test stays in force until it is cleared.
    static TDialogHooks hooks;
    return hooks;
}

namespace {

QString BoxTitle()
{
    const QString name = QApplication::applicationDisplayName();
    // An application without a display name still gets a titled box, using a fixed program name.
    return name.isEmpty() ? QStringLiteral("Vostrel Detalization") : name;
}

int ShowBox(QMessageBox::Icon icon, const QString& title, const QString& text,
            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    // activeWindow() is null when no window of the program is active; the box then has no parent.
    QMessageBox box(icon, title, text, buttons, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    return box.exec();
}

// "Text File (*.txt)" and "*.txt" become "Text File (*.txt)"; a description
// without the pattern in brackets gets it appended, since Qt reads the patterns
// from the last brackets. "*.*" also matches names without a dot, as the user expects.
QString QtFilterEntry(QString description, QString patterns)
{
    patterns = patterns.trimmed();
    // Empty parts are dropped, so "*.txt;;*.log" gives two patterns; an empty pattern string
    // leaves an entry such as "Name ()".
    QStringList parts = patterns.split(';', Qt::SkipEmptyParts);
    for (QString& part : parts) {
        part = part.trimmed();
        if (part == QLatin1String("*.*"))
            part = QStringLiteral("*");
    }
    const QString qtPatterns = parts.join(' ');
    description = description.trimmed();
    // Example: "All (*.*)" with "*.*" becomes "All" plus "*", giving "All (*)". open > 0 keeps a
    // description that begins with "(" unchanged.
    const qsizetype open = description.lastIndexOf('(');
    if (open > 0 && description.endsWith(')'))
        description = description.left(open).trimmed();
    return description + QStringLiteral(" (") + qtPatterns + QLatin1Char(')');
}

bool RunFileDialog(TFileDialog& dialog, QWidget* parent)
{
    const QStringList filters = dialog.QtFilters();
    QString start = dialog.InitialDir;
    // An absolute FileName replaces the directory and a relative one is joined to it: "/home/u"
    // with "a.txt" gives "/home/u/a.txt".
    if (!dialog.FileName.isEmpty()) {
        if (QFileInfo(dialog.FileName).isAbsolute() || start.isEmpty())
            start = dialog.FileName;
        else
            start = QDir(start).filePath(dialog.FileName);
    }
    QFileDialog box(parent ? parent : QApplication::activeWindow(), dialog.Title, start);
    box.setNameFilters(filters);
    // FilterIndex is 1-based; a value outside 1..count leaves Qt's own choice of filter.
    if (dialog.FilterIndex >= 1 && dialog.FilterIndex <= filters.size())
        box.selectNameFilter(filters.at(dialog.FilterIndex - 1));
    if (dialog.DialogKind == TFileDialog::Kind::Save) {
        box.setAcceptMode(QFileDialog::AcceptSave);
        box.setFileMode(QFileDialog::AnyFile);
        if (!dialog.DefaultExt.isEmpty())
            box.setDefaultSuffix(dialog.DefaultExt);
    } else {
        // A name typed for a file that does not exist is handed to the command,
        // which answers it with its own message.
        box.setAcceptMode(QFileDialog::AcceptOpen);
        box.setFileMode(QFileDialog::AnyFile);
    }
    if (box.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = box.selectedFiles();
    if (chosen.isEmpty())
        return false;
    dialog.FileName = chosen.first();
    // The selected filter is looked up in the same list that was set; when it is not found (-1),
    // FilterIndex keeps its old value.
    const qsizetype index = filters.indexOf(box.selectedNameFilter());
    if (index >= 0)
        dialog.FilterIndex = static_cast<int>(index) + 1;
    return true;
}

} // namespace

QStringList TFileDialog::QtFilters() const
{
    QStringList result;
    const QStringList parts = Filter.split('|');
    // Parts are taken in pairs and an odd trailing part is dropped: "Text (*.txt)|*.txt|All|*.*"
    // gives two entries, and an empty Filter gives none.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        result << QtFilterEntry(parts.at(i), parts.at(i + 1));
    return result;
}

bool TFileDialog::Execute(QWidget* parent)
{
    // Goes through the Get*Dlg functions, so the open and save hooks also apply to Execute.
    return DialogKind == Kind::Save ? GetSaveFileNameDlg(*this, parent) : GetOpenFileNameDlg(*this, parent);
}

void ShowMessageBox(const QString& text)
{
    // With a hook set, no box is shown; the hook alone handles the text.
    if (DialogHooks().MessageBox) {
        DialogHooks().MessageBox(text);
        return;
    }
    ShowBox(QMessageBox::NoIcon, BoxTitle(), text, QMessageBox::Ok, QMessageBox::Ok);
}

void ShowErrorBox(const QString& text)
{
    if (DialogHooks().ErrorBox) {
        DialogHooks().ErrorBox(text);
        return;
    }
    ShowBox(QMessageBox::Critical, SharedTexts().ErrorTitle, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool AskYesNo(const QString& text)
{
    if (DialogHooks().AskYesNo)
        return DialogHooks().AskYesNo(text);
    // Yes is the default button; any other result, including closing the box, counts as No.
    return ShowBox(QMessageBox::Question, BoxTitle(), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes;
}

bool GetOpenFileNameDlg(TFileDialog& dialog, QWidget* parent)
{
    if (DialogHooks().OpenFileName)
        return DialogHooks().OpenFileName(dialog);
    return RunFileDialog(dialog, parent);
}

bool GetSaveFileNameDlg(TFileDialog& dialog, QWidget* parent)
{
    if (DialogHooks().SaveFileName)
        return DialogHooks().SaveFileName(dialog);
    return RunFileDialog(dialog, parent);
}
