#include "lock_status.h"

#include "assets.h"
#include "theme.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {
constexpr int kIcon = 24;

// Stands beside the lock until the order bar's countdown exists.
QWidget *countdownPlaceholder(const QString &, bool)
{
    auto *placeholder = new QWidget;
    placeholder->setObjectName(u"lockTimePlaceholder"_s);
    placeholder->setFixedSize(0, 0);
    return placeholder;
}
} // namespace

LockStatus::LockStatus(Source source, CountdownFactory countdown, QWidget *parent)
    : QToolButton(parent)
    , _source(std::move(source))
    , _makeCountdown(countdown ? std::move(countdown) : CountdownFactory(countdownPlaceholder))
    , _row(new QHBoxLayout(this))
    , _picture(Theme::plainLabel(this))
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(u"QToolButton { border: none; }"_s);
    _row->setContentsMargins(8, 0, 8, 0);
    _row->setSpacing(6);
    _row->addWidget(_picture);
    // The lock and its countdown stand at the left of any room kept.
    _row->addStretch();
    _picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    refresh();
}

QSize LockStatus::sizeHint() const
{
    QSize hint = _row->sizeHint().expandedTo(QSize(48, 48));
    if (_countdownRoom > 0) {
        const QMargins margins = _row->contentsMargins();
        hint.setWidth(
            qMax(hint.width(), margins.left() + kIcon + _row->spacing() + _countdownRoom + margins.right()));
    }
    return hint;
}

void LockStatus::setCountdownRoom(int width)
{
    if (width == _countdownRoom)
        return;
    _countdownRoom = width;
    updateGeometry();
}

void LockStatus::refresh()
{
    const LockValues values = _source ? _source() : LockValues {};
    QColor tint;
    if (values.isLocked) {
        _icon = u"lock"_s;
        tint = Theme::red;
    } else if (!values.orderLock) {
        _icon = u"lock_open"_s;
        tint = Theme::grey;
    } else {
        _icon = u"edit"_s;
    }
    _picture->setPixmap(Assets::pixmap(_icon, QSize(kIcon, kIcon), devicePixelRatioF(), tint));

    // Keyed by the lock's end time: a renewed lock starts a new countdown.
    const std::optional<QString> time
        = values.orderLock ? std::optional<QString>(values.orderLock->time) : std::nullopt;
    if (time == _countdownTime && values.isLocked == _countdownLocked && (_countdown || !time))
        return;
    if (_countdown)
        delete _countdown.data();
    _countdownTime = time;
    _countdownLocked = values.isLocked;
    if (time) {
        _countdown = _makeCountdown(*time, values.isLocked);
        if (_countdown) {
            _countdown->setAttribute(Qt::WA_TransparentForMouseEvents);
            _row->insertWidget(1, _countdown);
            // Laid out now: with the room kept for it the indicator keeps
            // its size, so no resize would place the countdown later.
            _row->activate();
        }
    }
    updateGeometry();
}

} // namespace quelby
