#pragma once

#include <QWidget>

namespace quelby {

class AppContext;
class BackBar;
class ProviderTree;
class UserShiftAddForm;

// "/shift-user-add": the waiter shift opening as a page of its own, for
// narrow windows. Its back starts the sign-in again; once the shift is open
// the sign-in goes on after the PIN step.
class UserShiftAddScreen : public QWidget
{
    Q_OBJECT
public:
    UserShiftAddScreen(AppContext &context, ProviderTree &providers, QWidget *parent = nullptr);

    BackBar *backBar() const { return _bar; }
    UserShiftAddForm *form() const { return _form; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    BackBar *_bar;
    UserShiftAddForm *_form;
};

} // namespace quelby
