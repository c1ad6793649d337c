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

Message message(const QString& heading, const QStringList& lines)
{
    // The heading, then each given line, all joined by newlines; it builds both the capped text
    // and the full details.
    const auto listed = [&heading](const QStringList& shown) {
        return heading + QLatin1Char('\n') + shown.join(QLatin1Char('\n'));
    };
    // With at most kNamed lines, the text already names every one, so details stay empty.
    if (lines.size() <= kNamed)
        return {listed(lines), QString()};
    QStringList shown = lines.mid(0, kNamed);
    // For example, 25 lines give the first 20 and "and 5 more", and the details hold all 25. The
    // phrase is translated in the BrowseRepairDlg context.
    shown << QCoreApplication::translate("BrowseRepairDlg", "and %1 more").arg(lines.size() - kNamed);
    return {listed(shown), listed(lines)};
}

} // namespace failurelist
