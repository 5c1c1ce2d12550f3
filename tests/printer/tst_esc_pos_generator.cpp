// The ESC/POS command generator: the bytes of each primitive, the column
// arithmetic and the remembered style; and the text rules of the documents:
// folding, wrapping, option lookup and number forms.
#include "printer/esc_pos_generator.h"
#include "printer/print_text.h"

#include <QTest>

using namespace quelby;
using namespace Qt::StringLiterals;

namespace {

// Spaces may be put anywhere to group the bytes of one command. fromHex skips characters that are
// not hex digits without an error, so a mistyped digit shortens the expected bytes and shows up
// only as a failed comparison.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Each call builds its own generator, so no style is remembered from one call to the next and the
// first styled text has to send its commands. An exception from the steps passes through to the
// caller, which the QR tests rely on.
QByteArray run(PrinterPaperSize paper, const std::function<void(EscPosGenerator &)> &steps)
{
    EscPosGenerator gen(paper);
    steps(gen);
    const QByteArray out = gen.take();
    // Every document first selects its code table; the steps' bytes follow.
    if (!out.startsWith(EscPosGenerator::codeTableCommand()))
        qWarning() << "no code table selected:" << out.left(8).toHex(' ');
    // Compared with the literal bytes as well as with codeTableCommand(), so a changed constant
    // fails the tests instead of agreeing with itself. The fallback text matches no expected
    // output. On success the three bytes 1b 74 10 are dropped and the expected values can leave
    // them out.
    return out.startsWith(hex("1b7410")) ? out.mid(3) : QByteArray("no code table");
}

// Sets just the two ids by which optionLookup() finds options.
PosOrderItem line(qint64 id, const QString &localId)
{
    PosOrderItem item;
    item.id = id;
    item.localId = localId;
    return item;
}

// An option that carries only a name, enough to tell from the result which map entry it came from.
PosOrderItem named(const QString &name)
{
    PosOrderItem item;
    item.name = name;
    return item;
}

} // namespace

// The macro has to stand outside any namespace, hence the fully qualified names. It registers the
// types so that they can be test data columns.
Q_DECLARE_METATYPE(std::function<void(quelby::EscPosGenerator &)>)
Q_DECLARE_METATYPE(quelby::PrintStyle)

class TestEscPosGenerator : public QObject
{
    Q_OBJECT

private slots:
    // The rows pin the exact bytes and their order. A text is sent as position (1b24, low byte
    // first), then the style commands that changed, then 1c2e, the characters and a line feed.
    void primitives_data()
    {
        QTest::addColumn<std::function<void(EscPosGenerator &)>>("steps");
        QTest::addColumn<QByteArray>("expected");
        using Steps = std::function<void(EscPosGenerator &)>;

        QTest::newRow("plain text") << Steps([](EscPosGenerator &g) { g.text(u"Hi"_s); })
                                    << hex("1b240000 1c2e 4869 0a");
        // The third argument counts the line feeds after the one that ends the text, so 2 gives
        // three 0a bytes in all.
        QTest::newRow("lines after") << Steps([](EscPosGenerator &g) { g.text(u"A"_s, {}, 2); })
                                     << hex("1b240000 1c2e 41 0a0a0a");
        // The size byte holds width minus one in its high half and height minus one in its low
        // half: 2 by 2 gives 0x11. The alignment is sent as an ASCII digit, 0x32 for right.
        QTest::newRow("every style command in order") << Steps([](EscPosGenerator &g) {
            g.text(u"A"_s,
                {.align = PrintAlign::right,
                    .bold = true,
                    .reverse = true,
                    .underline = true,
                    .height = 2,
                    .width = 2});
        }) << hex("1b240000 1b6132 1b4501 1d4201 1b2d01 1d2111 1c2e 41 0a");
        QTest::newRow("size: double height only")
            << Steps([](EscPosGenerator &g) { g.text(u"A"_s, PrintStyle::tall()); })
            << hex("1b240000 1d2101 1c2e 41 0a");
        QTest::newRow("size: double width only")
            << Steps([](EscPosGenerator &g) { g.text(u"A"_s, PrintStyle::wide()); })
            << hex("1b240000 1d2110 1c2e 41 0a");
        // The second text repeats bold, so only its position goes out. The third is plain, and
        // since the generator remembers that bold is on it must send 1b4500 to end it.
        QTest::newRow("unchanged style is not sent again") << Steps([](EscPosGenerator &g) {
            g.text(u"A"_s, {.bold = true});
            g.text(u"B"_s, {.bold = true});
            g.text(u"C"_s);
        }) << hex("1b240000 1b4501 1c2e 41 0a 1b240000 1c2e 42 0a 1b240000 1b4500 1c2e 43 0a");
        // Raw bytes are not read for style commands. The centring sent here by hand is unknown to
        // the generator, so the next centred text sends 1b6131 again.
        QTest::newRow("raw bytes leave the remembered style") << Steps([](EscPosGenerator &g) {
            g.raw(hex("1b6131"));
            g.text(u"A"_s, PrintStyle::aligned(PrintAlign::center));
        }) << hex("1c2e 1b6131 1b240000 1b6131 1c2e 41 0a");
        // A rule on 58 mm paper is 32 dashes, one more than the 31 characters a full-width column
        // holds, because a column keeps a gap at its end. The argument adds one line feed to the
        // rule's own.
        QTest::newRow("rule 58 mm") << Steps([](EscPosGenerator &g) { g.rule(1); })
                                    << hex("1b240000 1c2e") + QByteArray(32, '-') + hex("0a0a");
        // The underline of the text before must end ahead of the dashes, so 1b2d00 comes between
        // the position and the rule.
        QTest::newRow("rule returns to the plain style") << Steps([](EscPosGenerator &g) {
            g.text(u"A"_s, {.underline = true});
            g.rule();
        }) << hex("1b240000 1b2d01 1c2e 41 0a 1b240000 1b2d00 1c2e") + QByteArray(32, '-') + hex("0a");
        // Bare line feeds: neither a position nor a style command goes with them.
        QTest::newRow("empty lines") << Steps([](EscPosGenerator &g) { g.emptyLines(3); }) << hex("0a0a0a");
        // The paper has to move on before the cut, or the last printed lines would still be below
        // the blade; the order of the two calls matters.
        QTest::newRow("feed and cut") << Steps([](EscPosGenerator &g) {
            g.feed();
            g.cut();
        }) << hex("1b6402 0a0a0a0a0a 1d5630");
        // The pin and both pulse times are sent as ASCII digits: 0x30, 0x33 and 0x30, not 0, 3 and
        // 0.
        QTest::newRow("drawer pulse") << Steps([](EscPosGenerator &g) { g.drawer(); }) << hex("1b7030 3330");
        // After centring come the module size (43, here 4), the error correction level (45), the
        // storing of the data (50), and then 52 and 51, the last of which prints. The length of
        // the store command counts three bytes besides the payload: "AB" gives 2 + 3 = 5, sent as
        // 05 00.
        QTest::newRow("QR code")
            << Steps([](EscPosGenerator &g) { g.qrCode(u"AB"_s, 4); })
            << hex("1b6131 1c2e 1d286b030031 4304 1d286b030031 4530 1d286b050031 5030 4142"
                   " 1d286b030031 5230 1d286b030031 5130");
        // The digits go out as given and a zero byte closes them, since this form of the barcode
        // command carries no length.
        QTest::newRow("UPC-A") << Steps([](EscPosGenerator &g) { g.barcodeUpcA(u"12345678904"_s); })
                               << hex("1b6131 1c2e 1d4802 1d6b00") + QByteArray("12345678904") + hex("00");
    }
    // Both sides are compared as spaced hex so that a failure shows readable bytes. The paper is
    // fixed at 58 mm, which the 32 dashes of the rule rows depend on.
    void primitives()
    {
        QFETCH(std::function<void(EscPosGenerator &)>, steps);
        QFETCH(QByteArray, expected);
        QCOMPARE(run(PrinterPaperSize::mm58, steps).toHex(' '), expected.toHex(' '));
    }

    // A payload past 252 bytes keeps its whole length in two bytes, so the
    // symbol and every command after it stay intact.
    void qrLengthTakesTwoBytes()
    {
        // The length field is 300 + 3 = 303 = 0x012f, sent low byte first as 2f 01.
        const QString payload(300, u'x');
        const QByteArray out = run(PrinterPaperSize::mm80, [&](EscPosGenerator &g) { g.qrCode(payload, 6); });
        const QByteArray store = hex("1d286b 2f01 3150 30");
        const qsizetype at = out.indexOf(store);
        // indexOf gives -1 when the command is absent, and 0 would mean that the size and level
        // commands did not come before it.
        QVERIFY(at > 0);
        QCOMPARE(out.mid(at + store.size(), 300), QByteArray(300, 'x'));
        // Comparing everything after the payload shows that the printing commands follow at once
        // and that no payload byte is left over.
        QCOMPARE(out.mid(at + store.size() + 300), hex("1d286b030031 5230 1d286b030031 5130"));
        // A QR symbol holds at most 2953 bytes, so 3000 cannot be printed. The build must throw
        // rather than send a command the printer would fail on.
        QVERIFY_THROWS_EXCEPTION(PrintBuildError,
            run(PrinterPaperSize::mm80, [](EscPosGenerator &g) { g.qrCode(QString(3000, u'x'), 6); }));
    }

    // Widths are twelfths of the line and each row adds up to 12. A capacity is the column's dots
    // less a gap of 5, divided by the character width and rounded down. On 80 mm a full line gives
    // (557 - 5) / 11.625 = 47.5, so 47, and at double width 552 / 23.25 = 23.7, so 23. Every
    // column pays its own gap, which is why 9 + 3 holds 35 + 11 = 46 and not 47.
    void capacities_data()
    {
        QTest::addColumn<int>("paper"); // 58 or 80
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<QList<int>>("normal");
        QTest::addColumn<QList<int>>("doubled");
        QTest::newRow("58 12") << 58 << QList<int> {12} << QList<int> {31} << QList<int> {15};
        QTest::newRow("80 12") << 80 << QList<int> {12} << QList<int> {47} << QList<int> {23};
        QTest::newRow("58 6 6") << 58 << QList<int> {6, 6} << QList<int> {15, 15} << QList<int> {7, 7};
        QTest::newRow("80 9 3") << 80 << QList<int> {9, 3} << QList<int> {35, 11} << QList<int> {17, 5};
        QTest::newRow("58 1 5 3 3") << 58 << QList<int> {1, 5, 3, 3} << QList<int> {2, 12, 7, 7}
                                    << QList<int> {1, 6, 3, 3};
        QTest::newRow("80 1 5 3 3") << 80 << QList<int> {1, 5, 3, 3} << QList<int> {3, 19, 11, 11}
                                    << QList<int> {1, 9, 5, 5};
        QTest::newRow("80 4 4 4") << 80 << QList<int> {4, 4, 4} << QList<int> {15, 15, 15}
                                  << QList<int> {7, 7, 7};
        QTest::newRow("58 1 11") << 58 << QList<int> {1, 11} << QList<int> {2, 28} << QList<int> {1, 14};
        QTest::newRow("80 1 11") << 80 << QList<int> {1, 11} << QList<int> {3, 43} << QList<int> {1, 21};
        QTest::newRow("58 6 2 4") << 58 << QList<int> {6, 2, 4} << QList<int> {15, 4, 10}
                                  << QList<int> {7, 2, 5};
        QTest::newRow("80 3 6 3") << 80 << QList<int> {3, 6, 3} << QList<int> {11, 23, 11}
                                  << QList<int> {5, 11, 5};
    }
    void capacities()
    {
        QFETCH(int, paper);
        QFETCH(QList<int>, widths);
        QFETCH(QList<int>, normal);
        QFETCH(QList<int>, doubled);
        // Any number other than 58 selects the 80 mm paper.
        const EscPosGenerator gen(paper == 58 ? PrinterPaperSize::mm58 : PrinterPaperSize::mm80);
        // The twelfths taken by the columns to the left; columnCapacity() needs the start as well
        // as the width of a column.
        int start = 0;
        for (qsizetype i = 0; i < widths.size(); ++i) {
            QCOMPARE(gen.columnCapacity(start, widths.at(i), 1), normal.at(i));
            QCOMPARE(gen.columnCapacity(start, widths.at(i), 2), doubled.at(i));
            start += widths.at(i);
        }
    }

    void columnPositions()
    {
        // 80 mm, 9 + 3: the label at 0; the amount right aligned to end at
        // 557 - 5 dots: 552 - 4 x 11.625 = 505.5, rounded up to 506 and sent
        // low byte first.
        const QByteArray out = run(PrinterPaperSize::mm80, [](EscPosGenerator &g) {
            g.row({{9, u"Sum:"_s, {}}, {3, u"9.50"_s, PrintStyle::aligned(PrintAlign::right)}});
        });
        // 506 is 0x01fa, hence fa 01. The computed position already places the amount, and the
        // alignment command is sent with it as part of the style. One line feed ends the whole
        // row, not each column.
        QCOMPARE(out.toHex(' '), hex("1b240000 1c2e 53756d3a 1b24fa01 1b6132 1c2e 392e3530 0a").toHex(' '));

        // 58 mm, 4 4 4 centred: the middle column starts at 123 and ends at
        // 247 - 5; "ab" is centred at 123 + 119 / 2 - 11.625 = 170.875 -> 171.
        const QByteArray centred = run(PrinterPaperSize::mm58, [](EscPosGenerator &g) {
            const PrintStyle c = PrintStyle::aligned(PrintAlign::center);
            // The outer columns are empty but have the same style, so the centring is already set
            // when the middle column is reached.
            g.row({{4, QString(), c}, {4, u"ab"_s, c}, {4, QString(), c}});
        });
        // 171 is 0xab. With no style change left to send, 1c2e follows the position directly.
        QVERIFY2(centred.contains(hex("1b24ab00 1c2e 6162")), centred.toHex(' ').constData());
    }

    // A text longer than its column goes on in continuation rows in which the
    // other columns are empty; a full-width column sits at 0.
    void continuationRows()
    {
        // Seventeen letters in a column of 12 characters: A to L fit the first row and MNOPQ goes
        // on in the second.
        const QByteArray out = run(PrinterPaperSize::mm58, [](EscPosGenerator &g) {
            g.row({{1, u"1"_s, {}}, {5, u"ABCDEFGHIJKLMNOPQ"_s, {}},
                {3, u"1.00"_s, PrintStyle::aligned(PrintAlign::right)},
                {3, u"1.00"_s, PrintStyle::aligned(PrintAlign::right)}});
        });
        // This counts raw bytes, so a position byte of 0x0a would be taken for a line feed too.
        // Keep that in mind when changing the widths here or in the other tests that split the
        // output at line feeds.
        QCOMPARE(out.count('\n'), 2);
        const QList<QByteArray> rows = out.split('\n');
        QVERIFY(rows.at(0).contains("ABCDEFGHIJKL"));
        QVERIFY(!rows.at(0).contains("ABCDEFGHIJKLM"));
        QVERIFY(rows.at(1).contains("\x1C\x2E"
                                    "MNOPQ"));
        // The amounts belong to the first row alone; repeated, they would read as a second item.
        QVERIFY(!rows.at(1).contains("1.00"));
        // Every column sends its position in the continuation row, the three empty ones included.
        QCOMPARE(rows.at(1).count("\x1B\x24"), 4);

        // Unlike the narrower columns, a full-width one keeps position 0 when right aligned and
        // leaves the placing to the printer through 1b6132.
        const QByteArray full = run(PrinterPaperSize::mm80, [](EscPosGenerator &g) {
            g.row({{12, u"X"_s, PrintStyle::aligned(PrintAlign::right)}});
        });
        QCOMPARE(full.toHex(' '), hex("1b240000 1b6132 1c2e 58 0a").toHex(' '));
    }

    // A column breaks its text between words where a word fits, and cuts
    // only a word longer than the column.
    void continuationBreaksBetweenWords_data()
    {
        // The limit is 12 characters. "Hamburguesa" takes 11, so "doble" moves down. Breaking at
        // the leading spaces of "  Pasta al" would give a blank first part, so they stay with
        // their word. After a cut the rest, "MNOPQ", shares its row with the next word.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QByteArray>>("parts");
        QTest::newRow("name") << u"Hamburguesa doble"_s << QList<QByteArray> {"Hamburguesa", "doble"};
        QTest::newRow("waiter") << u"Cameriere: Giovanni"_s << QList<QByteArray> {"Cameriere:", "Giovanni"};
        QTest::newRow("indent is no boundary")
            << u"  Pasta al ragu e"_s << QList<QByteArray> {"  Pasta al", "ragu e"};
        QTest::newRow("long word is cut")
            << u"ABCDEFGHIJKLMNOPQ x"_s << QList<QByteArray> {"ABCDEFGHIJKL", "MNOPQ x"};
    }
    void continuationBreaksBetweenWords()
    {
        QFETCH(QString, text);
        QFETCH(QList<QByteArray>, parts);
        // 58 mm: the name column of 5 twelfths holds 12 characters.
        const QByteArray out = run(PrinterPaperSize::mm58, [&](EscPosGenerator &g) {
            g.row({{1, u"1"_s, {}}, {5, text, {}}, {6, QString(), {}}});
        });
        // 0x2e is the second byte of the 1c2e sent before each column's text, so piece 2 starts
        // with the name column and runs up to the escape of the next position. A piece that starts
        // with the escape is an empty name column. The sample texts must not contain a full stop,
        // which would split them as well.
        QList<QByteArray> printed;
        for (const QByteArray &row : out.split('\n')) {
            const QList<QByteArray> columns = row.split('\x2E');
            if (columns.size() > 2 && !columns.at(2).startsWith('\x1B'))
                printed.append(columns.at(2).left(columns.at(2).indexOf('\x1B')));
        }
        QCOMPARE(printed, parts);
    }

    // A styled text longer than the line goes on the next lines broken at
    // spaces, at what one line holds in its width: a printer left to wrap it
    // cuts words. Only a word longer than the line is cut.
    void longTextBreaksBetweenWords_data()
    {
        // A line of 58 mm holds 32 characters, or 16 at double width. "Osteria Perche da" would
        // need 17, so "da" moves down; "-- Por favor, pague a su camarero" would need 33. The
        // 26-letter word is cut after 16, and its remaining 10 letters share a line with "si".
        QTest::addColumn<PrinterPaperSize>("paper");
        QTest::addColumn<PrintStyle>("style");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::newRow("58 mm, double width")
            << PrinterPaperSize::mm58 << PrintStyle::big() << u"Osteria Perche da Mario"_s
            << QList<QByteArray> {"Osteria Perche", "da Mario"};
        QTest::newRow("58 mm, normal width, centred")
            << PrinterPaperSize::mm58 << PrintStyle::aligned(PrintAlign::center)
            << u"-- Por favor, pague a su camarero --"_s
            << QList<QByteArray> {"-- Por favor, pague a su", "camarero --"};
        QTest::newRow("80 mm, double width")
            << PrinterPaperSize::mm80 << PrintStyle::wide() << u"Aggiungere origano e peperoncino"_s
            << QList<QByteArray> {"Aggiungere origano e", "peperoncino"};
        QTest::newRow("a word longer than the line is cut")
            << PrinterPaperSize::mm58 << PrintStyle::wide() << u"Precipitevolissimevolmente si"_s
            << QList<QByteArray> {"Precipitevolissi", "mevolmente si"};
        QTest::newRow("a text that fits stays whole")
            << PrinterPaperSize::mm58 << PrintStyle::wide() << u"Trattoria Pero"_s
            << QList<QByteArray> {"Trattoria Pero"};
    }
    void longTextBreaksBetweenWords()
    {
        QFETCH(PrinterPaperSize, paper);
        QFETCH(PrintStyle, style);
        QFETCH(QString, text);
        QFETCH(QList<QByteArray>, lines);
        const QByteArray out = run(paper, [&](EscPosGenerator &g) { g.text(text, style, 1); });
        QList<QByteArray> printed;
        // The style and position commands come before 1c2e, so what follows it is the printed text
        // alone. Rows without it are the blank lines after the text.
        for (const QByteArray &row : out.split('\n')) {
            const qsizetype at = row.indexOf("\x1C\x2E");
            if (at >= 0)
                printed.append(row.mid(at + 2));
        }
        QCOMPARE(printed, lines);
        // The lines after come once, after the last line of the text.
        QVERIFY(out.endsWith(lines.last() + "\n\n"));
    }

    // Some marks are replaced by plain ASCII on purpose of the output: U+2019 and the acute accent
    // give an apostrophe, the closing guillemet a double quote, the no-break space a space and the
    // bullet a full stop. Accented Latin-1 letters keep their code as their byte.
    void encoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("typographic marks")
            << u"it\u2019s \u00B4a\u00B4 \u00BBq\u00BB\u00A0\u2022"_s << QByteArray("it's 'a' \"q\" .");
        QTest::newRow("latin-1 kept as bytes") << u"Caf\u00E0 \u00E7"_s << QByteArray("Caf\xE0 \xE7");
    }
    void encoding()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        QCOMPARE(EscPosGenerator::encode(text), expected);
    }

    // A name or comment holding printer commands prints them as spaces: the
    // paper is not cut, the drawer not opened, no style changed.
    void controlBytesInATextNeverReachThePrinter_data()
    {
        // The literals hold zero characters, which _s keeps because it takes the length from the
        // literal. A string built from a bare pointer would end at the first one and the test
        // would lose its point.
        QTest::addColumn<QString>("text");
        QTest::newRow("cut") << u"Ana\u001DV\u0000Rossi"_s;
        QTest::newRow("drawer pulse") << u"Ana\u001Bp\u0000\u0019\u00FARossi"_s;
        QTest::newRow("real-time drawer") << u"Ana\u0010\u0014\u0001\u0000\u0001Rossi"_s;
        QTest::newRow("line feed and delete") << u"Ana\nRossi\u007F"_s;
    }
    void controlBytesInATextNeverReachThePrinter()
    {
        QFETCH(QString, text);
        // Each control character becomes exactly one space, so the length, and with it the
        // wrapping and column positions, stays the same.
        QString spaced = text;
        for (QChar &c : spaced) {
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                c = u' ';
        }
        const QByteArray expected = EscPosGenerator::encode(spaced);
        const QByteArray plain = run(PrinterPaperSize::mm80, [&](EscPosGenerator &g) { g.text(spaced); });
        // The whole output has to match, commands included. The check after it makes sure that the
        // text is really there, since two empty results would match too.
        QCOMPARE(run(PrinterPaperSize::mm80, [&](EscPosGenerator &g) { g.text(text); }), plain);
        QVERIFY(plain.contains(expected));
        // Columns must replace control characters just as plain text does.
        const QByteArray row = run(PrinterPaperSize::mm80, [&](EscPosGenerator &g) {
            g.row({{12, text, {}}});
        });
        QCOMPARE(row, run(PrinterPaperSize::mm80, [&](EscPosGenerator &g) { g.row({{12, spaced, {}}}); }));
    }

    // The code table holds "€", "–", the curly quotes and the letters of
    // Windows-1252 at their bytes; any other character prints as its Latin
    // transliteration (a letter without its mark, another script's letters
    // in Latin), as nothing (a lone mark, a joiner), or as "?". The rest of
    // the text prints: one character never stops a document.
    void charactersTheTableLacks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");
        // The literal is split because a hex escape takes in every hex digit after it: "\x80"
        // followed by 5 in one literal would be read as a single, too large escape.
        QTest::newRow("euro") << u"Caf\u00E9 \u20AC5 men\u00FA"_s
                              << QByteArray("Caf\xE9 \x80"
                                            "5 men\xFA");
        QTest::newRow("en and em dash")
            << u"Mesa 4 \u2013 Terraza \u2014"_s << QByteArray("Mesa 4 \x96 Terraza \x97");
        // U+2019 is the exception among the quotes: it prints as an ASCII apostrophe, while U+2018
        // keeps its byte 0x91.
        QTest::newRow("curly quotes") << u"\u2018a\u2019 \u201Cb\u201D \u201Ec\u201C"_s
                                      << QByteArray("\x91"
                                                    "a' \x93"
                                                    "b\x94 \x84"
                                                    "c\x93");
        QTest::newRow("letters of the table above FF")
            << u"\u0160\u0161\u017D\u017E\u0152\u0153\u0178\u2026\u2122"_s
            << QByteArray("\x8A\x9A\x8E\x9E\x8C\x9C\x9F\x85\x99");
        QTest::newRow("letters without their marks")
            << u"Dvo\u0159\u00E1k \u0141\u00F3d\u017A \u0151 \uFB01"_s
            << QByteArray("Dvor\xE1k L\xF3"
                          "dz o fi");
        // Two characters, letter and combining mark, join into one byte: n with U+0303 gives F1.
        QTest::newRow("mark typed apart joins its letter") << u"Pin\u0303a Jose\u0301"_s
                                                           << QByteArray("Pi\xF1"
                                                                         "a Jos\xE9");
        QTest::newRow("mark without a letter form goes") << u"q\u0301x"_s << QByteArray("qx");
        QTest::newRow("greek") << u"\u03A3\u03BF\u03C5\u03B2\u03BB\u03AC\u03BA\u03B9 1"_s
                               << QByteArray("Soublaki 1");
        QTest::newRow("cyrillic") << u"\u0410\u043B\u0435\u043A\u0441\u0435\u0439 B"_s
                                  << QByteArray("Aleksej B");
        // Each ideograph becomes a syllable of its own, with a space between them but no second
        // one before "x2".
        QTest::newRow("cjk") << u"\u5BFF\u53F8 x2"_s << QByteArray("shou si x2");
        QTest::newRow("cjk without a transliteration") << u"\u5159 x2"_s << QByteArray("? x2");
        QTest::newRow("arabic with a direction mark")
            << u"\u0634\u0627\u064A\u200F 3"_s << QByteArray("shay 3");
        // An emoji is a surrogate pair in a QString, yet it must give one "?" and not two.
        QTest::newRow("emoji is one character") << u"Ana \U0001F600!"_s << QByteArray("Ana ?!");
        // Three people give three "?"; the joiners between them and the variation selector after
        // the heart print nothing.
        QTest::newRow("emoji sequence")
            << u"\U0001F468\u200D\U0001F469\u200D\U0001F467 \u2764\uFE0F"_s << QByteArray("??? ?");
        // The half pair is added as a QChar because C++ does not allow a surrogate as an escape in
        // a literal.
        QTest::newRow("lone surrogate") << u"a"_s + QChar(0xD800) + u"b"_s << QByteArray("a?b");
        // Byte 0x85 is the ellipsis in the table, so this control character must not go out under
        // its own code.
        QTest::newRow("control character 80-9F") << u"a\u0085b"_s << QByteArray("a b");
    }
    void charactersTheTableLacks()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        QCOMPARE(EscPosGenerator::encode(text).toHex(' '), expected.toHex(' '));
        const QByteArray printed = run(PrinterPaperSize::mm80, [&](EscPosGenerator &g) { g.text(text); });
        // The full comparison expects a single line feed, so every sample has to fit on one line
        // of 80 mm paper.
        QCOMPARE(printed.toHex(' '), (hex("1b240000 1c2e") + expected + '\n').toHex(' '));
        const QByteArray row = run(PrinterPaperSize::mm80, [&](EscPosGenerator &g) {
            g.row({{12, text, {}}});
        });
        QVERIFY2(row.contains(expected), row.toHex(' ').constData());
    }

    // A QR payload is data: a character outside ISO-8859-1 would give a code
    // that reads as another address, so it still stops the document.
    void qrPayloadKeepsItsBytes()
    {
        // The accented letter is in ISO-8859-1 and is stored as the single byte E9. The euro sign
        // is not, and although encode() has the byte 0x80 for it, the payload is refused.
        const QByteArray out = run(PrinterPaperSize::mm80,
            [](EscPosGenerator &g) { g.qrCode(u"https://a.test/?n=Jos\u00E9"_s, 4); });
        QVERIFY(out.contains(QByteArray("https://a.test/?n=Jos\xE9")));
        QVERIFY_THROWS_EXCEPTION(PrintBuildError, run(PrinterPaperSize::mm80, [](EscPosGenerator &g) {
            g.qrCode(u"https://a.test/?p=5\u20AC"_s, 4);
        }));
    }

    void folding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("business name, then upper-cased") << u"Caf\u00E9 \u00D1and\u00FA"_s << u"Cafe nandu"_s;
        QTest::newRow("diaeresis u is a capital U") << u"Ping\u00FCino"_s << u"PingUino"_s;
        QTest::newRow("opening marks go") << u"\u00BFQu\u00E9?"_s << u"Que?"_s;
        QTest::newRow("capitals give lower-case letters") << u"JAM\u00D3N"_s << u"JAMoN"_s;
        QTest::newRow("ordinals and exclamation") << u"\u00A11\u00BA 2\u00AA!"_s << u"1 2!"_s;
        QTest::newRow("other accents stay") << u"citt\u00E0 gar\u00E7on"_s << u"citt\u00E0 gar\u00E7on"_s;
    }
    void folding()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(prepareText(text), expected);
    }

    // Words are joined by single spaces whatever separated them: the comma and space before
    // "330ml" leave one. "Pizza Margherita" takes 16 of 18, and "grande" would bring it to 23.
    void wrapping_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("two segments")
            << u"Pizza Margherita grande"_s << 18 << QStringList {u"Pizza Margherita"_s, u"grande"_s};
        QTest::newRow("punctuation separates")
            << u"Coca-Cola, 330ml"_s << 18 << QStringList {u"Coca Cola 330ml"_s};
        // An empty text still gives one segment, an empty one, not an empty list.
        QTest::newRow("empty text") << QString() << 18 << QStringList {QString()};
        // A first word of exactly the full width is preceded by an empty segment, so a caller must
        // expect the first segment to be blank.
        QTest::newRow("word of the full width")
            << u"ABCDEFGHIJKLMNOPQR"_s << 18 << QStringList {QString(), u"ABCDEFGHIJKLMNOPQR"_s};
        // Unlike the generator's columns and lines, splitName() does not cut a long word: the 21
        // letters come back whole, wider than the limit.
        QTest::newRow("longer word stands alone")
            << u"ab ABCDEFGHIJKLMNOPQRSTU cd"_s << 18
            << QStringList {u"ab"_s, u"ABCDEFGHIJKLMNOPQRSTU"_s, u"cd"_s};
        QTest::newRow("accented letters stay in their word")
            << u"Caff\u00E8 pi\u00F9 Tiramis\u00F9"_s << 16
            << QStringList {u"Caff\u00E8 pi\u00F9"_s, u"Tiramis\u00F9"_s};
        QTest::newRow("letters without a byte print in Latin, in their word")
            << u"Caf\u0416 Bar \u0411\u043E\u0440\u0449!"_s << 18 << QStringList {u"CafZ Bar Bors"_s};
        // Widths are counted on the Latin form. "ukrainskij" fills all 10, and the two ideographs
        // count as two words of 7 characters together with their space.
        QTest::newRow("a transliteration wraps as its words")
            << u"\u0411\u043E\u0440\u0449 \u0443\u043A\u0440\u0430\u0438\u043D\u0441\u043A\u0438\u0439 \u5BFF\u53F8"_s
            << 10 << QStringList {u"Bors"_s, u"ukrainskij"_s, u"shou si"_s};
        QTest::newRow("a letter without a transliteration stays as ?")
            << u"Tofu \u5159\u5BFF\u53F8"_s << 18 << QStringList {u"Tofu ? shou si"_s};
        // Here the emoji only separates words, while encode() would print it as "?".
        QTest::newRow("a symbol without one separates, as punctuation does")
            << u"Pizza\U0001F355 ok"_s << 18 << QStringList {u"Pizza ok"_s};
        QTest::newRow("one-letter tail")
            << u"Hamburguesa doble y"_s << 18 << QStringList {u"Hamburguesa doble"_s, u"y"_s};
    }
    void wrapping()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QStringList, expected);
        QCOMPARE(splitName(text, width), expected);
    }

    // The expected names also fix the order, options of the local id ahead of those of the id. The
    // numbers are written as qint64 because a test value must have exactly the type of its column.
    void optionLookup_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("localId");
        QTest::addColumn<QStringList>("expected");
        const QString uuid = u"6f1c0e2a-1111-11ef-8000-000000000001"_s;
        QTest::newRow("local id, then id") << qint64(7) << uuid << QStringList {u"by local"_s, u"by id"_s};
        // No options are stored under id 0, so only the local id finds any.
        QTest::newRow("local id only") << qint64(0) << uuid << QStringList {u"by local"_s};
        QTest::newRow("zero uuid falls back to the id")
            << qint64(7) << u"00000000-0000-0000-0000-000000000000"_s << QStringList {u"by id"_s};
        QTest::newRow("no local id") << qint64(7) << QString() << QStringList {u"by id"_s};
    }
    void optionLookup()
    {
        QFETCH(qint64, id);
        QFETCH(QString, localId);
        QFETCH(QStringList, expected);
        // A QMap does not keep the order of insertion, so the order of the names does not come
        // from the two inserts below.
        QMap<ItemId, QList<PosOrderItem>> options;
        options.insert(ItemId(u"6f1c0e2a-1111-11ef-8000-000000000001"_s), {named(u"by local"_s)});
        options.insert(ItemId(qint64(7)), {named(u"by id"_s)});
        QStringList names;
        for (const PosOrderItem &option : getItemOptions(line(id, localId), options))
            names.append(option.name);
        QCOMPARE(names, expected);
    }

    // Amounts have two decimals and no thousands separator, percentages one decimal. The double
    // nearest to 2.005 lies slightly below it, so plain formatting would give -2.00; the expected
    // -2.01 needs rounding that allows for this. A value that rounds to zero must lose its minus
    // sign.
    void numbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("percent");
        QTest::addColumn<QString>("expected");
        QTest::newRow("amount") << 1234.5 << false << u"1234.50"_s;
        QTest::newRow("negative amount") << -2.005 << false << u"-2.01"_s;
        QTest::newRow("tiny negative") << -0.001 << false << u"0.00"_s;
        QTest::newRow("whole percent") << 21.0 << true << u"21.0"_s;
        QTest::newRow("fractional percent") << 10.5 << true << u"10.5"_s;
    }
    void numbers()
    {
        QFETCH(double, value);
        QFETCH(bool, percent);
        QFETCH(QString, expected);
        QCOMPARE(percent ? printPercent(value) : printAmount(value), expected);
    }
};

// The tests need no window system, so the main function creates only a core application. The moc
// output is included below because the Q_OBJECT class is declared in a source file, not a header.
QTEST_GUILESS_MAIN(TestEscPosGenerator)
#include "tst_esc_pos_generator.moc"
