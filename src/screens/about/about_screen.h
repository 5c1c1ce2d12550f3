#pragma once

#include <QWidget>

namespace quelby {

class AboutInfo;
class BackBar;

// The page of "/about": a back bar titled "About" over the About box.
class AboutScreen : public QWidget
{
    Q_OBJECT
public:
    explicit AboutScreen(QWidget *parent = nullptr);

    AboutInfo *info() const { return _info; }
    BackBar *backBar() const { return _bar; }

    // The title of the page and of the box's dialog.
    static QString title() { return tr("About"); }

private:
    BackBar *_bar;
    AboutInfo *_info;
};

} // namespace quelby
