/*
 * A button that shows the history's chosen day and lets the user pick another. The text is
 * computed afresh from the provider's day and the clock when the provider, the wide or narrow
 * layout, or the language changes. A pick goes to the provider through setDay, and the text
 * follows from there.
 */
#include "screens/history/history_period.h"

#include "helpers/clock.h"
#include "providers/history_provider.h"
#include "widget/assets.h"
#include "widget/date_picker_popup.h"
#include "widget/follow_language.h"
#include "widget/theme.h"
#include "widget/wide_watcher.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace quelby {

HistoryPeriod::HistoryPeriod(HistoryProvider &history, const Clock &clock, QWidget *parent)
    : QPushButton(parent)
    , _history(history)
    , _clock(clock)
    , _wide(new WideWatcher(this))
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(48);
    // The arrow after the text.
    setLayoutDirection(Qt::RightToLeft);
    setIcon(Assets::icon(u"dropdown_light"_s, QSize(20, 20)));
    setIconSize(QSize(20, 20));
    setStyleSheet(u"QPushButton { color: white; border: none; padding: 0 8px; }"_s);
    connect(this, &QPushButton::clicked, this, [this] { openPicker(); });
    connect(&history, &HistoryProvider::changed, this, &HistoryPeriod::refresh);
    connect(_wide, &WideWatcher::wideChanged, this, &HistoryPeriod::refresh);
    followLanguage(this, [this] { refresh(); });
}

QString HistoryPeriod::dayText(const QDate &day, const QDate &today)
{
    const QString pattern = u"yyyy-MM-dd"_s;
    if (day.toString(pattern) == today.toString(pattern))
        return tr("Today");
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(day, u"MMM d, yyyy"_s);
}

void HistoryPeriod::refresh()
{
    const bool wide = _wide->wide();
    setFont(Theme::font(wide ? 18 : 15, wide ? QFont::Light : QFont::Normal));
    setText(dayText(_history.day().date(), _clock.now().date()));
}

DatePickerPopup *HistoryPeriod::openPicker()
{
    const QDate today = _clock.now().date();
    // The picker's callback may come after the button is gone, so it holds a guarded pointer and
    // checks it first.
    QPointer<HistoryPeriod> self(this);
    _picker = new DatePickerPopup(
        _history.day().date(), QDate(today.year() - 1, 1, 1), today,
        [self](QDate picked) {
            if (!self)
                return;
            // The day is handed over as its midnight, local time. The extra refresh updates the
            // text without relying on the changed signal.
            self->_history.setDay(QDateTime(picked, QTime(0, 0)));
            self->refresh();
        },
        this);
    _picker->showUnder(this);
    // picker() gives the latest picker and turns null once that picker is deleted.
    return _picker;
}

} // namespace quelby
