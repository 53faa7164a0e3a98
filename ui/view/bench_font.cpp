#include "ui/view/bench_font.h"

#include <QFontDatabase>

namespace tb {

QFont benchFont(double points) {
    static const bool substituted = [] {
        if (QFontDatabase::hasFamily(QStringLiteral("Arial"))) return false;
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        return true;
    }();
    (void)substituted;
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points > 0 ? points : 1);
    font.setBold(true);
    return font;
}

}  // namespace tb
