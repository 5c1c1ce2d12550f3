#pragma once

#include <QLabel>

class QTimer;

namespace quelby {

class Clock;

// The live clock of the shift forms: the local date and time as
// "d MMM yyyy HH:mm:ss" in bold, refreshed every second while it is shown.
class CurrentTime : public QLabel
{
    Q_OBJECT
public:
    static constexpr int kTickMs = 1000;

    explicit CurrentTime(const Clock &clock, QWidget *parent = nullptr);

    // Formats the clock's present time again.
    void refresh();
    bool isTicking() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    const Clock &_clock;
    QTimer *_timer;
};

} // namespace quelby
