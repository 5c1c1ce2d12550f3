#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QApplication;
class QLabel;
class QWidget;

namespace quelby {

// The application's colours and its one style sheet. Controls that paint
// themselves take their colours from here; fields, choosers, menus and scroll
// bars are styled by the sheet through the properties it names.
class Theme
{
public:
    static inline const QColor red {0xED, 0x43, 0x21};
    static inline const QColor redLight {0xF9, 0x6C, 0x59};
    static inline const QColor payRedDisabled {0xD3, 0xBF, 0xBD};
    static inline const QColor main {0x2C, 0x5C, 0x5D}; // dark teal
    static inline const QColor mainLight {0x6D, 0x9E, 0x91};
    static inline const QColor lightGreen {0xA2, 0xE2, 0xD0};
    static inline const QColor paleGreen {0xE3, 0xF9, 0xF2};
    static inline const QColor greenBorder {0x84, 0xAA, 0x9F};
    static inline const QColor grey {0xAD, 0xAD, 0xAD};
    static inline const QColor darkGrey {0x55, 0x5B, 0x59};
    static inline const QColor text {0x34, 0x38, 0x37};
    static inline const QColor navy {0x1B, 0x34, 0x41};
    static inline const QColor background {0xF2, 0xF0, 0xF0};
    static inline const QColor violet {0x66, 0x4C, 0xFB};
    static inline const QColor yellow {0xF9, 0xC8, 0x4E};
    static inline const QColor amber {0xFF, 0xAD, 0x00};
    static inline const QColor brown {0x3C, 0x32, 0x32};
    static inline const QColor courierText {0x1F, 0x35, 0x3A};
    static inline const QColor courierGreen {0x2F, 0x61, 0x5B};
    static inline const QColor courierRed {0xDC, 0x33, 0x24};
    static inline const QColor courierGrey {0xF4, 0xF0, 0xF8};
    static inline const QColor courierGreyText {0x5D, 0x5D, 0x5D};

    // Fusion with the application's style sheet and base font.
    static void apply(QApplication &app);
    static QString styleSheet();

    static QColor withOpacity(QColor color, qreal opacity);
    // A font of the given pixel size and weight in the application's family.
    static QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);
    // The font made a pixel smaller at a time, down to `smallest`, until the
    // text fits the room: a text a little too long is drawn smaller before
    // it is cut.
    static QFont fitted(QFont font, const QString &text, int room, int smallest);
    // Every label the program makes draws its text as it is: a name from the
    // server or typed at the till that starts with a tag must never become
    // HTML (an <img> would load a local file or a picture of any size). A
    // label that needs markup for a fixed text of the program sets it itself
    // and escapes whatever it puts inside.
    static QLabel *plainLabel(QWidget *parent = nullptr);
    static QLabel *plainLabel(const QString &text, QWidget *parent = nullptr);
    // A tool tip that shows the text as it is (a tool tip that looks like
    // markup is drawn as HTML otherwise), cut to a size a tip can show.
    static void setPlainToolTip(QWidget *widget, const QString &text);
    // Shows a text from outside on one line of the label's font, cut with an
    // ellipsis past `room` pixels: a name of any length keeps its row's size.
    static void setElidedText(QLabel *label, const QString &text, int room);
    // The text cut after `max` characters, with an ellipsis: a name or a
    // comment from outside, however long, is shown in a bounded space. The
    // default keeps whole every text the forms let staff type.
    static constexpr qsizetype kLongestShown = 500;
    static QString shortText(const QString &text, qsizetype max = kLongestShown);
    // A plain label drawn in one colour, size and weight.
    static QLabel *label(const QString &text, int pixelSize, const QColor &color,
        QFont::Weight weight = QFont::Normal, QWidget *parent = nullptr);
    static void setLabelColor(QLabel *label, const QColor &color);
    // Sets a property that the style sheet selects on and re-applies the sheet.
    static void setStyleProperty(QWidget *widget, const char *name, const QVariant &value);
};

} // namespace quelby
