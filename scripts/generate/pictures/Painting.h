// The look shared by every picture of the program: colours, fonts and the drawing of each kind of picture.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

namespace look {

// One calm palette: slate ink, a muted blue accent, pale blue-grey surfaces.
namespace colour {
const QColor ink(0x24, 0x33, 0x44);
const QColor inkSoft(0x5F, 0x6F, 0x82);
const QColor inkFaint(0xA3, 0xAF, 0xBC);
const QColor accent(0x2F, 0x6F, 0xAE);
const QColor accentLight(0x3E, 0x82, 0xC4);
const QColor accentDark(0x23, 0x57, 0x8C);
const QColor titleBar(0x1F, 0x34, 0x4B);
const QColor titleBarLow(0x19, 0x2A, 0x3D);
const QColor toolBar(0xEC, 0xF0, 0xF5);
const QColor surface(0xF7, 0xF9, 0xFB);
// Exact in 16-bit colour, which the preview converts its pictures to.
const QColor placeholder(0xEF, 0xF3, 0xF7);
const QColor hairline(0xD2, 0xDA, 0xE3);
const QColor hoverWash(0xDC, 0xE7, 0xF2);
const QColor pressWash(0xC3, 0xD5, 0xE8);
const QColor stop(0xB5, 0x4B, 0x44);
const QColor closeRed(0xC4, 0x45, 0x3C);
const QColor success(0x3A, 0x9E, 0x78);
} // namespace colour

enum class State { Normal, Hover, Pressed, Disabled };
enum class Glyph { Menu, Info, Help, Update, Back };

// Registers the DejaVu fonts; false when a font file is missing.
bool loadFonts();
QFont sans(qreal pixelSize, bool bold = false);

QImage blank(int width, int height, const QColor& fill = Qt::transparent);

QImage windowBackground(int width, int height);
QImage productName(int width, int height);
QImage wordButton(int width, int height, const QString& word, State state);
QImage secondaryWordButton(int width, int height, const QString& word, State state);
QImage stopButton(int width, int height, const QString& word);
QImage bigAddButton(int width, int height, const QString& word, State state);
QImage toolGlyph(int size, Glyph glyph, State state);
QImage separator(int width, int height);
QImage minimiseButton(int width, int height, State state);
QImage closeButton(int width, int height, State state);
QImage checkIndicator(int size, Qt::CheckState state);
QImage previewPlaceholder(int width, int height, const QString& line);
QImage previewUnavailable(int width, int height, const QString& title, const QString& line);
QImage messageIcon(int size, QChar sign);
QImage mark(int size);
QImage aboutPanel(int width, int height, int visibleWidth);
QImage updateBackground(int width, int height);

} // namespace look
