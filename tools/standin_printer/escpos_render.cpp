/*
 * Draws an ESC/POS byte stream as a framed text picture of the receipt. run() reads the bytes in
 * order and hands command sequences to escape() and group(), which act on them and return the
 * index after the sequence; printable bytes go to put(), which collects the current line.
 * newline() turns that line into a framed row, and marker() adds unframed rows for cuts, barcodes,
 * drawer pulses and unknown commands. The style lasts until a command changes it, while the line's
 * own data starts afresh with each row.
 */
#include "escpos_render.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace quelby::standin {

namespace {

// The upper halves of the two code tables the renderer knows. A printer
// starts in PC437 (and goes back to it on ESC @) until ESC t selects another.
const char16_t kPc437[128] = {u'Ç', u'ü', u'é', u'â', u'ä', u'à', u'å', u'ç', u'ê', u'ë', u'è', u'ï', u'î',
    u'ì', u'Ä', u'Å', u'É', u'æ', u'Æ', u'ô', u'ö', u'ò', u'û', u'ù', u'ÿ', u'Ö', u'Ü', u'¢', u'£', u'¥',
    u'₧', u'ƒ', u'á', u'í', u'ó', u'ú', u'ñ', u'Ñ', u'ª', u'º', u'¿', u'⌐', u'¬', u'½', u'¼', u'¡', u'«',
    u'»', u'░', u'▒', u'▓', u'│', u'┤', u'╡', u'╢', u'╖', u'╕', u'╣', u'║', u'╗', u'╝', u'╜', u'╛', u'┐',
    u'└', u'┴', u'┬', u'├', u'─', u'┼', u'╞', u'╟', u'╚', u'╔', u'╩', u'╦', u'╠', u'═', u'╬', u'╧', u'╨',
    u'╤', u'╥', u'╙', u'╘', u'╒', u'╓', u'╫', u'╪', u'┘', u'┌', u'█', u'▄', u'▌', u'▐', u'▀', u'α', u'ß',
    u'Γ', u'π', u'Σ', u'σ', u'µ', u'τ', u'Φ', u'Θ', u'Ω', u'δ', u'∞', u'φ', u'ε', u'∩', u'≡', u'±', u'≥',
    u'≤', u'⌠', u'⌡', u'÷', u'≈', u'°', u'∙', u'·', u'√', u'ⁿ', u'²', u'■', u'\u00A0'};
// Windows-1252 from 80 to 9F; the rest of its upper half is ISO-8859-1.
// Bytes it leaves undefined print as "?".
const char16_t kWpc1252[32]
    = {u'€', u'?', u'‚', u'ƒ', u'„', u'…', u'†', u'‡', u'ˆ', u'‰', u'Š', u'‹', u'Œ', u'?', u'Ž', u'?', u'?',
        u'‘', u'’', u'“', u'”', u'•', u'–', u'—', u'˜', u'™', u'š', u'›', u'œ', u'?', u'ž', u'Ÿ'};

// The values are the ESC t arguments themselves, so the parameter byte goes into _table as it
// comes; another number matches no case below and upper-half bytes print as "?".
enum class CodeTable { pc437 = 0, wpc1252 = 16 };

// The character a byte prints as in the table; "?" for a table this
// renderer does not know.
QChar printedChar(quint8 byte, int table)
{
    if (byte < 0x80)
        return QChar(char16_t(byte));
    switch (CodeTable(table)) {
    case CodeTable::pc437:
        return QChar(kPc437[byte - 0x80]);
    case CodeTable::wpc1252:
        return byte < 0xA0 ? QChar(kWpc1252[byte - 0x80]) : QChar(char16_t(byte));
    }
    return QChar(u'?');
}

// Used twice: _style is what the next character gets, _marks sums up what the characters of the
// current line had.
struct Style
{
    int align = 0; // 0 left, 1 centre, 2 right
    bool bold = false;
    bool reverse = false;
    bool underline = false;
    int width = 1;
    int height = 1;
};

class Renderer
{
public:
    // A column is 372 / 32 = 11.625 dots at 32 characters a line and 558 / 48, the same, at 48.
    explicit Renderer(int charsPerLine)
        : _width(std::max(8, charsPerLine))
        , _dotsPerChar((charsPerLine <= 32 ? 372.0 : 558.0) / charsPerLine)
    { }

    QString run(const QByteArray &doc)
    {
        // Reading past the end gives 0, so a command cut short is taken as if padded with zeros.
        // The index it returns may then lie past the end, which ends the loop.
        const auto at = [&](qsizetype i) { return i < doc.size() ? quint8(doc.at(i)) : 0; };
        qsizetype i = 0;
        while (i < doc.size()) {
            const quint8 c = at(i);
            if (c == 0x0A) {
                newline();
                ++i;
            } else if (c == 0x1B) {
                i = escape(doc, i);
            } else if (c == 0x1D) {
                i = group(doc, i);
            } else if (c == 0x1C) {
                // FS . (cancel Kanji) and FS & / FS C leave nothing on paper.
                i += 2;
            } else if (c < 0x20) {
                marker(QStringLiteral("[?? %1]").arg(c, 2, 16, QLatin1Char('0')));
                ++i;
            } else {
                put(printedChar(c, _table));
                ++i;
            }
        }
        if (!_line.isEmpty())
            newline();
        QString out;
        const QString edge = u'+' + QString(_width, u'-') + u'+';
        out += edge + u'\n';
        for (const QString &line : std::as_const(_lines))
            out += line + u'\n';
        out += edge + u'\n';
        return out;
    }

private:
    qsizetype escape(const QByteArray &doc, qsizetype i)
    {
        const auto at = [&](qsizetype k) { return k < doc.size() ? quint8(doc.at(k)) : 0; };
        const quint8 command = at(i + 1);
        switch (command) {
        case '@':
            _style = Style {};
            _table = int(CodeTable::pc437);
            return i + 2;
        case 't':
            _table = at(i + 2);
            return i + 3;
        case '$': {
            const int dots = at(i + 2) | (at(i + 3) << 8);
            // The position is in dots, low byte first. At 11.625 dots a column, 116 dots give
            // 9.98, less 0.05 and rounded up 10; the 0.05 keeps a position just above a column
            // from moving to the next.
            _column = int(std::ceil(dots / _dotsPerChar - 0.05));
            _positioned = dots > 0;
            _columns |= dots > 0;
            return i + 4;
        }
        case 'a':
            // The remainder makes the digit '1' (49) and the byte 1 mean the same.
            _style.align = std::clamp(int(at(i + 2)) % 48, 0, 2);
            return i + 3;
        case 'E':
            _style.bold = at(i + 2) & 1;
            return i + 3;
        case '-':
            _style.underline = at(i + 2) % 48 != 0;
            return i + 3;
        case 'd': {
            if (!_line.isEmpty())
                newline();
            for (int n = 0; n < at(i + 2); ++n)
                newline();
            return i + 3;
        }
        case 'p':
            marker(QStringLiteral("[drawer pulse pin %1, %2 ms on, %3 ms off]")
                       .arg(at(i + 2) % 48 == 0 ? 2 : 5)
                       .arg(at(i + 3) * 2)
                       .arg(at(i + 4) * 2));
            return i + 5;
        default:
            // The length of an unknown command cannot be told, so just two bytes are passed and
            // what follows is read as ordinary input.
            marker(QStringLiteral("[?? 1b %1]").arg(command, 2, 16, QLatin1Char('0')));
            return i + 2;
        }
    }

    qsizetype group(const QByteArray &doc, qsizetype i)
    {
        const auto at = [&](qsizetype k) { return k < doc.size() ? quint8(doc.at(k)) : 0; };
        const quint8 command = at(i + 1);
        switch (command) {
        case 'B':
            _style.reverse = at(i + 2) & 1;
            return i + 3;
        case '!':
            // Bits 4 to 6 hold the width and bits 0 to 2 the height, each less one: 0x11 is double
            // both ways.
            _style.width = ((at(i + 2) >> 4) & 0x07) + 1;
            _style.height = (at(i + 2) & 0x07) + 1;
            return i + 3;
        case 'V':
            marker(QStringLiteral("- - - - - - - - cut - - - - - - - -"));
            // The cut forms from 65 up carry one more byte, the feed.
            return i + (at(i + 2) >= 65 ? 4 : 3);
        case 'H':
            return i + 3;
        case 'k': {
            const quint8 system = at(i + 2);
            qsizetype k = i + 3;
            QByteArray digits;
            // Systems 0 to 6 end their data with a zero byte, which is stepped over; the others
            // put a length byte first.
            if (system <= 6) {
                while (k < doc.size() && at(k) != 0)
                    digits.append(char(at(k++)));
                ++k;
            } else {
                const int n = at(k++);
                digits = doc.mid(k, n);
                k += n;
            }
            marker(QStringLiteral("[barcode %1: %2]")
                       .arg(system == 0 ? QStringLiteral("UPC-A") : QString::number(system),
                           QString::fromLatin1(digits)));
            return k;
        }
        case '(': {
            // The length counts everything from `body` on. When QR content is stored, three
            // leading bytes are part of it, so 13 means 10 bytes of content. Function 0x50 stores
            // and 0x51 prints, so the storing has to come first.
            const int length = at(i + 3) | (at(i + 4) << 8);
            const qsizetype body = i + 5;
            if (at(i + 2) == 'k' && at(body) == 0x31) {
                const quint8 function = at(body + 1);
                if (function == 0x50)
                    _qr = doc.mid(body + 3, length - 3);
                else if (function == 0x43)
                    _qrModule = at(body + 2);
                else if (function == 0x51)
                    marker(QStringLiteral("[QR module %1: %2]").arg(_qrModule).arg(QString::fromLatin1(_qr)));
            }
            return body + length;
        }
        default:
            marker(QStringLiteral("[?? 1d %1]").arg(command, 2, 16, QLatin1Char('0')));
            return i + 2;
        }
    }

    void put(QChar c)
    {
        // The position waits for the next character, so of several in a row the last one counts. A
        // shorter line is padded up to the column, a longer one loses what lies beyond it.
        if (_positioned) {
            // An absolute position moves the text on the current line.
            while (_line.size() < _column)
                _line.append(u' ');
            _line.truncate(_column);
            _positioned = false;
        }
        const int cells = _style.width;
        // A double-width character takes two cells, itself and a space: with 31 of 32 filled it
        // opens the next row.
        if (_line.size() + cells > _width)
            newline();
        _line.append(c);
        if (cells > 1)
            _line.append(u' ');
        // Noted per character, because the style may be switched off again before the line feed
        // that ends the row.
        _marks.bold |= _style.bold;
        _marks.reverse |= _style.reverse;
        _marks.underline |= _style.underline;
        _marks.width = std::max(_marks.width, _style.width);
        _marks.height = std::max(_marks.height, _style.height);
        _marks.align = _style.align;
        _column = int(_line.size());
    }

    void newline()
    {
        QString text = _line;
        if (text.size() < _width && !_columns) {
            // A line without column positions follows the alignment.
            const QString trimmed = text.trimmed();
            // startsWith() fails on leading spaces, so a line the sender indented itself stays as
            // it is. Centred in 32 columns, five characters get 27 / 2 = 13 spaces.
            if (_marks.align == 1 && text.startsWith(trimmed))
                text = QString((_width - trimmed.size()) / 2, u' ') + trimmed;
            else if (_marks.align == 2 && text.startsWith(trimmed))
                text = QString(_width - trimmed.size(), u' ') + trimmed;
        }
        QStringList marks;
        if (_marks.bold)
            marks << QStringLiteral("B");
        if (_marks.reverse)
            marks << QStringLiteral("R");
        if (_marks.underline)
            marks << QStringLiteral("U");
        if (_marks.width > 1)
            marks << QStringLiteral("2w");
        if (_marks.height > 1)
            marks << QStringLiteral("2h");
        QString line = u'|' + text.leftJustified(_width, u' ', true) + u'|';
        if (!marks.isEmpty())
            line += u' ' + marks.join(u' ');
        _lines.append(line);
        _line.clear();
        _column = 0;
        _positioned = false;
        _columns = false;
        _marks = Style {};
    }

    // Ends a line in progress first, so the marker stands below the text that came before it.
    void marker(const QString &text)
    {
        if (!_line.isEmpty())
            newline();
        _lines.append(u' ' + text);
    }

    int _width;
    double _dotsPerChar;
    Style _style;
    Style _marks;
    QString _line;
    int _column = 0;
    bool _positioned = false;
    bool _columns = false; // the line has text at column positions
    QByteArray _qr;
    int _qrModule = 3;
    int _table = int(CodeTable::pc437);
    QStringList _lines;
};

} // namespace

// Each call uses a new Renderer, so no style or code table carries over between documents.
QString renderEscPos(const QByteArray &document, int charsPerLine)
{
    return Renderer(charsPerLine).run(document);
}

} // namespace quelby::standin
