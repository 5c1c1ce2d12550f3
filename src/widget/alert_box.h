#pragma once

#include "rounded_box.h"

class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;

namespace quelby {

// The box of the small dialogs: content in a column with 24 pixels around
// it, and a row of actions under it.
class AlertBox : public RoundedBox
{
    Q_OBJECT
public:
    enum class Actions { spread, end, center };

    explicit AlertBox(const QColor &fill, qreal radius = 4, QWidget *parent = nullptr);

    void addContent(QWidget *widget, Qt::Alignment alignment = {});
    void addContentSpacing(int space);
    void setActions(const QList<QWidget *> &actions, Actions arrangement, int spacing = 8);

private:
    QVBoxLayout *_content;
    QHBoxLayout *_actions;
};

} // namespace quelby
