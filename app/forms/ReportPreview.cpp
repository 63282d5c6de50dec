#include "app/forms/ReportPreview.h"

#include "app/core/Formats.h"
#include "app/forms/DesignFonts.h"
#include "app/forms/Dialogs.h"
#include "app/forms/SplashForm.h"

#include <QAction>
#include <QDate>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QMetaObject>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QTextBoundaryFinder>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace {

constexpr double kUnitsPerInch = 96.0;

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
    explicit MemoFonts(const QPaintDevice* device)
        : device_(device)
    {
    }

    struct Face {
        QFont font;
        QFontMetricsF metrics;
    };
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
    std::array<std::optional<Face>, 146> faces_;
};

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
    if (metrics.horizontalAdvance(line) <= width)
        return line;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, line);
    qsizetype fits = 0;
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
    MemoDrawing drawing;
    drawing.lines = MemoDisplayText(memo).split(QLatin1Char('\n'));
    drawing.pointSize = memo.FontSize;
    drawing.rect = box & pageRect;
    const double width = drawing.rect.width();
    if (memo.Kind != TMemoKind::Figure) {
        const QFontMetricsF& metrics = fonts.Get(memo.FontSize, memo.Bold).metrics;
        for (QString& line : drawing.lines)
            line = CutToWidth(line, width, metrics);
        return drawing;
    }
    const double room =
        std::min(box.right() + std::max(memo.RunOnWidth, 0) * scaleX, pageRect.right()) - box.left();
    const double ascent = fonts.Get(memo.FontSize, memo.Bold).metrics.ascent();
    for (;; --drawing.pointSize) {
        const QFontMetricsF& metrics = fonts.Get(drawing.pointSize, memo.Bold).metrics;
        // A smaller figure keeps the line's baseline.
        const auto lowered = [&] { drawing.rect.translate(0, std::round(ascent - metrics.ascent())); };
        const double widest = WidestLine(drawing.lines, metrics);
        if (widest <= width) {
            lowered();
            return drawing;
        }
        if (widest <= room) {
            drawing.rect.setWidth(widest);
            lowered();
            return drawing;
        }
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

QString MemoDisplayText(const TfrMemoView& memo)
{
    const std::string text = MemoTextUtf8(memo);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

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
    const QPaintDevice& device = *painter.device();
    const double scaleX = device.logicalDpiX() / kUnitsPerInch;
    const double scaleY = device.logicalDpiY() / kUnitsPerInch;
    const QRectF pageRect(0, 0, device.width(), device.height());
    const QFont* current = nullptr;
    for (const TfrMemoView& memo : page.Objects) {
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
        const int flags = static_cast<int>(MemoAlignment(memo.Alignment)) | Qt::TextDontClip;
        painter.drawText(drawing.rect, flags, drawing.lines.join(QLatin1Char('\n')));
    }
}

} // namespace

void RenderReport(const TfrReport& report, QPagedPaintDevice& device)
{
    QPainter painter;
    if (!painter.begin(&device))
        throw std::runtime_error("The report cannot be drawn on this device.");
    MemoFonts fonts(&device);
    bool first = true;
    for (const TfrPage& page : report.Pages) {
        if (!first && !device.newPage()) {
            painter.end();
            throw std::runtime_error("A new page of the report cannot be started.");
        }
        first = false;
        DrawPage(painter, fonts, page);
    }
    if (!painter.end())
        throw std::runtime_error("The report could not be finished.");
}

QImage ReportPageImage(const TfrPage& page, int dotsPerInch)
{
    const double scale = dotsPerInch / kUnitsPerInch;
    QImage image(qRound(kReportPageWidth * scale), qRound(kReportPageHeight * scale), QImage::Format_RGB32);
    const int dotsPerMeter = qRound(dotsPerInch / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    MemoFonts fonts(&image);
    DrawPage(painter, fonts, page);
    return image;
}

bool SaveReportPdf(const TfrReport& report, const QString& fileName, QString* error)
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
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("Vostrel Detalization"));
        SetUpReportPage(writer);
        RenderReport(report, writer);
    } catch (const std::exception& e) {
        file.cancelWriting();
        return fail(QString::fromUtf8(e.what()));
    }
    return file.commit() || cannotWrite();
}

TReportPreviewHook& ReportPreviewHook()
{
    static TReportPreviewHook hook;
    return hook;
}

void ShowReport(const TfrReport& report, QWidget* parent)
{
    if (ReportPreviewHook()) {
        ReportPreviewHook()(report);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    SetUpReportPage(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Preview"));
    QString failure;
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* target) {
        try {
            RenderReport(report, *target);
        } catch (const std::exception& e) {
            if (failure.isEmpty()) {
                failure = QString::fromUtf8(e.what());
                QMetaObject::invokeMethod(&dialog, &QDialog::reject, Qt::QueuedConnection);
            }
        }
    });

    auto* savePdf = new QAction(QStringLiteral("Save PDF..."), &dialog);
    QObject::connect(savePdf, &QAction::triggered, &dialog, [&report, &dialog] {
        TFileDialog save;
        save.DialogKind = TFileDialog::Kind::Save;
        save.Title = QStringLiteral("Save PDF");
        save.Filter = QStringLiteral("PDF File (*.pdf)|*.pdf|All (*.*)|*.*");
        save.DefaultExt = QStringLiteral("pdf");
        if (!GetSaveFileNameDlg(save, &dialog))
            return;
        QString error;
        bool saved = false;
        {
            BusyCursorScope busy;
            saved = SaveReportPdf(report, save.FileName, &error);
        }
        if (!saved)
            ShowErrorBox(error);
    });
    if (auto* toolbar = dialog.findChild<QToolBar*>())
        toolbar->addAction(savePdf);
    else
        dialog.addAction(savePdf);

    dialog.exec();
    if (!failure.isEmpty())
        ShowErrorBox(failure);
}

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

std::string ReportPeriod(const QDate& begin, const QDate& end)
{
    const auto text = [](const QDate& date) {
        const std::optional<double> day = EncodeDate(date.year(), date.month(), date.day());
        return day ? FormatDate(*day) : std::string();
    };
    return text(begin) + " - " + text(end);
}
