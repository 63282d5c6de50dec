/*
 * Builds a fixed-size About dialog out of plain-text labels at fixed positions and, when the
 * launcher asks for Russian, replaces four of the texts and the Close caption with Russian ones
 * passed through the coding conversion. ShowAbout stores its two arguments in globals before it
 * constructs the dialog, because the constructor calls FormCreate and FormCreate reads them. The
 * two address labels act as links through the dialog's event filter. A left-button release on the
 * web label starts every installed browser from a fixed list, and a release on the mail label
 * hands a mailto URL to the desktop.
 */
#include "app/forms/AboutForm.h"

#include "app/core/CodePages.h"
#include "app/forms/ListsContext.h"

#include <QDesktopServices>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>

// Read by FormCreate during construction, so ShowAbout assigns it and AboutCodingMode before it
// makes the dialog.
bool AboutIsRussian = false;
// At 0 or below, the Russian texts stay unconverted and Close gets its Russian caption; above 0,
// the texts go through KOI8-R and Close stays in English.
int AboutCodingMode = 0;

namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int left, int top, int width, int height,
                  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter, bool wordWrap = false)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // Plain text, so an address or caption is never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(left, top, width, height);
    label->setAlignment(alignment);
    label->setWordWrap(wordWrap);
    return label;
}

// A text written in UTF-8 here, converted by `mode` and shown as its letters.
QString Converted(const char* utf8, int mode)
{
    return CodedTextToUi(ConvertCoding(utf8, mode), mode);
}

} // namespace

TFormAbout::TFormAbout(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("FormAbout");
    setWindowTitle(QString::fromUtf8("Автор"));
    // Customized hints with only the title hint give a title bar without the usual close and
    // minimise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(270, 270);

    GroupBox = new QGroupBox(this);
    GroupBox->setObjectName("GroupBox");
    GroupBox->setGeometry(0, 0, 270, 270);
    QWidget* box = GroupBox;
    const Qt::Alignment centred = Qt::AlignCenter;
    lProgNameEn = MakeLabel(box, "lProgNameEn", "Vostrel Detalization", 65, 14, 141, 13);
    lProgNameRu = MakeLabel(box, "lProgNameRu", QString::fromUtf8("Вострел: Детализация"), 65, 29, 141, 13);
    lVersion = MakeLabel(box, "lVersion", "version 2.3.3.70", 79, 64, 113, 13);
    lAbout1 = MakeLabel(box, "lAbout1", "Date of Last Edition: 04.03.2009", 46, 80, 179, 27, centred, true);
    lAbout2 = MakeLabel(box, "lAbout2", "This program developing from 25 april 2006 and now stil develop", 19, 110,
                        232, 40, centred, true);
    lAbout3 = MakeLabel(box, "lAbout3", QString::fromUtf8("Программист: Quintaro"), 34, 166, 202, 13, centred);
    le_mail = MakeLabel(box, "le_mail", "e-mail:", 28, 184, 63, 14);
    lquintaro =
        MakeLabel(box, "lquintaro", kAboutMailAddress, 86, 184, 142, 14, Qt::AlignLeft | Qt::AlignVCenter, true);
    lsite = MakeLabel(box, "lsite", "site:", 28, 199, 39, 15);
    lwwwquintaro =
        MakeLabel(box, "lwwwquintaro", kAboutWebAddress, 70, 199, 189, 15, Qt::AlignLeft | Qt::AlignVCenter, true);
    // The pointing cursor marks both address labels as clickable, and the filter passes their
    // clicks to eventFilter.
    for (QLabel* link : {lquintaro, lwwwquintaro}) {
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
    }
    btnClose = new QPushButton("Close", this);
    btnClose->setObjectName("btnClose");
    btnClose->setGeometry(85, 230, 100, 24);
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });

    // Runs after every label exists, because it overwrites some of their texts.
    FormCreate();
    btnClose->setFocus();
}

void TFormAbout::FormCreate()
{
    // In English the constructor's texts stay, and lProgNameRu already holds its Russian name.
    if (!AboutIsRussian)
        return;
    // In the KOI8-R interface modes the Russian texts go through KOI8-R.
    const int mode = AboutCodingMode > 0 ? cmUtf8ToKoi8r : cmNone;
    lProgNameRu->setText(Converted("Вострел: Детализация", mode));
    lAbout1->setText(Converted("Дата последней редакции: 04.03.2009", mode));
    lAbout2->setText(
        Converted("Эта программа разрабатывается с 25 апреля 2006 года и дорабатывается по сей день", mode));
    lAbout3->setText(Converted("Программист: Quintaro", mode));
    // The Close caption changes only outside the KOI8-R modes.
    if (AboutCodingMode < 1)
        btnClose->setText(Converted("Закрыть", mode));
}

void TFormAbout::btnCloseClick()
{
    accept();
}

void TFormAbout::lwwwquintaroClick()
{
    // The count of browsers started is dropped; when none is installed, the click does nothing.
    OpenPageInBrowsers(lwwwquintaro->text());
}

void TFormAbout::lquintaroClick()
{
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + lquintaro->text()));
}

bool TFormAbout::eventFilter(QObject* watched, QEvent* event)
{
    // Only the release of the left button counts, so presses and other buttons leave the links
    // alone.
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == lwwwquintaro)
            lwwwquintaroClick();
        else if (watched == lquintaro)
            lquintaroClick();
    }
    // The event always goes on to the base filter, so the labels still receive it.
    return QDialog::eventFilter(watched, event);
}

// Tries each listed browser rather than stopping at the first one found; with two of the four
// installed and both starting, the page opens twice and the result is 2.
int OpenPageInBrowsers(const QString& address)
{
    int started = 0;
    for (const char* browser : kAboutBrowsers) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(browser));
        if (program.isEmpty())
            continue;
        if (QProcess::startDetached(program, {address}))
            ++started;
    }
    return started;
}

void ShowAbout(bool russian, int codingMode, QWidget* parent)
{
    AboutIsRussian = russian;
    AboutCodingMode = codingMode;
    // The dialog lives on the stack and is freed when exec returns and the function ends.
    TFormAbout form(parent);
    form.exec();
}
