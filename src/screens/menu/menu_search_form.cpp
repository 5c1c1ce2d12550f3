/*
 * Holds a search field that can shrink to a magnifier button, and turns typing into delayed
 * reports. A user's edit goes through edited() to the timer and from there to onChange, while
 * clear() bypasses the timer. The open state is kept in _options.open and changes only in
 * setOpen(); the buttons merely call onToggle, so the owner has to answer with setOpen() for the
 * shape to follow.
 */
#include "screens/menu/menu_search_form.h"

#include "widget/assets.h"
#include "widget/theme.h"
#include "widget/wide_watcher.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {
QToolButton *iconButton(const QString &icon, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(Assets::icon(icon, QSize(24, 24)));
    button->setIconSize(QSize(24, 24));
    button->setFixedSize(48, 48);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(u"QToolButton { border: none; background: transparent; }"_s);
    return button;
}
} // namespace

MenuSearchForm::MenuSearchForm(Options options, QWidget *parent)
    : QWidget(parent)
    , _options(std::move(options))
{
    // A factory in the options lets the caller supply the timer that drives the delay.
    _timer = _options.timer ? _options.timer(this) : SearchTimer::system(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    _search = iconButton(u"search"_s, this);
    connect(_search, &QToolButton::clicked, this, [this] {
        if (_options.onToggle)
            _options.onToggle(true);
    });
    row->addWidget(_search);

    _box = new QWidget(this);
    _box->setObjectName(u"menuSearchBox"_s);
    _box->setStyleSheet(u"QWidget#menuSearchBox { background: white; border: 1px solid #84AA9F; border-radius: 10px; }"_s);
    _box->setFixedHeight(48);
    auto *boxRow = new QHBoxLayout(_box);
    boxRow->setContentsMargins(12, 0, 0, 0);
    boxRow->setSpacing(0);
    _field = new QLineEdit(_box);
    _field->setFrame(false);
    _field->setFont(Theme::font(17));
    _field->setStyleSheet(u"QLineEdit { background: transparent; border: none; }"_s);
    _field->setMinimumWidth(80);
    _field->setMaxLength(100); // typed text is bounded like any input
    boxRow->addWidget(_field, 1);
    _clear = iconButton(u"close"_s, _box);
    connect(_clear, &QToolButton::clicked, this, &MenuSearchForm::clear);
    boxRow->addWidget(_clear);
    row->addWidget(_box, 1);

    // textEdited fires for the user's typing but not for changes made in code, so the emptying in
    // clear() does not start a new delay.
    connect(_field, &QLineEdit::textEdited, this, &MenuSearchForm::edited);
    _wide = new WideWatcher(this);
    connect(_wide, &WideWatcher::wideChanged, this, &MenuSearchForm::applyShape);
    applyShape();
}

void MenuSearchForm::setOpen(bool open)
{
    if (_options.open == open)
        return;
    _options.open = open;
    applyShape();
    if (open)
        _field->setFocus(Qt::OtherFocusReason);
}

void MenuSearchForm::applyShape()
{
    // A narrow window shows the field even while the search is closed; only a wide one falls back
    // to the button.
    const bool onlyButton = _wide->wide() && !_options.open;
    _search->setVisible(onlyButton);
    _box->setVisible(!onlyButton);
    setSizePolicy(onlyButton ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
    updateGeometry();
}

void MenuSearchForm::edited(const QString &text)
{
    // The text as it stands at this change is what the delay reports.
    _timer->start(kDelayMs, [this, text] {
        if (_options.onChange)
            _options.onChange(text);
    });
}

void MenuSearchForm::clear()
{
    // Stopped first, since a delay still running would report the old text after the empty one.
    _timer->stop();
    _field->clear();
    if (_options.onChange)
        _options.onChange({});
    if (_options.onToggle)
        _options.onToggle(false);
}

} // namespace quelby
