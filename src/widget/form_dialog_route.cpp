/*
 * Shows one content widget either as a full page with a back bar or as a centred dialog, depending
 * on the width of the area. The base class gets fit as its fitter; fit calls build when the form
 * has to change and then sizes the dialog. The content outlives each frame, moving from the old
 * one to the next. A content height function, if set, lets layout requests of the content trigger
 * fit again.
 */
#include "form_dialog_route.h"

#include "back_bar.h"
#include "follow_language.h"
#include "form_dialog_header.h"
#include "header_dialog_box.h"
#include "rounded_box.h"
#include "theme.h"
#include "wide_watcher.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace quelby {

FormDialogRoute::FormDialogRoute(const QString &title, QWidget *content, int width, std::optional<int> height,
    std::function<void()> close, QWidget *parent)
    : OverlayRoute(parent)
    , _title(title)
    , _width(width)
    , _height(height)
    , _close(std::move(close))
    , _content(content)
{
    setFitter([this](QSize area) { fit(area); });
}

void FormDialogRoute::followTitle(std::function<QString()> titleText)
{
    followLanguage(this, [this, titleText = std::move(titleText)] {
        // followLanguage also runs this at once. Before the first build there is no label, so the
        // title is only stored, and build picks it up.
        _title = titleText();
        if (_titleLabel)
            _titleLabel->setText(_title);
    });
}

QSize FormDialogRoute::dialogContentSize(QSize window, int width, std::optional<int> height)
{
    const int w = qMin(width, window.width() - 50);
    // Without a fixed height the content gets 70 percent of the window less 70: 630 in a window
    // 1000 high. A height of 800 in a window 900 high is cut to 760.
    const int h = height ? qMin(*height, window.height() - 140) : qRound(0.7 * window.height() - 70);
    return {qMax(0, w), qMax(0, h)};
}

QSize FormDialogRoute::contentBoxSize() const
{
    // An invalid size means that no dialog stands, either before the first build or as a page.
    return _page || !_dialog ? QSize() : _dialog->contentSize();
}

void FormDialogRoute::fit(QSize area)
{
    // Nothing to fit before the route stands in a navigator.
    if (area.isEmpty() || !parentWidget())
        return;
    const bool page = !WideWatcher::isWideWidth(area.width());
    // Rebuilds only when the width crosses the wide limit, so ordinary resizing does not move the
    // content between frames.
    if (!_built || page != _page)
        build(page);
    if (_page)
        return;
    QSize box = dialogContentSize(area, _width, _height);
    // A fixed height wins over measuring. The content is measured at the width already limited by
    // the window, since its height depends on it, and the result is limited by the window in turn.
    if (_contentHeight && !_height) {
        if (const int needed = _contentHeight(box.width()); needed > 0)
            box = dialogContentSize(area, _width, needed);
    }
    _dialog->fit(area, box.height());
}

void FormDialogRoute::setContentHeight(std::function<int(int width)> needed)
{
    _contentHeight = std::move(needed);
    // Measured first while the content stood apart from the window (its rows
    // laid out for a narrow one), the box kept a height the content no
    // longer needed: white space under its last row.
    if (_content && _contentHeight)
        _content->installEventFilter(this);
}

bool FormDialogRoute::eventFilter(QObject *watched, QEvent *event)
{
    // Only a layout request of the content in dialog form matters here; a page fills the area
    // whatever its content needs.
    if (watched == _content && event->type() == QEvent::LayoutRequest && _contentHeight && _dialog && !_page)
        fit(size());
    return OverlayRoute::eventFilter(watched, event);
}

void FormDialogRoute::build(bool page)
{
    // Take the content out of the old frame before that frame goes.
    if (_dialog)
        _dialog->takeContent();
    else if (_frame && _content)
        _content->setParent(nullptr);
    // Deleting a frame deletes its children, which is why the content had to leave first.
    // _titleLabel belonged to this frame too, and both branches below set it anew.
    delete _frame.data();
    _dialog = nullptr;
    _built = true;
    _page = page;

    if (page) {
        setBarrierColor(Qt::transparent);
        auto *frame = new RoundedBox(Theme::background);
        auto *column = new QVBoxLayout(frame);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // The close action is copied, not moved, because a later build needs it again.
        auto *bar = new BackBar(_title, QString(), _close);
        _titleLabel = bar->titleLabel();
        column->addWidget(bar);
        if (_content) {
            column->addWidget(_content, 1);
            // Changing a widget's parent hides it, so the content has to be shown again.
            _content->show();
        }
        _frame = frame;
        setBox(frame, Placement::fill);
    } else {
        setBarrierColor(QColor(0, 0, 0, 138));
        _dialog = new HeaderDialogBox(_title, _width, _close, Theme::lightGreen, 5);
        _titleLabel = _dialog->header()->titleLabel();
        if (_content)
            _dialog->setContent(_content);
        _frame = _dialog;
        setBox(_dialog, Placement::center);
    }
}

} // namespace quelby
