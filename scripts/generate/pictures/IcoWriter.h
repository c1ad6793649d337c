// Writes a Windows icon file (.ico) holding images at several sizes and colour depths.
#pragma once

#include <QImage>
#include <QString>
#include <vector>

struct IcoEntry {
    QImage image;     // ARGB32 source picture at the entry's size
    int bitsPerPixel; // 32, 8 or 4
};

// A 256-pixel 32-bit entry is stored as PNG, as Windows expects; every other
// entry as a device-independent bitmap with its transparency mask.
bool writeIco(const QString& path, const std::vector<IcoEntry>& entries);
