#include "app/forms/SplashForm.h"

#include <QApplication>
#include <QBackingStore>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

TSplashForm* SplashForm = nullptr;

namespace {

// How long a new window may take to be mapped before the operation goes on without it.
constexpr int kMapWaitMs = 2000;

// Whether the X server shows `window` now (it and its parents mapped), asked of the server
// itself: the toolkit learns it only from events, which wait for the command's end. True
// where the window system is not X: there is nothing to wait for.
bool ShownByXServer(const QWidget& window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr)
        return true;
    xcb_connection_t* connection = x11->connection();
    const xcb_get_window_attributes_cookie_t cookie =
        xcb_get_window_attributes(connection, static_cast<xcb_window_t>(window.winId()));
    xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(connection, cookie, nullptr);
    const bool viewable = reply != nullptr && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return viewable;
}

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
    if (isVisible())
        Draw();
    ++repaintCount_;
    sinceRepaint_.restart();
}

void TSplashForm::ShowNow()
{
    show();
    // The server maps the window at once, or once a window manager has placed it.
    QElapsedTimer waited;
    waited.start();
    while (isVisible() && !ShownByXServer(*this) && waited.elapsed() < kMapWaitMs)
        QThread::msleep(1);
    Flush();
}

bool TSplashForm::Exposed() const
{
    const QWindow* window = windowHandle();
    return window != nullptr && window->isExposed();
}

void TSplashForm::Draw()
{
    if (Exposed()) {
        repaint();
        return;
    }
    // The operation holds the event loop, and no event may run inside it: not even the
    // window's own exposure, which the toolkit waits for before it paints. So the window
    // is drawn as it would paint itself and put on the screen directly.
    QBackingStore* store = backingStore();
    QWindow* window = windowHandle();
    if (store == nullptr || window == nullptr || window->handle() == nullptr)
        return;
    const QImage picture = grab().toImage();
    const QRect area(QPoint(0, 0), size());
    if (store->size() != size())
        store->resize(size());
    store->beginPaint(area);
    {
        QPainter painter(store->paintDevice());
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(area, picture);
    }
    store->endPaint();
    store->flush(area, window);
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
