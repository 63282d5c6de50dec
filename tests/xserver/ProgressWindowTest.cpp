// The progress window on a real X server. A command keeps the user-interface thread
// busy while it runs; what another program grabs from the screen meanwhile must be
// the window with its captions and the count of that moment, and a key pressed
// meanwhile must wait for the command's end.
#include "XServer.h"
#include "app/core/FRLists.h"
#include "app/forms/ReportPreview.h"
#include "app/forms/SplashForm.h"
#include "tests/core/CellRows.h"
#include "tests/forms/DialogRecorder.h"
#include "tests/forms/MainWindowTest.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The progress window as it paints itself with these texts, drawn off the screen.
QImage ExpectedWindow(const QString& state, const QString& counter1, const QString& counter2)
{
    TSplashForm form;
    form.SetState(state);
    form.SetCounter1(counter1);
    form.SetCounter2(counter2);
    form.Flush();
    return form.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Where the window shows: it places itself.
QRect WindowArea()
{
    const TSplashForm form;
    return form.frameGeometry();
}

// The pixels of two images of one size whose colours differ.
int DifferentPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height() + 1;
    int different = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            different += (rowA[x] & 0xFFFFFF) != (rowB[x] & 0xFFFFFF) ? 1 : 0;
    }
    return different;
}

// The count whose window the grab shows, among the candidates; -1 when none. The
// window is drawn on the screen as off it, pixel for pixel.
int ShownCount(const QImage& grab, const std::vector<QImage>& candidates)
{
    for (std::size_t k = 0; k < candidates.size(); ++k)
        if (DifferentPixels(grab, candidates[k]) == 0)
            return static_cast<int>(k);
    return -1;
}

// Saves a failing grab beside the expected picture, for the one who reads the failure.
std::string Keep(const QImage& grab, const QImage& expected, const std::string& name)
{
    const QString dir = QString::fromLocal8Bit(qgetenv("XSERVER_TEST_PICTURES"));
    if (dir.isEmpty())
        return " (set XSERVER_TEST_PICTURES to a folder to keep the pictures)";
    grab.save(dir + QStringLiteral("/") + QString::fromStdString(name) + QStringLiteral("-grab.png"));
    expected.save(dir + QStringLiteral("/") + QString::fromStdString(name) + QStringLiteral("-expected.png"));
    return " (pictures in " + dir.toStdString() + ")";
}

// Runs the platform's own events until `done` holds, at most `seconds`.
bool WaitFor(const std::function<bool()>& done, int seconds)
{
    QDeadlineTimer deadline(seconds * 1000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class ProgressWindowOnXServer : public MainWindowTest {
protected:
    void SetUp() override
    {
        const QString missing = MissingXServer({QStringLiteral("import")});
        if (!missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        MainWindowTest::SetUp();
        ASSERT_TRUE(work_.isValid());
        area_ = WindowArea();
    }

    std::string WorkFile(const std::string& name) const { return work_.path().toStdString() + "/" + name; }
    QString BillOfCalls(int calls);

    QTemporaryDir work_;
    QRect area_;
};

// A bill of one owner with `calls` calls lines, a line too short to be stored before
// the calls lines of `broken`, windows-1251.
std::string LongBill(int calls, const std::set<int>& broken)
{
    std::ifstream in(std::string(VOSTREL_TEST_DATA) + "/bills/one-owner.txt", std::ios::binary);
    std::string line;
    std::ostringstream bill;
    // The fixture's lines up to the calls table's heading.
    for (int i = 0; i < 35 && std::getline(in, line); ++i)
        bill << line << '\n';
    for (int i = 0; i < calls; ++i) {
        if (broken.count(i) != 0)
            bill << "09.01.2009 14:00:00  9121234567  G   1   10  1   1.00\n";
        char text[96];
        std::snprintf(text, sizeof text,
                      "%02d.01.2009 %02d:%02d:%02d  91212%05d  G   1   65  2   3.00  0.00 3.00\n",
                      1 + i / 86400 % 28, i / 3600 % 24, i / 60 % 60, i % 60, i % 100000);
        bill << text;
    }
    return bill.str();
}

// The import of a long bill: each line that is not stored is said while the import
// holds the thread, and at each the screen shows the window with the records stored.
TEST_F(ProgressWindowOnXServer, ImportShowsItsCountsWhileItRuns)
{
    constexpr int kCalls = 6000;
    const std::vector<int> broken{2000, 4000};
    const std::string bill = WorkFile("long-bill.txt");
    {
        std::ofstream out(bill, std::ios::binary);
        out << LongBill(kCalls, {broken.begin(), broken.end()});
    }
    Write("abonents.dat", "[Abonents]\n9121234567=Иван\n");

    DialogRecorder dialogs;
    dialogs.OpenFiles = {QString::fromStdString(bill)};
    std::vector<QImage> grabs;
    TDialogHooks& hooks = DialogHooks();
    hooks.MessageBox = [&](const QString& text) {
        dialogs.Messages << text;
        if (VisibleSplashForm() != nullptr)
            grabs.push_back(GrabScreen(area_));
    };
    TMainForm& form = Start();
    form.Settings.ShowSplash = true;
    form.mnAddDetalizationClick();
    ASSERT_EQ(VisibleSplashForm(), nullptr);
    ASSERT_GE(form.TableDet.RecordCount(), kCalls) << dialogs.Messages.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(grabs.size(), broken.size()) << dialogs.Messages.join(QLatin1Char('\n')).toStdString();

    // The bill's charges are stored before its calls.
    const int charges = form.TableDet.RecordCount() - kCalls;
    for (std::size_t i = 0; i < grabs.size(); ++i) {
        // Stored so far: the charges and the calls lines before the broken one.
        const int stored = charges + broken[i];
        const QImage expected = ExpectedWindow(QStringLiteral("Loading..."), QStringLiteral("1 / 1"),
                                               QStringLiteral("%1 / %1").arg(stored));
        ASSERT_FALSE(grabs[i].isNull());
        EXPECT_EQ(DifferentPixels(grabs[i], expected), 0)
            << "the window at " << stored << " records"
            << Keep(grabs[i], expected, "import-" + std::to_string(stored));
    }
}

// A bill of `calls` calls lines in the work folder, and an abonents book that lets it in.
QString ProgressWindowOnXServer::BillOfCalls(int calls)
{
    const std::string bill = WorkFile("bill.txt");
    std::ofstream(bill, std::ios::binary) << LongBill(calls, {});
    Write("abonents.dat", "[Abonents]\n9121234567=Иван\n");
    return QString::fromStdString(bill);
}

// Asks `window` to close as a window manager does when its close button is pressed:
// WM_DELETE_WINDOW, through the X server.
void AskToClose(QWidget& window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr);
    xcb_connection_t* connection = x11->connection();
    const auto atom = [&](const char* name) {
        const xcb_intern_atom_cookie_t cookie =
            xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
        const xcb_atom_t result = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return result;
    };
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window.winId());
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    ASSERT_NE(message.type, XCB_ATOM_NONE);
    xcb_send_event(connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

// Closing the main window is a command too: asked for while an import holds the
// thread, it never runs inside the import, whose records all reach the table.
TEST_F(ProgressWindowOnXServer, AWindowClosedDuringACommandStaysOpenAndTheCommandEnds)
{
    constexpr int kCalls = 3000;
    DialogRecorder dialogs;
    dialogs.OpenFiles = {BillOfCalls(kCalls)};
    TMainForm& form = Start();
    form.Settings.ShowSplash = true;
    form.show();
    ASSERT_TRUE(WaitFor([&] { return form.windowHandle() != nullptr && form.windowHandle()->isExposed(); }, 30))
        << "the main window did not show";

    // The request reaches the program while the import runs.
    AskToClose(form);
    if (HasFatalFailure())
        return;
    form.mnAddDetalizationClick();
    EXPECT_TRUE(form.isVisible()) << "the window closed inside the import";
    EXPECT_TRUE(form.TableDet.Active());
    EXPECT_GE(form.TableDet.RecordCount(), kCalls) << dialogs.Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(dialogs.Errors.isEmpty()) << dialogs.Errors.join(QLatin1Char('\n')).toStdString();
}

// Events that wait in the queue when a command starts: a queued call, a zero-delay single
// shot and the focus leaving the window. Each runs once the command is over, never inside it
// while the progress window comes up.
TEST_F(ProgressWindowOnXServer, EventsQueuedBeforeACommandRunAfterIt)
{
    constexpr int kCalls = 2000;
    DialogRecorder dialogs;
    dialogs.OpenFiles = {BillOfCalls(kCalls)};
    TMainForm& form = Start();
    form.Settings.ShowSplash = true;
    form.show();
    ASSERT_TRUE(WaitFor(
        [&] {
            if (!form.isActiveWindow())
                form.activateWindow();
            else if (!form.dbgDetaliz->hasFocus())
                form.dbgDetaliz->setFocus();
            return form.isActiveWindow() && form.dbgDetaliz->hasFocus();
        },
        30))
        << "the main window did not show with the focus: active " << form.isActiveWindow() << ", grid focused "
        << form.dbgDetaliz->hasFocus();

    bool inCommand = false;
    std::vector<std::string> ranInside;
    std::vector<std::string> ran;
    const auto note = [&](const std::string& what) {
        ran.push_back(what);
        if (inCommand)
            ranInside.push_back(what);
    };
    class FocusLog : public QObject {
    public:
        explicit FocusLog(std::function<void()> onFocusOut)
            : onFocusOut_(std::move(onFocusOut))
        {
        }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::FocusOut)
                onFocusOut_();
            return QObject::eventFilter(watched, event);
        }

    private:
        std::function<void()> onFocusOut_;
    } focusLog([&] { note("focus out"); });
    form.dbgDetaliz->installEventFilter(&focusLog);

    // Another window takes the focus: the server says so while the command starts.
    QWidget other;
    other.setGeometry(700, 500, 200, 100);
    other.show();
    other.activateWindow();
    QMetaObject::invokeMethod(
        qApp, [&] { note("queued call"); }, Qt::QueuedConnection);
    QTimer::singleShot(0, qApp, [&] { note("single shot"); });

    inCommand = true;
    form.mnAddDetalizationClick();
    inCommand = false;
    EXPECT_GE(form.TableDet.RecordCount(), kCalls) << dialogs.Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(ranInside.empty()) << "ran inside the command: " << ::testing::PrintToString(ranInside);

    EXPECT_TRUE(WaitFor([&] { return ran.size() == 3; }, 30)) << ::testing::PrintToString(ran);
    form.dbgDetaliz->removeEventFilter(&focusLog);
}

// Pages that grab the screen while they are laid out, at the chosen pages, and type
// Esc into the preview at the first.
class GrabbingPages : public TReportPages {
public:
    GrabbingPages(const TReportPages& pages, QRect area, std::set<int> grabAt)
        : pages_(pages),
          area_(area),
          grabAt_(std::move(grabAt))
    {
    }
    int PageCount() const override { return pages_.PageCount(); }
    const TfrPage& Page(int index) const override
    {
        if (VisibleSplashForm() != nullptr && grabAt_.count(index) != 0) {
            Grabs.push_back(GrabScreen(area_));
            if (Preview != nullptr)
                PreviewShown.push_back(Preview->isVisible());
            if (Grabs.size() == 1)
                KeySent = RunXdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        }
        return pages_.Page(index);
    }

    const QWidget* Preview = nullptr;
    mutable std::vector<QImage> Grabs;
    mutable std::vector<bool> PreviewShown;
    mutable bool KeySent = false;

private:
    const TReportPages& pages_;
    QRect area_;
    std::set<int> grabAt_;
};

// Save PDF of a large filter from its preview: the window counts the pages laid
// out, and the Esc typed meanwhile reaches the preview only after the command.
TEST_F(ProgressWindowOnXServer, SavePdfShowsThePagesCountedWhileItRuns)
{
    constexpr int kRows = 12000;
    CellRows rows;
    for (int i = 0; i < kRows; ++i)
        rows.cells.push_back({"9031234567", "2024.01.02 10:00:00", std::to_string(9160000000LL + i), "", "700",
                              "voice", "60", "1", "1.50", "0", "1.50", ""});
    const TFilterReport listing(rows, {}, 0, "9031234567", "2024.01.01 - 2024.01.31", kRows, false);
    const int pages = listing.PageCount();
    ASSERT_GT(pages, 200);
    // At the first page (the window just shown) and twice later.
    const std::vector<int> grabAt{0, 80, 160};
    GrabbingPages grabbing(listing, area_, {grabAt.begin(), grabAt.end()});

    DialogRecorder dialogs;
    const QString pdf = QString::fromStdString(WorkFile("listing.pdf"));
    dialogs.SaveFiles = {pdf};
    TReportPreviewForm preview(grabbing, true);
    grabbing.Preview = &preview;
    preview.show();
    preview.activateWindow();
    ASSERT_TRUE(WaitFor(
        [&] {
            return preview.windowHandle() != nullptr && preview.windowHandle()->isExposed()
                && QGuiApplication::focusWindow() == preview.windowHandle();
        },
        30))
        << "the preview did not show with the focus";

    preview.actSavePdf->trigger();
    EXPECT_TRUE(preview.isVisible()) << "the Esc typed during the command reached the preview before its end";
    ASSERT_EQ(VisibleSplashForm(), nullptr);
    ASSERT_TRUE(dialogs.Errors.isEmpty()) << dialogs.Errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QFile::exists(pdf));
    ASSERT_EQ(grabbing.Grabs.size(), grabAt.size());

    // Page i is laid out after i pages were counted; the window shows the count of its last
    // paint: from the first page on, and a larger one at each later grab.
    std::vector<QImage> counts;
    for (int k = 0; k <= grabAt.back(); ++k)
        counts.push_back(ExpectedWindow(QStringLiteral("Printing..."), QStringLiteral("1 / 1"),
                                        QStringLiteral("%1 / %2").arg(k).arg(pages)));
    std::vector<int> shown;
    for (std::size_t i = 0; i < grabAt.size(); ++i) {
        const int page = grabAt[i];
        shown.push_back(ShownCount(grabbing.Grabs[i], counts));
        EXPECT_NE(shown.back(), -1) << "the window at page " << page
                                    << Keep(grabbing.Grabs[i], counts[page], "pdf-" + std::to_string(page));
    }
    EXPECT_EQ(shown.front(), 0);
    for (std::size_t i = 1; i < shown.size(); ++i)
        EXPECT_LT(shown[i - 1], shown[i]) << "grab " << i;

    // The key typed during the command: held, then taken once the command is over.
    ASSERT_TRUE(grabbing.KeySent);
    EXPECT_EQ(grabbing.PreviewShown, std::vector<bool>(grabAt.size(), true));
    EXPECT_TRUE(WaitFor([&] { return !preview.isVisible(); }, 30)) << "the Esc never reached the preview";
}

} // namespace
