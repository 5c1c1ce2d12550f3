#pragma once

#include "rounded_box.h"

#include <QPointer>

#include <functional>

namespace quelby {

class FormDialogHeader;

// A dialog box made of FormDialogHeader over its content on white: the box
// of the form, prompt and blocking dialogs.
class HeaderDialogBox : public RoundedBox
{
    Q_OBJECT
public:
    HeaderDialogBox(const QString &title, int width, std::function<void()> close, const QColor &fill,
        qreal radius, QWidget *parent = nullptr);

    void setContent(QWidget *content);
    // Gives the content back (unparented) so another frame can hold it.
    QWidget *takeContent();
    // Sizes the box for the window: min(width, W - 50) wide, the content that
    // high.
    void fit(QSize window, int contentHeight);
    QSize contentSize() const;
    FormDialogHeader *header() const { return _header; }

private:
    int _width;
    FormDialogHeader *_header;
    QWidget *_contentBox;
    QPointer<QWidget> _content;
};

} // namespace quelby
