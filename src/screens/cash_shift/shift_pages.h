#pragma once

class QWidget;

namespace quelby {

class BackBar;

// What the pages of the shift opening forms share: the back bar over the
// form on a white ground, and the two ways back to the sign-in.
class ShiftPages
{
public:
    static void arrange(QWidget *page, BackBar *bar, QWidget *form);
    // The back action: the sign-in starts again in place of the page.
    static void restartSignIn(QWidget *page);
    // The back action of the pages opened from the functions menu.
    static void back(QWidget *page);
    // After the shift is stored: the sign-in, alone on the stack, goes on
    // from the step after the PIN.
    static void continueSignIn(QWidget *page);

    ShiftPages() = delete;
};

} // namespace quelby
