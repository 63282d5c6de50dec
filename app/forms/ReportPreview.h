// Drawing printed reports: the pages of the report layer on a printer or a PDF
// file, and the preview window the print commands open.
#pragma once

#include "app/core/FRLists.h"

#include <QColor>
#include <QDialog>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>
#include <string>

class QAction;
class QDate;
class QLabel;
class QLineEdit;
class QPagedPaintDevice;
class QPrinter;
class QScrollArea;
class QSpinBox;
class QTreeWidget;
class QWidget;

// A memo's text as letters, read from the code page it is kept in.
QString MemoDisplayText(const TfrMemoView& memo);

// Sets a printer or PDF writer to the report's page: A4 portrait, no margins.
void SetUpReportPage(QPagedPaintDevice& device);
// Draws every page (a printer's chosen range only) on the device, which is set
// up with SetUpReportPage, in Liberation Sans (the system sans when missing).
// A text wider than its memo is cut after its last whole character; a figure
// is drawn whole, running on into its free room or smaller. Nothing passes the
// page's edge. The progress window, when one shows, counts the pages. Throws
// std::runtime_error when the device cannot be painted on.
void RenderReport(const TReportPages& report, QPagedPaintDevice& device);
// One page drawn the same way on a white image at the given resolution.
QImage ReportPageImage(const TfrPage& page, int dotsPerInch);
// Writes the report as a PDF file (replaced only when the whole file is
// written); false, with the reason, on failure.
bool SaveReportPdf(const TReportPages& report, const QString& fileName, QString* error = nullptr);

// What the preview is told besides its report.
struct TReportPreviewOptions {
    bool ShowProgress = false; // the progress window while printing and saving
    QString SaveDir;           // where saving as PDF starts
    QString SaveName;          // the file name saving suggests, without extension
};

// The preview window: a page at a time, drawn only when it is shown, so a
// report of any length opens at once. Zoom, page navigation (the page keys
// and the wheel go on to the next or previous page at a page's edge), find,
// print (the whole report, a range or the page shown), saving as PDF and
// close; printing and saving show the progress window (when asked) while
// they lay the pages out.
class TReportPreviewForm : public QDialog {
    Q_OBJECT
public:
    TReportPreviewForm(const TReportPages& report, TReportPreviewOptions options, QWidget* parent = nullptr);
    TReportPreviewForm(const TReportPages& report, bool showProgress, QWidget* parent = nullptr);

    QAction* actFirstPage = nullptr;
    QAction* actPreviousPage = nullptr;
    QAction* actNextPage = nullptr;
    QAction* actLastPage = nullptr;
    QAction* actZoomIn = nullptr;
    QAction* actZoomOut = nullptr;
    QAction* actFitWidth = nullptr;
    QAction* actFitPage = nullptr;
    QAction* actPrint = nullptr;
    QAction* actSavePdf = nullptr;
    QAction* actClose = nullptr;
    QAction* actFind = nullptr; // to the find edit
    QAction* actFindPrevious = nullptr;
    QAction* actFindNext = nullptr;
    QSpinBox* sePage = nullptr;
    QLabel* lPageCount = nullptr;
    QLineEdit* edFind = nullptr;
    QLabel* lFindState = nullptr; // says when the text is nowhere in the report
    QScrollArea* PageArea() const { return scroll_; }

    // The page shown, 0-based, and the image it is drawn as.
    int CurrentPage() const { return page_; }
    void SetPage(int index);
    const QImage& PageImage() const { return image_; }
    // A page that could not be drawn: the window closes and the command says why.
    const QString& Failure() const { return failure_; }
    // The memo the last find marked, on its page.
    const std::optional<TReportPlace>& Found() const { return found_; }
    // The find edit's text: the next (or previous) memo that holds it is
    // shown and marked.
    void FindNext(bool forward = true);
    // The print dialog on `printer`, then the pages it chose printed.
    void Print(QPrinter& printer);
    // The marking a found memo gets on its page.
    static QColor FoundMark();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class ZoomMode { FitWidth, FitPage, Fixed };
    void SetZoom(ZoomMode mode, double zoom = 1.0);
    double ShownZoom() const;
    void DrawCurrentPage();
    void ShowFound();
    // The page keys and the wheel at a page's edge: true when they turned it.
    bool TurnPage(bool down);
    void ScrollToBottom();
    void SavePdf();
    void Fail(const QString& reason);

    const TReportPages& report_;
    TReportPreviewOptions options_;
    std::optional<TReportPlace> found_;
    int page_ = 0;
    ZoomMode zoomMode_ = ZoomMode::FitWidth;
    double zoom_ = 1.0;
    QImage image_;
    QScrollArea* scroll_ = nullptr;
    QLabel* view_ = nullptr;
    QString failure_;
};

// Opens the preview and returns when it is closed, with what it held freed.
// While a hook is set (tests) it gets the report, every page laid out, instead
// and nothing shows.
using TReportPreviewHook = std::function<void(const TfrReport& report)>;
TReportPreviewHook& ReportPreviewHook();
void ShowReport(const TReportPages& report, QWidget* parent, const TReportPreviewOptions& options = {});

// The statistic list's rows as shown (the total row last), for printing.
std::vector<TStatisticRow> PrintedStatisticRows(const QTreeWidget& list);
// The report's period: both dates in the program's date format, " - " between.
std::string ReportPeriod(const QDate& begin, const QDate& end);
