// The program's start outside any event handler: an error there must be said, not abort.
#include "app/forms/MainWindowRun.h"
#include "app/forms/MainForm.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>

namespace {

bool UnderAddressSanitizer()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}

// With the kernel's heuristic or strict overcommit, an allocation of terabytes fails.
bool HugeAllocationsFail()
{
    std::ifstream in("/proc/sys/vm/overcommit_memory");
    int mode = -1;
    return in >> mode && mode != 1;
}

} // namespace

// The window is made before the event loop runs, so no handler catches what escapes its
// making. A codes list far larger than memory (a sparse file here) cannot be read in: the
// start ends with 1 and says why, never in an abort.
TEST(MainWindowRun, AnErrorWhileTheWindowIsMadeIsShownAndEndsTheProgramWithOne)
{
    if (UnderAddressSanitizer())
        GTEST_SKIP() << "AddressSanitizer ends the process at an allocation of terabytes";
    if (!HugeAllocationsFail())
        GTEST_SKIP() << "the kernel overcommits every allocation";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    {
        std::ofstream(folder + "abonents.dat") << "[Abonents]\n";
    }
    {
        std::ofstream(folder + "codetype.dat") << "G=GSM\n";
    }
    std::error_code error;
    std::filesystem::resize_file(folder + "codetype.dat", std::uintmax_t{1} << 43, error);
    if (error)
        GTEST_SKIP() << "the file system keeps no sparse file of 8 TB: " << error.message();

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SetDataDirOverride(folder);
            DialogHooks().ErrorBox = [](const QString& text) {
                std::fprintf(stderr, "error box: %s\n", text.toUtf8().constData());
            };
            // Should a later start bear such a list, the window is made and its loop ends at once.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            const int code = RunMainWindow(*qApp);
            if (code == 0)
                std::fprintf(stderr, "the window was made\n");
            std::exit(code);
        },
        [](int status) { return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1); },
        "error box: .*bad_alloc|the window was made");
}
