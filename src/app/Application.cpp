#include "app/Application.h"

#include <QFont>

#include "platform/ErrorReport.h"

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    // The desk's fonts are Windows fonts; on Linux the nearest metric-compatible faces stand
    // in, so the labels keep the widths their places were made for.
    const QStringList standIns{QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                               QStringLiteral("Nimbus Sans"), QStringLiteral("Arial")};
    for (const QString& family : {QStringLiteral("Segoe UI"), QStringLiteral("Segoe UI Semibold"),
                                  QStringLiteral("Tahoma")}) {
        QFont::insertSubstitutions(family, standIns);
    }
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ErrorReport::report(e);
    }
    return false;
}
