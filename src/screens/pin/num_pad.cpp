#include "screens/pin/num_pad.h"

#include "screens/pin/num_pad_button.h"
#include "widget/wide_watcher.h"

#include <QEvent>

using namespace Qt::StringLiterals;

namespace quelby {

NumPad::NumPad(std::function<void(const QString &)> onDigit, std::function<void()> onBackspace,
    std::function<void()> onClear, QWidget *parent)
    : QWidget(parent)
    , _onDigit(std::move(onDigit))
{
    const auto digitKey = [this](int digit) {
        const QString text = QString::number(digit);
        std::function<void()> action;
        if (_onDigit)
            action = [this, text] { _onDigit(text); };
        return new NumPadButton(text, {}, _large, std::move(action), this);
    };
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
    installEventFilter(this);
    trackWindow();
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

int NumPad::keyWidth(int width)
{
    return qMax(0, (width - (kColumns - 1) * kGap) / kColumns);
}

int NumPad::heightForWidth(int width) const
{
    return kRows * NumPadButton::heightFor(keyWidth(width), _large) + (kRows - 1) * kGap;
}

QSize NumPad::sizeHint() const
{
    const int width = 280;
    return {width, heightForWidth(width)};
}

void NumPad::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (window() == this)
        updateLarge();
    placeKeys();
}

void NumPad::placeKeys()
{
    const int w = keyWidth(width());
    const int h = NumPadButton::heightFor(w, _large);
    // The gaps take what the equal shares leave over.
    const int gapX = kColumns > 1 ? (width() - kColumns * w) / (kColumns - 1) : 0;
    for (int i = 0; i < _keys.size(); ++i) {
        const int row = i / kColumns;
        const int column = i % kColumns;
        _keys.at(i)->setGeometry(column * (w + gapX), row * (h + kGap), w, h);
    }
}

void NumPad::trackWindow()
{
    QWidget *window = this->window();
    if (window == _window)
        return;
    if (_window && _window != this)
        _window->removeEventFilter(this);
    _window = window;
    if (_window != this)
        _window->installEventFilter(this);
}

void NumPad::updateLarge()
{
    const bool large = largeKeysFor(window()->size());
    if (large == _large)
        return;
    _large = large;
    for (NumPadButton *k : std::as_const(_keys))
        k->setLarge(large);
    updateGeometry();
    placeKeys();
}

bool NumPad::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Show:
        if (watched == this) {
            trackWindow();
            updateLarge();
        }
        break;
    case QEvent::Resize:
        if (watched == _window && _window != this)
            updateLarge();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quelby
