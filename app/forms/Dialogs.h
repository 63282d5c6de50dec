// Message boxes and file dialogs for every window of the program.
//
// All modal boxes go through these functions so that tests can replace them:
// set a hook in DialogHooks() and the box is not shown; the hook gets the call
// and gives the answer. Texts are always shown as plain text, so a "<" from a
// bill or a language file never turns into markup.
#pragma once

#include <QString>

#include <exception>
#include <functional>

class QWidget;

// A file dialog as the windows keep it between uses: the filter list in the
// form "Text File (*.txt)|*.txt|All (*.*)|*.*", the 1-based filter position,
// the start directory and file name. A dialog that was accepted leaves the
// chosen file in FileName and the chosen filter position in FilterIndex.
struct TFileDialog {
    enum class Kind { Open, Save };

    Kind DialogKind = Kind::Open;
    QString Title;
    QString Filter;
    int FilterIndex = 1;
    QString InitialDir;
    QString FileName;
    QString DefaultExt; // without the dot; a save dialog adds it to a name without extension

    // Shows the dialog (or asks the hook); false when cancelled.
    bool Execute(QWidget* parent = nullptr);

    // The filter list in Qt's form ("Text File (*.txt);;All (*)"), one entry per pair.
    QStringList QtFilters() const;
};

// The replaceable behaviour. An empty hook means: show the real box.
struct TDialogHooks {
    std::function<void(const QString& text)> MessageBox; // a plain message, OK button
    std::function<void(const QString& text)> ErrorBox;   // an error, OK button
    std::function<bool(const QString& text)> AskYesNo;   // a question; true for Yes
    // May set FileName and FilterIndex of the dialog; returns true when accepted.
    std::function<bool(TFileDialog& dialog)> OpenFileName;
    std::function<bool(TFileDialog& dialog)> SaveFileName;
};

TDialogHooks& DialogHooks();

// A plain message with an OK button, titled with the program's name.
void ShowMessageBox(const QString& text);
// An error box with an OK button.
void ShowErrorBox(const QString& text);
// A question with the buttons Yes and No; true when the answer is Yes.
bool AskYesNo(const QString& text);

// Runs the handler; an error that escapes it is shown in an error box with its own message
// instead of ending the program. False when one escaped.
template <typename Handler>
bool RunGuarded(Handler&& handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowErrorBox(QStringLiteral("Unknown error"));
    }
    return false;
}

// The file dialogs; false when cancelled. See TFileDialog.
bool GetOpenFileNameDlg(TFileDialog& dialog, QWidget* parent = nullptr);
bool GetSaveFileNameDlg(TFileDialog& dialog, QWidget* parent = nullptr);
