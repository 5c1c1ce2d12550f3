#pragma once

#include "widget/rounded_box.h"

class QLabel;

namespace quelby {

// A comment on a white box with an information sign at its top right,
// bordered in the given colour (white when none); the text wraps whole.
class OrderComment : public RoundedBox
{
    Q_OBJECT
public:
    explicit OrderComment(const QString &text, const QColor &border = QColor(), QWidget *parent = nullptr);
    QString text() const;

private:
    QLabel *_text;
};

} // namespace quelby
