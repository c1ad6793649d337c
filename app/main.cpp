#include <QApplication>
#include <QLabel>
#include <QTimer>

#include "engine/state/GlobalState.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    globalState.appDirPath = QApplication::applicationDirPath();

    // The main window is not built yet: show a short notice and close.
    QLabel notice(QObject::tr("Halvora JPEG Repair: the repair window is not available in this build yet."));
    notice.setWindowTitle(QStringLiteral("Halvora JPEG Repair"));
    notice.setMargin(24);
    notice.show();
    QTimer::singleShot(3000, &app, &QApplication::quit);
    return app.exec();
}
