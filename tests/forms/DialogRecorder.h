// Replaces the message boxes and file dialogs for the span of a test: every
// call is recorded, questions and file dialogs get canned answers, nothing
// modal is shown. The hooks in force before are restored at the end.
#pragma once

#include "app/forms/Dialogs.h"

#include <QString>
#include <QStringList>

#include <deque>

class DialogRecorder {
public:
    DialogRecorder()
        : saved_(DialogHooks())
    {
        TDialogHooks& hooks = DialogHooks();
        hooks.MessageBox = [this](const QString& text) { Messages << text; };
        hooks.ErrorBox = [this](const QString& text) { Errors << text; };
        hooks.AskYesNo = [this](const QString& text) {
            Questions << text;
            return YesAnswer;
        };
        hooks.OpenFileName = [this](TFileDialog& dialog) { return Answer(dialog, OpenFiles); };
        hooks.SaveFileName = [this](TFileDialog& dialog) { return Answer(dialog, SaveFiles); };
    }
    ~DialogRecorder() { DialogHooks() = saved_; }
    DialogRecorder(const DialogRecorder&) = delete;
    DialogRecorder& operator=(const DialogRecorder&) = delete;

    QStringList Messages;
    QStringList Errors;
    QStringList Questions;
    bool YesAnswer = false;
    // Files the next dialogs choose, in order; an empty queue cancels.
    std::deque<QString> OpenFiles;
    std::deque<QString> SaveFiles;
    int FileDialogs = 0;
    // The folder and file name the last file dialog was opened with.
    QString LastInitialDir;
    QString LastFileName;

private:
    bool Answer(TFileDialog& dialog, std::deque<QString>& files)
    {
        ++FileDialogs;
        LastInitialDir = dialog.InitialDir;
        LastFileName = dialog.FileName;
        if (files.empty())
            return false;
        dialog.FileName = files.front();
        files.pop_front();
        return true;
    }

    TDialogHooks saved_;
};
