// The text window: shows a month summary (or any text file) read-only.
#pragma once

#include <QDialog>

#include <functional>
#include <string>

class QPlainTextEdit;

class TmemoForm : public QDialog {
    Q_OBJECT
public:
    explicit TmemoForm(QWidget* parent = nullptr);

    QPlainTextEdit* memo = nullptr;

    void FormCreate() {}
    void FormActivate() {}
    // Empties the memo when the window closes.
    void FormClose();

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;
};

// Shows the file in a new text window, modally, each line converted by the
// interface coding mode; an empty caption keeps "Summary". The window is
// freed when it closes.
void ShowTextFile(const QString& caption, const std::string& fileName, int codingMode);

// Tests replace the modal run: the hook gets the filled window instead.
std::function<void(TmemoForm& form)>& TextWindowShowHook();
