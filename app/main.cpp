#include <QApplication>

#include "engine/state/GlobalState.h"
#include "ui/BrowseRepairDlg.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    globalState.appDirPath = QApplication::applicationDirPath();

    BrowseRepairDlg window;
    window.setVisible(true);
    return app.exec();
}
