// Shows a text whole in a word-wrapped label of fixed size.
#include "update/FitToLabel.h"

#include <QFontMetrics>
#include <QLabel>

#include <climits>

namespace {

bool fits(const QLabel& label, const QString& text)
{
    const QRect room = label.contentsRect();
    const QRect needed = label.fontMetrics().boundingRect(
        QRect(0, 0, room.width(), INT_MAX), int(label.alignment()) | Qt::TextWordWrap, text);
    return needed.width() <= room.width() && needed.height() <= room.height();
}

} // namespace

void fitToLabel(QLabel& label, const QString& before, const QString& path, const QString& after)
{
    const QString whole = before + path + after;
    const QFontMetrics metrics = label.fontMetrics();
    const int step = qMax(1, metrics.averageCharWidth());
    // The file's own name stays whole; its folder gives way.
    const qsizetype nameAt = path.lastIndexOf(QLatin1Char('/')) + 1;
    const QString folder = path.left(nameAt);
    const QString name = path.mid(nameAt);
    QString shown = whole;
    for (int width = metrics.horizontalAdvance(folder) - step; width > 0 && !fits(label, shown); width -= step)
        shown = before + metrics.elidedText(folder, Qt::ElideMiddle, width) + name + after;
    // A long name gives way too, in its middle, before the text around it:
    // the reason after a path is what the user must read.
    for (int width = metrics.horizontalAdvance(name) - step; width > 0 && !fits(label, shown); width -= step)
        shown = before + metrics.elidedText(path, Qt::ElideMiddle, width) + after;
    // A text too long even without its path (a server's long reason, say).
    const int lines = qMax(1, label.contentsRect().height() / qMax(1, metrics.lineSpacing()));
    for (int width = lines * label.contentsRect().width(); width > 0 && !fits(label, shown); width -= step)
        shown = metrics.elidedText(whole, Qt::ElideRight, width);
    label.setTextFormat(Qt::PlainText);
    label.setText(shown);
    // The tooltip reads markup: the whole text goes in escaped, so that it is
    // shown as it stands.
    label.setToolTip(shown == whole ? QString() : QStringLiteral("<qt>%1</qt>").arg(whole.toHtmlEscaped()));
}
