// Language files: an arbitrary file read by the lists' reader (every line in
// every coding mode) and applied to the main window's captions and messages.
// The first byte chooses the interface coding mode; the rest is the file.
// The window lives in a scratch data folder on the offscreen platform and is
// made once; every box it would show is answered by a hook.
#include "FuzzCommon.h"

#include "app/forms/Dialogs.h"
#include "app/forms/ListsContext.h"
#include "app/forms/MainForm.h"

#include <QApplication>

#include <memory>
#include <stdexcept>

namespace {

TMainForm& Window()
{
    static TMainForm* window = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_language";
        static char* argv[] = {name, nullptr};
        static QApplication application(argc, argv);
        SetDataDirOverride(fuzz::ScratchFolder());
        DialogHooks().MessageBox = [](const QString&) {};
        DialogHooks().ErrorBox = [](const QString&) {};
        DialogHooks().AskYesNo = [](const QString&) { return false; };
        DialogHooks().OpenFileName = [](TFileDialog&) { return false; };
        DialogHooks().SaveFileName = [](TFileDialog&) { return false; };
        return new TMainForm();
    }();
    return *window;
}

} // namespace

// Made before the first input, so its one-time allocations count as no input's.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Window();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    TMainForm& window = Window();
    const std::string file = fuzz::ScratchFolder() + "Fuzz.lng";
    fuzz::WriteFile(file, fuzz::AsText(data + 1, size - 1));

    const TLanguageLines lng = ReadLanguageLines(file);
    for (int i = 0; i <= lng.Count(); ++i)
        for (int mode : {0, 1, 2, 4, 5, 6, 10, 11})
            (void)lng.Line(i, mode).size();

    window.Settings.modeConvertCodingIFace = data[0] % 3;
    try {
        window.ApplyLanguageFile(file);
    } catch (const std::runtime_error&) {
        // An unreadable file is said by the caller.
    }
    return 0;
}
