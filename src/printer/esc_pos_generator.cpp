#include "printer/esc_pos_generator.h"

#include "printer/print_text.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quelby {

namespace {

constexpr char kEsc = 0x1B;
constexpr char kGs = 0x1D;
constexpr char kLf = 0x0A;
// Dots between two columns of a row.
constexpr double kColumnGap = 5.0;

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

// Windows-1252 from 80 to 9F: the character at each byte, 0 where the
// table leaves the byte undefined.
constexpr char16_t kWindows1252High[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6,
    0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// The byte of a character in the code table; -1 when the table lacks it.
int tableByte(char32_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return int(u);
    if (u < 0x100 || u > 0xFFFF)
        return -1;
    for (int i = 0; i < 32; ++i) {
        if (kWindows1252High[i] == u)
            return 0x80 + i;
    }
    return -1;
}

// The typographic marks every printed text replaces before encoding; 0 for
// any other character.
char typographicReplacement(char32_t u)
{
    switch (u) {
    case U'\u2019':
    case U'\u00B4':
        return '\'';
    case U'\u00BB':
        return '"';
    case U'\u00A0':
        return ' ';
    case U'\u2022':
        return '.';
    default:
        return 0;
    }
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
    // After this every character is one the table holds: a letter of
    // another script as its transliteration, so that no word of a name is
    // lost.
    const QString printable = printableText(text);
    QByteArray out;
    out.reserve(printable.size());
    for (const QChar c : printable) {
        const char16_t u = c.unicode();
        if (const char replaced = typographicReplacement(u)) {
            out.append(replaced);
            continue;
        }
        // 80 to 9F are control characters in a text; in the code table
        // their bytes are other characters.
        if (u >= 0x80 && u < 0xA0) {
            out.append(' ');
            continue;
        }
        const int byte = tableByte(u);
        out.append(byte >= 0 ? char(byte) : '?');
    }
    return out;
}

bool EscPosGenerator::inCodeTable(char32_t c)
{
    return tableByte(c) >= 0;
}

QByteArray EscPosGenerator::encodeLatin1(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (const char replaced = typographicReplacement(u)) {
            out.append(replaced);
            continue;
        }
        // Above FF there is no byte for it, and 80 to 9F are control
        // characters: the data would not read back as given.
        if (u > 0xFF || (u >= 0x80 && u < 0xA0)) {
            throw PrintBuildError("the code holds a character outside ISO-8859-1 (U+"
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
    const double room = boundary(start + span) - kColumnGap - boundary(start);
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
    textBytes(encodeText(text), style, linesAfter);
}

void EscPosGenerator::textBytes(QByteArray encoded, const PrintStyle &style, int linesAfter)
{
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

bool EscPosGenerator::fitWholeColumns(const QList<PrintColumn> &columns, const QList<QByteArray> &texts,
    QList<ColumnPlace> &places, bool keepHalf) const
{
    const qsizetype count = columns.size();
    QList<bool> wider(count, false);
    bool any = false;
    for (qsizetype i = 0; i < count; ++i) {
        wider[i] = columns.at(i).whole && texts.at(i).size() > places.at(i).capacity;
        any = any || wider.at(i);
    }
    if (!any)
        return true;

    // An amount or a quantity cut in two reads as another number ("12345.6"
    // and "7" below it), so a whole column takes the dots its text needs;
    // the columns between it and the nearest column that is not whole move
    // aside, and that column wraps its text in what is left. The five dots
    // between two columns stay.
    // A widened column keeps one blank character on the side it grows:
    // two amounts five dots apart read as one number.
    const auto need
        = [&](qsizetype i) { return double(texts.at(i).size() + 1) * charDots(columns.at(i).style.width); };
    const qsizetype flexible = std::distance(columns.cbegin(),
        std::find_if(columns.cbegin(), columns.cend(), [](const PrintColumn &c) { return !c.whole; }));
    const double lineEnd = boundary(12) - kColumnGap;

    // Whole columns before the flexible one move and grow to the right...
    double leftmost = 0.0;
    for (qsizetype i = 0; i < flexible; ++i) {
        ColumnPlace &place = places[i];
        const double shift = std::max(0.0, leftmost - place.left);
        place.left += shift;
        place.right += shift;
        if (wider.at(i)) {
            place.right = std::max(place.right, place.left + need(i));
            place.capacity = int(texts.at(i).size());
        }
        leftmost = place.right + kColumnGap;
    }
    // ...those after it to the left; a column that is not whole between
    // them only narrows.
    double rightmost = lineEnd;
    for (qsizetype i = count - 1; i > flexible; --i) {
        ColumnPlace &place = places[i];
        if (columns.at(i).whole) {
            const double shift = std::max(0.0, place.right - rightmost);
            place.left -= shift;
            place.right -= shift;
            if (wider.at(i)) {
                place.left = std::min(place.left, place.right - need(i));
                place.capacity = int(texts.at(i).size());
            }
        } else {
            place.right = std::min(place.right, rightmost);
        }
        rightmost = place.left - kColumnGap;
    }
    if (flexible == count)
        return places.constLast().right <= lineEnd + 1e-9;

    // The other columns keep half their characters (a name cut every few
    // letters cannot be read), or with `keepHalf` false just no overlap.
    ColumnPlace &gives = places[flexible];
    gives.left = std::max(gives.left, leftmost);
    gives.right = std::min(gives.right, rightmost);
    for (qsizetype i = flexible; i < count; ++i) {
        if (columns.at(i).whole)
            continue;
        ColumnPlace &place = places[i];
        const int least = keepHalf ? std::max(1, place.capacity / 2) : 0;
        const double chars = std::floor((place.right - place.left) / charDots(columns.at(i).style.width));
        if (place.right < place.left || chars < least)
            return false;
        place.capacity = std::min(place.capacity, int(chars));
    }
    return true;
}

void EscPosGenerator::row(const QList<PrintColumn> &columns)
{
    QList<QByteArray> pending;
    pending.reserve(columns.size());
    for (const PrintColumn &column : columns)
        pending.append(encodeText(column.text));

    QList<ColumnPlace> natural;
    natural.reserve(columns.size());
    int start = 0;
    for (const PrintColumn &column : columns) {
        const int span = std::clamp(column.width, 1, 12);
        natural.append({boundary(start), boundary(start + span) - kColumnGap,
            columnCapacity(start, span, column.style.width)});
        start += span;
    }
    QList<ColumnPlace> places = natural;
    if (fitWholeColumns(columns, pending, places, true)) {
        rowParts(columns, pending, places);
        return;
    }
    // The numbers leave the other texts too little room: those print first
    // at their own places, then the numbers on a row of their own.
    QList<QByteArray> numbers = pending;
    bool others = false;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns.at(i).whole) {
            pending[i].clear();
        } else {
            numbers[i].clear();
            others = others || !pending.at(i).isEmpty();
        }
    }
    if (others)
        rowParts(columns, pending, natural);
    places = natural;
    if (fitWholeColumns(columns, numbers, places, false)) {
        rowParts(columns, numbers, places);
        return;
    }
    // Not even the numbers fit one row together: each on a line of its
    // own, at its alignment, nothing cut.
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (!numbers.at(i).isEmpty())
            textBytes(numbers.at(i), columns.at(i).style, 0);
    }
}

void EscPosGenerator::rowParts(
    const QList<PrintColumn> &columns, QList<QByteArray> pending, const QList<ColumnPlace> &places)
{
    bool first = true;
    while (first
        || std::any_of(pending.cbegin(), pending.cend(), [](const QByteArray &b) { return !b.isEmpty(); })) {
        first = false;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const PrintColumn &column = columns.at(i);
            const ColumnPlace &place = places.at(i);
            QByteArray &text = pending[i];
            const QByteArray part = nextPart(text, place.capacity);

            if (std::clamp(column.width, 1, 12) == 12) {
                moveTo(0);
            } else {
                const double used = part.size() * charDots(column.style.width);
                switch (column.style.align) {
                case PrintAlign::left:
                    moveTo(place.left);
                    break;
                case PrintAlign::right:
                    moveTo(place.right - used);
                    break;
                case PrintAlign::center:
                    moveTo(place.left + (place.right - place.left) / 2.0 - used / 2.0);
                    break;
                }
            }
            applyStyle(column.style);
            _out.append(kCancelKanji);
            _out.append(part);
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
    const QByteArray data = encodeLatin1(payload);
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
    const QByteArray data = encodeLatin1(digits);
    applyStyle(PrintStyle::aligned(PrintAlign::center));
    _out.append(kCancelKanji);
    _out.append(command({0x1D, 0x48, 0x02}));
    _out.append(command({0x1D, 0x6B, 0x00}));
    _out.append(data);
    _out.append('\0');
}

} // namespace quelby
