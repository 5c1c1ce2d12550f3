#pragma once

#include "models/printer_paper_size.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <algorithm>

#include <stdexcept>

namespace quelby {

// A document cannot be built: a text holds a character the printer cannot be
// sent, or a code is too long for its command.
class PrintBuildError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

enum class PrintAlign { left, center, right };

// How a text is printed. Multipliers are 1 or 2.
struct PrintStyle
{
    PrintAlign align = PrintAlign::left;
    bool bold = false;
    bool reverse = false;
    bool underline = false;
    int height = 1;
    int width = 1;

    bool operator==(const PrintStyle &) const = default;

    static PrintStyle plain() { return {}; }
    static PrintStyle aligned(PrintAlign align) { return {.align = align}; }
    // Width and height 2.
    static PrintStyle big(PrintAlign align = PrintAlign::left)
    {
        return {.align = align, .height = 2, .width = 2};
    }
    // Height 2, width 1.
    static PrintStyle tall(PrintAlign align = PrintAlign::left) { return {.align = align, .height = 2}; }
    // Width 2, height 1.
    static PrintStyle wide(PrintAlign align = PrintAlign::left) { return {.align = align, .width = 2}; }
};

// One column of a row: its width in twelfths of the line, its text and style.
// A `whole` column (an amount, a quantity) is never cut: when its text is
// wider than the column, the other columns of the row give it the room.
struct PrintColumn
{
    int width = 12;
    QString text;
    PrintStyle style;
    bool whole = false;
};

// Builds one ESC/POS document in memory for one paper width. It remembers
// the style it last sent and sends only the style commands that change it;
// nothing is kept between documents, so each document gets its own
// generator. The document starts by selecting its code table (Windows-1252),
// so that accented letters print as sent whatever table the printer starts
// in; initialising the printer is the transport's business.
class EscPosGenerator
{
public:
    // 58 mm paper prints 32 characters of font A on 372 dots, 80 mm 48 on 558.
    explicit EscPosGenerator(PrinterPaperSize paper);

    PrinterPaperSize paper() const { return _paper; }
    int charsPerLine() const { return _charsPerLine; }
    const QByteArray &bytes() const { return _out; }
    QByteArray take() { return std::exchange(_out, {}); }

    // The text on as many lines as it needs at the style's width, broken at
    // spaces (a printer left to wrap a long text cuts words; only a word
    // longer than the line is cut here), then linesAfter + 1 line feeds.
    void text(const QString &text, const PrintStyle &style = {}, int linesAfter = 0);
    // Characters of one line at the width multiplier (32 or 48 at normal
    // width, half at double width).
    int lineCapacity(int widthMultiplier = 1) const
    {
        return _charsPerLine / std::clamp(widthMultiplier, 1, 2);
    }
    // Columns whose widths add up to 12; a text longer than its column goes
    // on in continuation rows. A whole column wider than its twelfths takes
    // the room it needs from the columns between it and the nearest column
    // that is not whole (the name beside an amount), which then wraps in
    // what is left. Where that would leave such a column less than half its
    // characters, its text prints first and the numbers on a row below;
    // numbers that do not fit one row together print a line each.
    void row(const QList<PrintColumn> &columns);
    // A line of dashes in the plain style, then linesAfter + 1 line feeds.
    void rule(int linesAfter = 0);
    void emptyLines(int count);
    // Sent as given after cancelling Kanji mode; the remembered style stays.
    void raw(const QByteArray &bytes);
    // Print and feed two lines.
    void feed();
    // Five line feeds, then a full cut.
    void cut();
    // A pulse on drawer pin 2: 51 x 2 ms on, 48 x 2 ms off.
    void drawer();
    // The printer's own QR code of `payload` (ISO-8859-1), error level L.
    // The payload is data, not text: a character outside ISO-8859-1 throws
    // PrintBuildError rather than print a code that leads elsewhere.
    void qrCode(const QString &payload, int moduleSize);
    // A UPC-A barcode with its digits printed below; the printer adds the
    // check digit to the eleven given.
    void barcodeUpcA(const QString &digits);

    // The number of characters a column of `span` twelfths starting at twelfth
    // `start` holds at the given width multiplier.
    int columnCapacity(int start, int span, int widthMultiplier = 1) const;

    // The bytes of a text as sent in the document's code table
    // (Windows-1252): "’", "´", "»", the no-break space and the bullet
    // replaced, then one byte per character the table holds ("€", "–" and
    // the curly quotes included). A character the table lacks prints as
    // printableText() gives it: its Latin transliteration, "?" where there
    // is none. Never throws: one such character must not stop the whole
    // document.
    static QByteArray encode(const QString &text);
    // encode() for a printed text: control characters become spaces.
    static QByteArray encodeText(const QString &text);
    // Whether the code table holds the character (it prints as itself).
    static bool inCodeTable(char32_t c);
    // The command that starts every document: select Windows-1252.
    static QByteArray codeTableCommand();

    // The most bytes a QR payload may carry (version 40, level L, byte mode).
    static constexpr int kMaxQrBytes = 2953;

private:
    // The bytes of a code's payload: ISO-8859-1 after the typographic
    // replacements; throws PrintBuildError for any other character.
    static QByteArray encodeLatin1(const QString &text);
    void applyStyle(const PrintStyle &style);
    void textBytes(QByteArray encoded, const PrintStyle &style, int linesAfter);
    // Where a column of a row prints: its first and last dot and the
    // characters it holds.
    struct ColumnPlace
    {
        double left;
        double right;
        int capacity;
    };
    // Widens the whole columns whose texts are longer than their twelfths;
    // false when the row cannot hold them beside half the characters of
    // each other column (`keepHalf`), or at all.
    bool fitWholeColumns(const QList<PrintColumn> &columns, const QList<QByteArray> &texts,
        QList<ColumnPlace> &places, bool keepHalf) const;
    // The texts at their places, in as many rows as the longest needs.
    void rowParts(
        const QList<PrintColumn> &columns, QList<QByteArray> pending, const QList<ColumnPlace> &places);
    void moveTo(double dots);
    double boundary(int k) const;
    double charDots(int widthMultiplier) const;

    PrinterPaperSize _paper;
    int _charsPerLine;
    double _dots;
    PrintStyle _style;
    QByteArray _out;
};

} // namespace quelby
