#pragma once

#include "overlay_route.h"

#include <optional>

class QLabel;

namespace quelby {

class HeaderDialogBox;

// The form dialog: in a wide window a dialog box over the page, in a narrow
// one a full page under a back bar. It follows the window each time the
// window crosses the threshold, keeping the same content.
class FormDialogRoute : public OverlayRoute
{
    Q_OBJECT
public:
    FormDialogRoute(const QString &title, QWidget *content, int width, std::optional<int> height,
        std::function<void()> close, QWidget *parent = nullptr);

    // Keeps the title in the active language: `titleText` is asked now and
    // on each language change.
    void followTitle(std::function<QString()> titleText);
    QString title() const { return _title; }

    bool isPage() const { return _page; }
    QWidget *content() const { return _content; }
    // The white box the content fills in the dialog form; empty as a page.
    QSize contentBoxSize() const;

    // The content box of the dialog form for a window of that size.
    static QSize dialogContentSize(QSize window, int width, std::optional<int> height);
    // Without a fixed height the box takes the height `needed` answers for
    // its width, within the window's limit, in place of the default height.
    // Set before the route is shown. The box follows the content's height
    // as it changes: laid out anew for the window it stands in, rows coming
    // and going (the content asks for a new layout).
    void setContentHeight(std::function<int(int width)> needed);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fit(QSize area);
    void build(bool page);

    QString _title;
    int _width;
    std::optional<int> _height;
    std::function<int(int)> _contentHeight {};
    std::function<void()> _close {};
    QPointer<QWidget> _content;
    QPointer<QWidget> _frame;
    HeaderDialogBox *_dialog = nullptr;
    QPointer<QLabel> _titleLabel;
    bool _page = false;
    bool _built = false;
};

} // namespace quelby
