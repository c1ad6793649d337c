// Development tool: repairs every JPEG of a folder through the engine into a
// work folder and prints, per file, the result names and the time taken.
//
//   repair_folder <folder with JPEGs> <work folder>

#include "devsupport/RepairRun.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: repair_folder <folder with JPEGs> <work folder>\n");
        return 2;
    }
    const QDir sources(args[1]);
    const QString work = QDir(args[2]).absolutePath() + QStringLiteral("/");
    QDir().mkpath(work + QStringLiteral("Thumbnail Repaired"));

    const QStringList files = sources.entryList({"*.jpg", "*.jpeg", "*.JPG", "*.JPEG", "*.Jpg", "*.Jpeg"},
                                                QDir::Files, QDir::Name);
    for (const QString& name : files) {
        const devsupport::RepairOutcome outcome = devsupport::repairOne(sources.absoluteFilePath(name), work);
        std::printf("%-50s %9.2f ms  %s%s\n", qPrintable(name), outcome.milliseconds,
                    qPrintable(outcome.resultNames.join(QStringLiteral(" | "))), outcome.invalid ? "  [invalid]" : "");
    }
    return 0;
}
