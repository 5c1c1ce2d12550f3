#pragma once

#include <QWidget>

namespace quelby {

class AppContext;
class BackBar;
class CashShiftAddForm;
class ProviderTree;

// "/shift-add": the cash shift opening as a page of its own, for narrow
// windows. Its back starts the sign-in again; once the shift is open the
// sign-in goes on after the PIN step.
class CashShiftAddScreen : public QWidget
{
    Q_OBJECT
public:
    CashShiftAddScreen(AppContext &context, ProviderTree &providers, QWidget *parent = nullptr);

    BackBar *backBar() const { return _bar; }
    CashShiftAddForm *form() const { return _form; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    BackBar *_bar;
    CashShiftAddForm *_form;
};

} // namespace quelby
