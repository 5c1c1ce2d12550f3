#pragma once

#include "screens/menu/menu_add_screen_arg.h"

#include <QWidget>

namespace quelby {

class BackBar;
class MenuAddForm;
class ProviderTree;

// The page of "/menu-add": a back bar titled with the product's name, " - "
// and "Modifiers", whose back closes the page without adding anything, over
// the modifier form on a light grey ground.
class MenuAddScreen : public QWidget
{
    Q_OBJECT
public:
    MenuAddScreen(ProviderTree &providers, MenuAddScreenArg arg, QWidget *parent = nullptr);

    MenuAddForm *form() const { return _form; }
    BackBar *backBar() const { return _bar; }

private:
    BackBar *_bar;
    MenuAddForm *_form;
};

} // namespace quelby
