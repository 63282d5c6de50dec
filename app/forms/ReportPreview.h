// Drawing printed reports: the pages of the report layer on a printer or a PDF
// file, and the preview window the print commands open.
#pragma once

#include "app/core/FRLists.h"

#include <QString>

#include <functional>
#include <string>

class QDate;
class QImage;
class QPagedPaintDevice;
class QPrinter;
class QTreeWidget;
class QWidget;

// A memo's text as letters, read from the code page it is kept in.
QString MemoDisplayText(const TfrMemoView& memo);

// Sets a printer or PDF writer to the report's page: A4 portrait, no margins.
void SetUpReportPage(QPagedPaintDevice& device);
// Draws every page on the device, which is set up with SetUpReportPage, in
// Liberation Sans (the system sans when missing). A text wider than its memo
// is cut after its last whole character; a figure is drawn whole, running on
// into its free room or smaller. Nothing passes the page's edge. Throws
// std::runtime_error when the device cannot be painted on.
void RenderReport(const TfrReport& report, QPagedPaintDevice& device);
// One page drawn the same way on a white image at the given resolution.
QImage ReportPageImage(const TfrPage& page, int dotsPerInch);
// Writes the report as a PDF file (replaced only when the whole file is
// written); false, with the reason, on failure.
bool SaveReportPdf(const TfrReport& report, const QString& fileName, QString* error = nullptr);

// Opens the preview: zoom, page navigation, print, "Save PDF..." and close.
// While a hook is set (tests) it gets the report instead and nothing shows.
using TReportPreviewHook = std::function<void(const TfrReport& report)>;
TReportPreviewHook& ReportPreviewHook();
void ShowReport(const TfrReport& report, QWidget* parent);

// The statistic list's rows as shown (the total row last), for printing.
std::vector<TStatisticRow> PrintedStatisticRows(const QTreeWidget& list);
// The report's period: both dates in the program's date format, " - " between.
std::string ReportPeriod(const QDate& begin, const QDate& end);
