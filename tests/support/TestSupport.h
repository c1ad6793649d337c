#pragma once

#include "devsupport/FilesBelow.h"
#include "engine/CurrentFileScan.h"
#include "engine/RunState.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>

namespace testsupport {

// How long a test waits for a state that is to come: generous, as CI runs on
// busy machines. QTest::qWaitFor and QSignalSpy::wait return as soon as the
// state holds; only a check that something does not happen waits a short,
// fixed time.
constexpr int kStateWaitMs = 60000;

// Assembles JPEG-like byte strings for fixtures: markers, segments with their
// length fields, raw bytes.
class Bytes {
public:
    Bytes& raw(std::initializer_list<int> bytes);
    Bytes& raw(const QByteArray& bytes);
    Bytes& fill(int value, int count);
    // FF code, no length field (SOI, EOI, RSTn).
    Bytes& marker(int code);
    // FF code, a length field of payload size + 2, then the payload.
    Bytes& segment(int code, const QByteArray& payload);
    // FF code with an explicit length field, then the given payload (which
    // need not agree with the length).
    Bytes& segmentWithLength(int code, int length, const QByteArray& payload);
    int64_t size() const { return data_.size(); }
    const QByteArray& data() const { return data_; }
    operator const QByteArray&() const { return data_; }

private:
    QByteArray data_;
};

QByteArray repeated(int value, int count);

// Path of a real JPEG copied into tests/fixtures/.
QString fixturePath(const QString& name);

// env for a child run under strace: the leak checker of a sanitized build
// cannot run under ptrace and would end the child with status 1 and no word.
// The other checks stay on.
void forTracedChild(QProcessEnvironment& env);
// The names of the images in a folder of tests/fixtures/ (its path below it,
// ending in "/"; empty for tests/fixtures/ itself): every .jpg, .jpeg and .mpo
// file, sorted by name.
QStringList fixtureImages(const QString& folder = QString());
QByteArray readFile(const QString& path);
using devsupport::filesBelow;
// Every file below folder with its bytes, by its path relative to folder.
QMap<QString, QByteArray> contentsBelow(const QString& folder);
bool writeFile(const QString& path, const QByteArray& data);
// A sparse file: zeros up to offset, then the bytes.
bool writeFileAt(const QString& path, int64_t offset, const QByteArray& data);

// Runs write on a fresh file at path opened "wb+", closes it and returns what
// it then holds. A file that cannot be created fails the test, unwritten.
QByteArray writtenThrough(const QString& path, const std::function<void(FILE*)>& write);

// Opens the file at path and scans it as the current file, as the repair of
// one file does (currentfile::scan). False when it does not open.
using ScanCall = currentfile::Scan;
bool scanFile(const QString& path, ScanCall scan);

// A photo-like image encoded by Qt's JPEG writer.
QByteArray encodeJpeg(int width, int height, int quality = 90);
// The same picture written as a progressive JPEG.
QByteArray encodeProgressiveJpeg(int width, int height);
// A small progressive image whose frame claims 12000 x 12000: it scans and
// rebuilds, but nothing rebuilt from it decodes.
QByteArray undecodableJpeg();

// An APP segment carrying the given thumbnails, as cameras write them: a
// header, some tag bytes, then each thumbnail whole.
QByteArray appSegment(int code, const QList<QByteArray>& thumbnails);

// The photo with the segments put in right behind its start of image.
QByteArray withSegments(const QByteArray& photo, const QList<QByteArray>& segments);

// The run-state record as a repair pass finds it at its start, with the
// drivers free to run.
inline void resetRunState()
{
    runstate::reset(runstate::Pass::Running);
}

} // namespace testsupport
