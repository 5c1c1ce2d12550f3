#pragma once

#include <QWidget>

namespace quelby {

// Stands in the notifications panel until the notification list exists: the
// panel's header with its close button over the empty-list state.
class NotificationsListPlaceholder : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 350;

    explicit NotificationsListPlaceholder(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quelby
