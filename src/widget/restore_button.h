#pragma once

#include <QWidget>

#include <functional>

namespace quelby {

// The password-restore link of the sign-in form.
class RestoreButton : public QWidget
{
    Q_OBJECT
public:
    explicit RestoreButton(std::function<void()> action, QWidget *parent = nullptr);

    QWidget *link() const { return _link; }

private:
    QWidget *_link;
};

} // namespace quelby
