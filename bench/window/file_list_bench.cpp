// Times adding many photos to the real main window's file list, as the add
// button does with the paths the file dialog returns: 5,000, 10,000 and
// 20,000 empty files made at run time, each batch into a fresh window as a
// fresh start of the program has it. A linear add takes about four times as
// long for 20,000 as for 5,000. Prints the seconds per batch and the time
// per path, and fails when an add leaves the list without its columns.
// Runs on the offscreen platform unless another is set.

#include "ui/BrowseRepairDlg.h"
#include "ui/FileChooser.h"
#include "ui/ListColumns.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const QList<int> batches = {5000, 10000, 20000};
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    QStringList paths;
    for (int i = 0; i < batches.last(); ++i) {
        const QString path = folder.filePath(QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(path));
            return 1;
        }
        paths << path;
    }

    std::printf("%8s %10s %12s\n", "paths", "seconds", "us per path");
    // The first window pays once for fonts and styles; a small add first
    // keeps that out of the figures.
    for (int count : QList<int>{100} + batches) {
        const QStringList batch = paths.mid(0, count);
        // The program has one window, and its first add sets the list's
        // columns up, once per process. Each batch here stands for a fresh
        // start, so the window finds the process as a start leaves it.
        g_fileListHeaderBuilt = false;
        g_repairRowsListed = false;
        BrowseRepairDlg window;
        window.show();
        const platform::StandIn chooser(filechooser::openFiles, [batch](auto&&...) { return batch; });
        QElapsedTimer timer;
        timer.start();
        window.AddFilesProcess();
        const double seconds = timer.nsecsElapsed() / 1e9;
        // The file list holds them all under its columns; the repair list is
        // still empty.
        const auto* page = window.findChild<QFrame*>(QStringLiteral("frame"));
        const auto* fileList = page == nullptr ? nullptr : page->findChild<QTreeWidget*>(QString(), Qt::FindDirectChildrenOnly);
        if (fileList == nullptr) {
            std::fprintf(stderr, "the window has no file list\n");
            return 1;
        }
        if (fileList->columnCount() != filelist::ColumnCount || !fileList->isColumnHidden(filelist::FileId)) {
            std::fprintf(stderr, "the file list of the %d-path add is not set up: %d columns of %d\n", count,
                fileList->columnCount(), int(filelist::ColumnCount));
            return 1;
        }
        int listed = 0;
        for (const QTreeWidget* list : window.findChildren<QTreeWidget*>())
            listed += list->topLevelItemCount();
        if (listed != count || fileList->topLevelItemCount() != count) {
            std::fprintf(stderr, "%d paths listed of %d\n", listed, count);
            return 1;
        }
        if (count != 100)
            std::printf("%8d %10.3f %12.1f\n", count, seconds, seconds * 1e6 / count);
    }
    return 0;
}
