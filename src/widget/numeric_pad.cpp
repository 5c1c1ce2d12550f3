/*
 * Builds a grid of twelve cells once and places the keys by hand on each resize, without a layout.
 * A cell's index in _keys gives its row and column, so a hidden dot keeps its slot as a null
 * pointer, and loops over _keys must check for it. Taps pass through the pad, which checks its own
 * disabled flag before it calls the owner's callbacks.
 */
#include "numeric_pad.h"

#include "numeric_pad_button.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {
constexpr int kColumns = 3;
constexpr int kRows = 4;
// Serves as the marker in the label list, the picture's name and the label that key() accepts.
const QString kBackspace = u"backspace"_s;
} // namespace

NumericPad::NumericPad(Options options, QWidget *parent)
    : QWidget(parent)
    , _options(std::move(options))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    const QStringList labels {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s, u"9"_s, u"."_s,
        u"0"_s, kBackspace};
    for (const QString &label : labels) {
        if (label == u"." && _options.hideDot) {
            // The null holds index 9, so "0" stays at index 10, in the middle of the last row.
            _keys.append(nullptr);
            continue;
        }
        NumericPadButton::Options key;
        key.disabled = _options.disabled;
        if (label == kBackspace) {
            key.icon = kBackspace;
            key.onTap = [this] {
                if (!_options.disabled && _options.onBackspace)
                    _options.onBackspace();
            };
        } else {
            key.text = label;
            key.onTap = [this, label] {
                if (!_options.disabled && _options.onKey)
                    _options.onKey(label);
            };
        }
        _keys.append(new NumericPadButton(std::move(key), this));
    }
}

void NumericPad::setDisabledFlag(bool disabled)
{
    _options.disabled = disabled;
    // Each button has its own copy of the flag for its look and its press, so both copies must
    // change together.
    for (NumericPadButton *key : std::as_const(_keys)) {
        if (key)
            key->setDisabledFlag(disabled);
    }
}

NumericPadButton *NumericPad::key(const QString &label) const
{
    for (NumericPadButton *key : _keys) {
        // The backspace key has no text, and that is how it is recognised here.
        if (key && (key->text() == label || (label == kBackspace && key->text().isEmpty())))
            return key;
    }
    return nullptr;
}

QSize NumericPad::sizeHint() const
{
    return {kMaxWidth, kMaxWidth * kRows / kColumns};
}

QSize NumericPad::minimumSizeHint() const
{
    // Keys of 48 pixels with their gaps: 184 wide and 252 high.
    return {3 * 48 + 2 * kGap, 4 * 48 + 3 * kGap};
}

void NumericPad::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeKeys();
}

void NumericPad::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}

void NumericPad::placeKeys()
{
    // Square keys as large as both the width (at most kMaxWidth) and the
    // height allow, the grid centred.
    const int width = qMin(this->width(), kMaxWidth);
    // In an area of 400 by 400, byWidth is (350 - 40) / 3 = 103 and byHeight is (400 - 60) / 4 =
    // 85. The side is then 85, the grid 295 by 400, left 52 and top 0.
    const int byWidth = (width - (kColumns - 1) * kGap) / kColumns;
    const int byHeight = (height() - (kRows - 1) * kGap) / kRows;
    // An area smaller than the gaps gives a negative size; the floor of 1 keeps the geometry
    // valid.
    const int side = qMax(1, qMin(byWidth, byHeight));
    const int gridWidth = kColumns * side + (kColumns - 1) * kGap;
    const int gridHeight = kRows * side + (kRows - 1) * kGap;
    const int left = (this->width() - gridWidth) / 2;
    const int top = (height() - gridHeight) / 2;
    for (int i = 0; i < _keys.size(); ++i) {
        if (!_keys[i])
            continue;
        const int row = i / kColumns;
        const int column = i % kColumns;
        _keys[i]->setGeometry(left + column * (side + kGap), top + row * (side + kGap), side, side);
    }
}

} // namespace quelby
