#pragma once

#include <QToolButton>

#include <functional>

namespace quelby {

class WideWatcher;

// The menu button of the bars: in a wide window it opens the functions menu
// in a form dialog, in a narrow one the functions page.
class FunctionsButton : public QToolButton
{
    Q_OBJECT
public:
    static constexpr int kSize = 45;
    static constexpr int kDialogWidth = 650;

    explicit FunctionsButton(QWidget *parent = nullptr);

    // What the dialog of a wide window shows: the screens install the menu;
    // until then it is an empty stand-in.
    using MenuFactory = std::function<QWidget *()>;
    static void setMenuFactory(MenuFactory factory);

private:
    void open();

    WideWatcher *_wide;
};

} // namespace quelby
