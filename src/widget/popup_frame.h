#pragma once

#include <QFrame>

namespace quelby {

// A small window that opens under a field and closes on a click outside it
// or on Escape; it deletes itself when closed.
class PopupFrame : public QFrame
{
    Q_OBJECT
public:
    explicit PopupFrame(QWidget *parent = nullptr);

    // Opens under the anchor (above it when the screen has no room below)
    // and gives the keyboard to `focus`.
    void showUnder(QWidget *anchor, QWidget *focus);
};

} // namespace quelby
