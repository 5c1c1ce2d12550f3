#pragma once

#include "widget/back_bar.h"

namespace quelby {

// The top bar of the device settings pages: "Back" at the left, which
// closes the page, and the page's title centred.
class SettingsBar : public BackBar
{
    Q_OBJECT
public:
    SettingsBar(const QString &title, std::function<void()> backAction, QWidget *parent = nullptr);

    // The owner gives the title again when the language changes.
    void setTitle(const QString &title);

protected:
    void changeEvent(QEvent *event) override;
};

} // namespace quelby
