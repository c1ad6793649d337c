#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <initializer_list>

namespace testsupport {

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
QByteArray readFile(const QString& path);
bool writeFile(const QString& path, const QByteArray& data);

// A photo-like image encoded by Qt's JPEG writer.
QByteArray encodeJpeg(int width, int height, int quality = 90);

// Resets the engine's share of the run-state record and the flags a test may
// have changed, so that each test starts from a fresh process's state.
void resetRunState();

} // namespace testsupport
