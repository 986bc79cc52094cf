// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/DeskFont.h"

#include <QFontDatabase>
#include <QHash>
#include <QStringList>

namespace {

// Builds a font from a family name after mapping it to an installed one. The mapping is remembered
// for the life of the process, so the list of installed families is fetched once per requested
// name and not for every font.
QString installedFamily(const QString& family) {
    static QHash<QString, QString> resolved;
    const auto found = resolved.constFind(family);
    if (found != resolved.constEnd()) {
        return *found;
    }
    const QStringList installed = QFontDatabase::families();
    QString use = family;
    if (!installed.contains(family, Qt::CaseInsensitive)) {
        for (const QString& standIn : {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                       QStringLiteral("Nimbus Sans"), QStringLiteral("Arial")}) {
            if (installed.contains(standIn, Qt::CaseInsensitive)) {
                use = standIn;
                break;
            }
        }
    }
    resolved.insert(family, use);
    return use;
}

}  // namespace

QFont deskFont(const QString& family, int pixelSize, bool bold) {
    QFont font(installedFamily(family));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}
