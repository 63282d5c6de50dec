#include "app/forms/ReportPreview.h"

#include "app/core/Formats.h"
#include "app/forms/Dialogs.h"
#include "app/forms/SplashForm.h"

#include <QAction>
#include <QDate>
#include <QFont>
#include <QMetaObject>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>

namespace {

constexpr double kUnitsPerInch = 96.0;

Qt::Alignment MemoAlignment(int code)
{
    switch (code) {
    case kAlignRight: return Qt::AlignRight | Qt::AlignTop;
    case kAlignCenter: return Qt::AlignHCenter | Qt::AlignTop;
    default: return Qt::AlignLeft | Qt::AlignTop;  // 0, and 3 as our choice
    }
}

// The memo font: a sans of the system at the memo's size, bold or not.
class MemoFonts {
public:
    const QFont& Font(int pointSize, bool bold)
    {
        const int size = std::clamp(pointSize, 1, 72);
        std::optional<QFont>& font = fonts_[static_cast<std::size_t>(size) * 2 + (bold ? 1 : 0)];
        if (!font) {
            font.emplace(QStringLiteral("Sans Serif"));
            font->setStyleHint(QFont::SansSerif);
            font->setPointSize(size);
            font->setBold(bold);
        }
        return *font;
    }

private:
    std::array<std::optional<QFont>, 146> fonts_;
};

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

void RenderReport(const TfrReport& report, QPagedPaintDevice& device)
{
    QPainter painter;
    if (!painter.begin(&device))
        throw std::runtime_error("The report cannot be drawn on this device.");
    const double scaleX = device.logicalDpiX() / kUnitsPerInch;
    const double scaleY = device.logicalDpiY() / kUnitsPerInch;
    const QRectF pageRect(0, 0, device.width(), device.height());
    MemoFonts fonts;
    const QFont* current = nullptr;
    bool first = true;
    for (const TfrPage& page : report.Pages) {
        if (!first && !device.newPage()) {
            painter.end();
            throw std::runtime_error("A new page of the report cannot be started.");
        }
        first = false;
        for (const TfrMemoView& memo : page.Objects) {
            if (memo.Text.empty())
                continue;
            const QFont& font = fonts.Font(memo.FontSize, memo.Bold);
            if (current != &font) {
                painter.setFont(font);
                current = &font;
            }
            const QRectF box(memo.Left * scaleX, memo.Top * scaleY, memo.Width * scaleX, memo.Height * scaleY);
            const int flags = static_cast<int>(MemoAlignment(memo.Alignment));
            // Drawn as plain text; a text larger than its box is cut at the box,
            // and a box past the page's edge at the edge (the preview's pages
            // would show it otherwise).
            if (pageRect.contains(box)) {
                painter.drawText(box, flags, MemoDisplayText(memo));
            } else {
                painter.save();
                painter.setClipRect(box & pageRect, Qt::IntersectClip);
                painter.drawText(box, flags, MemoDisplayText(memo));
                painter.restore();
            }
        }
    }
    if (!painter.end())
        throw std::runtime_error("The report could not be finished.");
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
        return fail(QStringLiteral("Cannot write the file ") + fileName + QStringLiteral(": ") + file.errorString());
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
