/*
 * Builds the twelve keys and positions them by hand, with no layout object. Key size and vertical
 * gap follow from two flags, _large and _compact: gap(), keyWidth() and heightForWidth() derive
 * their numbers from them, and placeKeys() applies these to the keys. A change of window size, of
 * compactness or of the pad's own size therefore has to end in placeKeys(), or the keys would keep
 * their old places.
 */
#include "screens/pin/num_pad.h"

#include "screens/pin/num_pad_button.h"
#include "widget/wide_watcher.h"

using namespace Qt::StringLiterals;

namespace quelby {

NumPad::NumPad(std::function<void(const QString &)> onDigit, std::function<void()> onBackspace,
    std::function<void()> onClear, QWidget *parent)
    : QWidget(parent)
    , _onDigit(std::move(onDigit))
    , _window(new WideWatcher(this))
{
    // Without an onDigit callback the action stays empty, so the key is built without one instead
    // of calling an empty std::function.
    const auto digitKey = [this](int digit) {
        const QString text = QString::number(digit);
        std::function<void()> action;
        if (_onDigit)
            action = [this, text] { _onDigit(text); };
        return new NumPadButton(text, {}, _large, std::move(action), this);
    };
    // The order of appending is the order on screen: placeKeys() derives row and column from the
    // index, so index 11, the backspace key, lands in row 3, column 2.
    for (int digit = 1; digit <= 9; ++digit)
        _keys.append(digitKey(digit));
    // "Clear" reads the same in every language.
    _keys.append(new NumPadButton(u"Clear"_s, {}, _large, std::move(onClear), this));
    _keys.append(digitKey(0));
    _keys.append(new NumPadButton({}, u"backspace"_s, _large, std::move(onBackspace), this));

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(_window, &WideWatcher::windowSizeChanged, this, &NumPad::updateLarge);
    updateLarge();
}

bool NumPad::largeKeysFor(QSize window)
{
    return WideWatcher::isWideWidth(window.width()) ? window.height() > 760 : window.height() > 790;
}

NumPadButton *NumPad::key(const QString &label) const
{
    for (NumPadButton *k : _keys) {
        if (k->label() == label || (k->label().isEmpty() && k->iconName() == label))
            return k;
    }
    return nullptr;
}

int NumPad::gap() const
{
    // Small keys outside a dialog: the window is short.
    return _large || _compact ? kGap : kShortGap;
}

int NumPad::keyWidth(int width) const
{
    // At 280 wide with the short gap: (280 - 2 * 12) / 3 = 85. The lower bound of 0 covers a pad
    // narrower than its gaps.
    return qMax(0, (width - (kColumns - 1) * gap()) / kColumns);
}

int NumPad::heightForWidth(int width) const
{
    // A compact pad 280 wide has keys 77 by 58 and gaps of 24, so it needs 4 * 58 + 3 * 24 = 304.
    return kRows * NumPadButton::heightFor(keyWidth(width), _large) + (kRows - 1) * gap();
}

QSize NumPad::sizeHint() const
{
    const int width = 280;
    return {width, heightForWidth(width)};
}

void NumPad::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeKeys();
}

void NumPad::placeKeys()
{
    // Integer division can leave pixels over: at 281 wide with the short gap the keys are 85 wide
    // and gapX becomes 13, which puts the columns at 0, 98 and 196 and ends the last one exactly
    // at 281.
    const int w = keyWidth(width());
    const int h = NumPadButton::heightFor(w, _large);
    // The gaps take what the equal shares leave over.
    const int gapX = kColumns > 1 ? (width() - kColumns * w) / (kColumns - 1) : 0;
    for (int i = 0; i < _keys.size(); ++i) {
        const int row = i / kColumns;
        const int column = i % kColumns;
        _keys.at(i)->setGeometry(column * (w + gapX), row * (h + gap()), w, h);
    }
}

void NumPad::setCompact(bool compact)
{
    _compact = compact;
    // updateLarge() returns early when the key size stays the same, but gap() also depends on
    // _compact, so the geometry is refreshed here in either case.
    updateLarge();
    updateGeometry();
    placeKeys();
}

void NumPad::updateLarge()
{
    const bool large = !_compact && largeKeysFor(window()->size());
    if (large == _large)
        return;
    _large = large;
    for (NumPadButton *k : std::as_const(_keys))
        k->setLarge(large);
    updateGeometry();
    placeKeys();
}

} // namespace quelby
