#include "app/forms/SplashForm.h"

#include <QApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWindow>

TSplashForm* SplashForm = nullptr;

namespace {

// What the window system says of windows (maps, exposures): never a user's input, which
// waits in the queue for the command's end, nor a timer; nothing that starts a command.
// A window manager's close request counts as input on X11 and waits too.
constexpr QEventLoop::ProcessEventsFlags kWindowEventsOnly =
    QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers;

// How long a new window may take to be exposed before the operation goes on without it.
constexpr int kExposeWaitMs = 2000;

QLabel* MakeLabel(QWidget* parent, const QString& text, int left, int top, int width, int height,
                  Qt::Alignment alignment)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(left, top, width, height);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

// A plain logo: a lowered disc with the program's initial.
QPixmap MakeLogo()
{
    QPixmap logo(100, 100);
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(64, 64, 64), 3));
    p.setBrush(QColor(0, 96, 160));
    p.drawEllipse(QRectF(6, 6, 88, 88));
    QFont font = p.font();
    font.setPixelSize(56);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(6, 6, 88, 88), Qt::AlignCenter, QStringLiteral("V"));
    return logo;
}

// Counters of a big table ("1000000 / 1000000") are wider than their label:
// a smaller font keeps the whole count readable instead of cutting its ends.
void FitText(QLabel* label, const QString& text)
{
    QFont fitted = label->parentWidget() != nullptr ? label->parentWidget()->font() : label->font();
    const int width = label->width() - 2;
    while (fitted.pixelSize() > 8 && QFontMetrics(fitted).horizontalAdvance(text) > width)
        fitted.setPixelSize(fitted.pixelSize() - 1);
    if (fitted != label->font())
        label->setFont(fitted);
    label->setText(text);
}

} // namespace

TSplashForm::TSplashForm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("SplashForm"));
    setWindowTitle(QStringLiteral("SplashForm"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(180, 193);
    // The labels are 13 pixels high; a desktop's default font would not fit them.
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);

    QPalette silver = palette();
    silver.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));

    Panel = new QFrame(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setGeometry(0, 0, 180, 193);
    Panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel->setPalette(silver);
    Panel->setAutoFillBackground(true);

    Image = new QLabel(Panel);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setPixmap(MakeLogo());
    Image->setGeometry(40, 11, 100, 100);

    lProgName1 = MakeLabel(Panel, QStringLiteral("Vostrel "), 14, 118, 57, 13, Qt::AlignRight);
    lProgName1->setObjectName(QStringLiteral("lProgName1"));
    lProgName2 = MakeLabel(Panel, QStringLiteral(" Detalization"), 75, 118, 92, 13, Qt::AlignLeft);
    lProgName2->setObjectName(QStringLiteral("lProgName2"));
    for (QLabel* name : {lProgName1, lProgName2}) {
        name->setPalette(silver);
        name->setAutoFillBackground(true);
    }

    Bevel = new QFrame(Panel);
    Bevel->setObjectName(QStringLiteral("Bevel"));
    Bevel->setGeometry(10, 142, 160, 2);
    Bevel->setFrameStyle(QFrame::HLine | QFrame::Raised);

    lLoading = MakeLabel(Panel, QStringLiteral("Loading..."), 19, 150, 137, 13, Qt::AlignHCenter);
    lLoading->setObjectName(QStringLiteral("lLoading"));
    lCounter1 = MakeLabel(Panel, QStringLiteral("\\"), 15, 168, 62, 13, Qt::AlignHCenter);
    lCounter1->setObjectName(QStringLiteral("lCounter1"));
    // Counts of big tables fit by a smaller font (FitText), not by a wider label.
    lCounter2 = MakeLabel(Panel, QStringLiteral("/"), 75, 168, 90, 13, Qt::AlignHCenter);
    lCounter2->setObjectName(QStringLiteral("lCounter2"));

    counter1_.text = lCounter1->text();
    counter2_.text = lCounter2->text();

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.center() - rect().center());
    }
}

TSplashForm::~TSplashForm()
{
    if (SplashForm == this)
        SplashForm = nullptr;
}

QString TSplashForm::Counter::Format() const
{
    if (!numeric)
        return text;
    return QString::number(done) + (spaced ? QStringLiteral(" / ") : QStringLiteral("/")) + QString::number(total);
}

void TSplashForm::SetState(const QString& text)
{
    lLoading->setText(text);
    Flush();
}

void TSplashForm::StepSpinner(unsigned char mode)
{
    static const QString steps[] = {QStringLiteral("|"), QStringLiteral("/"), QStringLiteral("-"),
                                    QStringLiteral("\\")};
    const QString current = Counter1Text();
    QString next;
    for (int i = 0; i < 4; ++i) {
        if (current == steps[i]) {
            next = steps[(i + 1) % 4];
            break;
        }
    }
    if (next.isEmpty())
        next = mode == 1 ? steps[1] : mode == 2 ? steps[2] : mode == 3 ? steps[3] : steps[0];
    SetCounter1(next);
}

void TSplashForm::SetCounterText(Counter& counter, const QString& text)
{
    counter.numeric = false;
    counter.text = text;
    Changed();
}

void TSplashForm::SetCounterNumbers(Counter& counter, std::int64_t done, std::int64_t total, bool spaced)
{
    counter.numeric = true;
    counter.done = done;
    counter.total = total;
    counter.spaced = spaced;
    Changed();
}

void TSplashForm::SetCounter1(const QString& text)
{
    SetCounterText(counter1_, text);
}
void TSplashForm::SetCounter2(const QString& text)
{
    SetCounterText(counter2_, text);
}

void TSplashForm::SetCounter1(std::int64_t done, std::int64_t total, bool spaced)
{
    SetCounterNumbers(counter1_, done, total, spaced);
}

void TSplashForm::SetCounter2(std::int64_t done, std::int64_t total, bool spaced)
{
    SetCounterNumbers(counter2_, done, total, spaced);
}

QString TSplashForm::Counter1Text() const
{
    return counter1_.Format();
}
QString TSplashForm::Counter2Text() const
{
    return counter2_.Format();
}

void TSplashForm::Changed()
{
    // The operation holds the user-interface thread, so nothing else paints:
    // paint here, but no more often than a screen can show.
    if (!sinceRepaint_.isValid() || sinceRepaint_.elapsed() >= RepaintIntervalMs)
        Flush();
}

void TSplashForm::Flush()
{
    const QString text1 = counter1_.Format();
    const QString text2 = counter2_.Format();
    if (lCounter1->text() != text1)
        FitText(lCounter1, text1);
    if (lCounter2->text() != text2)
        FitText(lCounter2, text2);
    if (isVisible()) {
        TakeExposure(0);
        repaint();
    }
    ++repaintCount_;
    sinceRepaint_.restart();
}

void TSplashForm::ShowNow()
{
    show();
    TakeExposure(kExposeWaitMs);
    Flush();
}

bool TSplashForm::Exposed() const
{
    const QWindow* window = windowHandle();
    return window != nullptr && window->isExposed();
}

void TSplashForm::TakeExposure(int waitMs)
{
    // The operation holds the event loop: on a real window system a window shown
    // meanwhile is neither exposed nor drawn until its own events are handled.
    if (takingExposure_ || !isVisible() || Exposed())
        return;
    takingExposure_ = true;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QCoreApplication::processEvents(kWindowEventsOnly);
        if (Exposed() || !isVisible() || waited.elapsed() >= waitMs)
            break;
        QThread::msleep(1);
    }
    takingExposure_ = false;
}

TSplashForm* VisibleSplashForm()
{
    return SplashForm != nullptr && SplashForm->isVisible() ? SplashForm : nullptr;
}

BusyCursorScope::BusyCursorScope(bool busy)
{
    if (busy && qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        active_ = true;
    }
}

BusyCursorScope::~BusyCursorScope()
{
    Restore();
}

void BusyCursorScope::Restore()
{
    if (!active_)
        return;
    active_ = false;
    QApplication::restoreOverrideCursor();
}

SplashScope::SplashScope(bool showWindow, bool busyCursor)
    : cursor_(busyCursor)
{
    // Widgets need a QApplication; without one (a tool or test without a
    // screen) the operation runs without the window.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        showWindow = false;
    if (showWindow && SplashForm == nullptr) {
        owned_ = new TSplashForm();
        SplashForm = owned_;
    }
    if (showWindow && SplashForm != nullptr)
        SplashForm->ShowNow();
}

SplashScope::~SplashScope()
{
    // A destructor must not throw; the window's own calls do not.
    Release();
    cursor_.Restore();
}

void SplashScope::Release()
{
    if (released_)
        return;
    released_ = true;
    if (owned_ != nullptr) {
        TSplashForm* form = owned_;
        owned_ = nullptr;
        if (SplashForm == form)
            SplashForm = nullptr;
        form->hide();
        delete form;
    } else if (SplashForm != nullptr && SplashForm->isVisible()) {
        // A nested operation leaves the outer window showing its last values.
        SplashForm->Flush();
    }
}
