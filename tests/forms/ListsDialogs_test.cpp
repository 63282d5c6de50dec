// The reference-list dialogs driven through their handlers, headless.
#include "app/core/AbonentsBook.h"
#include "app/forms/AbonentForm.h"
#include "app/forms/AbonentsBookForm.h"
#include "app/forms/ChangeCodeTypeForm.h"
#include "app/forms/CodesTypesForm.h"
#include "app/forms/Dialogs.h"
#include "app/forms/RegisterFieldsForm.h"
#include "tests/core/ListsTestUtil.h"
#include "tests/util/W1251.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <sys/stat.h>

namespace {

// Message boxes and questions answered by the test.
class DialogRecorder {
public:
    // Installs hooks that record each message, error and question in place of showing a box. The
    // lambdas capture this, so the recorder has to outlive every dialog call that may reach them.
    DialogRecorder()
    {
        // Each message box text is appended in call order; nothing is shown, so a test can compare
        // the whole list at once.
        DialogHooks().MessageBox = [this](const QString& text) { messages.push_back(text); };
        DialogHooks().ErrorBox = [this](const QString& text) { errors.push_back(text); };
        // The reply is read from answer when the question comes, not when the hook is set, so a
        // test can flip it between two deletes and get a different reply each time.
        DialogHooks().AskYesNo = [this](const QString& text) {
            questions.push_back(text);
            return answer;
        };
    }
    // Resets every hook to a default-constructed set rather than to what was installed before. As
    // a fixture member it runs after the test body's dialogs are gone, so later tests start
    // without any recorder.
    ~DialogRecorder() { DialogHooks() = TDialogHooks{}; }

    // Questions are answered yes unless a test sets this to false before the handler asks.
    bool answer = true;
    QStringList messages;
    QStringList errors;
    QStringList questions;
};

// A language file whose line i reads "L<i>".
void WriteLanguageFile(const std::string& path, int lines)
{
    // Line i holds "L" and its index, each ended by a bare LF. For example, 3 gives
    // "L0\nL1\nL2\n". A caption that reads "L7" therefore shows that index 7 was taken, and a file
    // of n lines has no index n or above.
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += "L" + std::to_string(i) + "\n";
    // WriteBytes replaces the whole file, so a second call with fewer lines leaves no longer lines
    // behind, as the 55-then-53 book test needs.
    WriteBytes(path, text);
}

// Every test gets its own scratch directory, recorder and context, so files and hooks never carry
// over from one test to the next.
class ListsDialogs : public ::testing::Test {
protected:
    // Members initialise in declaration order: dir must come first because context, book and codes
    // all read it in their initialisers.
    ScratchDir dir;
    // Declared before anything the test body creates, so its hooks are in place for every dialog
    // the test opens and are removed only after those dialogs are destroyed.
    DialogRecorder dialogs;
    // The immediately invoked lambda builds the context once, pointing its data directory at the
    // scratch directory. Language is set to "Test", so LanguageFile() names the file the caption
    // tests write.
    TListsContext context = [this] {
        TListsContext c;
        c.DataDir = dir.Dir();
        c.Language = "Test";
        return c;
    }();
    // The paths where the dialogs keep the abonents book and the codes/types list; tests read them
    // back byte for byte to see what a command stored.
    std::string book = dir.File("abonents.dat");
    std::string codes = dir.File("codetype.dat");
};

// --- the edit dialog -------------------------------------------------------------------

TEST_F(ListsDialogs, AbonentOkNeedsANameAndASafeNumberOfFourCharacters)
{
    // The edit dialog is built once and refilled for each case, so the OK state must follow each
    // SetAbonent call and not only the first one.
    TAbonentForm form(context);
    // Each row gives a number, a name and whether OK must be enabled for that pair.
    struct Case {
        const char* number;
        const char* name;
        bool enabled;
    };
    // Numbers under four characters and empty names keep OK off. So do numbers holding '=', '[' or
    // ';', or starting with a blank before '[' or ';'. A leading '+' is accepted: "+7916" enables
    // OK just as "7916" does.
    for (const Case c : {Case{"79", "", false}, Case{"79", "Ann", false}, Case{"791", "Ann", false},
                         Case{"7916", "Ann", true}, Case{"7916", "", false}, Case{"+7916", "Ann", true},
                         Case{"79=16", "Ann", false}, Case{"[7916]", "Ann", false}, Case{";7916", "Ann", false},
                         Case{" [7916", "Ann", false}, Case{" ;7916", "Ann", false}}) {
        // SetAbonent fills both edits; OK is checked right after, with no event loop between them.
        form.SetAbonent(c.number, c.name);
        EXPECT_EQ(form.btnOK->isEnabled(), c.enabled) << c.number << " / " << c.name;
    }
    // A line break that reaches the number by code is refused as well.
    form.edNumber->setText("7916");
    form.edName->setText("Ann");
    form.edNumber->setText(QString("7916") + QChar('\n') + "1");
    // The line edit may drop the break on its own; only when the break is still in the text must
    // OK be off.
    if (form.edNumber->text().contains('\n')) {
        EXPECT_FALSE(form.btnOK->isEnabled());
    }
    form.SetAbonent("7916", "Ann");
    // A name carrying a break and a section header would add a line of its own to the book file,
    // so OK must refuse it as well.
    form.edName->setText(QString("Ann") + QChar('\n') + "[Abonents]");
    if (form.edName->text().contains('\n')) {
        EXPECT_FALSE(form.btnOK->isEnabled());
    }
}

TEST_F(ListsDialogs, AbonentEscClosesOnlyWithoutModifiers)
{
    // FormKeyUp is called directly, with the key and its modifiers, and no key event is sent.
    TAbonentForm form(context);
    int rejected = 0;
    // Counts emissions of rejected, which is how the dialog closes on Esc.
    QObject::connect(&form, &QDialog::rejected, [&] { ++rejected; });
    // With Shift held, Esc must not reject the dialog.
    form.FormKeyUp(Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_EQ(rejected, 0);
    // A plain Esc rejects exactly once.
    form.FormKeyUp(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(rejected, 1);
}

TEST_F(ListsDialogs, AbonentCaptionsComeFromALongEnoughLanguageFile)
{
    // With 56 lines, index 55 (the duplicate message) is the highest this dialog reads, and it is
    // present.
    WriteLanguageFile(context.LanguageFile(), 56);
    TAbonentForm form(context);
    EXPECT_EQ(form.windowTitle(), "L7");
    // The group box title is padded with a blank on each side and the labels get a colon; OK keeps
    // its built-in text because no line is read for it.
    EXPECT_EQ(form.gbAbonent->title(), " L7 ");
    EXPECT_EQ(form.lNumber->text(), "L6:");
    EXPECT_EQ(form.lName->text(), "L45:");
    EXPECT_EQ(form.btnCancel->text(), "L44");
    EXPECT_EQ(form.btnOK->text(), "OK");
    EXPECT_EQ(form.DuplicateMsg, "L55");
}

// Each dialog opens with the control its users press or type in first.
TEST_F(ListsDialogs, EachDialogOpensWithItsFirstFocus)
{
    // The register-fields dialog edits this list in place; an empty one makes it use its built-in
    // texts.
    std::vector<std::string> fields;
    TRegisterFieldsForm registerFields(fields, context);
    TAbonentsBookForm bookForm(context);
    TAbonentForm abonent(context);
    TCodesTypesForm codesTypes(context.DataDir, "none", 0, true);
    TChangeCodeTypeForm change(context, {"Call"});
    // Each dialog is paired with the control that must hold focus once it is shown.
    const std::pair<QDialog*, QWidget*> cases[] = {{&registerFields, registerFields.btnClose},
                                                   {&bookForm, bookForm.btnClose},
                                                   {&abonent, abonent.btnCancel},
                                                   {&codesTypes, codesTypes.StringListView},
                                                   {&change, change.btnCancel}};
    for (const auto& [dialog, expected] : cases) {
        // processEvents lets the focus set at show take effect before focusWidget is read.
        dialog->show();
        QApplication::processEvents();
        EXPECT_EQ(dialog->focusWidget(), expected) << dialog->objectName().toStdString();
        // Hidden again so the next dialog is shown and checked on its own.
        dialog->hide();
    }
}

// Presses and releases a key on a dialog's control, as a user does.
void TypeKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Both events go straight to the target by sendEvent, not through focus. Handlers that act on
    // release see the press before it, as they would from a user.
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &release);
}

// Esc closes the book and the edit dialog only without a modifier; no key
// closes the codes/types dialog.
TEST_F(ListsDialogs, EscClosesTheBookDialogsOnlyWithoutModifiers)
{
    // The book closes on Esc in its list, and the edit dialog closes on Esc in its name edit.
    TAbonentsBookForm bookForm(context);
    TAbonentForm abonent(context);
    const std::pair<QDialog*, QWidget*> closing[] = {{&bookForm, bookForm.lvAbonentsBook},
                                                     {&abonent, abonent.edName}};
    for (const auto& [dialog, control] : closing) {
        dialog->show();
        // With Shift held the dialog stays visible.
        TypeKey(control, Qt::Key_Escape, Qt::ShiftModifier);
        EXPECT_TRUE(dialog->isVisible()) << dialog->objectName().toStdString();
        // A plain Esc hides the dialog, and its result must be Rejected.
        TypeKey(control, Qt::Key_Escape);
        EXPECT_FALSE(dialog->isVisible()) << dialog->objectName().toStdString();
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
    }

    // One row, so the codes/types list has an item for the keys to act on.
    WriteBytes(codes, "1=One\n");
    TCodesTypesForm codesTypes(context.DataDir, "none", 0, true);
    codesTypes.show();
    // Neither Esc nor Return closes this dialog; only its Close command ends it.
    for (const int key : {int(Qt::Key_Escape), int(Qt::Key_Return)})
        TypeKey(codesTypes.StringListView, key);
    EXPECT_TRUE(codesTypes.isVisible());
}

// --- the book dialog -------------------------------------------------------------------

// Answers the edit dialog with the given number and name.
auto Answer(const QString& number, const QString& name, int result = QDialog::Accepted)
{
    return [=](TAbonentForm& form) {
        form.edNumber->setText(number);
        form.edName->setText(name);
        return result;
    };
}

// Collects one column's texts of all top-level items, in list order; an empty list gives an empty
// QStringList.
QStringList Column(const QTreeWidget* list, int column)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

// Sets both the current item and the selection, because a handler may read either one.
void SelectRow(QTreeWidget* list, int row)
{
    list->setCurrentItem(list->topLevelItem(row));
    list->topLevelItem(row)->setSelected(true);
}

// Esc that dismisses the delete question or the right-click menu is pressed
// there; its release then reaches the book and must not close it.
TEST_F(ListsDialogs, EscOnTheQuestionOrTheMenuLeavesTheBookOpen)
{
    // One entry, and ConfirmDelete set so that Delete asks a question first.
    WriteBytes(book, "[Abonents]\n79267778899=Ann\n");
    context.ConfirmDelete = true;
    TAbonentsBookForm form(context);
    form.show();
    // Waits until the window is mapped so popups and the real message box open over it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    SelectRow(form.lvAbonentsBook, 0);
    form.lvAbonentsBook->setFocus();

    // Without the hook the handler shows a real QMessageBox; the recorder still resets the hooks
    // when the test ends.
    DialogHooks().AskYesNo = nullptr; // the real question box
    QString question;
    // The zero-time timer fires inside the modal box's event loop. It keeps the text and sends
    // only an Esc press, so the release comes later and lands in the book.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // If no modal box is up, nothing is pressed and question stays empty, which fails the
        // check below.
        if (!box)
            return;
        question = box->text();
        QTest::keyPress(box, Qt::Key_Escape);
    });
    // The Delete press opens the question inside the handler; keyClick returns only after the box
    // has closed.
    QTest::keyClick(form.lvAbonentsBook, Qt::Key_Delete);
    // The question quotes the number, with a blank before the question mark.
    EXPECT_EQ(question, "Do You really want to delete Abonent \"79267778899\" ?");
    // The Esc is held: its auto-repeated presses and releases land in the
    // book before the last release.
    const auto releaseHeldEsc = [&form] {
        // Three rounds of auto-repeated press and release, marked by the last constructor
        // argument, go to the focused control. After each round the book must still be open.
        for (int i = 0; i < 3; ++i) {
            for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent repeat(type, Qt::Key_Escape, Qt::NoModifier, QString(), true);
                QApplication::sendEvent(form.focusWidget(), &repeat);
            }
            EXPECT_TRUE(form.isVisible()) << i;
        }
        // The last release is not marked as repeated, yet it must not close the book, because the
        // book never saw a fresh press.
        QTest::keyRelease(form.focusWidget(), Qt::Key_Escape);
    };
    releaseHeldEsc();
    EXPECT_TRUE(form.isVisible());
    // Esc answered the question as no: the row and the file stay as they were.
    EXPECT_EQ(form.lvAbonentsBook->topLevelItemCount(), 1);
    EXPECT_EQ(ReadBytes(book), "[Abonents]\n79267778899=Ann\n");

    // The event a right click makes.
    QWidget* viewport = form.lvAbonentsBook->viewport();
    // A context-menu event of the mouse kind, at a point inside the viewport, with its global
    // position mapped from that point.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(20, 5), viewport->mapToGlobal(QPoint(20, 5)));
    QApplication::sendEvent(viewport, &rightClick);
    // The popup has to be the book's own menu before the Esc meant for it is sent.
    ASSERT_EQ(QApplication::activePopupWidget(), form.pmAbonentsBook);
    // The press closes the popup, and the held key's later events go to the book.
    QTest::keyPress(form.pmAbonentsBook, Qt::Key_Escape);
    EXPECT_FALSE(form.pmAbonentsBook->isVisible());
    releaseHeldEsc();
    EXPECT_TRUE(form.isVisible());

    // Esc pressed and released in the book still closes it.
    QTest::keyClick(form.focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

// The X server repeats a held key as a release and a press of one time, and
// the toolkit may mark neither as repeated: such a pair is no fresh press.
TEST_F(ListsDialogs, EscRepeatOfOneTimeLeavesTheBookOpen)
{
    TAbonentsBookForm form(context);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Each event carries a chosen timestamp, so a release and a press can share one time.
    const auto send = [&form](QEvent::Type type, quint64 time) {
        QKeyEvent key(type, Qt::Key_Escape, Qt::NoModifier);
        key.setTimestamp(time);
        QApplication::sendEvent(form.focusWidget(), &key);
    };
    // The press went to a question that closed; the book sees the repeats.
    for (quint64 time = 1000; time < 1200; time += 40) {
        send(QEvent::KeyRelease, time);
        send(QEvent::KeyPress, time);
    }
    // A final release with no press of its own time must not close the book.
    send(QEvent::KeyRelease, 1230);
    EXPECT_TRUE(form.isVisible());
    // A press of its own time after the release is fresh.
    send(QEvent::KeyPress, 1500);
    send(QEvent::KeyRelease, 1580);
    EXPECT_FALSE(form.isVisible());
}

// The popup items name the same keys as the lists' handlers: one key press
// runs one command.
TEST_F(ListsDialogs, OneKeyPressRunsOneCommand)
{
    WriteBytes(book, "[Abonents]\n79160000001=Ann\n");
    TAbonentsBookForm bookForm(context);
    bookForm.show();
    SelectRow(bookForm.lvAbonentsBook, 0);
    QStringList opened;
    // Replaces the modal dialog: it records the number the dialog was opened with and rejects, so
    // the book stays unchanged.
    bookForm.ExecAbonentForm = [&](TAbonentForm& f) {
        opened << f.edNumber->text();
        return int(QDialog::Rejected);
    };
    // Ctrl+Insert opens an add, prefilled with "79". F4 then opens an edit of the selected row.
    // Two entries in opened prove that each key ran its command once, not once through the popup
    // item and again through the handler.
    TypeKey(bookForm.lvAbonentsBook, Qt::Key_Insert, Qt::ControlModifier);
    TypeKey(bookForm.lvAbonentsBook, Qt::Key_F4);
    EXPECT_EQ(opened, (QStringList{"79", "79160000001"}));

    WriteBytes(codes, "1=One\n");
    TCodesTypesForm codesTypes(context.DataDir, "none", 0, true);
    codesTypes.show();
    // F5 starts a new row with the editor shown; Return in the editor commits it, taking the list
    // from one row to two.
    TypeKey(codesTypes.StringListView, Qt::Key_F5);
    TypeKey(codesTypes.edString4ListView, Qt::Key_Return);
    EXPECT_EQ(codesTypes.StringListView->topLevelItemCount(), 2);
    SelectRow(codesTypes.StringListView, 0);
    // Shift+F8 deletes the selected first row once. A second deletion would leave the list empty
    // instead of holding "2".
    TypeKey(codesTypes.StringListView, Qt::Key_F8, Qt::ShiftModifier);
    EXPECT_EQ(Column(codesTypes.StringListView, 0), QStringList{"2"});
}

TEST_F(ListsDialogs, BookShowsTheEntriesWithWindows1251NamesConverted)
{
    // With UTF-8 saving off, names are read as windows-1251. The ";note" line is skipped, so only
    // two rows appear.
    context.SaveFileInUTF8 = false;
    WriteBytes(book, "[Abonents]\n;note\n79160000001=" + w1251("Вася") + "\n79160000002=Bob\n");
    TAbonentsBookForm form(context);
    EXPECT_EQ(Column(form.lvAbonentsBook, 0), (QStringList{"79160000001", "79160000002"}));
    EXPECT_EQ(Column(form.lvAbonentsBook, 1), (QStringList{"Вася", "Bob"}));
    // Without a language file the message keeps its built-in English text.
    EXPECT_EQ(form.CantDeleteMsg, "Can't delete old Record in Abonents Book!");
}

TEST_F(ListsDialogs, BookAddPrefillsAndWritesTheEntry)
{
    TAbonentsBookForm form(context);
    QString prefilled;
    form.ExecAbonentForm = [&](TAbonentForm& f) {
        // Records what the dialog opened with: number "79", an empty name, and OK off, since "79"
        // is too short.
        prefilled = f.edNumber->text() + "|" + f.edName->text() + "|" + (f.btnOK->isEnabled() ? "on" : "off");
        return Answer("79161234567", "Ann")(f);
    };
    form.pmAddClick();
    EXPECT_EQ(prefilled, "79||off");
    // The book did not exist before, so the add creates it, with its section header first.
    EXPECT_EQ(ReadBytes(book), "[Abonents]\n79161234567=Ann\n");
    EXPECT_EQ(Column(form.lvAbonentsBook, 0), QStringList{"79161234567"});
}

TEST_F(ListsDialogs, BookAddOfAKnownNumberRenamesTheEntryAndShowsASecondRow)
{
    WriteBytes(book, "[Abonents]\n79161234567=Ann\n79160000002=Bob\n");
    TAbonentsBookForm form(context);
    form.ExecAbonentForm = Answer("79161234567", "Anna");
    // Insert of a number already in the book renames that line in place, but the list gains a row:
    // three rows against two lines in the file.
    form.lvAbonentsBookKeyDown(Qt::Key_Insert);
    EXPECT_EQ(ReadBytes(book), "[Abonents]\n79161234567=Anna\n79160000002=Bob\n");
    EXPECT_EQ(form.lvAbonentsBook->topLevelItemCount(), 3);
}

TEST_F(ListsDialogs, BookDoubleClickEditsTheSelectedRowOrAdds)
{
    WriteBytes(book, "[Abonents]\n79160000001=Ann\n");
    TAbonentsBookForm form(context);
    QStringList opened;
    form.ExecAbonentForm = [&](TAbonentForm& f) {
        opened << f.edNumber->text();
        return int(QDialog::Rejected);
    };
    // The double-click event is sent to the viewport, where the list handles mouse input.
    const auto doubleClick = [&] {
        QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.lvAbonentsBook->viewport(), &event);
    };
    // Without a selection the double-click opens an add prefilled with "79"; with the first row
    // selected it opens an edit of that row.
    form.lvAbonentsBook->clearSelection();
    doubleClick();
    SelectRow(form.lvAbonentsBook, 0);
    doubleClick();
    EXPECT_EQ(opened, (QStringList{"79", "79160000001"}));
}

TEST_F(ListsDialogs, BookCancelledAddChangesNothing)
{
    TAbonentsBookForm form(context);
    // A rejected dialog writes nothing: the file is never created and no row is added.
    form.ExecAbonentForm = Answer("79161234567", "Ann", QDialog::Rejected);
    form.pmAddClick();
    EXPECT_FALSE(std::filesystem::exists(book));
    EXPECT_EQ(form.lvAbonentsBook->topLevelItemCount(), 0);
}

TEST_F(ListsDialogs, BookAddThatCannotBeWrittenIsReportedAndAddsNoRow)
{
    // The data directory does not exist, so writing fails with ENOENT. The message joins the
    // write-error text and the system's reason with a line break.
    context.DataDir = dir.File("missing") + "/";
    TAbonentsBookForm form(context);
    form.ExecAbonentForm = Answer("79161234567", "Ann");
    form.pmAddClick();
    EXPECT_EQ(dialogs.messages, QStringList{QString(kAbonentsWriteErrorMsg) + "\n" + std::strerror(ENOENT)});
    EXPECT_EQ(form.lvAbonentsBook->topLevelItemCount(), 0);
}

TEST_F(ListsDialogs, BookEditOfTheNumberMovesTheEntryToTheEnd)
{
    WriteBytes(book, "[Abonents]\n79160000001=Ann\n79160000002=Bob\n");
    TAbonentsBookForm form(context);
    SelectRow(form.lvAbonentsBook, 0);
    QString shown;
    form.ExecAbonentForm = [&](TAbonentForm& f) {
        shown = f.edNumber->text() + "|" + f.edName->text();
        return Answer("79169999999", "Ann B")(f);
    };
    // An edit that changes the number removes the old line and appends the new one at the end of
    // the file, while the list keeps the row in its place with the new texts.
    form.pmEditClick();
    EXPECT_EQ(shown, "79160000001|Ann");
    EXPECT_EQ(ReadBytes(book), "[Abonents]\n79160000002=Bob\n79169999999=Ann B\n");
    EXPECT_EQ(Column(form.lvAbonentsBook, 0), (QStringList{"79169999999", "79160000002"}));
    EXPECT_EQ(form.lvAbonentsBook->topLevelItem(0)->text(1), "Ann B");
}

TEST_F(ListsDialogs, BookEditOfAReadOnlyBookSaysWhyAndKeepsTheFile)
{
    const std::string bytes = "[Abonents]\n79160000001=Ann\n";
    WriteBytes(book, bytes);
    ::chmod(book.c_str(), 0444);
    TAbonentsBookForm form(context);
    SelectRow(form.lvAbonentsBook, 0);
    form.ExecAbonentForm = Answer("79169999999", "Ann B");
    form.pmEditClick();
    EXPECT_EQ(dialogs.messages, QStringList{form.CantDeleteMsg + "\nthe file is read-only"});
    EXPECT_EQ(ReadBytes(book), bytes);
    EXPECT_EQ(Column(form.lvAbonentsBook, 0), QStringList{"79160000001"});
}

TEST_F(ListsDialogs, BookEditOfTheNameKeepsItsPlace)
{
    WriteBytes(book, "[Abonents]\n79160000001=Ann\n79160000002=Bob\n");
    TAbonentsBookForm form(context);
    SelectRow(form.lvAbonentsBook, 0);
    form.ExecAbonentForm = Answer("79160000001", "Anna");
    // F4 with the same number and a new name changes the line where it stands.
    form.lvAbonentsBookKeyDown(Qt::Key_F4);
    EXPECT_EQ(ReadBytes(book), "[Abonents]\n79160000001=Anna\n79160000002=Bob\n");
}

TEST_F(ListsDialogs, BookEditWithoutASelectedRowDoesNothing)
{
    WriteBytes(book, "[Abonents]\n79160000001=Ann\n");
    TAbonentsBookForm form(context);
    bool opened = false;
    form.ExecAbonentForm = [&](TAbonentForm&) {
        opened = true;
        return int(QDialog::Accepted);
    };
    // With no selected row the edit command never opens the dialog.
    form.lvAbonentsBook->clearSelection();
    form.pmEditClick();
    EXPECT_FALSE(opened);
}

TEST_F(ListsDialogs, BookEditThatCannotBeWrittenKeepsTheRowAndReportsIt)
{
    TAbonentsBookForm form(context);
    // The row exists only in the list; the file is then replaced by a directory.
    auto* item = new QTreeWidgetItem(form.lvAbonentsBook);
    item->setText(0, "79160000001");
    item->setText(1, "Ann");
    // The book's place is taken by a directory: it can be neither read nor replaced.
    std::filesystem::create_directory(book);
    SelectRow(form.lvAbonentsBook, 0);
    form.ExecAbonentForm = Answer("79169999999", "Ann");
    form.pmEditClick();
    // The failed edit reports CantDeleteMsg, then the read failure with the system's reason for a
    // directory, and the row keeps its old number.
    EXPECT_EQ(dialogs.messages,
              QStringList{QString("Can't delete old Record in Abonents Book!\nthe book cannot be "
                                  "read: ")
                          + std::strerror(EISDIR)});
    EXPECT_EQ(item->text(0), "79160000001");
}

TEST_F(ListsDialogs, BookEditSaysWhatFailed)
{
    // A name windows-1251 cannot hold is refused as a name, whether the number changes or not.
    context.SaveFileInUTF8 = false;
    const std::string before = "[Abonents]\n79160000001=Ann\n";
    // One pass changes the number and one keeps it. The form is rebuilt after each rewrite, so
    // each pass starts from the file's one row and an empty message list.
    for (const char* number : {"79169999999", "79160000001"}) {
        WriteBytes(book, before);
        dialogs.messages.clear();
        TAbonentsBookForm form(context);
        SelectRow(form.lvAbonentsBook, 0);
        form.ExecAbonentForm = Answer(number, "\xE2\x9C\x93"); // ✓
        form.pmEditClick();
        // Only the refusal message appears: the row and the file stay untouched in both passes.
        EXPECT_EQ(dialogs.messages, QStringList{kAbonentNameRefusedMsg}) << number;
        EXPECT_EQ(form.lvAbonentsBook->topLevelItem(0)->text(0), "79160000001") << number;
        EXPECT_EQ(ReadBytes(book), before) << number;
    }
}

TEST_F(ListsDialogs, BookDeleteAsksWithTheQuotedNumberAndNoKeepsTheEntry)
{
    WriteBytes(book, "[Abonents]\n79160000001=Ann\n");
    TAbonentsBookForm form(context);
    SelectRow(form.lvAbonentsBook, 0);
    // Answered no, the question is recorded and nothing is deleted. The menu command with a yes
    // answer then deletes, leaving a file with no bytes at all, not even the header.
    dialogs.answer = false;
    form.lvAbonentsBookKeyDown(Qt::Key_Delete);
    EXPECT_EQ(dialogs.questions, QStringList{"Do You really want to delete Abonent \"79160000001\" ?"});
    EXPECT_EQ(form.lvAbonentsBook->topLevelItemCount(), 1);
    EXPECT_EQ(ReadBytes(book), "[Abonents]\n79160000001=Ann\n");

    dialogs.answer = true;
    form.pmDeleteClick();
    EXPECT_EQ(form.lvAbonentsBook->topLevelItemCount(), 0);
    EXPECT_EQ(ReadBytes(book), "");
}

// A repeated number shows one row per line; deleting one row leaves the
// other, and the book opened again shows the same rows.
TEST_F(ListsDialogs, BookDeleteOfARepeatedNumberKeepsTheListMatchingTheFile)
{
    context.ConfirmDelete = false;
    // "1111" appears twice. Deleting the first row must remove only its own line, so a form that
    // reads the file again shows "2222" and the second "1111" in the same order.
    WriteBytes(book, "[Abonents]\n1111=A\n2222=B\n1111=Dup\n");
    TAbonentsBookForm form(context);
    ASSERT_EQ(form.lvAbonentsBook->topLevelItemCount(), 3);
    SelectRow(form.lvAbonentsBook, 0);
    form.pmDeleteClick();
    TAbonentsBookForm reopened(context);
    EXPECT_EQ(Column(reopened.lvAbonentsBook, 0), Column(form.lvAbonentsBook, 0));
    EXPECT_EQ(Column(reopened.lvAbonentsBook, 0), (QStringList{"2222", "1111"}));
}

// Numbers are never converted: a key in windows-1251 (as the collection of
// unnamed numbers writes bill texts) is shown readably and still edited and
// deleted as the bytes the file holds.
TEST_F(ListsDialogs, BookEditsAndDeletesAWindows1251NumberAsTheFileHoldsIt)
{
    context.ConfirmDelete = false;
    context.SaveFileInUTF8 = false;
    // A key stored in windows-1251 is shown as readable text. Edit and delete still match the
    // bytes the file holds, because the number is written back with no conversion.
    const std::string internet = w1251("Интернет");
    WriteBytes(book, "[Abonents]\n" + internet + "=NN\n79160000001=Ann\n");
    TAbonentsBookForm form(context);
    EXPECT_EQ(Column(form.lvAbonentsBook, 0), (QStringList{"Интернет", "79160000001"}));

    SelectRow(form.lvAbonentsBook, 0);
    form.ExecAbonentForm = Answer("Интернет", "Net");
    form.pmEditClick();
    EXPECT_EQ(ReadBytes(book), "[Abonents]\n" + internet + "=Net\n79160000001=Ann\n");

    SelectRow(form.lvAbonentsBook, 0);
    form.pmDeleteClick();
    EXPECT_EQ(ReadBytes(book), "[Abonents]\n79160000001=Ann\n");
}

TEST_F(ListsDialogs, BookDeleteWithoutConfirmationAsksNothing)
{
    context.ConfirmDelete = false;
    WriteBytes(book, "[Abonents]\n79160000001=Ann\n79160000002=Bob\n");
    TAbonentsBookForm form(context);
    SelectRow(form.lvAbonentsBook, 1);
    // With ConfirmDelete off the second row goes at once and no question is recorded.
    form.pmDeleteClick();
    EXPECT_TRUE(dialogs.questions.isEmpty());
    EXPECT_EQ(ReadBytes(book), "[Abonents]\n79160000001=Ann\n");
}

TEST_F(ListsDialogs, BookDeleteThatCannotBeWrittenKeepsTheRow)
{
    TAbonentsBookForm form(context);
    // A row with no file behind it, and a directory where the book should be. The delete reports
    // the write-error text and the read failure, and the row stays.
    auto* item = new QTreeWidgetItem(form.lvAbonentsBook);
    item->setText(0, "79160000001");
    std::filesystem::create_directory(book);
    SelectRow(form.lvAbonentsBook, 0);
    form.pmDeleteClick();
    EXPECT_EQ(
        dialogs.messages,
        QStringList{QString(kAbonentsWriteErrorMsg) + "\nthe book cannot be read: " + std::strerror(EISDIR)});
    EXPECT_EQ(form.lvAbonentsBook->topLevelItemCount(), 1);
}

TEST_F(ListsDialogs, BookSortsLatinBeforeCyrillicAndFoldsOnlyLatinCase)
{
    WriteBytes(book, "[Abonents]\n4=Борис\n1=bob\n3=Alice\n2=BOB\n5=анна\n");
    TAbonentsBookForm form(context);
    // Sorting by name puts Latin before Cyrillic and ignores Latin case only. "bob" and "BOB" keep
    // their file order, while "Борис" comes before "анна", so Cyrillic case is not folded. Sorting
    // by number then gives 1 to 5.
    form.lvAbonentsBookColumnClick(1);
    EXPECT_EQ(Column(form.lvAbonentsBook, 1), (QStringList{"Alice", "bob", "BOB", "Борис", "анна"}));
    form.lvAbonentsBookColumnClick(0);
    EXPECT_EQ(Column(form.lvAbonentsBook, 0), (QStringList{"1", "2", "3", "4", "5"}));
}

TEST_F(ListsDialogs, BookTakesItsTextsFromALanguageFileOfMoreThan53Lines)
{
    WriteLanguageFile(context.LanguageFile(), 55);
    TAbonentsBookForm form(context);
    EXPECT_EQ(form.windowTitle(), "L33");
    EXPECT_EQ(form.lvAbonentsBook->headerItem()->text(0), "L6");
    EXPECT_EQ(form.pmAdd->text(), "L46...");
    EXPECT_EQ(form.btnClose->text(), "L43");
    EXPECT_EQ(form.CantDeleteMsg, "L53");
    EXPECT_EQ(form.ConfirmDeleteMsg, "L54");

    // 53 lines end at index 52, so the group is skipped: the title stays English and both messages
    // stay empty, since no English text is set for them.
    WriteLanguageFile(context.LanguageFile(), 53);
    TAbonentsBookForm shortFile(context);
    EXPECT_EQ(shortFile.windowTitle(), "Abonents Book");
    EXPECT_TRUE(shortFile.CantDeleteMsg.isEmpty());
    EXPECT_TRUE(shortFile.ConfirmDeleteMsg.isEmpty());
}

// --- the codes/types dialog ------------------------------------------------------------

TEST_F(ListsDialogs, CodesAddCopyAppendsTheNextNumberWithTheLastIndication)
{
    std::string text;
    // Ten rows with codes 7, 14 ... 70 and indications I1 ... I10.
    for (int i = 1; i <= 10; ++i)
        text += std::to_string(i * 7) + "=I" + std::to_string(i) + "\n";
    WriteBytes(codes, text);
    TCodesTypesForm form(context.DataDir, "none", 0, true);
    ASSERT_EQ(form.StringListView->topLevelItemCount(), 10);
    // F5 shows the editor prefilled with the last row's indication.
    form.StringListViewKeyUp(Qt::Key_F5);
    EXPECT_FALSE(form.edString4ListView->isHidden());
    EXPECT_EQ(form.edString4ListView->text(), "I10");
    form.edString4ListView->setText("New");
    form.edString4ListViewKeyUp(Qt::Key_Return);
    EXPECT_TRUE(form.edString4ListView->isHidden());
    ASSERT_EQ(form.StringListView->topLevelItemCount(), 11);
    // The new row's code is "11", which follows the ten rows, not the last code 70.
    EXPECT_EQ(form.StringListView->topLevelItem(10)->text(0), "11");
    EXPECT_EQ(form.StringListView->topLevelItem(10)->text(1), "New");
    EXPECT_TRUE(form.Modified);
}

// The row to come stands at the end of the list, scrolled into view, and the
// editor covers its indication, framed so that it shows even when empty; the
// row goes when the editor is left without Enter.
TEST_F(ListsDialogs, CodesAddCopyEditsTheNewRowInView)
{
    // An empty list, a short one, and one longer than the view, so the new row has to be scrolled
    // to.
    for (const int rows : {0, 2, 40}) {
        std::string text;
        for (int i = 1; i <= rows; ++i)
            text += std::to_string(i) + "=I\n";
        WriteBytes(codes, text);
        TCodesTypesForm form(context.DataDir, "none", 0, true);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        QTreeWidget* list = form.StringListView;
        // Scrolled to the top first, so the 40-row case only passes if the add brings its row into
        // view by itself.
        list->scrollToTop();
        form.pmAddCopyClick();
        ASSERT_EQ(list->topLevelItemCount(), rows + 1);
        const QRect cell = list->visualRect(list->model()->index(rows, 1));
        EXPECT_TRUE(list->viewport()->rect().contains(cell)) << rows;
        // The editor's geometry in dialog coordinates equals the new row's indication cell mapped
        // out of the viewport.
        const QRect expected(list->viewport()->mapTo(&form, cell.topLeft()), cell.size());
        EXPECT_EQ(form.edString4ListView->geometry(), expected) << rows;
        EXPECT_TRUE(form.edString4ListView->isVisible()) << rows;

        // Empty, it still differs from the list it covers.
        form.edString4ListView->clear();
        // An empty editor still has to look different from the list pixels it covers, and hold
        // more than one colour, so its frame is visible.
        const QImage editor = form.edString4ListView->grab().toImage();
        const QImage under = list->viewport()->grab(cell).toImage();
        EXPECT_NE(editor.convertToFormat(QImage::Format_RGB32), under.convertToFormat(QImage::Format_RGB32))
            << rows;
        std::set<QRgb> colours;
        for (int y = 0; y < editor.height(); ++y) {
            for (int x = 0; x < editor.width(); ++x)
                colours.insert(editor.pixel(x, y));
        }
        EXPECT_GT(colours.size(), 1u) << rows;

        // Leaving with Esc removes the pending row and leaves Modified false.
        form.edString4ListViewKeyUp(Qt::Key_Escape);
        EXPECT_EQ(list->topLevelItemCount(), rows);
        EXPECT_FALSE(form.Modified);
    }
}

// Both columns stand whole inside the list, with or without the vertical bar
// and with no horizontal one; the editor covers its own row's indication and
// nothing outside the list.
TEST_F(ListsDialogs, CodesColumnsAndEditorStayInsideTheList)
{
    for (const int rows : {3, 40}) {
        std::string text;
        for (int i = 1; i <= rows; ++i)
            text += std::to_string(i) + "=Indication " + std::to_string(i) + "\n";
        WriteBytes(codes, text);
        TCodesTypesForm form(context.DataDir, "none", 0, true);
        form.show();
        QApplication::processEvents();
        QTreeWidget* list = form.StringListView;
        // Three rows fit without a vertical bar; 40 rows need one. Neither case may show a
        // horizontal bar.
        ASSERT_EQ(list->verticalScrollBar()->isVisible(), rows == 40);
        EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << rows;
        const QHeaderView* header = list->header();
        const QFontMetrics metrics(header->font());
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int column = 0; column < 2; ++column) {
            const QString caption = list->headerItem()->text(column);
            // Each column is at least as wide as its caption plus the header margin on both sides,
            // and lies wholly within the viewport's width.
            EXPECT_GE(header->sectionSize(column), metrics.horizontalAdvance(caption) + 2 * margin)
                << rows << " " << column;
            EXPECT_GE(header->sectionViewportPosition(column), 0) << rows << " " << column;
            EXPECT_LE(header->sectionViewportPosition(column) + header->sectionSize(column),
                      list->viewport()->width())
                << rows << " " << column;
        }

        // The viewport's rectangle in dialog coordinates, which the editor must not leave.
        const QRect viewport(list->viewport()->mapTo(&form, QPoint(0, 0)), list->viewport()->size());
        // The first and last rows are each scrolled into view and edited in turn.
        for (const int row : {0, rows - 1}) {
            list->scrollToItem(list->topLevelItem(row));
            SelectRow(list, row);
            form.pmEditClick();
            const QRect cell = list->visualRect(list->model()->index(row, 1));
            const QRect expected(list->viewport()->mapTo(&form, cell.topLeft()), cell.size());
            const QRect editor = form.edString4ListView->geometry();
            EXPECT_TRUE(viewport.contains(editor)) << rows << " " << row;
            // Top, bottom and left must match the cell; the right edge is only held inside the
            // viewport.
            EXPECT_EQ(editor.top(), expected.top()) << rows << " " << row;
            EXPECT_EQ(editor.bottom(), expected.bottom()) << rows << " " << row;
            EXPECT_EQ(editor.left(), expected.left()) << rows << " " << row;
            // Esc closes the editor before the next row is opened.
            form.edString4ListViewKeyUp(Qt::Key_Escape);
        }
        form.pmAddCopyClick();
        EXPECT_TRUE(viewport.contains(form.edString4ListView->geometry())) << rows;
        form.edString4ListViewKeyUp(Qt::Key_Escape);
    }
}

TEST_F(ListsDialogs, CodesEditStoresTheTypedTextEvenEmptyAndEscCancels)
{
    WriteBytes(codes, "1=One\n2=Two\n");
    TCodesTypesForm form(context.DataDir, "none", 0, true);
    SelectRow(form.StringListView, 1);
    form.pmEditClick();
    EXPECT_EQ(form.edString4ListView->text(), "Two");
    form.edString4ListView->setText("Zwei");
    // Esc drops the typed "Zwei": the row keeps "Two" and Modified stays false.
    form.edString4ListViewKeyUp(Qt::Key_Escape);
    EXPECT_EQ(form.StringListView->topLevelItem(1)->text(1), "Two");
    EXPECT_FALSE(form.Modified);

    // F4 reopens the editor on the same current row. F2 then commits the emptied text, so an empty
    // indication is stored and Modified is set.
    form.StringListViewKeyUp(Qt::Key_F4);
    form.edString4ListView->clear();
    form.edString4ListViewKeyUp(Qt::Key_F2);
    EXPECT_EQ(form.StringListView->topLevelItem(1)->text(1), "");
    EXPECT_TRUE(form.Modified);
}

// A pasted line break would add a row of its own to "codetype.dat".
TEST_F(ListsDialogs, CodesEditorKeepsAnIndicationOnOneLine)
{
    WriteBytes(codes, "1=One\n2=Two\n");
    TCodesTypesForm form(context.DataDir, "none", 0, true);
    SelectRow(form.StringListView, 1);
    form.pmEditClick();
    // A line break becomes one blank and "\r\n" becomes two. The copied row gets code 3, and Close
    // writes all three rows.
    form.edString4ListView->setText(QString("Zw") + QChar('\n') + "ei");
    form.edString4ListViewKeyUp(Qt::Key_Return);
    form.pmAddCopyClick();
    form.edString4ListView->setText(QString("Dr\r\nei"));
    form.edString4ListViewKeyUp(Qt::Key_Return);
    form.bbtnCloseClick();
    EXPECT_EQ(ReadBytes(codes), "1=One\n2=Zw ei\n3=Dr  ei\n");
}

TEST_F(ListsDialogs, CodesDeleteThenCloseWritesTheFileWithoutTheRow)
{
    context.SaveFileInUTF8 = false;
    // The "GPRS" line has no '=', so its whole text shows as the code. F8 deletes "3=SMS" with no
    // question for this form, and Close writes "GPRS=" with the sign added.
    WriteBytes(codes, "1=" + w1251("Вызов") + "\nGPRS\n3=SMS\n");
    TCodesTypesForm form(context.DataDir, "none", 0, false);
    EXPECT_EQ(form.StringListView->topLevelItem(0)->text(1), "Вызов");
    EXPECT_EQ(form.StringListView->topLevelItem(1)->text(0), "GPRS");
    SelectRow(form.StringListView, 2);
    form.StringListViewKeyUp(Qt::Key_F8);
    EXPECT_EQ(form.StringListView->topLevelItemCount(), 2);
    EXPECT_TRUE(dialogs.questions.isEmpty());
    form.bbtnCloseClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(ReadBytes(codes), "1=" + w1251("Вызов") + "\nGPRS=\n");
}

TEST_F(ListsDialogs, CodesCloseStaysOpenWhileTheEditorIsShownAndWritesNothingUnchanged)
{
    WriteBytes(codes, "1=One\n");
    TCodesTypesForm form(context.DataDir, "none", 0, true);
    form.pmAddCopyClick();
    // Close is ignored while the editor is shown, so the result is not Accepted.
    form.bbtnCloseClick();
    EXPECT_NE(form.result(), QDialog::Accepted);
    // Leaving the editor hides it and drops the pending row, back to one row.
    form.edString4ListViewExit();
    EXPECT_TRUE(form.edString4ListView->isHidden());
    EXPECT_EQ(form.StringListView->topLevelItemCount(), 1);

    std::filesystem::remove(codes);
    // The rows are unchanged, so Close accepts without writing: the removed file is not created
    // again.
    form.bbtnCloseClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(std::filesystem::exists(codes));
}

TEST_F(ListsDialogs, CodesEditorKeepsItsTextWhenOnlyTheWindowLosesFocus)
{
    WriteBytes(codes, "1=One\n2=Two\n");
    TCodesTypesForm form(context.DataDir, "none", 0, true);
    // Losing focus to another window or to a popup keeps the editor and its text. Focus moving by
    // Tab or mouse inside the dialog closes it and drops the text.
    const struct {
        Qt::FocusReason reason;
        bool kept;
    } cases[] = {
        {Qt::ActiveWindowFocusReason, true}, // another window became active
        {Qt::PopupFocusReason, true},        // a popup menu opened
        {Qt::TabFocusReason, false},         // another control of the dialog
        {Qt::MouseFocusReason, false},
    };
    for (const auto& c : cases) {
        SelectRow(form.StringListView, 1);
        form.pmEditClick();
        form.edString4ListView->setText("Zwei");
        QFocusEvent focusOut(QEvent::FocusOut, c.reason);
        QCoreApplication::sendEvent(form.edString4ListView, &focusOut);
        EXPECT_EQ(!form.edString4ListView->isHidden(), c.kept) << c.reason;
        if (c.kept) {
            EXPECT_EQ(form.edString4ListView->text(), "Zwei");
            form.edString4ListViewKeyUp(Qt::Key_Return);
            EXPECT_EQ(form.StringListView->topLevelItem(1)->text(1), "Zwei");
            // Puts back "Two" directly, so each case starts from the same row text.
            form.StringListView->topLevelItem(1)->setText(1, "Two");
        } else {
            EXPECT_EQ(form.StringListView->topLevelItem(1)->text(1), "Two");
        }
    }
}

TEST_F(ListsDialogs, CodesWithoutAFileStartEmptyAndCloseCreatesIt)
{
    TCodesTypesForm form(context.DataDir, "none", 0, true);
    EXPECT_EQ(form.StringListView->topLevelItemCount(), 0);
    // In an empty list the first row gets code 1. Keypad Enter commits like Return.
    form.pmAddCopyClick();
    form.edString4ListView->setText("First");
    form.edString4ListViewKeyUp(Qt::Key_Enter);
    form.bbtnCloseClick();
    EXPECT_EQ(ReadBytes(codes), "1=First\n");
}

// Only Close ends the dialog, so a file that cannot be written must not keep it open.
TEST_F(ListsDialogs, CodesSaveFailureIsReportedAndTheDialogStillCloses)
{
    // A data directory that does not exist. The add is committed with its prefill, and Close fails
    // to write.
    TCodesTypesForm form(dir.File("missing") + "/", "none", 0, true);
    form.pmAddCopyClick();
    form.edString4ListViewKeyUp(Qt::Key_Return);
    form.bbtnCloseClick();
    // One error, ending with the reason for the missing directory. The dialog still closes,
    // Modified stays set, and the directory is not created.
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].endsWith(QString(": ") + std::strerror(ENOENT)))
        << dialogs.errors[0].toStdString();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(form.Modified);
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
}

TEST_F(ListsDialogs, CodesCaptionsComeFromALanguageFileOfMoreThan51Lines)
{
    WriteLanguageFile(context.LanguageFile(), 53);
    // Passing the context's language makes the form read the 53-line file, whose index 52 is the
    // highest caption taken here.
    TCodesTypesForm form(context.DataDir, context.Language, 0, true);
    EXPECT_EQ(form.windowTitle(), "L50");
    EXPECT_EQ(form.StringListView->headerItem()->text(1), "L52");
    EXPECT_EQ(form.pmAddCopy->text(), "L47");
    EXPECT_EQ(form.bbtnClose->text(), "L43");
}

// --- change code/type ------------------------------------------------------------------

TEST_F(ListsDialogs, ChangeCodeTypeOffersTheIndicationsAndReturnsTheChoice)
{
    // Both combo boxes offer the same two indications.
    TChangeCodeTypeForm form(context, {"Call", "SMS"});
    ASSERT_EQ(form.cbFilter1->count(), 2);
    ASSERT_EQ(form.cbFilter2->count(), 2);
    EXPECT_EQ(form.cbFilter2->itemText(1), "SMS");
    // Code mode is checked at start. Choosing type gives Mode 1, and either edit text is taken as
    // typed even when it is no item.
    EXPECT_TRUE(form.rbCode->isChecked());
    form.rbType->setChecked(true);
    form.cbFilter1->setEditText("Call");
    form.cbFilter2->setEditText("Anything");
    form.btnOKClick();
    EXPECT_EQ(form.Mode, 1);
    EXPECT_EQ(form.FindText, "Call");
    EXPECT_EQ(form.ReplaceText, "Anything");
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

// The items are offered, not chosen: OK without a choice gives two empty texts.
TEST_F(ListsDialogs, ChangeCodeTypeStartsWithEmptyTexts)
{
    // No item is chosen at start, so OK returns Mode 0 and two empty texts.
    TChangeCodeTypeForm form(context, {"Call", "SMS"});
    EXPECT_EQ(form.cbFilter1->currentText(), "");
    EXPECT_EQ(form.cbFilter2->currentText(), "");
    form.btnOKClick();
    EXPECT_EQ(form.Mode, 0);
    EXPECT_EQ(form.FindText, "");
    EXPECT_EQ(form.ReplaceText, "");
}

TEST_F(ListsDialogs, ChangeCodeTypeCaptionsFollowTheLanguageFile)
{
    WriteLanguageFile(context.LanguageFile(), 67);
    TChangeCodeTypeForm form(context, {});
    EXPECT_EQ(form.windowTitle(), "L63 L50");
    EXPECT_EQ(form.gbFilter->title(), " L63 ");
    EXPECT_EQ(form.lFilter1->text(), "L65:");
    EXPECT_EQ(form.rgMode->title(), " L64 ");
    EXPECT_EQ(form.rbType->text(), "L9");
    EXPECT_EQ(form.btnCancel->text(), "L44");
}

// Runs `action` on the modal dialog once it is shown.
template <typename Dialog, typename Action>
void WhenShown(Action action)
{
    // The zero-time timer fires once the dialog's modal loop is running. The action runs only if
    // the active modal widget is of the requested type.
    QTimer::singleShot(0, [action] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget()))
            action(*dialog);
    });
}

TEST_F(ListsDialogs, ChangeCodeTypeCancelLeavesTheCallersValues)
{
    // Values that a cancelled dialog has to leave untouched.
    int mode = 7;
    std::string find = "keep", replace = "these";
    WhenShown<TChangeCodeTypeForm>([](TChangeCodeTypeForm& form) {
        form.cbFilter1->setEditText("X");
        form.btnCancel->click();
    });
    // Cancel returns false and writes none of the three outputs, even though an edit text was
    // changed first.
    EXPECT_FALSE(ExecuteChangeCodeType(mode, find, replace, context, {"A"}));
    EXPECT_EQ(mode, 7);
    EXPECT_EQ(find, "keep");
    EXPECT_EQ(replace, "these");

    WhenShown<TChangeCodeTypeForm>([](TChangeCodeTypeForm& form) {
        form.cbFilter1->setEditText("Вызов");
        form.cbFilter2->setEditText("B");
        form.btnOK->click();
    });
    // OK returns true and fills all three outputs: mode 0 for code, with both texts as typed.
    EXPECT_TRUE(ExecuteChangeCodeType(mode, find, replace, context, {"A"}));
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(find, "Вызов");
    EXPECT_EQ(replace, "B");
}

TEST_F(ListsDialogs, ExecuteCodesTypesTellsWhetherTheRowsChanged)
{
    WriteBytes(codes, "1=One\n2=Two\n");
    // Closing without a change returns false.
    WhenShown<TCodesTypesForm>([](TCodesTypesForm& form) { form.bbtnCloseClick(); });
    EXPECT_FALSE(ExecuteCodesTypes(context.DataDir, "none", 0, true));
    // A deleted row makes the call return true, and the file is rewritten without it.
    WhenShown<TCodesTypesForm>([](TCodesTypesForm& form) {
        SelectRow(form.StringListView, 0);
        form.pmDeleteClick();
        form.bbtnCloseClick();
    });
    EXPECT_TRUE(ExecuteCodesTypes(context.DataDir, "none", 0, true));
    EXPECT_EQ(ReadBytes(codes), "2=Two\n");
}

// --- register fields -------------------------------------------------------------------

TEST_F(ListsDialogs, RegisterFieldsCloseOnAShortListWritesSixteenLines)
{
    std::vector<std::string> list = {"a", "b"};
    TRegisterFieldsForm form(list, context);
    form.FormActivate();
    EXPECT_EQ(form.edAbonPay->text(), "Ежемесячная абонентская плата  ");
    EXPECT_EQ(form.seDateLength->value(), 10);
    form.btnCloseClick();
    ASSERT_EQ(list.size(), 16u);
    EXPECT_EQ(list[0], w1251("Ежемесячная абонентская плата  "));
    EXPECT_EQ(list[11], "     ");
    EXPECT_EQ(list[15], "10");
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(ListsDialogs, RegisterFieldsEditTheListAndKeepLinesAfterTheSixteenth)
{
    std::vector<std::string> list;
    for (int i = 0; i < 20; ++i)
        list.push_back(w1251("Строка ") + std::to_string(i));
    list[15] = "12";
    TRegisterFieldsForm form(list, context);
    form.FormActivate();
    EXPECT_EQ(form.edVedomostTalk->text(), "Строка 8");
    EXPECT_EQ(form.seDateLength->value(), 12);
    form.edVedomostTalk->setText("Разговоры");
    form.seDateLength->setValue(8);
    form.btnCloseClick();
    ASSERT_EQ(list.size(), 20u);
    EXPECT_EQ(list[8], w1251("Разговоры"));
    EXPECT_EQ(list[7], w1251("Строка 7"));
    EXPECT_EQ(list[15], "8");
    EXPECT_EQ(list[19], w1251("Строка 19"));
}

// Captions are often longer than their edits; the beginning tells them apart.
TEST_F(ListsDialogs, RegisterFieldsEditsShowTheBeginningOfTheirCaptions)
{
    // Every caption is longer than its edit. The spin box's own inner line edit is skipped; each
    // other edit must show its text from the start.
    std::vector<std::string> fromFile(16, w1251("Ведомость разговоров при роуминге, и длиннее"));
    fromFile[15] = "10";
    for (const bool builtIn : {true, false}) {
        std::vector<std::string> list = builtIn ? std::vector<std::string>{} : fromFile;
        TRegisterFieldsForm form(list, context);
        form.FormActivate();
        for (const QLineEdit* edit : form.findChildren<QLineEdit*>()) {
            if (edit->parent() == form.seDateLength)
                continue;
            EXPECT_EQ(edit->cursorPosition(), 0) << builtIn << edit->objectName().toStdString();
        }
    }
}

// A pasted line break would shift every later line of "fields.dat" (the date
// length among them), in both branches of Close.
TEST_F(ListsDialogs, RegisterFieldsCloseKeepsEachCaptionOnItsOwnLine)
{
    for (const std::size_t lines : {std::size_t{0}, std::size_t{16}}) {
        std::vector<std::string> list(lines, "x");
        if (lines > 15)
            list[15] = "10";
        TRegisterFieldsForm form(list, context);
        form.FormActivate();
        form.edVedomostTalk->setText(QString("Ведомость") + QChar('\n') + "разговоров");
        form.edSpaces5->setText(QString("\r\n"));
        form.btnCloseClick();
        ASSERT_EQ(list.size(), 16u) << lines;
        for (const auto& line : list)
            EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << lines;
        EXPECT_EQ(list[8], w1251("Ведомость разговоров")) << lines;
        EXPECT_EQ(list[15], "10") << lines;
    }
}

// A date length that is no number keeps the value in force (10 at start), so
// a Close does not turn it into 0.
TEST_F(ListsDialogs, RegisterFieldsDateLengthThatIsNoNumberKeepsTheSpinValue)
{
    // "ten" is no number, so the spin box keeps 10 and Close writes "10" back.
    std::vector<std::string> list(16, "x");
    list[15] = "ten";
    TRegisterFieldsForm form(list, context);
    form.FormActivate();
    EXPECT_EQ(form.seDateLength->value(), 10);
    form.btnCloseClick();
    EXPECT_EQ(list[15], "10");
}

// In the KOI8-R interface modes the edits take the lines as KOI8-R (mode 5)
// and Close brings them back (mode 6): an untouched dialog changes no line.
// The short-list branch takes the built-in texts as UTF-8 in every mode.
TEST_F(ListsDialogs, RegisterFieldsRoundTripInTheKoi8InterfaceModes)
{
    // Seventeen windows-1251 lines in each KOI8-R mode. An untouched Close has to give back the
    // very same list, and the short-list branch still stores its built-in texts in windows-1251.
    for (const int mode : {1, 2}) {
        context.modeConvertCodingIFace = mode;
        std::vector<std::string> list;
        for (int i = 0; i < 17; ++i)
            list.push_back(w1251("Ведомость ") + std::to_string(i) + "  ");
        list[15] = "11";
        const auto before = list;
        TRegisterFieldsForm form(list, context);
        form.FormActivate();
        // Shown from KOI8-R as KOI8-R: the user reads the right letters.
        EXPECT_EQ(form.edVedomostTalk->text(), "Ведомость 8  ") << mode;
        form.btnCloseClick();
        EXPECT_EQ(list, before) << mode;

        std::vector<std::string> shortList;
        TRegisterFieldsForm fresh(shortList, context);
        fresh.FormActivate();
        fresh.btnCloseClick();
        ASSERT_EQ(shortList.size(), 16u);
        EXPECT_EQ(shortList[8], w1251("Ведомость разговоров")) << mode;
    }
}

TEST_F(ListsDialogs, RegisterFieldsTabOrderPutsTheLowerBoxRightColumnFirst)
{
    std::vector<std::string> list;
    TRegisterFieldsForm form(list, context);
    QStringList order;
    QWidget* w = form.btnClose;
    // Follows the focus chain from Close for at most 200 steps, collecting up to 17 named
    // Tab-focusable controls. It skips Qt's own "qt_" children.
    for (int i = 0; i < 200 && order.size() < 17; ++i, w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && !w->objectName().isEmpty() && !w->objectName().startsWith("qt_"))
            order << w->objectName();
    EXPECT_EQ(order.mid(7, 5),
              (QStringList{"edMinus", "edBalanceInfo", "edBalanceDate", "seDateLength", "edVedomostRoaming"}));
    EXPECT_EQ(order.mid(0, 3), (QStringList{"btnClose", "edAbonPay", "edMinTrafPay"}));
}

TEST_F(ListsDialogs, RegisterFieldsLabelsFollowTheLanguageFileGroups)
{
    WriteLanguageFile(context.LanguageFile(), 108);
    std::vector<std::string> list;
    TRegisterFieldsForm form(list, context);
    EXPECT_EQ(form.lType->text(), "L9:");
    EXPECT_EQ(form.lCode->text(), "L8:");
    EXPECT_EQ(form.windowTitle(), "L82");
    EXPECT_EQ(form.lAbonPay->text(), "L97:");
    EXPECT_EQ(form.lDateLength->text(), ":"); // line 108 lies past the end
    EXPECT_EQ(form.btnClose->text(), "L43");

    // Interface mode 1 keeps the Close caption.
    context.modeConvertCodingIFace = 1;
    TRegisterFieldsForm koi8(list, context);
    EXPECT_EQ(koi8.btnClose->text(), "Close");
    EXPECT_EQ(koi8.lType->text(), "L9:");
    EXPECT_EQ(koi8.windowTitle(), "L82");
}

} // namespace
