// Draws every picture of the program and its application icons into the repository's resources folder.
//
// Usage: draw_pictures <repository root>
// Writes resources/images/*.png (the compiled-in pictures), the icon in the
// desktop's sizes under resources/icons/ and the Windows icon group
// resources/halvora-jpeg-repair.ico.
#include "scripts/generate/pictures/IcoWriter.h"
#include "scripts/generate/pictures/Painting.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTextStream>

#include <functional>
#include <vector>

using look::Glyph;
using look::State;

namespace {

// Builds a table of named pictures, each with a fixed size and a drawing function from look, then
// renders each one at its size and saves it as PNG. main checks its single argument and registers
// the fonts before any drawing, since every text-bearing picture measures with them. It then
// writes the pictures, the mark at seven icon sizes and a Windows icon holding fourteen renderings
// of the mark. A failed file is reported and the rest are still written, with the exit status
// recording any failure.
struct Picture {
    QString name;
    int width;
    int height;
    // Called with width and height; main rejects a result of any other size.
    std::function<QImage(int, int)> draw;
};

std::vector<Picture> pictures()
{
    std::vector<Picture> list;
    // Wraps push_back so each entry is one call; the list order is the order in which main writes
    // the files.
    auto add = [&](const QString& name, int w, int h, std::function<QImage(int, int)> draw) {
        list.push_back({name, w, h, std::move(draw)});
    };
    // Index i in this array gives the file suffix i + 1: 1 for Normal, 2 for Hover, 3 for Pressed.
    const State states[] = {State::Normal, State::Hover, State::Pressed};

    add("background.png", 800, 560, look::windowBackground);
    add("Product Name.png", 393, 95, look::productName);
    for (int i = 0; i < 3; ++i) {
        const State s = states[i];
        const QString n = QString::number(i + 1);
        // Each lambda captures the state by value, so it keeps its own copy after the loop
        // iteration ends; the word is fixed inside it.
        add("add " + n + ".png", 134, 40, [s](int w, int h) { return look::wordButton(w, h, "Add File", s); });
        add("Remove File " + n + ".png", 134, 40,
            [s](int w, int h) { return look::secondaryWordButton(w, h, "Remove File", s); });
        add("Repair " + n + ".png", 134, 40, [s](int w, int h) { return look::wordButton(w, h, "Repair", s); });
        add("save " + n + ".png", 134, 40, [s](int w, int h) { return look::wordButton(w, h, "Save", s); });
        add("Add file " + n + ".png", 141, 141, [s](int w, int h) { return look::bigAddButton(w, h, "Add File", s); });
        // Square glyphs ignore the height argument and draw at the width.
        add("info " + n + ".png", 20, 20, [s](int w, int) { return look::toolGlyph(w, Glyph::Info, s); });
    }
    add("stop-1.png", 117, 32, [](int w, int h) { return look::stopButton(w, h, "Stop"); });

    const QString menu[] = {"img_Menu.png", "img_MenuHover.png", "img_MenuPress.png"};
    const QString help[] = {"img_Help.png", "img_HelpHover.png", "img_HelpPressed.png"};
    for (int i = 0; i < 3; ++i) {
        const State s = states[i];
        add(menu[i], 20, 20, [s](int w, int) { return look::toolGlyph(w, Glyph::Menu, s); });
        add(help[i], 20, 20, [s](int w, int) { return look::toolGlyph(w, Glyph::Help, s); });
    }
    add("img_MenuSeperator.png", 2, 27, look::separator);
    // update-1 serves the normal and the pressed state, -2 hover, -3 disabled.
    add("update-1.png", 20, 20, [](int w, int) { return look::toolGlyph(w, Glyph::Update, State::Normal); });
    add("update-2.png", 20, 20, [](int w, int) { return look::toolGlyph(w, Glyph::Update, State::Hover); });
    add("update-3.png", 20, 20, [](int w, int) { return look::toolGlyph(w, Glyph::Update, State::Disabled); });
    add("back_a.png", 20, 20, [](int w, int) { return look::toolGlyph(w, Glyph::Back, State::Normal); });
    add("back_b.png", 20, 20, [](int w, int) { return look::toolGlyph(w, Glyph::Back, State::Pressed); });
    add("minimize-1.png", 45, 29, [](int w, int h) { return look::minimiseButton(w, h, State::Normal); });
    add("minimize-2.png", 45, 29, [](int w, int h) { return look::minimiseButton(w, h, State::Pressed); });
    add("close-1.png", 45, 29, [](int w, int h) { return look::closeButton(w, h, State::Normal); });
    add("close-2.png", 45, 29, [](int w, int h) { return look::closeButton(w, h, State::Pressed); });
    add("Mark select.png", 11, 11, [](int w, int) { return look::checkIndicator(w, Qt::Checked); });
    add("img_UnSelectCheckBox.png", 11, 11, [](int w, int) { return look::checkIndicator(w, Qt::Unchecked); });
    add("img_PartiallyCheckBox.png", 11, 11,
        [](int w, int) { return look::checkIndicator(w, Qt::PartiallyChecked); });
    add("preview1.png", 420, 320,
        [](int w, int h) { return look::previewPlaceholder(w, h, "Click a file in the list to preview it"); });
    add("preview.png", 379, 197, [](int w, int h) {
        return look::previewUnavailable(w, h, "No preview available", "This file could not be displayed.");
    });
    add("info.png", 67, 67, [](int w, int) { return look::messageIcon(w, QLatin1Char('i')); });
    add("question.png", 82, 82, [](int w, int) { return look::messageIcon(w, QLatin1Char('?')); });
    add("logo_small.png", 72, 72, [](int w, int) { return look::mark(w); });
    // The about box shows the picture in a label 181 pixels wide.
    add("About small.png", 196, 293, [](int w, int h) { return look::aboutPanel(w, h, 181); });
    add("img_SoftwareUpdate.png", 493, 368, look::updateBackground);
    return list;
}

bool save(const QImage& image, const QString& path, QTextStream& err)
{
    if (image.save(path, "PNG"))
        return true;
    err << "cannot write " << path << "\n";
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QGuiApplication is created, so Qt selects the offscreen platform and the tool
    // runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: draw_pictures <repository root>\n";
        return 2;
    }
    // Fonts are registered before anything is drawn, because sans and fittingSize use the family
    // that loadFonts sets.
    if (!look::loadFonts()) {
        err << "the DejaVu fonts are missing (Debian package fonts-dejavu-core)\n";
        return 1;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    const QString images = root.filePath("resources/images");
    const QString icons = root.filePath("resources/icons");
    QDir().mkpath(images);
    QDir().mkpath(icons);

    // ok collects failures while the loops go on; &= still calls save each time, so every bad file
    // is reported and the others are still written.
    bool ok = true;
    for (const Picture& pic : pictures()) {
        QImage image = pic.draw(pic.width, pic.height);
        // A drawing function that returns the wrong size is reported and skipped rather than
        // saved.
        if (image.size() != QSize(pic.width, pic.height)) {
            err << pic.name << " came out at the wrong size\n";
            ok = false;
            continue;
        }
        // Converted from the premultiplied canvas format to plain ARGB32 before saving.
        ok &= save(image.convertToFormat(QImage::Format_ARGB32), images + "/" + pic.name, err);
    }

    // Seven square PNGs of the mark named by size, for example halvora-jpeg-repair-48.png.
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        ok &= save(look::mark(size).convertToFormat(QImage::Format_ARGB32),
                   icons + QString("/halvora-jpeg-repair-%1.png").arg(size), err);

    // The Windows icon group: six true-colour images and four each at 256 and 16 colours.
    std::vector<IcoEntry> entries;
    // The 32-bit entries run from 256 down to 16; the 256-pixel one is the entry writeIco stores
    // as PNG.
    for (int size : {256, 64, 48, 32, 24, 16})
        entries.push_back({look::mark(size), 32});
    for (int bits : {8, 4})
        for (int size : {48, 32, 24, 16})
            entries.push_back({look::mark(size), bits});
    if (!writeIco(root.filePath("resources/halvora-jpeg-repair.ico"), entries)) {
        err << "cannot write the Windows icon\n";
        ok = false;
    }
    // Exit status is 0 when every file was written and 1 on any failure, as for missing fonts;
    // wrong arguments return 2.
    return ok ? 0 : 1;
}
