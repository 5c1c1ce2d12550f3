#pragma once

#include <QWidget>

namespace quelby {

class BackBar;
class ProviderTree;
class TransactionForm;

// "/transaction": a cash movement as a page of its own, for narrow windows;
// its back returns to the page before.
class TransactionScreen : public QWidget
{
    Q_OBJECT
public:
    explicit TransactionScreen(ProviderTree &providers, QWidget *parent = nullptr);

    BackBar *backBar() const { return _bar; }
    TransactionForm *form() const { return _form; }

private:
    void retranslate();

    BackBar *_bar;
    TransactionForm *_form;
};

} // namespace quelby
