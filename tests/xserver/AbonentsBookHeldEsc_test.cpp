// The abonents book on a real X server with real key input: a held Esc
// repeats there as the server makes it, which synthetic events cannot show.
#include "XServer.h"
#include "app/forms/AbonentsBookForm.h"
#include "app/forms/Dialogs.h"
#include "tests/ScratchDir.h"
#include "tests/core/ListsTestUtil.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The key events the application handled, told apart by their times.
class KeyLog : public QObject {
public:
    std::set<quint64> escPresses;
    std::set<quint64> markReleases;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_Escape)
                escPresses.insert(key->timestamp());
            if (event->type() == QEvent::KeyRelease && key->key() == Qt::Key_F12)
                markReleases.insert(key->timestamp());
        }
        return QObject::eventFilter(watched, event);
    }
};

// Runs `f` on the user-interface thread, whatever modal loop runs there, and waits for it.
void OnGui(const std::function<void()>& f)
{
    QMetaObject::invokeMethod(qApp, f, Qt::BlockingQueuedConnection);
}

bool GuiTrue(const std::function<bool()>& f)
{
    bool result = false;
    OnGui([&] { result = f(); });
    return result;
}

// Generous, so that a busy machine passes; a failure ends it early.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 20s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!GuiTrue(condition)) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// The whole-hold test: the question (Delete on a row) or the right-click menu
// closes on the press of a held Esc; its repeats and its release then reach
// the book and must leave it open. One tap in the book then closes it.
TEST(AbonentsBookOnX, HeldEscOnTheQuestionOrTheMenuLeavesTheBookOpen)
{
    if (!MissingXServer().isEmpty())
        GTEST_SKIP() << MissingXServer().toStdString();
    ScratchDir dir;
    WriteBytes(dir.File("abonents.dat"), "[Abonents]\n79267778899=Ann\n79160000001=Bob\n");
    TListsContext context;
    context.DataDir = dir.Dir();
    context.Language = "none";
    context.ConfirmDelete = true;
    DialogHooks() = TDialogHooks{}; // the real question box

    TAbonentsBookForm form(context);
    KeyLog log;
    qApp->installEventFilter(&log);

    std::vector<std::string> failures;
    std::atomic<bool> driven{false};
    std::thread driver([&] {
        const auto fail = [&](const std::string& what) { failures.push_back(what); };
        const auto bookAlone = [&] {
            return form.isVisible() && QApplication::activeModalWidget() == &form
                && !QApplication::activePopupWidget() && form.lvAbonentsBook->topLevelItemCount() == 2;
        };
        const auto drive = [&] {
            OnGui([&] { form.activateWindow(); });
            if (!WaitFor([&] { return form.isActiveWindow(); }))
                return fail("the book never became the active window");
            OnGui([&] {
                form.lvAbonentsBook->setCurrentItem(form.lvAbonentsBook->topLevelItem(0));
                form.lvAbonentsBook->setFocus();
            });
            for (int hold = 0; hold < 10; ++hold) {
                const bool onMenu = hold % 2 == 1;
                const std::string where =
                    std::string(onMenu ? "the menu" : "the question") + ", hold " + std::to_string(hold + 1);
                if (onMenu) {
                    QPoint at;
                    OnGui([&] {
                        const QRect row =
                            form.lvAbonentsBook->visualItemRect(form.lvAbonentsBook->topLevelItem(0));
                        at = form.lvAbonentsBook->viewport()->mapToGlobal(row.center());
                    });
                    RunXdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                QStringLiteral("click"), QStringLiteral("3")});
                    if (!WaitFor([&] { return QApplication::activePopupWidget() == form.pmAbonentsBook; }))
                        return fail(where + ": the menu did not open");
                } else {
                    RunXdotool({QStringLiteral("key"), QStringLiteral("Delete")});
                    if (!WaitFor([] {
                            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                            return box && box->isActiveWindow();
                        }))
                        return fail(where + ": the question did not come up");
                }
                std::size_t pressesBefore = 0;
                OnGui([&] { pressesBefore = log.escPresses.size(); });
                RunXdotool({QStringLiteral("keydown"), QStringLiteral("Escape")});
                std::this_thread::sleep_for(2s);
                RunXdotool({QStringLiteral("keyup"), QStringLiteral("Escape")});
                // Every event of the hold is handled once the mark after it is.
                std::size_t marks = 0;
                OnGui([&] { marks = log.markReleases.size(); });
                RunXdotool({QStringLiteral("key"), QStringLiteral("F12")});
                if (!WaitFor([&] { return log.markReleases.size() > marks || !form.isVisible(); }))
                    return fail(where + ": the key after the hold never arrived");
                std::size_t presses = 0;
                OnGui([&] { presses = log.escPresses.size() - pressesBefore; });
                if (presses < 5)
                    return fail(where + ": the server repeated Esc " + std::to_string(presses) + " times");
                if (!GuiTrue(bookAlone))
                    return fail(where + ": the book closed, or a row or a popup changed");
            }
            RunXdotool({QStringLiteral("key"), QStringLiteral("Escape")});
            if (!WaitFor([&] { return !form.isVisible(); }))
                fail("one Esc tap in the book did not close it");
        };
        drive();
        // Whatever failed, nothing stays open to hold the test.
        OnGui([&] {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->reject();
            form.reject();
        });
        driven = true;
    });

    const int result = form.exec();
    while (!driven)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    driver.join();
    qApp->removeEventFilter(&log);
    for (const std::string& failure : failures)
        ADD_FAILURE() << failure;
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(ReadBytes(dir.File("abonents.dat")), "[Abonents]\n79267778899=Ann\n79160000001=Bob\n");
}

} // namespace
