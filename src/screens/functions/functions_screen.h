#pragma once

#include "widget/functions_screen_arg.h"

#include <QWidget>

namespace quelby {

class AppContext;
class BackBar;
class FunctionsList;
class ProviderTree;

// "/functions": the functions menu as a page of its own, for narrow windows.
class FunctionsScreen : public QWidget
{
    Q_OBJECT
public:
    FunctionsScreen(AppContext &context, ProviderTree &providers, FunctionsScreenArg arg, QWidget *parent = nullptr);

    BackBar *backBar() const { return _bar; }
    FunctionsList *list() const { return _list; }

private:
    void retranslate();

    BackBar *_bar;
    FunctionsList *_list;
};

} // namespace quelby
