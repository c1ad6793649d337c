// A path as the program holds it (text) and as the system takes it (bytes).

#include "platform/PathBytes.h"

#include <QStringDecoder>

namespace platform {
namespace {

// The lone surrogate U+DC00 + byte stands for a byte that is not part of
// valid UTF-8; such a byte is never below 0x80.
constexpr char16_t kEscapeBase = 0xDC00;
constexpr char16_t kFirstEscape = kEscapeBase + 0x80;
constexpr char16_t kLastEscape = kEscapeBase + 0xFF;

bool isContinuation(unsigned char byte, unsigned char low = 0x80, unsigned char high = 0xBF)
{
    return byte >= low && byte <= high;
}

// The length of the valid UTF-8 sequence at p (left bytes long), or 0 when
// none starts there: no overlong form, no surrogate, nothing past U+10FFFF.
qsizetype validSequenceAt(const unsigned char* p, qsizetype left)
{
    const unsigned char lead = p[0];
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    unsigned char low = 0x80, high = 0xBF; // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (left < length || !isContinuation(p[1], low, high))
        return 0;
    for (qsizetype i = 2; i < length; ++i) {
        if (!isContinuation(p[i]))
            return 0;
    }
    return length;
}

} // namespace

QString pathText(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    // Each run of valid UTF-8 is decoded on its own, keeping a byte-order
    // mark at its start: that is part of the name (QString::fromUtf8 drops
    // it, and "\xef\xbb\xbf" "a.jpg" would then read as "a.jpg").
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text;
    text.reserve(size);
    qsizetype runStart = 0; // the valid UTF-8 not yet decoded
    for (qsizetype i = 0; i < size;) {
        const qsizetype length = validSequenceAt(p + i, size - i);
        if (length > 0) {
            i += length;
            continue;
        }
        text += decoder.decode(QByteArrayView(p + runStart, i - runStart));
        text += QChar(char16_t(kEscapeBase + p[i]));
        runStart = ++i;
    }
    text += decoder.decode(QByteArrayView(p + runStart, size - runStart));
    return text;
}

QByteArray pathBytes(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype runStart = 0; // the text not yet encoded
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        // After a high surrogate, a low one is half of a character.
        if (unit < kFirstEscape || unit > kLastEscape || (i > 0 && text.at(i - 1).isHighSurrogate()))
            continue;
        bytes += QStringView(text).mid(runStart, i - runStart).toUtf8();
        bytes += char(unit - kEscapeBase);
        runStart = i + 1;
    }
    bytes += QStringView(text).mid(runStart).toUtf8();
    return bytes;
}

} // namespace platform
