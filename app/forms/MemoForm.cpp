/*
 * A read-only text dialog that does not wrap lines and uses a monospace font, centred on the
 * primary screen, together with ShowTextFile, which fills one from a file and runs it modally.
 * Both a close event and done() empty the memo through FormClose. TextWindowShowHook holds a
 * single function for the whole process; when it is set, ShowTextFile hands it the filled window
 * instead of calling exec.
 */
#include "app/forms/MemoForm.h"

#include "app/core/CodePages.h"
#include "app/forms/DesignFonts.h"
#include "util/TextFiles.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

TmemoForm::TmemoForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("memoForm");
    setWindowTitle("Summary");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(672, 466);
    memo = new QPlainTextEdit(this);
    memo->setObjectName("memo");
    memo->setReadOnly(true);
    // A month summary is a fixed-width bill: its columns of amounts line up only in a monospace.
    memo->setFont(DesignMonoFont());
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(memo);
    // Centred within the primary screen's available area; with no screen the window keeps its
    // default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TmemoForm::FormClose()
{
    memo->clear();
}

void TmemoForm::closeEvent(QCloseEvent* event)
{
    FormClose();
    QDialog::closeEvent(event);
}

void TmemoForm::done(int result)
{
    FormClose();
    QDialog::done(result);
}

// A function-local static, so there is one hook for the whole process, empty until someone assigns
// it.
std::function<void(TmemoForm&)>& TextWindowShowHook()
{
    static std::function<void(TmemoForm&)> hook;
    return hook;
}

void ShowTextFile(const QString& caption, const std::string& fileName, int codingMode)
{
    TmemoForm form;
    if (!caption.isEmpty())
        form.setWindowTitle(caption);
    TTextLines lines;
    ReadTextLines(fileName, lines);
    QString text;
    // Lines are joined with '\n' and no trailing newline; codingMode converts each line
    // separately.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i)
            text += '\n';
        text += QString::fromStdString(ConvertCoding(lines[i], codingMode));
    }
    form.memo->setPlainText(text);
    if (auto& hook = TextWindowShowHook())
        hook(form);
    else
        form.exec();
    // Empties the memo on the hook path too, where no close event or done() took place.
    form.FormClose();
}
