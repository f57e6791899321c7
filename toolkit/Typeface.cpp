/*
 * Maps Windows font names to installed look-alikes through one table, used in two ways. Typeface
 * asks InstalledFamily for a face that is really there, while InstallTypefaceSubstitutes hands the
 * same lists to Qt for fonts created elsewhere. The order within each list decides which face
 * wins.
 */
#include "toolkit/Typeface.h"

#include <QFontDatabase>
#include <QHash>
#include <QStringList>

namespace {

struct LookAlikes {
    const char* windowsFamily;
    QStringList installed; // in order of preference
};

const QList<LookAlikes>& Table() {
    static const QStringList sans = {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                     QStringLiteral("DejaVu Sans")};
    static const QList<LookAlikes> table = {
        {"MS Sans Serif", sans},
        {"Arial", sans},
        {"Arial Black", sans},
        {"Times New Roman",
         {QStringLiteral("Liberation Serif"), QStringLiteral("Tinos"),
          QStringLiteral("DejaVu Serif")}},
        {"Courier New",
         {QStringLiteral("Liberation Mono"), QStringLiteral("Cousine"),
          QStringLiteral("DejaVu Sans Mono")}},
    };
    return table;
}

} // namespace

QString InstalledFamily(const QString& windowsFamily) {
    // Asking for an installed family directly spares the font database a failed lookup and a
    // search for fallbacks at every new size.
    static QHash<QString, QString> resolved;
    // Names outside the table are remembered too, as themselves. A face installed after the first
    // lookup goes unnoticed until the program restarts.
    const auto known = resolved.constFind(windowsFamily);
    if (known != resolved.cend())
        return *known;
    QString family = windowsFamily;
    for (const LookAlikes& entry : Table()) {
        if (windowsFamily != QLatin1String(entry.windowsFamily))
            continue;
        for (const QString& candidate : entry.installed) {
            // With Arimo but not Liberation Sans installed, "Arial" becomes "Arimo".
            if (QFontDatabase::hasFamily(candidate)) {
                family = candidate;
                break;
            }
        }
    }
    resolved.insert(windowsFamily, family);
    return family;
}

QFont Typeface(const QString& windowsFamily, int pixels, QFont::Weight weight) {
    QFont font(InstalledFamily(windowsFamily));
    font.setPixelSize(pixels);
    // "Arial Black" maps to the ordinary sans faces, so its heaviness has to come from this
    // weight.
    font.setWeight(weight);
    return font;
}

void InstallTypefaceSubstitutes() {
    for (const LookAlikes& entry : Table())
        QFont::insertSubstitutions(QString::fromLatin1(entry.windowsFamily), entry.installed);
}
