#pragma once

#include <QToolButton>

namespace quelby {

class CountBadge;
class ProviderTree;

// The bell of the bars: opens the notifications panel; a red badge over its
// top-right corner counts the current waiter's unread notifications.
class NotificationBox : public QToolButton
{
    Q_OBJECT
public:
    static constexpr int kHeight = 56;

    explicit NotificationBox(ProviderTree &providers, QWidget *parent = nullptr);

    // The badge; hidden while the count is 0.
    CountBadge *badge() const { return _badge; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void placeBadge();

    ProviderTree &_providers;
    CountBadge *_badge;
};

} // namespace quelby
