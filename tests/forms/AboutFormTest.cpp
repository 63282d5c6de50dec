// The About box: its languages, and how its two links leave the program.
#include "app/forms/AboutForm.h"

#include "MainWindowTest.h"

#include "DialogRecorder.h"
#include "app/forms/MainForm.h"
#include "tests/core/ListsTestUtil.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

struct AboutTexts {
    QString title, progNameRu, about1, about3, close;
};

class AboutCommandTest : public MainWindowTest {
protected:
    // Runs "About..." and reads the dialog's texts.
    AboutTexts RunAbout(TMainForm& form)
    {
        AboutTexts texts;
        // A zero-delay timer runs inside the dialog's modal loop. It reads the active modal
        // dialog, copies its texts and closes it so that mnAboutClick returns. If no such dialog
        // exists, the texts stay empty.
        QTimer::singleShot(0, [&texts] {
            auto* dialog = qobject_cast<TFormAbout*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            texts = {dialog->windowTitle(), dialog->lProgNameRu->text(), dialog->lAbout1->text(),
                     dialog->lAbout3->text(), dialog->btnClose->text()};
            dialog->btnCloseClick();
        });
        form.mnAboutClick();
        return texts;
    }
};

TEST_F(AboutCommandTest, EnglishOrRussianByTheExactLanguageNameAndTheCodingMode)
{
    struct Case {
        const char* language;
        int interface;
        const char* about1;
        const char* close;
    };
    const Case cases[] = {
        {"", 0, "Date of Last Edition: 04.03.2009", "Close"},
        {"Russian", 0, "Дата последней редакции: 04.03.2009", "Закрыть"},
        {"russian", 0, "Date of Last Edition: 04.03.2009", "Close"},
        // Through KOI8-R, and still the right letters; the button stays English.
        {"Russian", 1, "Дата последней редакции: 04.03.2009", "Close"},
        {"Russian", 2, "Дата последней редакции: 04.03.2009", "Close"},
    };
    TMainForm& form = Start();
    // The same form is reused for every case, and each run opens a new dialog.
    for (const Case& c : cases) {
        form.Settings.Language = c.language;
        form.Settings.modeConvertCodingIFace = static_cast<std::int8_t>(c.interface);
        const AboutTexts texts = RunAbout(form);
        EXPECT_EQ(texts.about1, QString::fromUtf8(c.about1)) << c.language << c.interface;
        EXPECT_EQ(texts.close, QString::fromUtf8(c.close)) << c.language << c.interface;
        EXPECT_EQ(texts.title, QString::fromUtf8("Автор"));
        EXPECT_EQ(texts.progNameRu, QString::fromUtf8("Вострел: Детализация"));
        EXPECT_EQ(texts.about3, QString::fromUtf8("Программист: Quintaro"));
    }
}

TEST(AboutBox, AddressesAreOnAReservedExampleDomain)
{
    // The global is set explicitly so the result does not depend on what an earlier test left in
    // it.
    AboutIsRussian = false;
    TFormAbout form;
    EXPECT_TRUE(form.lquintaro->text().endsWith("@example.org"));
    EXPECT_TRUE(QUrl(form.lwwwquintaro->text()).host().endsWith("example.org"));
}

// Stands in for the browsers: each records the arguments it was started with.
class BrowserStubs : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedPath_ = qgetenv("PATH");
        // PATH then holds only the scratch bin, so the stub browsers are the only ones that can be
        // found.
        qputenv("PATH", QByteArray::fromStdString(dir.Dir() + "bin"));
        std::filesystem::create_directories(dir.File("bin"));
    }
    void TearDown() override { qputenv("PATH", savedPath_); }

    void InstallBrowser(const std::string& name)
    {
        const std::string path = dir.File("bin/" + name);
        // The argument count, then each argument on its own line.
        WriteBytes(path, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$0.args\"\n");
        // owner_all includes the execute bit, which the stub needs in order to run.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }

    // What the browser recorded, waiting a while for it to start.
    std::string Recorded(const std::string& name, const std::string& expected)
    {
        const std::string path = dir.File("bin/" + name + ".args");
        QElapsedTimer timer;
        timer.start();
        std::string text;
        // Browsers start asynchronously, so the file is polled every 20 ms for up to 10 s. On
        // timeout the last text read is returned so the mismatch shows.
        while (timer.elapsed() < 10000) {
            text = ReadBytes(path);
            if (text == expected)
                break;
            QThread::msleep(20);
        }
        return text;
    }

    ScratchDir dir;
    QByteArray savedPath_;
};

TEST_F(BrowserStubs, TheAddressReachesEveryInstalledBrowserAsOneArgumentAndRunsNothing)
{
    InstallBrowser("firefox");
    InstallBrowser("mozilla");
    const std::string marker = dir.File("ran");
    // The quotes, semicolons, $() and backticks would create the marker file if any shell
    // interpreted the address.
    const std::string address = "http://example.org/\"a'b\"; touch " + marker + "; $(touch " + marker + ") `touch "
        + marker + "` && touch " + marker;

    AboutIsRussian = false;
    TFormAbout form;
    form.lwwwquintaro->setText(QString::fromStdString(address));
    DialogRecorder dialogs;
    form.lwwwquintaroClick();

    // The "1" is the argument count, so the whole address arrived as one argument.
    const std::string expected = "1\n" + address + "\n";
    EXPECT_EQ(Recorded("firefox", expected), expected);
    EXPECT_EQ(Recorded("mozilla", expected), expected);
    EXPECT_FALSE(std::filesystem::exists(dir.File("bin/opera.args")));
    // The pause gives any stray shell command time to create the marker before its absence is
    // checked.
    QThread::msleep(100);
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_TRUE(dialogs.Messages.isEmpty() && dialogs.Errors.isEmpty());
}

TEST_F(BrowserStubs, NoBrowserInstalledStartsNothingAndShowsNothing)
{
    DialogRecorder dialogs;
    // Zero browsers were started, and no message or error dialog appeared.
    EXPECT_EQ(OpenPageInBrowsers("http://example.org/"), 0);
    EXPECT_TRUE(dialogs.Messages.isEmpty() && dialogs.Errors.isEmpty());
}

class MailHandler : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Opened;
public slots:
    void Open(const QUrl& url) { Opened << url; }
};

TEST(AboutBox, EmailLabelHandsAMailtoLinkToTheDesktop)
{
    MailHandler handler;
    // mailto links go to the handler's slot by name, which needs Q_OBJECT and the moc include at
    // the end of the file.
    QDesktopServices::setUrlHandler("mailto", &handler, "Open");
    AboutIsRussian = false;
    TFormAbout form;
    form.lquintaroClick();
    // The handler is unset before the assertions, so a failure cannot leave it registered after
    // the handler object is gone.
    QDesktopServices::unsetUrlHandler("mailto");
    ASSERT_EQ(handler.Opened.size(), 1);
    // The link is "mailto:" followed by the label's text.
    EXPECT_EQ(handler.Opened.front(), QUrl(QStringLiteral("mailto:") + form.lquintaro->text()));
}

} // namespace

#include "AboutFormTest.moc"
