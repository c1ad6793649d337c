// Start-up of the program: the application, its folder and icon, the JPEG reader check, the main window and the event loop.
#include <QApplication>
#include <QIcon>
#include <QImageReader>

#include "app/DocumentFolder.h"
#include "app/JpegReaderCheck.h"
#include "platform/FileSizeLimitSignal.h"
#include "platform/ProgramFolder.h"
#include "state/GlobalState.h"
#include "ui/BrowseRepairDlg.h"
#include "ui/ConflictDialogs.h"

int main(int argc, char** argv)
{
    // Before any thread starts: a write past a file size limit then fails
    // and is named instead of ending the program mid-pass.
    platform::failWritesPastFileSizeLimit();
    QApplication app(argc, argv);
    // The help and the about box find their files next to the program, or in
    // its installed data folder, from whatever folder it was started in.
    globalState.appDirPath = startup::documentFolder(platform::programFolder(),
                                                     QStringLiteral(HALVORA_DOCS_FROM_PROGRAM));
    ConflictDialogs conflictDialogs;
    ConflictQuestions::Install(&conflictDialogs);

    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/halvora-jpeg-repair-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);

    if (!startup::checkJpegReader(QImageReader::supportedImageFormats()))
        return 1;

    // Declared after the application, so it is destroyed first; its
    // destructor waits for a repair pass still running.
    BrowseRepairDlg window;
    window.setVisible(true);
    return app.exec();
}
