#pragma once

#include "helpers/clock.h"

#include <QDateTime>
#include <QTimer>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace quelby {

// The common part of the self-refreshing time cells of the orders list: it
// parses its date-time text when first shown, keeps a time difference and
// refreshes it every minute while it is under an hour, every hour while it is
// under a day, and not at all beyond. One timer at most runs at a time.
class OrderAgeCell : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMinute = 60;
    static constexpr int kHour = 3600;
    static constexpr int kLargeSize = 20;
    static constexpr int kSmallSize = 12;

    // The refresh period in seconds; none when the cell is not refreshed.
    std::optional<int> period() const { return _period; }
    bool isTimerActive() const { return _timer.isActive(); }
    // The difference in seconds (elapsed, or remaining for a countdown).
    qint64 difference() const { return _difference; }
    // What a timer tick does: recomputes and redraws (tests call it after
    // moving the clock).
    void tick();
    bool isStarted() const { return _started; }

    // The texts shared by the time cells.
    static QString hoursText();
    static QString minutesText();

protected:
    // `countdown`: the difference is the parsed time minus now, and the
    // hourly rule holds for whole hours either side of zero.
    OrderAgeCell(const Clock &clock, QString dateText, bool countdown, QWidget *parent);

    // Redraws from the state.
    virtual void rebuild() = 0;

    const QDateTime &time() const { return _time; }
    qint64 wholeDays() const { return _difference / 86400; }
    qint64 wholeHours() const { return _difference / 3600; }
    qint64 wholeMinutes() const { return _difference / 60; }

    QLabel *addLine();
    static void styleLine(QLabel *label, bool large, const QColor &color);

    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

    QVBoxLayout *_column;

private:
    void start();
    void recompute();
    void startTimer(int seconds);

    const Clock &_clock;
    QString _dateText;
    bool _countdown;
    bool _started = false;
    QDateTime _time;
    qint64 _difference = 0;
    std::optional<int> _period;
    QTimer _timer;
};

} // namespace quelby
