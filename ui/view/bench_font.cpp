/*
 * Makes the window's bold font, after registering the substitute family once on the first call.
 */
#include "ui/view/bench_font.h"

#include <QFontDatabase>
#include <mutex>

namespace tb {

QFont benchFont(double points) {
    static std::once_flag substitution;
    std::call_once(substitution, [] {
        if (!QFontDatabase::hasFamily(QStringLiteral("Arial")))
            QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    });
    QFont font(QStringLiteral("Arial"));
    // Elements without text carry 0 points, and Qt rejects sizes of zero or less.
    font.setPointSizeF(points > 0 ? points : 1);
    font.setBold(true);
    return font;
}

}  // namespace tb
