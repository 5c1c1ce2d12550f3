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
    _picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    refresh();
}

QSize LockStatus::sizeHint() const
{
    return _row->sizeHint().expandedTo(QSize(48, 48));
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
            _row->addWidget(_countdown);
        }
    }
    updateGeometry();
}

} // namespace quelby
