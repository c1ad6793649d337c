// The window's lists of images that failed, capped to fit on the screen.

#include "ui/FailureList.h"

#include "platform/FailureReason.h"

#include <QCoreApplication>

namespace failurelist {

QString line(const QString& name, const QString& reason)
{
    return name + QStringLiteral(": ") + reason;
}

QString line(const QString& name, const platform::IoOutcome& failure)
{
    return line(name, platform::failureReason(failure.error));
}

QString message(const QString& heading, const QStringList& lines)
{
    QStringList shown = lines.mid(0, kNamed);
    if (lines.size() > kNamed)
        shown << QCoreApplication::translate("BrowseRepairDlg", "and %1 more").arg(lines.size() - kNamed);
    return heading + QLatin1Char('\n') + shown.join(QLatin1Char('\n'));
}

} // namespace failurelist
