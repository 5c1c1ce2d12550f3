#pragma once

#include <QByteArray>
#include <QString>

namespace quelby::standin {

// A readable picture of an ESC/POS document as a receipt printer would put it
// on paper `charsPerLine` characters wide (32 for 58 mm, 48 for 80 mm):
// text at its columns, double width as spaced letters, style marks at the
// right of each line ("B" bold, "R" reverse, "U" underline, "2w" double width,
// "2h" double height), and the cut, the drawer pulse, QR codes (with their
// payload) and barcodes (with their digits) marked on lines of their own.
// Bytes above 7F are shown as a printer shows them: in PC437, its table at
// power-on and after ESC @, unless ESC t selects Windows-1252 (16); another
// table shows them as "?". Commands it does not know are shown as "[?? xx]".
QString renderEscPos(const QByteArray &document, int charsPerLine = 48);

} // namespace quelby::standin
