// The look shared by every picture of the program: colours, fonts and the drawing of each kind of picture.
#include "scripts/generate/pictures/Painting.h"

#include <QFontDatabase>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include <cmath>

namespace look {

namespace {

// Draws each interface picture into an image of the requested size with Qt's painter, taking its
// colours from look::colour and its text from one font family. Each public function builds a
// Canvas, paints with the private helpers buttonFace, photoSymbol, drawMark and drawUpdateArrows,
// and returns the finished image through Canvas::done. g_family holds the family name that sans
// gives every font. loadFonts replaces it with the name the registered regular file reports, or
// keeps the current name when that file reports none. fittingSize shrinks a text size until the
// text fits a given width.
QString g_family = QStringLiteral("DejaVu Sans");

// A painter with antialiasing for shapes and text.
struct Canvas {
    // Declared before p, so it is constructed first; the painter's constructor takes its address
    // and begins painting on it at once.
    QImage image;
    QPainter p;
    Canvas(int w, int h, const QColor& fill = Qt::transparent) : image(blank(w, h, fill)), p(&image)
    {
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
    }
    // Ends painting before handing the image back, so the returned copy holds every stroke; the
    // painter must not be used afterwards.
    QImage done()
    {
        p.end();
        return image;
    }
};

// Round caps and joins make line ends and corners come out rounded rather than square.
QPen roundPen(const QColor& c, qreal width)
{
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The largest pixel size, at most `start`, at which `text` fits into `width`.
qreal fittingSize(const QString& text, qreal start, qreal width, bool bold)
{
    // Lowers the size in half-pixel steps and stops once it is 6 or less, even if the text still
    // overflows. Example: a 40-pixel word button starts at 15.2 and must fit 131 - 22 = 109
    // pixels, so each width that is too wide drops it to 14.7, then 14.2, and so on. Because sans
    // rounds to whole pixels, two steps in a row can measure the same font.
    qreal size = start;
    while (size > 6 && QFontMetricsF(sans(size, bold)).horizontalAdvance(text) > width)
        size -= 0.5;
    return size;
}

// Leaves the font and pen set on the painter, so later drawing on the same painter inherits them.
void centredText(QPainter& p, const QRectF& r, const QString& text, const QFont& f, const QColor& c)
{
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, text);
}

// A filled rounded face with a soft shadow line, the base of every button.
void buttonFace(QPainter& p, const QRectF& r, qreal radius, const QColor& top, const QColor& bottom,
                const QColor& border, bool shadow)
{
    // The shadow is the same rounded shape moved one pixel down and drawn first, so the face
    // covers all of it but its lower rim.
    if (shadow) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1B, 0x2A, 0x3A, 40));
        p.drawRoundedRect(r.translated(0, 1), radius, radius);
    }
    // Vertical gradient running from the top colour at the face's upper edge to the bottom colour
    // at its lower edge.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setBrush(g);
    p.setPen(QPen(border, 1));
    p.drawRoundedRect(r, radius, radius);
}

// The photo frame with hills and a sun that stands for a picture in several places.
void photoSymbol(QPainter& p, const QRectF& r, const QColor& line, qreal width, bool cracked = false)
{
    // The frame's corner radius and the sun's radius are both taken from the width, so a wider box
    // gives rounder corners and a larger sun. The hills are a four-segment line that rises from
    // the lower left to a peak at 38% across, dips and falls to the lower right.
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(line, width));
    p.drawRoundedRect(r, r.width() * 0.08, r.width() * 0.08);
    const qreal w = r.width(), h = r.height();
    QPainterPath hills;
    hills.moveTo(r.left() + w * 0.12, r.bottom() - h * 0.16);
    hills.lineTo(r.left() + w * 0.38, r.top() + h * 0.45);
    hills.lineTo(r.left() + w * 0.55, r.top() + h * 0.65);
    hills.lineTo(r.left() + w * 0.68, r.top() + h * 0.52);
    hills.lineTo(r.right() - w * 0.12, r.bottom() - h * 0.16);
    p.drawPath(hills);
    p.drawEllipse(QPointF(r.left() + w * 0.72, r.top() + h * 0.28), w * 0.07, w * 0.07);
    // The crack is painted in the placeholder colour at 2.6 times the line width and runs one line
    // width past the top and bottom edges. On a placeholder-coloured background, as in
    // previewUnavailable, it therefore cuts clean through the frame strokes.
    if (cracked) {
        QPainterPath crack;
        crack.moveTo(r.left() + w * 0.46, r.top() - width);
        crack.lineTo(r.left() + w * 0.40, r.top() + h * 0.30);
        crack.lineTo(r.left() + w * 0.54, r.top() + h * 0.52);
        crack.lineTo(r.left() + w * 0.46, r.bottom() + width);
        p.setPen(roundPen(colour::placeholder, width * 2.6));
        p.drawPath(crack);
    }
}

void drawMark(QPainter& p, const QRectF& r)
{
    // Every measure is a fraction of the width s, so the mark scales to any square. The photo
    // spans 17–73% across and 22–68% down. Line widths are held at 1 pixel or more, so at 16
    // pixels the photo line is 1 rather than 0.88.
    const qreal s = r.width();
    const qreal radius = s * 0.22;
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor(0x3B, 0x7E, 0xC0));
    g.setColorAt(1, QColor(0x1E, 0x4B, 0x7A));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(r, radius, radius);

    const qreal line = qMax<qreal>(1.0, s * 0.055);
    const QRectF photo(r.left() + s * 0.17, r.top() + s * 0.22, s * 0.56, s * 0.46);
    photoSymbol(p, photo, Qt::white, line);

    // A check badge: the photo came back sound.
    const QPointF c(r.left() + s * 0.71, r.top() + s * 0.71);
    // The badge centre at 71% with a radius of 20% of s reaches 91% across and down, so it
    // overlaps the photo's lower right corner. Its ring takes the dark end colour of the
    // background gradient.
    const qreal br = s * 0.2;
    p.setPen(QPen(QColor(0x1E, 0x4B, 0x7A), qMax<qreal>(1.0, s * 0.04)));
    p.setBrush(colour::success);
    p.drawEllipse(c, br, br);
    // The tick's points are relative to the badge radius: down-right from the left, then up to the
    // upper right.
    QPainterPath tick;
    tick.moveTo(c.x() - br * 0.48, c.y() + br * 0.02);
    tick.lineTo(c.x() - br * 0.12, c.y() + br * 0.38);
    tick.lineTo(c.x() + br * 0.50, c.y() - br * 0.36);
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(Qt::white, qMax<qreal>(1.0, s * 0.055)));
    p.drawPath(tick);
}

void drawUpdateArrows(QPainter& p, const QPointF& c, qreal r, const QColor& colour, qreal width)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(colour, width));
    const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
    // Two arcs with a gap at top right and bottom left, each ending in a head.
    p.drawArc(box, 20 * 16, 140 * 16);
    // Angles are in sixteenths of a degree, counted counter-clockwise from three o'clock, so the
    // two arcs cover 20°–160° and 200°–340°.
    p.drawArc(box, 200 * 16, 140 * 16);
    // Places a filled triangle at the arc point for angleDeg; the sine is subtracted because
    // screen y grows downward. tangent points counter-clockwise on screen and normal points
    // outward along the radius. With len = 0.7r, the point lies 0.15·len ahead along the tangent,
    // and the two base corners lie 0.55·len behind it and 0.55·len to either side radially. dir
    // multiplies the tangent, so -1 would reverse the head.
    auto head = [&](qreal angleDeg, qreal dir) {
        const qreal a = qDegreesToRadians(angleDeg);
        const QPointF tip(c.x() + r * std::cos(a), c.y() - r * std::sin(a));
        const QPointF tangent(-std::sin(a) * dir, -std::cos(a) * dir);
        const QPointF normal(std::cos(a), -std::sin(a));
        const qreal len = r * 0.7;
        QPolygonF arrow;
        arrow << tip + tangent * (len * 0.15) << tip - tangent * len * 0.55 + normal * len * 0.55
              << tip - tangent * len * 0.55 - normal * len * 0.55;
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPolygon(arrow);
        // Restores the stroke pen and the empty brush that were set up at the top of the function.
        p.setBrush(Qt::NoBrush);
        p.setPen(roundPen(colour, width));
    };
    // Each head sits at its arc's starting angle, 20° and 200°.
    head(20, 1);
    head(200, 1);
}

} // namespace

// Reads the fonts from the fixed DejaVu folder, and both files must register. The family name
// comes from the regular file; value(0, g_family) keeps the current name when that file reports
// none. The bold file is registered too, so bold text from sans has a bold face of the same
// family.
bool loadFonts()
{
    const QString dir = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
    const int regular = QFontDatabase::addApplicationFont(dir + "DejaVuSans.ttf");
    const int bold = QFontDatabase::addApplicationFont(dir + "DejaVuSans-Bold.ttf");
    if (regular < 0 || bold < 0)
        return false;
    g_family = QFontDatabase::applicationFontFamilies(regular).value(0, g_family);
    return true;
}

QFont sans(qreal pixelSize, bool bold)
{
    QFont f(g_family);
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferVerticalHinting);
    return f;
}

// Every Canvas starts from this image, so every picture is painted in premultiplied ARGB;
// draw_pictures converts to plain ARGB32 before saving.
QImage blank(int width, int height, const QColor& fill)
{
    QImage img(width, height, QImage::Format_ARGB32_Premultiplied);
    img.fill(fill);
    return img;
}

// Bands from the top: the title strip fills rows 0–31, the tool strip 32–71, a hairline row 72 and
// the wash rows 73 to the bottom. At 560 high the wash covers 487 rows.
QImage windowBackground(int width, int height)
{
    Canvas c(width, height, colour::surface);
    QPainter& p = c.p;

    // Title strip, dark, holding the name and the minimise and close buttons.
    const int titleHeight = 32;
    QLinearGradient tg(0, 0, 0, titleHeight);
    tg.setColorAt(0, colour::titleBar);
    tg.setColorAt(1, colour::titleBarLow);
    p.fillRect(QRect(0, 0, width, titleHeight), tg);
    // The window's menu buttons start at the left edge on both pages, so the
    // name sits in the middle of the strip.
    p.setFont(sans(12, true));
    p.setPen(QColor(0xE4, 0xEB, 0xF3));
    p.drawText(QRect(0, 0, width, titleHeight), Qt::AlignCenter, QStringLiteral("Halvora JPEG Repair"));

    // Tool strip under it, where the menu, about, help, update and back buttons sit.
    const int toolBottom = 72;
    p.fillRect(QRect(0, titleHeight, width, toolBottom - titleHeight), colour::toolBar);
    p.fillRect(QRect(0, toolBottom, width, 1), colour::hairline);

    // A faint wash down the working area keeps it from looking flat.
    QLinearGradient wg(0, toolBottom + 1, 0, height);
    wg.setColorAt(0, QColor(0xFB, 0xFC, 0xFD));
    wg.setColorAt(1, QColor(0xF1, 0xF4, 0xF8));
    p.fillRect(QRect(0, toolBottom + 1, width, height - toolBottom - 1), wg);
    return c.done();
}

// The mark is a square of height − 14, placed 6 from the left and 7 from the top. At 95 high it is
// 81 pixels and the text starts at x 103. The baselines 48 and 80 are fixed and do not follow
// height.
QImage productName(int width, int height)
{
    Canvas c(width, height);
    QPainter& p = c.p;
    const qreal markSize = height - 14;
    drawMark(p, QRectF(6, 7, markSize, markSize));
    const qreal x = markSize + 22;
    p.setFont(sans(38, true));
    p.setPen(colour::ink);
    p.drawText(QPointF(x, 48), QStringLiteral("Halvora"));
    p.setFont(sans(24));
    p.setPen(colour::accent);
    p.drawText(QPointF(x + 2, 80), QStringLiteral("JPEG Repair"));
    return c.done();
}

// The face is inset 1.5 pixels so its 1-pixel border falls on whole pixels, and it stops 2.5 short
// of the bottom to leave room for the shadow one pixel lower. For 134 × 40 the face is 131 × 36
// with a corner radius of 8. Pressed drops the shadow and moves the label down one pixel; Disabled
// is drawn like Normal.
QImage wordButton(int width, int height, const QString& word, State state)
{
    Canvas c(width, height);
    QPainter& p = c.p;
    const QRectF r(1.5, 1.5, width - 3, height - 4);
    const qreal radius = height * 0.2;
    QColor top = colour::accentLight, bottom = colour::accent;
    if (state == State::Hover) {
        top = QColor(0x52, 0x93, 0xD2);
        bottom = colour::accentLight;
    } else if (state == State::Pressed) {
        top = colour::accentDark;
        bottom = QColor(0x27, 0x61, 0x9A);
    }
    buttonFace(p, r, radius, top, bottom, colour::accentDark, state != State::Pressed);
    // Starts at 38% of the height, which is 15.2 for 40 pixels, and leaves 11 pixels of padding on
    // each side.
    const qreal size = fittingSize(word, height * 0.38, r.width() - 22, true);
    centredText(p, r.translated(0, state == State::Pressed ? 1 : 0), word, sans(size, true), Qt::white);
    return c.done();
}

// Same geometry and state handling as wordButton, with a white-to-grey face, ink text and a border
// colour that also changes for Hover and Pressed.
QImage secondaryWordButton(int width, int height, const QString& word, State state)
{
    Canvas c(width, height);
    QPainter& p = c.p;
    const QRectF r(1.5, 1.5, width - 3, height - 4);
    const qreal radius = height * 0.2;
    QColor top = Qt::white, bottom = QColor(0xEE, 0xF2, 0xF6), border = QColor(0x9D, 0xAE, 0xC2);
    if (state == State::Hover) {
        top = QColor(0xF5, 0xF9, 0xFD);
        bottom = colour::hoverWash;
        border = QColor(0x7B, 0x9F, 0xC6);
    } else if (state == State::Pressed) {
        top = colour::pressWash;
        bottom = colour::hoverWash;
        border = QColor(0x6A, 0x8E, 0xB6);
    }
    buttonFace(p, r, radius, top, bottom, border, state != State::Pressed);
    const qreal size = fittingSize(word, height * 0.38, r.width() - 22, true);
    centredText(p, r.translated(0, state == State::Pressed ? 1 : 0), word, sans(size, true), colour::ink);
    return c.done();
}

QImage stopButton(int width, int height, const QString& word)
{
    Canvas c(width, height);
    QPainter& p = c.p;
    const QRectF r(1.5, 1.5, width - 3, height - 4);
    // Has no states, so it always draws a shadow and no pressed offset.
    buttonFace(p, r, height * 0.2, QColor(0xC4, 0x5C, 0x55), colour::stop, QColor(0x93, 0x3A, 0x34), true);
    // A small square before the word: the usual sign for stop.
    const QFont f = sans(fittingSize(word, height * 0.44, r.width() - 40, true), true);
    // The word is fitted into the face width less 40 to leave room for the square and the gap; the
    // square, the 8-pixel gap and the text are then centred as one group. Example: a height of 32
    // gives a square of 8.96 and a starting text size of 14.08.
    const qreal textWidth = QFontMetricsF(f).horizontalAdvance(word);
    const qreal square = height * 0.28;
    const qreal gap = 8;
    const qreal left = r.center().x() - (square + gap + textWidth) / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(left, r.center().y() - square / 2, square, square), 1.5, 1.5);
    p.setFont(f);
    p.setPen(Qt::white);
    // The text box is two pixels wider than the measured advance, giving the measured text a
    // little slack.
    p.drawText(QRectF(left + square + gap, r.top(), textWidth + 2, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
               word);
    return c.done();
}

QImage bigAddButton(int width, int height, const QString& word, State state)
{
    Canvas c(width, height);
    QPainter& p = c.p;
    const QRectF r(3, 3, width - 6, height - 6);
    QColor fill = colour::surface, border = QColor(0xA6, 0xB8, 0xCB), disc = colour::accent;
    if (state == State::Hover) {
        fill = QColor(0xEA, 0xF2, 0xFA);
        border = colour::accentLight;
        disc = colour::accentLight;
    } else if (state == State::Pressed) {
        fill = colour::hoverWash;
        border = colour::accentDark;
        disc = colour::accentDark;
    }
    // Qt counts a dash pattern in pen widths, so {3, 3} at width 2 gives 6-pixel dashes and
    // 6-pixel gaps.
    QPen dashed(border, 2, Qt::DashLine, Qt::RoundCap, Qt::RoundJoin);
    dashed.setDashPattern({3, 3});
    p.setPen(dashed);
    p.setBrush(fill);
    p.drawRoundedRect(r, 14, 14);

    // For 141 × 141 the frame is 135 square from (3, 3). The disc has radius 28.2 centred at
    // (70.5, 59.2), its plus arms reach 13.5 each way with a 6.2-pixel stroke, and the label box
    // starts at y 98.7.
    const QPointF centre(width / 2.0, height * 0.42);
    const qreal radius = width * 0.2;
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(centre, radius, radius);
    p.setPen(roundPen(Qt::white, radius * 0.22));
    p.drawLine(centre - QPointF(radius * 0.48, 0), centre + QPointF(radius * 0.48, 0));
    p.drawLine(centre - QPointF(0, radius * 0.48), centre + QPointF(0, radius * 0.48));

    const QRectF textBox(r.left(), height * 0.7, r.width(), height * 0.16);
    // The label starts at 17 pixels and shrinks to fit the frame width less 16.
    centredText(p, textBox, word, sans(fittingSize(word, 17, r.width() - 16, true), true), colour::ink);
    return c.done();
}

QImage toolGlyph(int size, Glyph glyph, State state)
{
    Canvas c(size, size);
    QPainter& p = c.p;
    QColor ink = colour::ink;
    // Hover and Pressed paint a rounded wash over the whole square and tint the ink, Disabled only
    // fades the ink, and Normal leaves the background transparent.
    if (state == State::Hover || state == State::Pressed) {
        p.setPen(Qt::NoPen);
        p.setBrush(state == State::Hover ? colour::hoverWash : colour::pressWash);
        p.drawRoundedRect(QRectF(0, 0, size, size), 4, 4);
        ink = state == State::Hover ? colour::accent : colour::accentDark;
    } else if (state == State::Disabled) {
        ink = colour::inkFaint;
    }
    const qreal s = size;
    const QPointF centre(s / 2, s / 2);
    // Stroke width and the info dot's 1.2 radius are fixed pixels and do not scale with size.
    const qreal line = 1.7;
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(ink, line));
    switch (glyph) {
    case Glyph::Menu:
        for (qreal y : {s * 0.3, s * 0.5, s * 0.7})
            p.drawLine(QPointF(s * 0.24, y), QPointF(s * 0.76, y));
        break;
    case Glyph::Info:
    case Glyph::Help: {
        p.drawEllipse(centre, s * 0.38, s * 0.38);
        if (glyph == Glyph::Info) {
            p.drawLine(QPointF(s / 2, s * 0.45), QPointF(s / 2, s * 0.7));
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            p.drawEllipse(QPointF(s / 2, s * 0.31), 1.2, 1.2);
        } else {
            centredText(p, QRectF(0, 0.5, s, s), QStringLiteral("?"), sans(s * 0.55, true), ink);
        }
        break;
    }
    case Glyph::Update:
        drawUpdateArrows(p, centre, s * 0.32, ink, line);
        break;
    case Glyph::Back: {
        p.drawEllipse(centre, s * 0.38, s * 0.38);
        // The second moveTo starts a separate subpath, so the shaft and the chevron are stroked as
        // two unjoined lines. The chevron's tip at 0.32 sits just left of the shaft's end at 0.33.
        QPainterPath arrow;
        arrow.moveTo(s * 0.68, s / 2);
        arrow.lineTo(s * 0.33, s / 2);
        arrow.moveTo(s * 0.47, s * 0.35);
        arrow.lineTo(s * 0.32, s / 2);
        arrow.lineTo(s * 0.47, s * 0.65);
        p.drawPath(arrow);
        break;
    }
    }
    return c.done();
}

QImage separator(int width, int height)
{
    Canvas c(width, height);
    // Column 0 is the hairline and every column after it is white; at width 2 that is one of each.
    c.p.fillRect(QRect(0, 0, 1, height), colour::hairline);
    c.p.fillRect(QRect(1, 0, width - 1, height), Qt::white);
    return c.done();
}

// Minimise and close sit on the dark title strip; they are shown at a little
// over half their size, so the strokes are drawn heavy.
QImage minimiseButton(int width, int height, State state)
{
    Canvas c(width, height);
    QPainter& p = c.p;
    QColor ink(0xD9, 0xE2, 0xEC);
    // Normal leaves the background transparent; only Pressed adds a white wash at alpha 56. Hover
    // is drawn like Normal.
    if (state == State::Pressed) {
        p.fillRect(QRect(0, 0, width, height), QColor(255, 255, 255, 56));
        ink = Qt::white;
    }
    p.setPen(roundPen(ink, 2.6));
    p.drawLine(QPointF(width * 0.36, height * 0.62), QPointF(width * 0.64, height * 0.62));
    return c.done();
}

QImage closeButton(int width, int height, State state)
{
    Canvas c(width, height);
    QPainter& p = c.p;
    QColor ink(0xD9, 0xE2, 0xEC);
    if (state == State::Pressed) {
        p.fillRect(QRect(0, 0, width, height), colour::closeRed);
        ink = Qt::white;
    }
    // Each stroke spans 0.24 of the height on either side of the centre, so at 29 high the cross
    // is about 13.9 pixels square. Hover is drawn like Normal.
    const qreal half = height * 0.24;
    const QPointF centre(width / 2.0, height / 2.0);
    p.setPen(roundPen(ink, 2.6));
    p.drawLine(centre + QPointF(-half, -half), centre + QPointF(half, half));
    p.drawLine(centre + QPointF(-half, half), centre + QPointF(half, -half));
    return c.done();
}

QImage checkIndicator(int size, Qt::CheckState state)
{
    Canvas c(size, size);
    QPainter& p = c.p;
    // The half-pixel inset puts the 1-pixel border on pixel centres inside the square.
    const QRectF box(0.5, 0.5, size - 1, size - 1);
    if (state == Qt::Checked) {
        p.setPen(QPen(colour::accentDark, 1));
        p.setBrush(colour::accent);
        p.drawRoundedRect(box, 2, 2);
        QPainterPath tick;
        tick.moveTo(size * 0.22, size * 0.52);
        tick.lineTo(size * 0.42, size * 0.72);
        tick.lineTo(size * 0.78, size * 0.30);
        p.setBrush(Qt::NoBrush);
        p.setPen(roundPen(Qt::white, 1.6));
        p.drawPath(tick);
    } else {
        // Unchecked gets a grey border. PartiallyChecked gets the dark accent border and a filled
        // square 46% of the size, about 5 pixels wide from x 3 at size 11.
        p.setPen(QPen(state == Qt::Unchecked ? QColor(0x86, 0x96, 0xA8) : colour::accentDark, 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(box, 2, 2);
        if (state == Qt::PartiallyChecked) {
            p.setPen(Qt::NoPen);
            p.setBrush(colour::accent);
            p.drawRect(QRectF(size * 0.27, size * 0.27, size * 0.46, size * 0.46));
        }
    }
    return c.done();
}

QImage previewPlaceholder(int width, int height, const QString& line)
{
    Canvas c(width, height, colour::placeholder);
    QPainter& p = c.p;
    // The preview label is a little smaller than this picture and shows its
    // left part, centred in height: keep the content inside that window.
    const qreal visibleWidth = width - 12;
    // Example: at 420 × 320 the visible width is 408, so the 72 × 56 photo is centred at x 204
    // with its top at y 114, and the text box starts at y 182.
    const QPointF centre(visibleWidth / 2, height / 2.0);
    photoSymbol(p, QRectF(centre.x() - 36, centre.y() - 46, 72, 56), colour::inkFaint, 2.2);
    centredText(p, QRectF(0, centre.y() + 22, visibleWidth, 24), line, sans(13), colour::inkSoft);
    return c.done();
}

QImage previewUnavailable(int width, int height, const QString& title, const QString& line)
{
    Canvas c(width, height, colour::placeholder);
    QPainter& p = c.p;
    p.setPen(QPen(colour::hairline, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, width - 1, height - 1));
    // Positions are fixed pixels from the top, 34 for the photo and 96 and 124 for the two lines,
    // and do not follow height.
    photoSymbol(p, QRectF(width / 2.0 - 30, 34, 60, 46), colour::inkFaint, 2.2, true);
    centredText(p, QRectF(0, 96, width, 24), title, sans(15, true), colour::ink);
    // The 16-bit conversion that follows drops alpha, since that format has none. The canvas is
    // already fully filled, so no transparency is lost.
    centredText(p, QRectF(0, 124, width, 22), line, sans(12), colour::inkSoft);
    // The preview shows its pictures in 16-bit colour, which truncates; a
    // picture that is already dithered to that depth comes through unchanged.
    return c.done()
        .convertToFormat(QImage::Format_RGB16, Qt::DiffuseDither)
        .convertToFormat(QImage::Format_ARGB32);
}

QImage messageIcon(int size, QChar sign)
{
    // The disc is inset 2 pixels, with a shadow copy at alpha 36 that sits 1.5 lower. 'i' is built
    // from a dot and a rounded bar; any other sign is drawn as bold text at 58% of the size. At 67
    // pixels the dot has radius 4.4 at y 20.1 and the bar is 7.4 wide from y 28.1.
    Canvas c(size, size);
    QPainter& p = c.p;
    const QRectF disc(2, 2, size - 4, size - 4);
    QLinearGradient g(disc.topLeft(), disc.bottomLeft());
    g.setColorAt(0, colour::accentLight);
    g.setColorAt(1, colour::accentDark);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1B, 0x2A, 0x3A, 36));
    p.drawEllipse(disc.translated(0, 1.5));
    p.setBrush(g);
    p.drawEllipse(disc);
    if (sign == QLatin1Char('i')) {
        const qreal s = size;
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(s / 2, s * 0.3), s * 0.065, s * 0.065);
        p.drawRoundedRect(QRectF(s / 2 - s * 0.055, s * 0.42, s * 0.11, s * 0.34), s * 0.04, s * 0.04);
    } else {
        centredText(p, disc.translated(0, size * 0.01), QString(sign), sans(size * 0.58, true), Qt::white);
    }
    return c.done();
}

QImage mark(int size)
{
    // The mark fills the whole square.
    Canvas c(size, size);
    drawMark(c.p, QRectF(0, 0, size, size));
    return c.done();
}

QImage aboutPanel(int width, int height, int visibleWidth)
{
    Canvas c(width, height);
    QPainter& p = c.p;
    QLinearGradient g(0, 0, 0, height);
    g.setColorAt(0, QColor(0x2C, 0x69, 0xA5));
    g.setColorAt(1, QColor(0x1B, 0x3F, 0x66));
    p.fillRect(QRect(0, 0, width, height), g);

    // Centring uses visibleWidth rather than width, so the content is centred in the part that is
    // shown; with 181 the centre is 90.5.
    const qreal cx = visibleWidth / 2.0;
    const qreal markSize = 92;
    // A light disc behind the mark lifts it off the panel.
    QRadialGradient halo(QPointF(cx, 104), 80);
    halo.setColorAt(0, QColor(255, 255, 255, 46));
    halo.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(QPointF(cx, 104), 80, 80);
    // The halo and the 92-pixel mark share the centre y 104, the mark running from 58 to 150. The
    // outline is inset by 0.6 and uses the mark's own corner radius, so it traces the mark's edge.
    const QRectF markBox(cx - markSize / 2, 58, markSize, markSize);
    drawMark(p, markBox);
    p.setPen(QPen(QColor(255, 255, 255, 110), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(markBox.adjusted(0.6, 0.6, -0.6, -0.6), markSize * 0.22, markSize * 0.22);

    centredText(p, QRectF(0, 170, visibleWidth, 32), QStringLiteral("Halvora"), sans(25, true), Qt::white);
    centredText(p, QRectF(0, 200, visibleWidth, 24), QStringLiteral("JPEG Repair"), sans(16),
                QColor(0xD3, 0xE2, 0xF1));
    p.fillRect(QRectF(cx - 24, 236, 48, 1), QColor(255, 255, 255, 90));
    return c.done();
}

QImage updateBackground(int width, int height)
{
    Canvas c(width, height, Qt::white);
    QPainter& p = c.p;
    // Text and buttons start right of x 145 and below y 305: the side band
    // and the foot strip stay clear of them.
    const int bandWidth = 140, footTop = 300;
    QLinearGradient g(0, 0, 0, footTop);
    g.setColorAt(0, QColor(0x2C, 0x69, 0xA5));
    g.setColorAt(1, QColor(0x1B, 0x3F, 0x66));
    p.fillRect(QRect(0, 0, bandWidth, footTop), g);

    // The band is 140 wide by 300 high. The circle of radius 46 at (70, 116) holds the arrows at
    // radius 30 and a three-stroke download arrow.
    const QPointF centre(bandWidth / 2.0, 116);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 34));
    p.drawEllipse(centre, 46, 46);
    drawUpdateArrows(p, centre, 30, Qt::white, 5);
    // A download arrow inside the circle.
    p.setPen(roundPen(Qt::white, 4));
    p.drawLine(centre + QPointF(0, -12), centre + QPointF(0, 10));
    p.drawLine(centre + QPointF(-8, 3), centre + QPointF(0, 11));
    p.drawLine(centre + QPointF(8, 3), centre + QPointF(0, 11));
    centredText(p, QRectF(0, 180, bandWidth, 22), QStringLiteral("Software"), sans(14, true), Qt::white);
    centredText(p, QRectF(0, 200, bandWidth, 22), QStringLiteral("Update"), sans(14, true), Qt::white);

    // A grey foot runs from row 300 to the bottom, with a hairline on its top row.
    p.fillRect(QRect(0, footTop, width, height - footTop), QColor(0xF2, 0xF4, 0xF7));
    p.fillRect(QRect(0, footTop, width, 1), colour::hairline);
    return c.done();
}

} // namespace look
