// The progress window: one small borderless window that long operations show
// while they keep the user-interface thread busy, and the guard that owns it.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QWidget>

#include <cstdint>

class QFrame;
class QLabel;

class TSplashForm : public QWidget {
    Q_OBJECT
public:
    explicit TSplashForm(QWidget* parent = nullptr);
    ~TSplashForm() override;

    QFrame* Panel = nullptr;
    QLabel* Image = nullptr;
    QLabel* lProgName1 = nullptr;
    QLabel* lProgName2 = nullptr;
    QFrame* Bevel = nullptr;
    QLabel* lLoading = nullptr;
    QLabel* lCounter1 = nullptr;
    QLabel* lCounter2 = nullptr;

    // The state text; written and repainted at once (it changes rarely).
    void SetState(const QString& text);
    // Turns lCounter1 one step through "|", "/", "-", "\".
    void StepSpinner(unsigned char mode);

    // Counter writes. An operation may call these once per record: the labels
    // are rewritten and repainted at most every RepaintIntervalMs, and
    // Flush() (or the owning SplashScope's end) writes the last values exactly.
    void SetCounter1(const QString& text);
    void SetCounter2(const QString& text);
    // "done / total" (spaced) or "done/total"; formatted only when painted.
    void SetCounter1(std::int64_t done, std::int64_t total, bool spaced = true);
    void SetCounter2(std::int64_t done, std::int64_t total, bool spaced = true);

    // The latest values written, also when not yet on the labels.
    QString Counter1Text() const;
    QString Counter2Text() const;

    // Puts the pending values on the labels and repaints now.
    void Flush();
    // Shows the window and draws it at once, once the window system shows it (a short
    // wait at most). No event runs meanwhile: they all wait for the operation's end.
    void ShowNow();

    int RepaintCount() const { return repaintCount_; }
    static constexpr int RepaintIntervalMs = 40;

private:
    struct Counter {
        QString text;
        std::int64_t done = 0;
        std::int64_t total = 0;
        bool numeric = false;
        bool spaced = true;
        QString Format() const;
    };
    void SetCounterText(Counter& counter, const QString& text);
    void SetCounterNumbers(Counter& counter, std::int64_t done, std::int64_t total, bool spaced);
    void Changed();
    bool Exposed() const;
    // Puts the window's look on the screen now, whether or not the toolkit has yet heard
    // that the window is shown.
    void Draw();

    Counter counter1_;
    Counter counter2_;
    QElapsedTimer sinceRepaint_;
    int repaintCount_ = 0;
};

// The one progress window, or null while no operation shows one.
extern TSplashForm* SplashForm;

// The progress window if there is one and it is visible; what nested operations write into.
TSplashForm* VisibleSplashForm();

// Balanced busy cursor for the span of an operation: SetBusyCursor(true) at its
// start and SetBusyCursor(false) at its end, also when it ends by an error.
class BusyCursorScope {
public:
    explicit BusyCursorScope(bool busy = true);
    ~BusyCursorScope();
    BusyCursorScope(const BusyCursorScope&) = delete;
    BusyCursorScope& operator=(const BusyCursorScope&) = delete;
    // Restores the normal cursor before the scope ends (idempotent).
    void Restore();

private:
    bool active_ = false;
};

// One operation's hold on the progress window. With showWindow, it creates the
// window when there is none and then owns it; a window that is already there is
// only written to. On every way out (errors and exceptions included) an owned
// window is hidden and freed and SplashForm cleared, a borrowed one gets its
// last counter values, and a busy cursor taken here is restored.
class SplashScope {
public:
    SplashScope(bool showWindow, bool busyCursor);
    ~SplashScope();
    SplashScope(const SplashScope&) = delete;
    SplashScope& operator=(const SplashScope&) = delete;

    // The window to write counters into: the visible SplashForm, or null.
    TSplashForm* Form() const { return VisibleSplashForm(); }
    bool Owns() const { return owned_ != nullptr; }

    // Ends the hold now: frees an owned window, flushes a borrowed one (idempotent).
    void Release();
    // Restores the normal cursor now, before the scope ends.
    void RestoreCursor() { cursor_.Restore(); }

private:
    TSplashForm* owned_ = nullptr;
    bool released_ = false;
    BusyCursorScope cursor_;
};
