#pragma once

#include "helpers/clock.h"

#include <QDateTime>
#include <QTimer>
#include <QWidget>

class QLabel;

namespace quelby {

// When a line was sent to the kitchen ("HH:mm"), red with a warning sign
// once it has run longer than the restaurant's limit. While the line runs and
// is not yet late it checks again every minute, whatever the limit.
class OrderItemTime : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 60'000;
    static inline const QColor kRunning {0x34, 0x38, 0x37};
    static inline const QColor kEnded {0x55, 0x5B, 0x59};

    OrderItemTime(const Clock &clock, QString startDate, QString endDate, qint64 limitMinutes,
        QWidget *parent = nullptr);

    QString text() const;
    QColor color() const;
    bool isOverdue() const { return _overdue; }
    bool isTimerActive() const { return _timer.isActive(); }
    // What a timer tick does (tests call it after moving the clock).
    void tick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void start();
    void compute();

    const Clock &_clock;
    QString _startDate;
    QString _endDate;
    qint64 _limit;
    std::optional<QDateTime> _created;
    qint64 _elapsed = 0;
    bool _overdue = false;
    QTimer _timer;
    QLabel *_sign;
    QLabel *_time;
};

} // namespace quelby
