// Start-up check that Qt can read JPEG images, which every repair needs, and the message when it cannot.
#include "app/JpegReaderCheck.h"

#include "update/ModalMessages.h"

#include <QCoreApplication>

namespace startup {

QString missingJpegReaderMessage()
{
    // Qt on Linux reads JPEG through a plug-in that it loads at run time; a
    // missing plug-in would make every photo look undecodable.
    return QCoreApplication::translate(
        "startup",
        "Halvora JPEG Repair cannot read JPEG images on this computer: Qt's JPEG image plug-in "
        "(imageformats/libqjpeg.so) was not found.\n\n"
        "Every repair depends on it, so the program will close now. Reinstalling the Qt 6 "
        "libraries (package libqt6gui6) puts it back.");
}

bool checkJpegReader(const QList<QByteArray>& readableFormats)
{
    if (readableFormats.contains("jpeg"))
        return true;
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Halvora JPEG Repair"), missingJpegReaderMessage(),
                    QMessageBox::Ok);
    modalmessages::run(box);
    return false;
}

} // namespace startup
