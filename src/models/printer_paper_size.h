#pragma once

#include <QtGlobal>

namespace quelby {

// Paper width of a receipt printer.
enum class PrinterPaperSize { mm58, mm80 };

// Stored as code 1 (58 mm) or 2 (80 mm); any code but 1 reads as 80 mm.
struct PrinterPaperSizeConverter
{
    static PrinterPaperSize fromJson(qint64 code)
    {
        return code == 1 ? PrinterPaperSize::mm58 : PrinterPaperSize::mm80;
    }
    static qint64 toJson(PrinterPaperSize size) { return size == PrinterPaperSize::mm58 ? 1 : 2; }
};

} // namespace quelby
