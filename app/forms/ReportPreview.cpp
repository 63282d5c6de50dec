/*
 * Draws report pages, each a list of memos placed in units of 1/96 inch, onto printers, PDF files
 * and screen images, and shows them in a preview dialog. RenderReport works out which pages a
 * device asked for and calls DrawPage for each. DrawPage sizes every memo to the device's
 * resolution and passes it to FitMemo, which shortens or shrinks its text to fit. MemoFonts caches
 * the fonts and metrics for one device during a draw. In the dialog, SetPage, SetZoom, resizes and
 * searches all redraw through DrawCurrentPage, which renders the shown page to an image and marks
 * the memo found_ points at. After a failure is stored in failure_, redrawing stops and the dialog
 * closes; ShowReport then reports the reason.
 */
#include "app/forms/ReportPreview.h"

#include "app/core/Formats.h"
#include "app/forms/DesignFonts.h"
#include "app/forms/Dialogs.h"
#include "app/forms/KeyPresses.h"
#include "app/forms/SharedTexts.h"
#include "app/forms/SplashForm.h"

#include <QAction>
#include <QCoreApplication>
#include <QDate>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPageLayout>
#include <QPageRanges>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QResizeEvent>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include <malloc.h>

namespace {

constexpr double kUnitsPerInch = 96.0;

// Any code other than right or center gives left, and every result is top-aligned, so text starts
// at the memo's top edge whatever its height.
Qt::Alignment MemoAlignment(int code)
{
    switch (code) {
    case kAlignRight:
        return Qt::AlignRight | Qt::AlignTop;
    case kAlignCenter:
        return Qt::AlignHCenter | Qt::AlignTop;
    default:
        return Qt::AlignLeft | Qt::AlignTop; // 0, and 3 as our choice
    }
}

// Figures too wide for their memo are drawn smaller, but not below this.
constexpr int kSmallestFigureSize = 6;

// The memo fonts (the design sans at a memo's size, bold or not) and their
// metrics on the device drawn on.
class MemoFonts {
public:
    // Metrics are built against `device` lazily, on the first Get for each size, so the device
    // must outlive the cache.
    explicit MemoFonts(const QPaintDevice* device)
        : device_(device)
    {
    }

    struct Face {
        QFont font;
        QFontMetricsF metrics;
    };
    // Clamps the size to 1..72 and uses slot size * 2 + bold, so 10 pt bold is slot 21 and slots 0
    // and 1 stay unused. Each face is built once and then reused.
    const Face& Get(int pointSize, bool bold)
    {
        const int size = std::clamp(pointSize, 1, 72);
        std::optional<Face>& face = faces_[static_cast<std::size_t>(size) * 2 + (bold ? 1 : 0)];
        if (!face) {
            QFont font = DesignSansFont(size, bold);
            face.emplace(Face{font, QFontMetricsF(font, device_)});
        }
        return *face;
    }

private:
    const QPaintDevice* device_;
    // 73 sizes times two weights. The array never reallocates, so a reference returned by Get
    // stays valid for the cache's lifetime, and DrawPage compares fonts by address because of it.
    std::array<std::optional<Face>, 146> faces_;
};

// Returns 0 for an empty list.
double WidestLine(const QStringList& lines, const QFontMetricsF& metrics)
{
    double widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// The line up to its last whole character (never through a letter) that fits
// the width.
QString CutToWidth(const QString& line, double width, const QFontMetricsF& metrics)
{
    // Fast path: most lines fit whole and need no per-character measuring.
    if (metrics.horizontalAdvance(line) <= width)
        return line;
    // Grapheme boundaries, so a base letter and its combining marks are kept or dropped together.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, line);
    qsizetype fits = 0;
    // Each step measures the whole prefix again. For "abc" where only "ab" fits, fits ends at 2.
    // If not even the first character fits, the result is empty.
    for (qsizetype end = characters.toNextBoundary(); end > 0; end = characters.toNextBoundary()) {
        if (metrics.horizontalAdvance(line.left(end)) > width)
            break;
        fits = end;
    }
    return line.left(fits);
}

// What a memo shows: its lines, their size and the rectangle they are drawn in.
struct MemoDrawing {
    QStringList lines;
    int pointSize = kMemoDefaultFontSize;
    QRectF rect;
};

// A text wider than its memo is cut after its last whole character. A figure
// keeps every digit: it runs on into the free room after its memo, else is
// drawn smaller, down to 6 pt; only one still too wide loses its end, with an
// ellipsis to say so. Nothing passes the page's edge.
MemoDrawing FitMemo(const TfrMemoView& memo, const QRectF& box, double scaleX, const QRectF& pageRect,
                    MemoFonts& fonts)
{
    // The memo's text is split on newlines and each line is fitted on its own.
    MemoDrawing drawing;
    drawing.lines = MemoDisplayText(memo).split(QLatin1Char('\n'));
    drawing.pointSize = memo.FontSize;
    // The drawn rectangle is clipped to the page first, so `width` is the room that is actually
    // visible.
    drawing.rect = box & pageRect;
    const double width = drawing.rect.width();
    if (memo.Kind != TMemoKind::Figure) {
        // Ordinary text keeps the memo's own size and is cut line by line.
        const QFontMetricsF& metrics = fonts.Get(memo.FontSize, memo.Bold).metrics;
        for (QString& line : drawing.lines)
            line = CutToWidth(line, width, metrics);
        return drawing;
    }
    // A figure may run on past its box by RunOnWidth units (negative counts as none), scaled to
    // device pixels and capped at the page's right edge. Example: box from 100 to 200, RunOnWidth
    // 50, scaleX 1 and a wide page give room 250 - 100 = 150.
    const double room =
        std::min(box.right() + std::max(memo.RunOnWidth, 0) * scaleX, pageRect.right()) - box.left();
    // The ascent at the memo's own size, kept as the reference for holding the baseline while the
    // size drops.
    const double ascent = fonts.Get(memo.FontSize, memo.Bold).metrics.ascent();
    // One point smaller each round. The loop always ends, because at 6 pt or below the elide
    // branch returns. A memo that starts below 6 pt is never enlarged; it is elided at its own
    // size.
    for (;; --drawing.pointSize) {
        const QFontMetricsF& metrics = fonts.Get(drawing.pointSize, memo.Bold).metrics;
        // A smaller figure keeps the line's baseline.
        const auto lowered = [&] { drawing.rect.translate(0, std::round(ascent - metrics.ascent())); };
        const double widest = WidestLine(drawing.lines, metrics);
        if (widest <= width) {
            lowered();
            return drawing;
        }
        // Widened to exactly the text's width, so the figure spills only as far as it needs into
        // the free room after the memo.
        if (widest <= room) {
            drawing.rect.setWidth(widest);
            lowered();
            return drawing;
        }
        // Lines are elided to the whole room, not just the memo's width, so as many digits as
        // possible stay visible.
        if (drawing.pointSize <= kSmallestFigureSize) {
            for (QString& line : drawing.lines)
                line = metrics.elidedText(line, Qt::ElideRight, room);
            drawing.rect.setWidth(room);
            lowered();
            return drawing;
        }
    }
}

} // namespace

// Converts with an explicit length, so the QString holds exactly the bytes of the memo's UTF-8
// text.
QString MemoDisplayText(const TfrMemoView& memo)
{
    const std::string text = MemoTextUtf8(memo);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A4 portrait with no margins. On a printer, full-page mode puts the origin at the paper's corner
// rather than at the printable area, so memo positions match the page's own coordinates.
void SetUpReportPage(QPagedPaintDevice& device)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    if (auto* printer = dynamic_cast<QPrinter*>(&device))
        printer->setFullPage(true);
}

namespace {

// Draws a page's memos on a painter active on a device of the page's size.
void DrawPage(QPainter& painter, MemoFonts& fonts, const TfrPage& page)
{
    // Memo units are 1/96 inch, so a device at 300 logical dpi gives a scale of 3.125.
    const QPaintDevice& device = *painter.device();
    const double scaleX = device.logicalDpiX() / kUnitsPerInch;
    const double scaleY = device.logicalDpiY() / kUnitsPerInch;
    const QRectF pageRect(0, 0, device.width(), device.height());
    // The last font set, tracked by address, so setFont is called only when a memo's size or
    // weight differs from the previous memo's.
    const QFont* current = nullptr;
    for (const TfrMemoView& memo : page.Objects) {
        // Memos with no text, and memos lying wholly off the page, draw nothing.
        if (memo.Text.empty())
            continue;
        const QRectF box(memo.Left * scaleX, memo.Top * scaleY, memo.Width * scaleX, memo.Height * scaleY);
        if (!box.intersects(pageRect))
            continue;
        // Drawn as plain text, fitted to its box beforehand rather than clipped,
        // so the letters drawn are the letters a PDF reader finds.
        const MemoDrawing drawing = FitMemo(memo, box, scaleX, pageRect, fonts);
        const QFont& font = fonts.Get(drawing.pointSize, memo.Bold).font;
        if (current != &font) {
            painter.setFont(font);
            current = &font;
        }
        // No clipping is needed, because FitMemo has already kept the text inside its rectangle
        // and inside the page.
        const int flags = static_cast<int>(MemoAlignment(memo.Alignment)) | Qt::TextDontClip;
        painter.drawText(drawing.rect, flags, drawing.lines.join(QLatin1Char('\n')));
    }
}

} // namespace

void RenderReport(const TReportPages& report, QPagedPaintDevice& device)
{
    // The pages asked for, in order: a printer's page list may have gaps ("3,5-7").
    const int count = report.PageCount();
    std::vector<std::pair<int, int>> spans; // first and last index, both within the report
    const auto* printer = dynamic_cast<const QPrinter*>(&device);
    // Page ranges apply only when a printer asked for a page range; a PDF writer or a printer set
    // to all pages gets every page.
    if (printer != nullptr && printer->printRange() == QPrinter::PageRange && !device.pageRanges().isEmpty()) {
        for (const QPageRanges::Range& range : device.pageRanges().toRangeList()) {
            // The range is clamped to the report and made 0-based. With 6 pages, "5-9" becomes
            // 4..5, and "8-9" becomes 7..5, which is then dropped.
            const int first = std::max(range.from, 1) - 1;
            const int last = std::min(range.to, count) - 1;
            if (first <= last)
                spans.emplace_back(first, last);
        }
    } else if (count > 0) {
        // An empty report leaves no spans, so nothing is drawn between the painter's begin and
        // end.
        spans.emplace_back(0, count - 1);
    }
    // The number of pages to draw, used as the progress window's total.
    int total = 0;
    for (const auto& [first, last] : spans)
        total += last - first + 1;
    QPainter painter;
    if (!painter.begin(&device))
        throw std::runtime_error("The report cannot be drawn on this device.");
    MemoFonts fonts(&device);
    if (TSplashForm* splash = VisibleSplashForm()) {
        splash->SetCounter2(0, total);
        splash->Flush();
    }
    int done = 0;
    for (const auto& [first, last] : spans) {
        for (int index = first; index <= last; ++index) {
            // The device's first page is already open when the painter begins, so a new page is
            // started only before the second and later pages. On failure the painter is ended
            // before throwing.
            if (done > 0 && !device.newPage()) {
                painter.end();
                throw std::runtime_error("A new page of the report cannot be started.");
            }
            DrawPage(painter, fonts, report.Page(index));
            ++done;
            if (TSplashForm* splash = VisibleSplashForm())
                splash->SetCounter2(done, total);
        }
    }
    // Ending the painter is what finishes the device's output, so a failure here is reported like
    // any other.
    if (!painter.end())
        throw std::runtime_error("The report could not be finished.");
}

// Renders one page to an RGB image at the given resolution, scaling the page's size in units to
// pixels.
QImage ReportPageImage(const TfrPage& page, int dotsPerInch)
{
    const double scale = dotsPerInch / kUnitsPerInch;
    QImage image(qRound(kReportPageWidth * scale), qRound(kReportPageHeight * scale), QImage::Format_RGB32);
    // 0.0254 metres per inch. QImage reports its logical dpi from these dots per metre, so
    // DrawPage's scale matches `dotsPerInch`: 96 dpi gives 3780 dots per metre, which rounds back
    // to 96.
    const int dotsPerMeter = qRound(dotsPerInch / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // The white fill acts as the paper's background for every memo drawn on top.
    image.fill(Qt::white);
    QPainter painter(&image);
    MemoFonts fonts(&image);
    DrawPage(painter, fonts, page);
    return image;
}

// Writes the PDF through QSaveFile, so an existing file is replaced only when the whole document
// was written and committed. On failure the reason goes to *error when it is given, and the result
// is false.
bool SaveReportPdf(const TReportPages& report, const QString& fileName, QString* error)
{
    QSaveFile file(fileName);
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    const auto cannotWrite = [&] {
        return fail(QStringLiteral("Cannot write the file ") + fileName + QStringLiteral(": ")
                    + file.errorString());
    };
    if (!file.open(QIODevice::WriteOnly))
        return cannotWrite();
    try {
        // The writer exists only inside the try block, so it is gone before the file is committed
        // or cancelled.
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("Vostrel Detalization"));
        SetUpReportPage(writer);
        RenderReport(report, writer);
    } catch (const std::exception& e) {
        // Drops the partial output, leaving any file already at fileName untouched.
        file.cancelWriting();
        return fail(QString::fromUtf8(e.what()));
    }
    // cannotWrite always returns false, so a failed commit both sets the message and makes the
    // result false.
    return file.commit() || cannotWrite();
}

namespace {

// The page's margin in the preview, and the zoom's bounds: at 3 an A4 page is
// an image of about 32 MB.
constexpr int kPreviewMargin = 12;
constexpr double kSmallestZoom = 0.25;
constexpr double kLargestZoom = 3.0;
// Each zoom step multiplies or divides by 1.25, so 1 goes to 1.25 and then 1.5625. SetZoom clamps
// the result to the bounds.
constexpr double kZoomStep = 1.25;

// Qt's own words for the preview's tools, so Qt's translations name them as
// they name the tools of Qt's own preview.
QString QtPreviewText(const char* text)
{
    return QCoreApplication::translate("QPrintPreviewDialog", text);
}
QString QtCloseText()
{
    return QCoreApplication::translate("QPlatformTheme", "Close");
}

// A command that lays every page out: the progress window (when asked) counts
// them, and what failed is said.
template <typename Work>
void WithPageProgress(bool showProgress, Work work)
{
    // Errors from the work are shown in a message box rather than passed on to the action that
    // started the command.
    try {
        SplashScope splash(showProgress, true);
        if (TSplashForm* form = splash.Form()) {
            form->SetState(SharedTexts().Printing);
            // The whole report is one job, so the first counter shows a single step while
            // RenderReport advances the second one page at a time.
            form->SetCounter1(QStringLiteral("1 / 1"));
            form->Flush();
        }
        work();
    } catch (const std::exception& e) {
        ShowErrorBox(QString::fromUtf8(e.what()));
    }
}

// Hands the heap the closed preview freed back to the system: its many small
// blocks would otherwise keep the program's size up.
void GiveBackFreedMemory()
{
#if defined(__GLIBC__)
    // Only glibc offers malloc_trim; on other platforms the call compiles to nothing.
    malloc_trim(0);
#endif
}

} // namespace

// Only the progress flag is set; the other two options are default-constructed.
TReportPreviewForm::TReportPreviewForm(const TReportPages& report, bool showProgress, QWidget* parent)
    : TReportPreviewForm(report, TReportPreviewOptions{showProgress, {}, {}}, parent)
{
}

// Builds the navigation, zoom, print and close tools, the find bar and the scrolling page view,
// sizes the window, and shows the first page.
TReportPreviewForm::TReportPreviewForm(const TReportPages& report, TReportPreviewOptions options, QWidget* parent)
    : QDialog(parent),
      report_(report),
      options_(std::move(options))
{
    setObjectName(QStringLiteral("ReportPreviewForm"));
    InstallKeyPressGate();
    setWindowTitle(QtPreviewText("Print Preview"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("tbPreview"));
    // Each action is parented to the dialog. An icon is set only when withIcon is true, and a
    // shortcut only when the key is not empty.
    const auto add = [&](const char* name, const QString& text, QStyle::StandardPixmap icon, bool withIcon,
                         const QKeySequence& key, auto slot) {
        auto* action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        if (withIcon)
            action->setIcon(style()->standardIcon(icon));
        if (!key.isEmpty())
            action->setShortcut(key);
        toolbar->addAction(action);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    // Passed only together with withIcon false, so this pixmap is never looked up.
    const auto noIcon = QStyle::SP_CustomBase;
    actFirstPage = add("actFirstPage", QtPreviewText("First page"), QStyle::SP_MediaSkipBackward, true,
                       QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { SetPage(0); });
    actPreviousPage = add("actPreviousPage", QtPreviewText("Previous page"), QStyle::SP_ArrowBack, true,
                          QKeySequence(Qt::CTRL | Qt::Key_PageUp), [this] { SetPage(page_ - 1); });
    sePage = new QSpinBox(toolbar);
    sePage->setObjectName(QStringLiteral("sePage"));
    // At least 1, so the spin box still has a valid value when the report has no pages.
    sePage->setRange(1, std::max(report_.PageCount(), 1));
    // valueChanged fires only when the number is confirmed, not on every digit typed.
    sePage->setKeyboardTracking(false);
    toolbar->addWidget(sePage);
    // The spin box counts from 1 and pages from 0.
    connect(sePage, &QSpinBox::valueChanged, this, [this](int value) { SetPage(value - 1); });
    lPageCount = new QLabel(QStringLiteral(" / %1 ").arg(report_.PageCount()), toolbar);
    lPageCount->setObjectName(QStringLiteral("lPageCount"));
    toolbar->addWidget(lPageCount);
    actNextPage = add("actNextPage", QtPreviewText("Next page"), QStyle::SP_ArrowForward, true,
                      QKeySequence(Qt::CTRL | Qt::Key_PageDown), [this] { SetPage(page_ + 1); });
    actLastPage = add("actLastPage", QtPreviewText("Last page"), QStyle::SP_MediaSkipForward, true,
                      QKeySequence(Qt::CTRL | Qt::Key_End), [this] { SetPage(report_.PageCount() - 1); });
    toolbar->addSeparator();
    // Zooming starts from the zoom actually shown, so leaving a fit mode continues from the
    // current size, and the result is then kept as a fixed zoom.
    actZoomOut = add("actZoomOut", QtPreviewText("Zoom out"), noIcon, false, QKeySequence::ZoomOut,
                     [this] { SetZoom(ZoomMode::Fixed, ShownZoom() / kZoomStep); });
    actZoomIn = add("actZoomIn", QtPreviewText("Zoom in"), noIcon, false, QKeySequence::ZoomIn,
                    [this] { SetZoom(ZoomMode::Fixed, ShownZoom() * kZoomStep); });
    actFitWidth = add("actFitWidth", QtPreviewText("Fit width"), noIcon, false, QKeySequence(),
                      [this] { SetZoom(ZoomMode::FitWidth); });
    actFitPage = add("actFitPage", QtPreviewText("Fit page"), noIcon, false, QKeySequence(),
                     [this] { SetZoom(ZoomMode::FitPage); });
    toolbar->addSeparator();
    actPrint = add("actPrint", QtPreviewText("Print"), noIcon, false, QKeySequence::Print, [this] {
        // A fresh high-resolution printer for each print.
        QPrinter printer(QPrinter::HighResolution);
        Print(printer);
    });
    actSavePdf =
        add("actSavePdf", QtPreviewText("Export to PDF"), noIcon, false, QKeySequence(), [this] { SavePdf(); });
    actClose = add("actClose", QtCloseText(), noIcon, false, QKeySequence(), [this] { reject(); });

    // Find: a bar of its own under the tools.
    auto* findBar = new QToolBar(this);
    findBar->setObjectName(QStringLiteral("tbFind"));
    edFind = new QLineEdit(findBar);
    edFind->setObjectName(QStringLiteral("edFind"));
    edFind->setPlaceholderText(QCoreApplication::translate("QShortcut", "Find"));
    edFind->setClearButtonEnabled(true);
    edFind->setMaximumWidth(240);
    findBar->addWidget(edFind);
    // Enter searches forward and Shift+Enter searches backward.
    connect(edFind, &QLineEdit::returnPressed, this,
            [this] { FindNext(!(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)); });
    const auto addFind = [&](const char* name, const QString& text, QStyle::StandardPixmap icon,
                             const QKeySequence& key, bool forward) {
        auto* action = new QAction(style()->standardIcon(icon), text, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        findBar->addAction(action);
        connect(action, &QAction::triggered, this, [this, forward] { FindNext(forward); });
        return action;
    };
    actFindPrevious = addFind("actFindPrevious", SharedTexts().FindPrevious, QStyle::SP_ArrowUp,
                              QKeySequence::FindPrevious, false);
    actFindNext =
        addFind("actFindNext", SharedTexts().FindNext, QStyle::SP_ArrowDown, QKeySequence::FindNext, true);
    findBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    lFindState = new QLabel(findBar);
    lFindState->setObjectName(QStringLiteral("lFindState"));
    lFindState->setTextFormat(Qt::PlainText);
    findBar->addWidget(lFindState);
    actFind = new QAction(this);
    actFind->setObjectName(QStringLiteral("actFind"));
    actFind->setShortcut(QKeySequence::Find);
    addAction(actFind);
    connect(actFind, &QAction::triggered, this, [this] {
        edFind->setFocus(Qt::ShortcutFocusReason);
        edFind->selectAll();
    });
    // Any edit clears an earlier "not found" message.
    connect(edFind, &QLineEdit::textEdited, this, [this] { lFindState->clear(); });

    // Created without a parent; setWidget below makes the scroll area its owner.
    view_ = new QLabel;
    view_->setObjectName(QStringLiteral("PageView"));
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("PageArea"));
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    // Fitting the width never brings the vertical bar and takes it away again.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->setWidget(view_);
    // The viewport is filtered for resizes and wheel turns, the scroll area itself for keys.
    scroll_->viewport()->installEventFilter(this);
    scroll_->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    layout->addWidget(findBar);
    layout->addWidget(scroll_, 1);

    // Wide enough for the page, its margins and 40 extra pixels, then limited to 90% of the
    // screen. A 1920x1080 available area caps it at 1728x972.
    QSize size(kReportPageWidth + 2 * kPreviewMargin + 40, 900);
    if (const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    resize(size);
    SetPage(0);
    scroll_->setFocus();
}

// Shows page `index`, clamped to the report: with 5 pages, 7 becomes 4, and an empty report stays
// at 0.
void TReportPreviewForm::SetPage(int index)
{
    const int count = report_.PageCount();
    page_ = std::clamp(index, 0, std::max(count - 1, 0));
    {
        // Stops the spin box's valueChanged from calling SetPage again.
        const QSignalBlocker quiet(sePage);
        sePage->setValue(page_ + 1);
    }
    actFirstPage->setEnabled(page_ > 0);
    actPreviousPage->setEnabled(page_ > 0);
    // With no pages, count is 0, so every navigation action is disabled.
    actNextPage->setEnabled(page_ + 1 < count);
    actLastPage->setEnabled(page_ + 1 < count);
    DrawCurrentPage();
    // A new page starts at its top. TurnPage and End then move to the bottom when they go backward
    // or to the end.
    scroll_->verticalScrollBar()->setValue(0);
}

// The zoom value is stored clamped but is shown only in Fixed mode; the fit modes work out their
// own zoom from the viewport.
void TReportPreviewForm::SetZoom(ZoomMode mode, double zoom)
{
    zoomMode_ = mode;
    zoom_ = std::clamp(zoom, kSmallestZoom, kLargestZoom);
    DrawCurrentPage();
}

// The fit zooms are the viewport, less the margins on both sides, per page unit. A room twice the
// page's width gives 2 when fitting the width. FitPage takes the smaller of width and height so
// the whole page shows.
double TReportPreviewForm::ShownZoom() const
{
    const QSize room = scroll_->viewport()->size() - QSize(2 * kPreviewMargin, 2 * kPreviewMargin);
    const double byWidth = static_cast<double>(room.width()) / kReportPageWidth;
    const double byHeight = static_cast<double>(room.height()) / kReportPageHeight;
    double zoom = zoom_;
    if (zoomMode_ == ZoomMode::FitWidth)
        zoom = byWidth;
    else if (zoomMode_ == ZoomMode::FitPage)
        zoom = std::min(byWidth, byHeight);
    return std::clamp(zoom, kSmallestZoom, kLargestZoom);
}

// Does nothing after a failure and clears the view for an empty report. Otherwise it renders page_
// to image_ and shows it with the preview margin around it.
void TReportPreviewForm::DrawCurrentPage()
{
    if (!failure_.isEmpty())
        return;
    if (report_.PageCount() == 0) {
        image_ = QImage();
        view_->clear();
        return;
    }
    try {
        const double ratio = devicePixelRatioF();
        // Screen pixels per inch for the zoom and the display's pixel ratio. A fitted page rounds
        // down, with 1e-9 allowed for floating error, so 143.9999999999 gives 144 and 144.6 gives
        // 144, while a fixed zoom rounds 144.6 to 145.
        const double wanted = kUnitsPerInch * ShownZoom() * ratio;
        // A fitted page never passes its room: a resolution rounded up would
        // bring a scroll bar for a pixel or two.
        const int dotsPerInch = std::max(
            1, zoomMode_ == ZoomMode::Fixed ? qRound(wanted) : static_cast<int>(std::floor(wanted + 1e-9)));
        const TfrPage& page = report_.Page(page_);
        image_ = ReportPageImage(page, dotsPerInch);
        // The mark is drawn only while the found memo's page is shown and its index lies within
        // that page's memos.
        if (found_ && found_->Page == page_ && found_->Memo >= 0
            && found_->Memo < static_cast<int>(page.Objects.size())) {
            const TfrMemoView& memo = page.Objects[static_cast<std::size_t>(found_->Memo)];
            const double scale = dotsPerInch / kUnitsPerInch;
            QPainter painter(&image_);
            // Multiply tints the white paper yellow while leaving black text black, so the found
            // text stays readable.
            painter.setCompositionMode(QPainter::CompositionMode_Multiply);
            painter.fillRect(QRectF(memo.Left * scale, memo.Top * scale, memo.Width * scale, memo.Height * scale)
                                 & QRectF(image_.rect()),
                             FoundMark());
        }
        // The image is sized in device pixels; the ratio makes the label show it at its logical
        // size.
        image_.setDevicePixelRatio(ratio);
    } catch (const std::exception& e) {
        // The failure is stored, and the dialog closes by way of Fail.
        Fail(QString::fromUtf8(e.what()));
        return;
    }
    view_->setPixmap(QPixmap::fromImage(image_));
    view_->setContentsMargins(kPreviewMargin, kPreviewMargin, kPreviewMargin, kPreviewMargin);
    view_->adjustSize();
}

// Resizes redraw only in the fit modes and only when the size really changed. Unmodified keys and
// wheel turns on the view can turn pages; anything left unhandled goes on to QDialog.
bool TReportPreviewForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize && zoomMode_ != ZoomMode::Fixed) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        if (resize->size() != resize->oldSize())
            DrawCurrentPage();
    }
    if (watched == scroll_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad modifier is ignored, so the keypad's Page and Home keys act like the main
        // ones.
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            switch (key->key()) {
            case Qt::Key_PageDown:
                return TurnPage(true);
            case Qt::Key_PageUp:
                return TurnPage(false);
            case Qt::Key_Home:
                SetPage(0);
                return true;
            case Qt::Key_End:
                SetPage(report_.PageCount() - 1);
                ScrollToBottom();
                return true;
            default:
                break;
            }
        }
    }
    if (watched == scroll_->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const int delta = wheel->angleDelta().y();
        // Ctrl and other modified wheel turns, and turns TurnPage does not handle, fall through to
        // normal scrolling.
        if (wheel->modifiers() == Qt::NoModifier && delta != 0 && TurnPage(delta < 0))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Turns the page only when the view is already scrolled to the end in that direction and a page
// lies beyond; otherwise it returns false so the scroll area scrolls. Going back lands at the
// previous page's bottom, so reading continues where the page left off.
bool TReportPreviewForm::TurnPage(bool down)
{
    const QScrollBar* bar = scroll_->verticalScrollBar();
    if (down) {
        if (bar->value() < bar->maximum() || page_ + 1 >= report_.PageCount())
            return false;
        SetPage(page_ + 1);
        return true;
    }
    if (bar->value() > bar->minimum() || page_ == 0)
        return false;
    SetPage(page_ - 1);
    ScrollToBottom();
    return true;
}

void TReportPreviewForm::ScrollToBottom()
{
    QScrollBar* bar = scroll_->verticalScrollBar();
    bar->setValue(bar->maximum());
}

// A yellow mark; with the multiply blend, white paper under it turns yellow.
QColor TReportPreviewForm::FoundMark()
{
    return QColor(255, 225, 0);
}

// Finds the next or previous memo that matches the find text and shows it. An empty search text
// does nothing.
void TReportPreviewForm::FindNext(bool forward)
{
    lFindState->clear();
    const TReportTextFinder finder(edFind->text().toStdString());
    if (finder.Empty())
        return;
    // On from the memo marked last while its page shows, else from the page shown.
    const TReportPlace from = found_ && found_->Page == page_ ? *found_ : TReportPlace{page_, -1};
    // A miss sets found_ to empty, so the redraw below removes the old mark.
    found_ = FindInReport(report_, finder, from, forward);
    if (!found_) {
        lFindState->setText(SharedTexts().NotFound);
        DrawCurrentPage();
        return;
    }
    // SetPage also redraws, so exactly one redraw happens either way.
    if (found_->Page != page_)
        SetPage(found_->Page);
    else
        DrawCurrentPage();
    ShowFound();
}

// Scrolls the view so the found memo's centre is visible. It relies on found_ naming a memo on a
// page of the report.
void TReportPreviewForm::ShowFound()
{
    if (!found_ || image_.isNull())
        return;
    const TfrMemoView& memo = report_.Page(found_->Page).Objects[static_cast<std::size_t>(found_->Memo)];
    // The page image's pixels per page unit, on the screen.
    const double scale = image_.width() / image_.devicePixelRatio() / kReportPageWidth;
    const int x = kPreviewMargin + qRound((memo.Left + memo.Width / 2.0) * scale);
    const int y = kPreviewMargin + qRound((memo.Top + memo.Height / 2.0) * scale);
    // The horizontal margin is half the memo's width plus the page margin; the vertical margin is
    // three page margins.
    scroll_->ensureVisible(x, y, qRound(memo.Width * scale / 2) + kPreviewMargin, 3 * kPreviewMargin);
}

// Only the first reason is kept. The reject is queued so it runs inside the dialog's event loop,
// even when the failure happens during construction before exec starts.
void TReportPreviewForm::Fail(const QString& reason)
{
    if (!failure_.isEmpty())
        return;
    failure_ = reason;
    QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

// Applies the A4 layout, lets the user choose a printer and pages, then prints with progress shown
// when the options ask for it.
void TReportPreviewForm::Print(QPrinter& printer)
{
    SetUpReportPage(printer);
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, std::max(report_.PageCount(), 1));
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // RenderReport reads only page ranges, so "current page" becomes the range from page_+1 to
    // page_+1.
    if (printer.printRange() == QPrinter::CurrentPage) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(page_ + 1, page_ + 1);
    }
    WithPageProgress(options_.ShowProgress, [&] { RenderReport(report_, printer); });
}

// Asks for a file name, offering the options' folder and name, and writes the PDF. A failure is
// thrown so WithPageProgress shows its reason.
void TReportPreviewForm::SavePdf()
{
    TFileDialog save;
    save.DialogKind = TFileDialog::Kind::Save;
    save.Title = QtPreviewText("Export to PDF");
    // The filter pairs each description with its pattern, separated by '|'.
    save.Filter = QStringLiteral("PDF (*.pdf)|*.pdf|")
        + QCoreApplication::translate("QFileDialog", "All Files (*)") + QStringLiteral("|*.*");
    save.DefaultExt = QStringLiteral("pdf");
    save.InitialDir = options_.SaveDir;
    if (!options_.SaveName.isEmpty())
        save.FileName = options_.SaveName + QStringLiteral(".pdf");
    if (!GetSaveFileNameDlg(save, this))
        return;
    WithPageProgress(options_.ShowProgress, [&] {
        QString error;
        if (!SaveReportPdf(report_, save.FileName, &error))
            throw std::runtime_error(error.toStdString());
    });
}

// One hook for the whole program. When it is set, ShowReport passes the pages to it and shows no
// dialog.
TReportPreviewHook& ReportPreviewHook()
{
    static TReportPreviewHook hook;
    return hook;
}

void ShowReport(const TReportPages& report, QWidget* parent, const TReportPreviewOptions& options)
{
    if (ReportPreviewHook()) {
        // A TfrReport is passed on as it is; any other report has its pages copied into a new
        // TfrReport first.
        if (const auto* held = dynamic_cast<const TfrReport*>(&report)) {
            ReportPreviewHook()(*held);
            return;
        }
        TfrReport all;
        for (int index = 0; index < report.PageCount(); ++index)
            all.Pages.push_back(report.Page(index));
        ReportPreviewHook()(all);
        return;
    }
    QString failure;
    {
        // The preview lives in its own scope, so its pages and images are freed before the heap is
        // trimmed and before any error box appears.
        TReportPreviewForm preview(report, options, parent);
        preview.exec();
        failure = preview.Failure();
    }
    GiveBackFreedMemory();
    if (!failure.isEmpty())
        ShowErrorBox(failure);
}

// One row per top-level item, from the first four columns; child items are left out.
std::vector<TStatisticRow> PrintedStatisticRows(const QTreeWidget& list)
{
    std::vector<TStatisticRow> rows;
    rows.reserve(static_cast<std::size_t>(list.topLevelItemCount()));
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list.topLevelItem(i);
        rows.push_back(TStatisticRow{item->text(0).toStdString(), item->text(1).toStdString(),
                                     item->text(2).toStdString(), item->text(3).toStdString()});
    }
    return rows;
}

// Gives "begin - end". A date EncodeDate rejects shows as empty, so the text can read " - "
// followed by the end date.
std::string ReportPeriod(const QDate& begin, const QDate& end)
{
    const auto text = [](const QDate& date) {
        const std::optional<double> day = EncodeDate(date.year(), date.month(), date.day());
        return day ? FormatDate(*day) : std::string();
    };
    return text(begin) + " - " + text(end);
}
