// Typesets the licence text kept in the repository as the "Eula.pdf" that
// lies beside the program. The first line is the title, the second the
// subtitle; each later line is a paragraph, and a line that opens with a
// number and a full stop is a section heading.
//
//   eula_pdf <text file> <pdf file>

#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

namespace {

// One paragraph to typeset: its text, its font, and the gap above it in points, which is turned
// into printer dots when it is drawn.
struct Block {
    QString text;
    QFont font;
    qreal spaceBefore; // in points
};

// Blank lines are skipped and not counted. Example: lines "Title", "", "Sub", "Intro", "1. Scope"
// give a title, a subtitle, "Intro" as body with 20 points above it, and "1. Scope" as a heading
// with 14.
QList<Block> blocksOf(const QStringList& lines)
{
    const QString family = QStringLiteral("DejaVu Sans");
    QFont title(family, 18, QFont::Bold);
    QFont subtitle(family, 13);
    QFont heading(family, 11, QFont::Bold);
    QFont body(family, 10);
    // Matches a line that opens with digits, a full stop and white space, such as "3. Payment";
    // "3.5 units" does not match, for lack of the space.
    static const QRegularExpression numbered(QStringLiteral("^\\d+\\.\\s"));

    QList<Block> blocks;
    int index = 0;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (index == 0)
            blocks.append({line, title, 0});
        else if (index == 1)
            blocks.append({line, subtitle, 6});
        else if (numbered.match(line).hasMatch())
            blocks.append({line, heading, 14});
        else
            blocks.append({line, body, index == 2 ? 20.0 : 5.0});
        ++index;
    }
    return blocks;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: eula_pdf <text file> <pdf file>\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "eula_pdf: cannot read %s\n", argv[1]);
        return 1;
    }
    // Split on '\n' only, because Text mode has already turned "\r\n" into "\n"; lines left blank
    // are dropped in blocksOf.
    const QStringList lines = QTextStream(&in).readAll().split(QLatin1Char('\n'));
    const QList<Block> blocks = blocksOf(lines);

    QPdfWriter pdf(QString::fromLocal8Bit(argv[2]));
    pdf.setTitle(QStringLiteral("Halvora JPEG Repair - End User Licence Agreement"));
    pdf.setCreator(QStringLiteral("Corvane Data Recovery"));
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(25, 25, 25, 25),
                                  QPageLayout::Millimeter));
    // 300 dots per inch: every position below is in these dots, so one point is 300 / 72 of them,
    // about 4.17.
    pdf.setResolution(300);

    QPainter painter;
    if (!painter.begin(&pdf)) {
        std::fprintf(stderr, "eula_pdf: cannot write %s\n", argv[2]);
        return 1;
    }
    // The drawing area in dots; y counts down from its top edge.
    const QRect page = painter.viewport();
    const qreal dotsPerPoint = pdf.resolution() / 72.0;
    // Sets the block's font on the painter to measure the text wrapped to the page width, so the
    // font is set again just before drawing.
    const auto heightOf = [&](const Block& block) {
        painter.setFont(block.font);
        return painter.boundingRect(QRect(0, 0, page.width(), page.height()), Qt::TextWordWrap | Qt::AlignLeft,
                                    block.text)
            .height();
    };
    // Top of the next block on the current page, in dots.
    int y = 0;
    for (int i = 0; i < blocks.size(); ++i) {
        const Block& block = blocks.at(i);
        const int space = int(block.spaceBefore * dotsPerPoint);
        const int height = heightOf(block);
        // A heading keeps its first paragraph on the same page.
        const bool heading = block.font.bold() && i > 0 && i + 1 < blocks.size();
        const int needed = height + (heading ? heightOf(blocks.at(i + 1)) : 0);
        // A block that does not fit starts a new page and drops its space above. At y of 0 it is
        // drawn even when taller than the page, so a tall block never makes a run of empty pages.
        // Example: page 3000 dots, y 2900, space 14 pt gives 58 dots, needed 120, so 3078 > 3000
        // and a new page starts.
        if (y > 0 && y + space + needed > page.height()) {
            pdf.newPage();
            y = 0;
        } else {
            y += space;
        }
        painter.setFont(block.font);
        painter.drawText(QRect(0, y, page.width(), height), Qt::TextWordWrap | Qt::AlignLeft, block.text);
        y += height;
    }
    // end() reports whether the PDF was written to the end; a failure gives exit code 1.
    return painter.end() ? 0 : 1;
}
