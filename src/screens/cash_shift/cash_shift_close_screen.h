#pragma once

#include <QWidget>

namespace quelby {

class AppContext;
class BackBar;
class CashShiftCloseForm;
class ProviderTree;

// "/shift-close": the cash shift closing as a page of its own, for narrow
// windows. Its title says when the open orders stand in the way; its back
// returns to the page before, except while the closing runs.
class CashShiftCloseScreen : public QWidget
{
    Q_OBJECT
public:
    CashShiftCloseScreen(AppContext &context, ProviderTree &providers, QWidget *parent = nullptr);

    BackBar *backBar() const { return _bar; }
    CashShiftCloseForm *form() const { return _form; }

private:
    void retranslate();

    ProviderTree &_providers;
    BackBar *_bar;
    CashShiftCloseForm *_form;
};

} // namespace quelby
