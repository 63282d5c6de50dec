#include "app/forms/DesignFonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QString>

namespace {

QFont DesignFont(const QString& family, QFont::StyleHint hint, int pointSize)
{
    // Asked for by name only when installed: otherwise the matcher could pick
    // any face, while the system's own sans or monospace is the right fallback.
    QFont font = QFontDatabase::hasFamily(family)
        ? QFont(family)
        : QFontDatabase::systemFont(hint == QFont::Monospace ? QFontDatabase::FixedFont
                                                             : QFontDatabase::GeneralFont);
    font.setStyleHint(hint);
    const int size = pointSize > 0 ? pointSize : QApplication::font().pointSize();
    if (size > 0)
        font.setPointSize(size);
    return font;
}

} // namespace

QFont DesignSansFont(int pointSize, bool bold)
{
    QFont font = DesignFont(QStringLiteral("Liberation Sans"), QFont::SansSerif, pointSize);
    font.setBold(bold);
    return font;
}

QFont DesignMonoFont(int pointSize)
{
    return DesignFont(QStringLiteral("Liberation Mono"), QFont::Monospace, pointSize);
}

void UseDesignFonts()
{
    QApplication::setFont(DesignSansFont(kDesignPointSize));
}
