#include "printer/esc_pos_generator.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quelby {

namespace {

constexpr char kEsc = 0x1B;
constexpr char kGs = 0x1D;
constexpr char kLf = 0x0A;

// Cancels Kanji mode, so that every byte after it is one character.
const QByteArray kCancelKanji("\x1C\x2E", 2);

QByteArray command(std::initializer_list<int> values)
{
    QByteArray out;
    out.reserve(int(values.size()));
    for (int value : values)
        out.append(char(value));
    return out;
}

char alignCode(PrintAlign align)
{
    switch (align) {
    case PrintAlign::center:
        return '1';
    case PrintAlign::right:
        return '2';
    case PrintAlign::left:
        break;
    }
    return '0';
}

// Takes from `text` what the next row of a column shows: all of it when it
// fits, else up to the last space that fits (the space goes), so that a word
// moves whole to the next row; a word longer than the column is cut.
QByteArray nextPart(QByteArray &text, int capacity)
{
    if (text.size() <= capacity) {
        return std::exchange(text, {});
    }
    qsizetype cut = text.lastIndexOf(' ', capacity);
    // Leading spaces are an indent, not a word boundary.
    while (cut > 0 && text.at(cut - 1) == ' ')
        --cut;
    const bool atWord = cut > 0 && !text.left(cut).trimmed().isEmpty();
    const qsizetype take = atWord ? cut : capacity;
    QByteArray part = text.left(take);
    qsizetype skip = take;
    if (atWord) {
        while (skip < text.size() && text.at(skip) == ' ')
            ++skip;
    }
    text.remove(0, skip);
    return part;
}

} // namespace

EscPosGenerator::EscPosGenerator(PrinterPaperSize paper)
    : _paper(paper)
    , _charsPerLine(paper == PrinterPaperSize::mm58 ? 32 : 48)
    , _dots(paper == PrinterPaperSize::mm58 ? 372 : 558)
{
    _out.reserve(2048);
    _out.append(codeTableCommand());
}

QByteArray EscPosGenerator::codeTableCommand()
{
    // ESC t 16: Windows-1252, which holds every letter of the three
    // languages at the same bytes as ISO-8859-1.
    return command({0x1B, 0x74, 0x10});
}

QByteArray EscPosGenerator::encode(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'\u2019':
        case u'\u00B4':
            out.append('\'');
            continue;
        case u'\u00BB':
            out.append('"');
            continue;
        case u'\u00A0':
            out.append(' ');
            continue;
        case u'\u2022':
            out.append('.');
            continue;
        default:
            break;
        }
        // Above FF there is no byte for it; 80 to 9F are control characters
        // in the text, and other letters at those bytes in the code table.
        if (u > 0xFF || (u >= 0x80 && u < 0xA0)) {
            throw PrintBuildError("the text holds a character the printer cannot print (U+"
                + QString::number(u, 16).toUpper().rightJustified(4, u'0').toStdString() + ")");
        }
        out.append(char(u));
    }
    return out;
}

void EscPosGenerator::applyStyle(const PrintStyle &style)
{
    if (style.align != _style.align)
        _out.append(kEsc).append('a').append(alignCode(style.align));
    if (style.bold != _style.bold)
        _out.append(kEsc).append('E').append(char(style.bold ? 1 : 0));
    if (style.reverse != _style.reverse)
        _out.append(kGs).append('B').append(char(style.reverse ? 1 : 0));
    if (style.underline != _style.underline)
        _out.append(kEsc).append('-').append(char(style.underline ? 1 : 0));
    if (style.width != _style.width || style.height != _style.height) {
        const int width = std::clamp(style.width, 1, 2);
        const int height = std::clamp(style.height, 1, 2);
        _out.append(kGs).append('!').append(char((width - 1) * 16 + (height - 1)));
    }
    _style = style;
}

void EscPosGenerator::moveTo(double dots)
{
    const int position = std::max(0, int(std::round(std::max(0.0, dots))));
    _out.append(kEsc).append('$').append(char(position & 0xFF)).append(char((position >> 8) & 0xFF));
}

double EscPosGenerator::boundary(int k) const
{
    return k == 0 ? 0.0 : _dots * k / 12.0 - 1.0;
}

double EscPosGenerator::charDots(int widthMultiplier) const
{
    return _dots / _charsPerLine * std::clamp(widthMultiplier, 1, 2);
}

int EscPosGenerator::columnCapacity(int start, int span, int widthMultiplier) const
{
    const double room = boundary(start + span) - 5.0 - boundary(start);
    // A column always takes at least one character, so that a long text
    // always moves on to its end.
    return std::max(1, int(std::floor(room / charDots(widthMultiplier))));
}

QByteArray EscPosGenerator::encodeText(const QString &text)
{
    // A name or a comment comes from outside: a control byte in it (ESC, GS,
    // DLE...) would reach the printer as a command, a cut or a drawer pulse.
    QByteArray out = encode(text);
    for (char &byte : out) {
        if ((byte >= 0 && byte < 0x20) || byte == 0x7F)
            byte = ' ';
    }
    return out;
}

void EscPosGenerator::text(const QString &text, const PrintStyle &style, int linesAfter)
{
    QByteArray encoded = encodeText(text);
    const int capacity = lineCapacity(style.width);
    do {
        const QByteArray part = nextPart(encoded, capacity);
        moveTo(0);
        applyStyle(style);
        _out.append(kCancelKanji);
        _out.append(part);
        _out.append(encoded.isEmpty() ? QByteArray(linesAfter + 1, kLf) : QByteArray(1, kLf));
    } while (!encoded.isEmpty());
}

void EscPosGenerator::row(const QList<PrintColumn> &columns)
{
    QList<QByteArray> pending;
    pending.reserve(columns.size());
    for (const PrintColumn &column : columns)
        pending.append(encodeText(column.text));

    bool first = true;
    while (first
        || std::any_of(pending.cbegin(), pending.cend(), [](const QByteArray &b) { return !b.isEmpty(); })) {
        first = false;
        int start = 0;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const PrintColumn &column = columns.at(i);
            const int span = std::clamp(column.width, 1, 12);
            const int capacity = columnCapacity(start, span, column.style.width);
            QByteArray &text = pending[i];
            const QByteArray part = nextPart(text, capacity);

            if (span == 12) {
                moveTo(0);
            } else {
                const double left = boundary(start);
                const double right = boundary(start + span) - 5.0;
                const double used = part.size() * charDots(column.style.width);
                switch (column.style.align) {
                case PrintAlign::left:
                    moveTo(left);
                    break;
                case PrintAlign::right:
                    moveTo(right - used);
                    break;
                case PrintAlign::center:
                    moveTo(left + (right - left) / 2.0 - used / 2.0);
                    break;
                }
            }
            applyStyle(column.style);
            _out.append(kCancelKanji);
            _out.append(part);
            start += span;
        }
        _out.append(kLf);
    }
}

void EscPosGenerator::rule(int linesAfter)
{
    text(QString(_charsPerLine, u'-'), PrintStyle::plain(), linesAfter);
}

void EscPosGenerator::emptyLines(int count)
{
    if (count > 0)
        _out.append(QByteArray(count, kLf));
}

void EscPosGenerator::raw(const QByteArray &bytes)
{
    _out.append(kCancelKanji);
    _out.append(bytes);
}

void EscPosGenerator::feed()
{
    _out.append(command({0x1B, 0x64, 0x02}));
}

void EscPosGenerator::cut()
{
    _out.append(QByteArray(5, kLf));
    _out.append(command({0x1D, 0x56, 0x30}));
}

void EscPosGenerator::drawer()
{
    _out.append(command({0x1B, 0x70, 0x30, 0x33, 0x30}));
}

void EscPosGenerator::qrCode(const QString &payload, int moduleSize)
{
    const QByteArray data = encode(payload);
    if (data.size() > kMaxQrBytes)
        throw PrintBuildError("the QR code payload is longer than " + std::to_string(kMaxQrBytes) + " bytes");
    applyStyle(PrintStyle::aligned(PrintAlign::center));
    _out.append(kCancelKanji);
    _out.append(command({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x43, std::clamp(moduleSize, 1, 16)}));
    _out.append(command({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x45, 0x30}));
    // The stored length counts the three bytes of the function code; the
    // high byte carries what does not fit in the low one.
    const int length = int(data.size()) + 3;
    _out.append(command({0x1D, 0x28, 0x6B, length & 0xFF, (length >> 8) & 0xFF, 0x31, 0x50, 0x30}));
    _out.append(data);
    _out.append(command({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x52, 0x30}));
    _out.append(command({0x1D, 0x28, 0x6B, 0x03, 0x00, 0x31, 0x51, 0x30}));
}

void EscPosGenerator::barcodeUpcA(const QString &digits)
{
    const QByteArray data = encode(digits);
    applyStyle(PrintStyle::aligned(PrintAlign::center));
    _out.append(kCancelKanji);
    _out.append(command({0x1D, 0x48, 0x02}));
    _out.append(command({0x1D, 0x6B, 0x00}));
    _out.append(data);
    _out.append('\0');
}

} // namespace quelby
