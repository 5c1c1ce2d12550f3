#pragma once

#include "rounded_box.h"

#include <functional>

class QLabel;
class QToolButton;

namespace quelby {

// The title bar of form dialogs: pale green, 70 high, the title centred on
// at most two lines and, when given a close action, a close button.
class FormDialogHeader : public RoundedBox
{
    Q_OBJECT
public:
    static constexpr int kHeight = 70;

    FormDialogHeader(
        const QString &title, int width, std::function<void()> close = {}, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return _title; }
    QToolButton *closeButton() const { return _close; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int _width;
    QLabel *_title;
    QToolButton *_close = nullptr;
};

} // namespace quelby
