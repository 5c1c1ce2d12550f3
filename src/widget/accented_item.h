#pragma once

#include <QWidget>

namespace quelby {

// Frames its content in a pale green box with a dark teal outline.
class AccentedItem : public QWidget
{
    Q_OBJECT
public:
    explicit AccentedItem(QWidget *content, QWidget *parent = nullptr);
};

} // namespace quelby
