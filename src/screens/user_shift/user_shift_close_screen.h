#pragma once

#include <QWidget>

namespace quelby {

class AppContext;
class BackBar;
class ProviderTree;
class UserShiftCloseForm;

// "/shift-user-close": the waiter shift closing as a page of its own, for
// narrow windows; its back returns to the page before.
class UserShiftCloseScreen : public QWidget
{
    Q_OBJECT
public:
    UserShiftCloseScreen(AppContext &context, ProviderTree &providers, QWidget *parent = nullptr);

    BackBar *backBar() const { return _bar; }
    UserShiftCloseForm *form() const { return _form; }

private:
    void retranslate();

    BackBar *_bar;
    UserShiftCloseForm *_form;
};

} // namespace quelby
