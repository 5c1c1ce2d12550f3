/*
 * Supplies the application's look: a style sheet and base font installed by apply(), and helpers
 * that make fonts, labels, tool tips and colours. Controls reach the sheet through dynamic
 * properties, which setStyleProperty() changes and then has matched again. A label from label()
 * passes through plainLabel() for its text format, font() for a cached font and setLabelColor()
 * for its palette. The cache in font() is shared by its callers and empties itself when the
 * application font changes.
 */
#include "theme.h"

#include "assets.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QStyle>
#include <QStyleFactory>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace quelby {

void Theme::apply(QApplication &app)
{
    Assets::ensureRegistered(); // the sheet names pictures
    app.setStyle(QStyleFactory::create(u"Fusion"_s));
    QFont base = app.font();
    base.setPixelSize(14);
    // font() starts from this font and replaces its size and weight, so the family and other
    // attributes set here carry over to the fonts it makes.
    app.setFont(base);
    app.setStyleSheet(styleSheet());
}

// The sheet writes its colours as literals that repeat constants of the header, for example
// #ED4321 for red and #2C5C5D for main, so a changed constant must be changed here too. The narrow
// variants add [wide="false"] to a selector, which makes them more specific than the base rule
// they override.
QString Theme::styleSheet()
{
    // Selectors name the properties the controls set: formField on the form
    // fields and choosers, wide for the window class, error while a field
    // shows a validation error, loginField on the sign-in fields.
    return uR"(
quelby--Navigator { background: #F2F0F0; }

QLineEdit[formField="true"], QPlainTextEdit[formField="true"], QComboBox[formField="true"] {
    background: white; color: #343837; border: 1px solid #ADADAD; border-radius: 3px;
    padding: 0 14px; font-size: 18px; selection-background-color: #A2E2D0; selection-color: #343837;
}
QLineEdit[formField="true"][wide="false"], QPlainTextEdit[formField="true"][wide="false"],
QComboBox[formField="true"][wide="false"] { border-radius: 5px; padding: 0 12px; font-size: 15px; }
QLineEdit[formField="true"], QComboBox[formField="true"] { min-height: 46px; }
QPlainTextEdit[formField="true"] { padding: 6px 14px; }
QPlainTextEdit[formField="true"][wide="false"] { padding: 6px 12px; }
QPlainTextEdit[formField="true"][padded="true"] { padding: 14px 14px; }
QPlainTextEdit[formField="true"][padded="true"][wide="false"] { padding: 14px 12px; }
QLineEdit[formField="true"][pickerField="true"] {
    border-radius: 5px; padding: 0 16px; font-size: 14px; color: black; min-height: 48px;
}
QLineEdit[formField="true"]:focus, QPlainTextEdit[formField="true"]:focus,
QComboBox[formField="true"]:focus, QComboBox[formField="true"]:on { border-color: #2C5C5D; }
QLineEdit[formField="true"][error="true"], QPlainTextEdit[formField="true"][error="true"],
QComboBox[formField="true"][error="true"] { border-color: #ED4321; }
QLineEdit[formField="true"]:read-only { color: #555B59; }
QLineEdit[formField="true"][pickerField="true"]:read-only { color: black; }
QComboBox[formField="true"]:disabled { color: #ADADAD; }
QComboBox[formField="true"]::drop-down { border: none; width: 32px; }
QComboBox[formField="true"]::down-arrow { image: url(:/assets/dropdown.svg); width: 14px; height: 14px; }
QComboBox[formField="true"][whiteOutline="true"] { border-color: white; }
QComboBox[formField="true"][whiteOutline="true"]:focus { border-color: #2C5C5D; }
QComboBox[formField="true"][darkChooser="true"] {
    background: transparent; color: white; border: none; font-size: 16px; padding: 0 8px;
}
QComboBox[formField="true"][darkChooser="true"]::down-arrow { image: url(:/assets/dropdown_light.svg); }
QComboBox QAbstractItemView {
    background: white; color: #343837; border: 1px solid #ADADAD; outline: none;
    selection-background-color: #E3F9F2; selection-color: #343837;
}

QLineEdit[loginField="true"] {
    background: white; color: #343837; border: 1px solid white; border-radius: 5px;
    padding: 0 14px; min-height: 48px; font-size: 18px;
}
QLineEdit[loginField="true"][wide="false"] { font-size: 15px; padding: 0 12px; }
QLineEdit[loginField="true"]:focus { border-color: #2C5C5D; }
QLineEdit[loginField="true"][error="true"] { border-color: #ED4321; }

QScrollBar:horizontal { background: #F2F0F0; height: 8px; margin: 0; }
QScrollBar::handle:horizontal { background: #ADADAD; border-radius: 4px; min-width: 30px; }
QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }
QScrollBar::handle:vertical { background: #ADADAD; border-radius: 4px; min-height: 30px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }

QCalendarWidget QWidget#qt_calendar_navigationbar { background: #2C5C5D; }
QCalendarWidget QToolButton { color: white; background: transparent; font-size: 16px; }
QCalendarWidget QAbstractItemView:enabled {
    color: #343837; background: white; selection-background-color: #2C5C5D; selection-color: white;
}
QCalendarWidget QAbstractItemView:disabled { color: #ADADAD; }
QTimeEdit[pickerTime="true"] {
    font-size: 40px; color: #2C5C5D; background: white; border: 1px solid #ADADAD;
    border-radius: 5px; padding: 4px 12px;
}
QTimeEdit[pickerTime="true"]:focus { border-color: #2C5C5D; }
QTimeEdit[pickerTime="true"]::up-button, QTimeEdit[pickerTime="true"]::down-button { width: 44px; }

QMenu { background: white; color: #343837; border: 1px solid #ADADAD; padding: 4px 0; }
QMenu::item { padding: 8px 20px; min-width: 150px; }
QMenu::item:selected { background: #E3F9F2; }
QMenu::item:disabled { color: #ADADAD; }
QMenu::separator { height: 1px; background: #E3F9F2; margin: 4px 0; }
QToolTip { background: #343837; color: white; border: none; padding: 4px; }
)"_s;
}

QColor Theme::withOpacity(QColor color, qreal opacity)
{
    // Scales the alpha the colour already has: at opacity 0.5 an opaque colour ends at 0.5 and one
    // already at 0.5 ends at 0.25. The parameter is a copy, so the shared constants stay as they
    // are.
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

QFont Theme::font(int pixelSize, QFont::Weight weight)
{
    // Each size and weight is made once and then shared: a font made anew
    // looks its glyphs up again on its first use, and rows that measure their
    // texts ask for their fonts hundreds of times.
    static QFont base;
    // Keyed by pixel size and weight. No lock guards these statics, so calls must stay on one
    // thread.
    static QHash<std::pair<int, int>, QFont> made;
    const QFont application = QApplication::font();
    // Comparing fonts with == leaves out the resolve mask, which records the attributes that were
    // set explicitly and is inherited by copies, so it is compared separately. Without the clear,
    // fonts made from the old application font would still be handed out.
    if (!(application == base) || application.resolveMask() != base.resolveMask()) {
        base = application;
        made.clear();
    }
    const std::pair<int, int> key {pixelSize, static_cast<int>(weight)};
    const auto it = made.constFind(key);
    if (it != made.cend())
        return *it;
    QFont font = application;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    // The stored font and the returned one share their data until one is modified, so a caller may
    // change its copy without altering the cache.
    made.insert(key, font);
    return font;
}

QFont Theme::fitted(QFont font, const QString &text, int room, int smallest)
{
    // Measured as the label is drawn: a text whose rounded advance just
    // fitted the room was still cut with an ellipsis ("Ord…" for "Orders").
    const auto cut = [&text, room](const QFont &f) {
        // elidedText() returns the text unchanged when it fits, so any difference means it was
        // cut.
        return QFontMetrics(f).elidedText(text, Qt::ElideRight, room) != text;
    };
    // With a font of 18 and a smallest of 14, the sizes 18 to 15 are measured and 14 is returned
    // unmeasured, so the result may still be too wide. A font sized in points reports a pixel size
    // of -1 and comes back unchanged for any positive smallest size.
    while (font.pixelSize() > smallest && cut(font))
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

QLabel *Theme::plainLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel *Theme::plainLabel(const QString &text, QWidget *parent)
{
    QLabel *label = plainLabel(parent);
    label->setText(text);
    return label;
}

void Theme::setPlainToolTip(QWidget *widget, const QString &text)
{
    constexpr qsizetype kMaxTip = 500;
    // Cut before the conversion, so the limit counts characters of the text and cannot split a tag
    // or an escaped character.
    const QString shown = shortText(text, kMaxTip);
    // An empty text bypasses the conversion, which would wrap it in paragraph tags and leave a
    // tool tip that is not empty.
    widget->setToolTip(shown.isEmpty() ? QString() : Qt::convertFromPlainText(shown, Qt::WhiteSpaceNormal));
}

void Theme::setElidedText(QLabel *label, const QString &text, int room)
{
    // The cut is made once with the label's current font. Set the font before calling this, and
    // call it again with the full text when the room changes.
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, room));
}

QString Theme::shortText(const QString &text, qsizetype max)
{
    // The ellipsis comes on top of the limit: with a max of 5, "Terrace" becomes "Terra…", six
    // characters, while a text of exactly 5 is returned whole.
    return text.size() > max ? text.left(max) + u'\u2026' : text;
}

QLabel *Theme::label(
    const QString &text, int pixelSize, const QColor &color, QFont::Weight weight, QWidget *parent)
{
    QLabel *label = plainLabel(text, parent);
    label->setFont(font(pixelSize, weight));
    setLabelColor(label, color);
    return label;
}

void Theme::setLabelColor(QLabel *label, const QColor &color)
{
    // Which role a label draws its text in follows from its background role, which it can inherit
    // from its parent. Setting all three keeps the colour the same wherever the label is placed.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color); // inside buttons labels draw in this role
    label->setPalette(palette);
}

void Theme::setStyleProperty(QWidget *widget, const char *name, const QVariant &value)
{
    // Skips the costly re-polish when nothing changes. A property not set before is an invalid
    // variant, which differs from false, so a first false is still stored and selectors such as
    // [wide="false"] can match.
    if (widget->property(name) == value)
        return;
    widget->setProperty(name, value);
    // Changing a property does not make Qt match the sheet's selectors again; unpolishing and
    // polishing does. The new value must be set before this point.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace quelby
