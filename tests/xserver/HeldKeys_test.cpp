// Keys that run commands, typed on a real X server that repeats a held key as a desktop's
// server does: a press held for seconds acts once, two taps act twice, and a key held on a
// question answers it once without its repeats reaching the window beneath.
#include "XServer.h"
#include "app/forms/AbonentForm.h"
#include "app/forms/AbonentsBookForm.h"
#include "app/forms/CodesTypesForm.h"
#include "app/forms/Dialogs.h"
#include "app/forms/KeyPresses.h"
#include "app/forms/RecordGridModel.h"
#include "tests/core/ListsTestUtil.h"
#include "tests/forms/DialogRecorder.h"
#include "tests/forms/MainWindowTest.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTableView>
#include <QTreeWidget>
#include <QtGui/qguiapplication_platform.h>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Runs `f` on the user-interface thread, whatever modal loop runs there, and waits for it.
template <typename F>
auto OnGui(F f)
{
    using Result = decltype(f());
    if constexpr (std::is_void_v<Result>) {
        QMetaObject::invokeMethod(qApp, f, Qt::BlockingQueuedConnection);
    } else {
        Result result{};
        QMetaObject::invokeMethod(
            qApp, [&] { result = f(); }, Qt::BlockingQueuedConnection);
        return result;
    }
}

// Generous, so that a busy machine passes; a failure ends it early.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 20s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!OnGui(condition)) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// Every key event the application gets, ahead of the key press gate: the presses of a key by
// their times (the server's repeats among them), and the releases of the marker key.
class KeyLog : public QObject {
public:
    std::set<quint64> Presses(int key) const
    {
        const auto found = presses_.find(key);
        return found != presses_.end() ? found->second : std::set<quint64>{};
    }
    int MarkReleases() const { return markReleases_; }
    static constexpr int kMarkKey = Qt::Key_F12;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            presses_[key->key()].insert(key->timestamp());
        } else if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == kMarkKey
                   && watched->isWindowType()) {
            ++markReleases_;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::map<int, std::set<quint64>> presses_;
    int markReleases_ = 0;
};

// The window under the one a case types into; it keeps every key that reaches it.
class Beneath : public QWidget {
public:
    Beneath()
    {
        setWindowTitle(QStringLiteral("Beneath"));
        setFocusPolicy(Qt::StrongFocus);
        setGeometry(20, 20, 700, 500);
    }
    QList<int> Keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { Keys << event->key(); }
    void keyReleaseEvent(QKeyEvent* event) override { Keys << -event->key(); }
};

// What a case has made: its windows and the counts of what they did.
struct World {
    std::string dir;
    std::unique_ptr<Beneath> beneath;
    std::function<TMainForm&()> startMain; // the fixture's main window
    TMainForm* main = nullptr;
    std::unique_ptr<TAbonentsBookForm> book;
    std::unique_ptr<TCodesTypesForm> codes;
    DialogRecorder* dialogs = nullptr;
    int opened = 0; // edit dialogs the book asked for
    int closed = 0; // edit dialogs, or the book, closed
    int editorShown = 0;
    int editorHidden = 0;
    int dialogsShown = 0; // modal windows of the main window

    // The window that has the keyboard on a desktop: the modal one, else the case's own, else
    // the one beneath.
    QWidget* Top() const
    {
        if (QWidget* modal = QApplication::activeModalWidget())
            return modal;
        for (QWidget* window :
             {static_cast<QWidget*>(book.get()), static_cast<QWidget*>(codes.get()), static_cast<QWidget*>(main)})
            if (window != nullptr && window->isVisible())
                return window;
        return beneath.get();
    }
};

// Whether the X server sends the keys to `window` now.
bool ServerFocusIs(const QWidget* window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || window == nullptr)
        return false;
    xcb_connection_t* connection = x11->connection();
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const bool focused = reply != nullptr && reply->focus == static_cast<xcb_window_t>(window->winId());
    std::free(reply);
    return focused;
}

// Gives the keyboard to the top window, as a desktop's window manager does when a window
// closes: this server has none.
bool GiveKeyboardToTop(const World& world)
{
    const auto end = std::chrono::steady_clock::now() + 20s;
    for (;;) {
        QString id;
        if (OnGui([&] {
                QWidget* top = world.Top();
                id = QString::number(top->winId());
                return ServerFocusIs(top) && top->isActiveWindow();
            }))
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        RunXdotool({QStringLiteral("windowfocus"), id});
        std::this_thread::sleep_for(20ms);
    }
}

// Counts the editor of the codes list as it shows and hides, and the main window's dialogs.
class ShowLog : public QObject {
public:
    explicit ShowLog(World& world)
        : world_(world)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
            const bool show = event->type() == QEvent::Show;
            if (world_.codes && watched == world_.codes->edString4ListView)
                ++(show ? world_.editorShown : world_.editorHidden);
            auto* dialog = qobject_cast<QDialog*>(watched);
            if (show && dialog != nullptr && world_.main != nullptr && dialog->parentWidget() == world_.main)
                ++world_.dialogsShown;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    World& world_;
};

std::string Entries(int count)
{
    std::string text = "[Abonents]\n";
    for (int i = 0; i < count; ++i)
        text += std::to_string(79160000100LL + i) + "=Name" + std::to_string(i) + "\n";
    return text;
}

std::string CodeRows(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::to_string(700 + i) + "=Code" + std::to_string(i) + "\n";
    return text;
}

// Shows `window` active with `focus` holding the keyboard.
void Activate(QWidget& window, QWidget* focus)
{
    window.show();
    window.raise();
    window.activateWindow();
    if (focus != nullptr)
        focus->setFocus();
}

bool HasKeyboard(QWidget* focus)
{
    return focus != nullptr && focus->isVisible() && focus->window()->isActiveWindow() && focus->hasFocus();
}

// A modal window of `Type` is up and has the keyboard.
template <typename Type>
bool ModalUp()
{
    auto* modal = qobject_cast<Type*>(QApplication::activeModalWidget());
    return modal != nullptr && modal->isActiveWindow();
}

void MakeBook(World& world, int entries, bool confirmDelete, bool realEditDialog, bool realQuestion = false)
{
    if (realQuestion)
        DialogHooks() = TDialogHooks{}; // the fixture's recorder puts its own back
    WriteBytes(world.dir + "abonents.dat", Entries(entries));
    TListsContext context;
    context.DataDir = world.dir;
    context.Language = "none";
    context.ConfirmDelete = confirmDelete;
    world.book = std::make_unique<TAbonentsBookForm>(context, world.beneath.get());
    if (realEditDialog) {
        world.book->ExecAbonentForm = [&world](TAbonentForm& form) {
            ++world.opened;
            const int result = form.exec();
            ++world.closed;
            return result;
        };
    } else {
        world.book->ExecAbonentForm = [&world](TAbonentForm&) {
            ++world.opened;
            return int(QDialog::Rejected);
        };
    }
    QObject::connect(world.book.get(), &QDialog::rejected, [&world] { ++world.closed; });
    Activate(*world.book, world.book->lvAbonentsBook);
    world.book->lvAbonentsBook->setCurrentItem(world.book->lvAbonentsBook->topLevelItem(0));
}

void MakeCodes(World& world, int rows, int selected)
{
    WriteBytes(world.dir + "codetype.dat", CodeRows(rows));
    world.codes = std::make_unique<TCodesTypesForm>(world.dir, "none", 0, true, world.beneath.get());
    Activate(*world.codes, world.codes->StringListView);
    world.codes->StringListView->setCurrentItem(world.codes->StringListView->topLevelItem(selected));
}

void MakeMain(World& world, int records)
{
    TMainForm& form = world.startMain();
    world.main = &form;
    for (int i = 0; i < records; ++i) {
        form.TableDet.Append();
        const std::array<std::string, 12> values{"9031234567",
                                                 "2024.01.02 10:00:" + std::to_string(10 + i),
                                                 std::to_string(9160000000LL + i),
                                                 "",
                                                 "700",
                                                 "voice",
                                                 "60",
                                                 "1",
                                                 "1.50",
                                                 "0",
                                                 "1.50",
                                                 ""};
        for (int f = 0; f < 12; ++f)
            form.TableDet.Fields(f).SetAsString(values[static_cast<std::size_t>(f)]);
        form.TableDet.Post();
    }
    form.TableDet.Commit();
    form.RefreshGrid();
    Activate(form, form.dbgDetaliz);
    form.dbgDetaliz->setCurrentIndex(form.DataSource->index(0, 2));
}

// One key that runs a command, in the window it runs in.
struct HeldKeyCase {
    std::string name;
    QString key;                                // as xdotool names it
    int qtKey;                                  // as the toolkit names it
    std::function<void(World&)> make;           // on the user-interface thread
    std::function<QWidget*(World&)> keyboard;   // where the key must go; null: the modal window
    std::function<bool(World&)> prepare;        // on the driver's thread, before each press
    std::function<int(World&)> acted;           // how often the command ran
    std::function<std::string(World&)> damaged; // what else changed; empty when nothing
};

std::ostream& operator<<(std::ostream& out, const HeldKeyCase& c)
{
    return out << c.name;
}

// Taps a key that opens a modal window of `Type`, unless one is up.
template <typename Type>
bool OpenWith(const World& world, const QString& key)
{
    if (OnGui([] { return ModalUp<Type>(); }))
        return true;
    if (!GiveKeyboardToTop(world))
        return false;
    RunXdotool({QStringLiteral("key"), key});
    return WaitFor([] { return ModalUp<Type>(); });
}

// The codes list with the keyboard, its editor closed.
bool CodesListHasTheKeyboard(World& world)
{
    return WaitFor([&world] {
        if (!world.codes->edString4ListView->isHidden())
            world.codes->edString4ListViewExit();
        world.codes->StringListView->setFocus();
        return HasKeyboard(world.codes->StringListView);
    });
}

std::string BookLeftOpen(World& world)
{
    return world.book->isVisible() ? std::string() : "the book closed";
}

const HeldKeyCase kCases[] = {
    {"GridDelete", "Delete", Qt::Key_Delete, [](World& w) { MakeMain(w, 40); },
     [](World& w) -> QWidget* { return w.main->dbgDetaliz; }, nullptr,
     [](World& w) { return 40 - static_cast<int>(w.main->TableDet.VisibleCount()); }, nullptr},
    {"BookInsert", "Insert", Qt::Key_Insert, [](World& w) { MakeBook(w, 40, true, false); },
     [](World& w) -> QWidget* { return w.book->lvAbonentsBook; }, nullptr, [](World& w) { return w.opened; },
     BookLeftOpen},
    {"BookF4", "F4", Qt::Key_F4, [](World& w) { MakeBook(w, 40, true, false); },
     [](World& w) -> QWidget* { return w.book->lvAbonentsBook; }, nullptr, [](World& w) { return w.opened; },
     BookLeftOpen},
    {"BookDeleteUnasked", "Delete", Qt::Key_Delete, [](World& w) { MakeBook(w, 40, false, false); },
     [](World& w) -> QWidget* { return w.book->lvAbonentsBook; }, nullptr,
     [](World& w) { return 40 - w.book->lvAbonentsBook->topLevelItemCount(); }, BookLeftOpen},
    {"BookEsc", "Escape", Qt::Key_Escape, [](World& w) { MakeBook(w, 40, true, false); },
     [](World& w) -> QWidget* { return w.book->lvAbonentsBook; },
     [](World& w) {
         return WaitFor([&w] {
             if (!w.book->isVisible())
                 Activate(*w.book, w.book->lvAbonentsBook);
             return HasKeyboard(w.book->lvAbonentsBook);
         });
     },
     [](World& w) { return w.closed; }, nullptr},
    {"EditDialogEsc", "Escape", Qt::Key_Escape, [](World& w) { MakeBook(w, 40, true, true); }, nullptr,
     [](World& w) { return OpenWith<TAbonentForm>(w, QStringLiteral("Insert")); },
     [](World& w) { return w.closed; }, BookLeftOpen},
    {"QuestionReturn", "Return", Qt::Key_Return, [](World& w) { MakeBook(w, 40, true, false, true); }, nullptr,
     [](World& w) {
         // The question asks of the selected row.
         OnGui([&w] {
             if (QApplication::activeModalWidget() == nullptr)
                 w.book->lvAbonentsBook->setCurrentItem(w.book->lvAbonentsBook->topLevelItem(0));
         });
         return OpenWith<QMessageBox>(w, QStringLiteral("Delete"));
     },
     [](World& w) { return 40 - w.book->lvAbonentsBook->topLevelItemCount(); }, BookLeftOpen},
    {"CodesF4", "F4", Qt::Key_F4, [](World& w) { MakeCodes(w, 40, 0); },
     [](World& w) -> QWidget* { return w.codes->StringListView; }, CodesListHasTheKeyboard,
     [](World& w) { return w.editorShown; }, nullptr},
    {"CodesF5", "F5", Qt::Key_F5, [](World& w) { MakeCodes(w, 40, 0); },
     [](World& w) -> QWidget* { return w.codes->StringListView; }, CodesListHasTheKeyboard,
     [](World& w) { return w.editorShown; }, nullptr},
    {"CodesF8", "F8", Qt::Key_F8, [](World& w) { MakeCodes(w, 40, 39); },
     [](World& w) -> QWidget* { return w.codes->StringListView; }, nullptr,
     [](World& w) { return 40 - w.codes->StringListView->topLevelItemCount(); }, nullptr},
};

// The editor's keys: each ends the edit it is pressed in.
HeldKeyCase EditorCase(const std::string& name, const QString& key, int qtKey)
{
    return {name,
            key,
            qtKey,
            [](World& w) { MakeCodes(w, 40, 0); },
            [](World& w) -> QWidget* { return w.codes->edString4ListView; },
            [](World& w) {
                return WaitFor([&w] {
                    if (w.codes->edString4ListView->isHidden()) {
                        w.codes->StringListView->setCurrentItem(w.codes->StringListView->topLevelItem(0));
                        w.codes->pmEditClick();
                    }
                    return HasKeyboard(w.codes->edString4ListView);
                });
            },
            [](World& w) { return w.editorHidden; },
            [](World& w) {
                return w.codes->isVisible() && w.codes->StringListView->topLevelItemCount() == 40
                    ? std::string()
                    : "the list or its window changed";
            }};
}

// A menu shortcut of the main window that opens a file dialog or a window.
HeldKeyCase MenuCase(const std::string& name, const QString& key, int qtKey)
{
    return {name,
            key,
            qtKey,
            [](World& w) { MakeMain(w, 3); },
            [](World& w) -> QWidget* { return w.main->dbgDetaliz; },
            [](World& w) {
                return WaitFor([&w] {
                    if (QWidget* modal = QApplication::activeModalWidget())
                        modal->close();
                    Activate(*w.main, w.main->dbgDetaliz);
                    return HasKeyboard(w.main->dbgDetaliz);
                });
            },
            [](World& w) {
                return w.dialogs->FileDialogs + w.dialogsShown
                    + static_cast<int>(w.dialogs->Messages.size() + w.dialogs->Errors.size());
            },
            nullptr};
}

std::vector<HeldKeyCase> AllCases()
{
    std::vector<HeldKeyCase> cases(std::begin(kCases), std::end(kCases));
    cases.push_back(EditorCase("CodesEditorReturn", QStringLiteral("Return"), Qt::Key_Return));
    cases.push_back(EditorCase("CodesEditorF2", QStringLiteral("F2"), Qt::Key_F2));
    cases.push_back(EditorCase("CodesEditorEsc", QStringLiteral("Escape"), Qt::Key_Escape));
    cases.push_back(MenuCase("MenuAddDetalization", QStringLiteral("F3"), Qt::Key_F3));
    cases.push_back(MenuCase("MenuLoadFiltered", QStringLiteral("ctrl+F3"), Qt::Key_F3));
    cases.push_back(MenuCase("MenuSettings", QStringLiteral("ctrl+s"), Qt::Key_S));
    return cases;
}

class HeldKeysOnX : public MainWindowTest, public ::testing::WithParamInterface<HeldKeyCase> {
protected:
    void SetUp() override
    {
        if (!MissingXServer().isEmpty())
            GTEST_SKIP() << MissingXServer().toStdString();
        MainWindowTest::SetUp();
        world_.dir = Dir();
        world_.startMain = [this]() -> TMainForm& { return Start(); };
        world_.dialogs = &dialogs_;
        // The log sees the keys ahead of the gate: it is put in front of it.
        InstallKeyPressGate();
        qApp->installEventFilter(&log_);
        qApp->installEventFilter(&shows_);
    }

    void TearDown() override
    {
        qApp->removeEventFilter(&shows_);
        qApp->removeEventFilter(&log_);
        world_.codes.reset();
        world_.book.reset();
        MainWindowTest::TearDown();
        world_.beneath.reset();
    }

    // Runs `drive` on a thread of its own while this thread handles events, as between
    // commands; it reports what went wrong.
    void Drive(const std::function<void(std::vector<std::string>&)>& drive)
    {
        std::vector<std::string> failures;
        std::atomic<bool> done{false};
        std::thread driver([&] {
            drive(failures);
            // Whatever failed, nothing modal stays open to hold the test.
            OnGui([] {
                if (QWidget* popup = QApplication::activePopupWidget())
                    popup->close();
                while (QWidget* modal = QApplication::activeModalWidget()) {
                    modal->close();
                    if (QApplication::activeModalWidget() == modal)
                        break;
                }
            });
            done = true;
        });
        while (!done)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        driver.join();
        for (const std::string& failure : failures)
            ADD_FAILURE() << failure;
    }

    // Makes the case's windows and gives its key its place.
    bool Ready(std::vector<std::string>& failures)
    {
        const HeldKeyCase& c = GetParam();
        OnGui([&] {
            world_.beneath = std::make_unique<Beneath>();
            Activate(*world_.beneath, world_.beneath.get());
            c.make(world_);
        });
        QWidget* window = nullptr;
        if (!WaitFor([&] {
                QWidget* focus = QApplication::focusWidget();
                window = focus != nullptr ? focus->window() : nullptr;
                return window != nullptr && window != world_.beneath.get() && HasKeyboard(focus);
            })) {
            failures.push_back("the case's window never got the keyboard");
            return false;
        }
        // A window that closes gives the keyboard back to the window under the pointer, as a
        // desktop gives it back to the window beneath: the pointer rests on the case's window.
        const QPoint centre = OnGui([&] { return window->mapToGlobal(window->rect().center()); });
        RunXdotool({QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y())});
        return Place(failures);
    }

    bool Place(std::vector<std::string>& failures)
    {
        const HeldKeyCase& c = GetParam();
        if (c.prepare && !c.prepare(world_)) {
            failures.push_back("the key's window could not be made ready" + OnGui([] {
                                   QWidget* modal = QApplication::activeModalWidget();
                                   QWidget* active = QApplication::activeWindow();
                                   QWidget* focus = QApplication::focusWidget();
                                   return std::string(" (modal: ")
                                       + (modal ? modal->metaObject()->className() : "none")
                                       + ", active: " + (active ? active->metaObject()->className() : "none")
                                       + ", focus: " + (focus ? focus->metaObject()->className() : "none") + ")";
                               }));
            return false;
        }
        if (!GiveKeyboardToTop(world_)) {
            failures.push_back("the top window never got the keyboard");
            return false;
        }
        if (c.keyboard && !WaitFor([&] { return HasKeyboard(c.keyboard(world_)); })) {
            failures.push_back("the key's widget never got the keyboard");
            return false;
        }
        return true;
    }

    // Every key event sent so far has been handled once the marker key typed after them is.
    bool Settle(std::vector<std::string>& failures)
    {
        const int marks = OnGui([&] { return log_.MarkReleases(); });
        if (!GiveKeyboardToTop(world_)) {
            failures.push_back("the top window never got the keyboard for the marker key");
            return false;
        }
        RunXdotool({QStringLiteral("key"), QStringLiteral("F12")});
        if (!WaitFor([&] { return log_.MarkReleases() > marks; })) {
            failures.push_back("the marker key after the keys never arrived");
            return false;
        }
        return true;
    }

    World world_;
    DialogRecorder dialogs_;
    KeyLog log_;
    ShowLog shows_{world_};
};

// Held for three seconds and at least five of the server's repeats: the command runs once.
TEST_P(HeldKeysOnX, AHoldActsOnce)
{
    const HeldKeyCase& c = GetParam();
    int acted = -1;
    std::string damage;
    QList<int> beneathKeys;
    Drive([&](std::vector<std::string>& failures) {
        if (!Ready(failures))
            return;
        const std::size_t before = OnGui([&] { return log_.Presses(c.qtKey).size(); });
        const auto start = std::chrono::steady_clock::now();
        RunXdotool({QStringLiteral("keydown"), c.key});
        const bool repeated =
            WaitFor([&] { return log_.Presses(c.qtKey).size() >= before + 6; }, std::chrono::seconds(30));
        std::this_thread::sleep_until(start + 3s);
        RunXdotool({QStringLiteral("keyup"), c.key});
        if (!repeated)
            failures.push_back("the server repeated the key fewer than five times in 30 s: "
                               + std::to_string(OnGui([&] { return log_.Presses(c.qtKey).size(); }) - before));
        if (!Settle(failures))
            return;
        OnGui([&] {
            acted = c.acted(world_);
            damage = c.damaged ? c.damaged(world_) : std::string();
            beneathKeys = world_.beneath->Keys;
        });
    });
    EXPECT_EQ(acted, 1);
    EXPECT_EQ(damage, "");
    EXPECT_FALSE(beneathKeys.contains(c.qtKey) || beneathKeys.contains(-c.qtKey))
        << "the key reached the window beneath";
}

// Two taps: the command runs twice.
TEST_P(HeldKeysOnX, TwoTapsActTwice)
{
    const HeldKeyCase& c = GetParam();
    int acted = -1;
    std::string damage;
    Drive([&](std::vector<std::string>& failures) {
        if (!Ready(failures))
            return;
        for (int tap = 0; tap < 2; ++tap) {
            if (tap > 0 && !Place(failures))
                return;
            RunXdotool({QStringLiteral("key"), c.key});
            if (!Settle(failures))
                return;
        }
        OnGui([&] {
            acted = c.acted(world_);
            damage = c.damaged ? c.damaged(world_) : std::string();
        });
    });
    EXPECT_EQ(acted, 2);
    EXPECT_EQ(damage, "");
}

INSTANTIATE_TEST_SUITE_P(Keys, HeldKeysOnX, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<HeldKeyCase>& info) { return info.param.name; });

} // namespace
