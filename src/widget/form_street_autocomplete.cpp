/*
 * Completes a street name while the user types, from the delivery streets that the restaurant
 * provider's customers return. Typing reaches edited(), which restarts a timer; its timeout runs
 * search(), whose answer is kept in _offered, and refresh() rebuilds the pop-up list from that. A
 * click or Return leads to pick(), which uses the list row as an index into _offered, so both must
 * keep the same order. The owner hears of typed and picked streets through onChanged.
 */
#include "form_street_autocomplete.h"

#include "db/database_exception.h"
#include "helpers/async.h"
#include "helpers/log_helper.h"
#include "providers/provider_tree.h"
#include "providers/restaurant_provider.h"
#include "theme.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

FormStreetAutocomplete::FormStreetAutocomplete(ProviderTree &providers, Options options, QWidget *parent)
    : QWidget(parent)
    , _providers(providers)
    , _options(std::move(options))
    , _caption(Theme::label(_options.label, 18, Theme::darkGrey))
    , _field(new QLineEdit(_options.value))
    , _list(new QListWidget(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 10, 0, 0);
    column->setSpacing(8);
    _caption->setWordWrap(true);
    column->addWidget(_caption);
    _field->setMinimumHeight(48);
    _field->setMaxLength(200);
    _field->setProperty("formField", true);
    column->addWidget(_field);
    _list->setObjectName(u"streetList"_s);
    // A pop-up window of its own over the form, yet the form's child: it
    // goes with the form and never outlives it on screen.
    _list->setWindowFlags(Qt::ToolTip);
    // The field has to keep the focus while the list is open: refresh() shows the list only then,
    // and eventFilter() hides it on FocusOut.
    _list->setFocusPolicy(Qt::NoFocus);
    _list->setStyleSheet(u"QListWidget { background: white; border: none; } QListWidget::item { padding: 16px; } "
                         "QListWidget::item:selected { background: %1; color: white; }"_s.arg(Theme::main.name()));
    _debounce.setSingleShot(true);
    _debounce.setInterval(kDebounceMs);
    connect(&_debounce, &QTimer::timeout, this,
        [this] { fireAndForget(search(_field->text()), u"FormStreetAutocomplete _search"_s); });
    // textEdited is sent for the user's typing but not for setText(), so the street that pick()
    // writes into the field does not start another search.
    connect(_field, &QLineEdit::textEdited, this, &FormStreetAutocomplete::edited);
    connect(_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { pick(_list->row(item)); });
    _field->installEventFilter(this);
}

void FormStreetAutocomplete::edited(const QString &text)
{
    _error = false;
    if (text.isEmpty())
        _chosen.reset();
    refresh();
    if (_options.onChanged)
        _options.onChanged(text, _chosen ? _chosen->areaName : QString());
    // Starting a running timer begins its interval anew, so the search waits for 500 ms without
    // typing instead of running for every letter.
    _debounce.start();
}

QCoro::Task<> FormStreetAutocomplete::search(QString text)
{
    // The form may be destroyed while the query is awaited; self is null then, and it is tested
    // before any member is touched.
    QPointer<FormStreetAutocomplete> self(this);
    _searching = text;
    try {
        const QString restaurantId = _providers.restaurant().restaurant() ? _providers.restaurant().restaurant()->id
                                                                         : QString();
        QCoro::Task<QList<PosDeliveryStreetArea>> finding
            = _providers.restaurant().customers().getDeliveryStreets(restaurantId, text);
        const QList<PosDeliveryStreetArea> streets = co_await finding;
        // A later search has overwritten _searching by the time a slow earlier answer arrives:
        // with "Ma" and then "Main" searched, the answer for "Ma" is dropped.
        if (!self || _searching != text)
            co_return;
        _searching.clear();
        _offered = streets;
        refresh();
    } catch (const DatabaseException &e) {
        loge(u"FormStreetAutocomplete _search DatabaseException"_s, e);
        if (!self)
            co_return;
        _error = true;
        _offered.clear();
        refresh();
    }
}

void FormStreetAutocomplete::pick(int row)
{
    if (row < 0 || row >= _offered.size())
        return;
    _chosen = _offered.at(row);
    _field->setText(_chosen->street);
    _list->hide();
    if (_options.onChanged)
        _options.onChanged(_chosen->street, _chosen->areaName);
}

void FormStreetAutocomplete::refresh()
{
    Theme::setStyleProperty(_field, "error", _error);
    _list->clear();
    for (const PosDeliveryStreetArea &s : std::as_const(_offered))
        _list->addItem(s.street);
    const bool show = _field->hasFocus() && !_offered.isEmpty();
    if (show) {
        placeList();
        _list->show();
    } else {
        _list->hide();
    }
}

void FormStreetAutocomplete::placeList()
{
    const int width = std::min(window()->width(), 500);
    const int rowHeight = _list->sizeHintForRow(0) > 0 ? _list->sizeHintForRow(0) : 48;
    // With rows of 48 pixels three streets take 3 * 48 + 4 = 148; five would take 244 and are held
    // to 200, the rest being scrolled to.
    _list->setFixedSize(width, std::min(200, rowHeight * static_cast<int>(_offered.size()) + 4));
    _list->move(_field->mapToGlobal(QPoint(0, _field->height() + 2)));
}

void FormStreetAutocomplete::hideEvent(QHideEvent *event)
{
    // The list is a window of its own, so Qt does not hide it together with the form's ordinary
    // children.
    _list->hide();
    QWidget::hideEvent(event);
}

bool FormStreetAutocomplete::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _field) {
        if (event->type() == QEvent::FocusOut)
            _list->hide();
        if (event->type() == QEvent::KeyPress && _list->isVisible()) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const int count = _list->count();
            int row = _list->currentRow();
            if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) {
                // With no row selected the row is -1, so Down and Up both lead to row 0; at either
                // end the selection stays put instead of wrapping round.
                row = key->key() == Qt::Key_Down ? std::min(row + 1, count - 1) : std::max(row - 1, 0);
                _list->setCurrentRow(row);
                _list->scrollToItem(_list->item(row), QAbstractItemView::PositionAtCenter);
                return true;
            }
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && row >= 0) {
                pick(row);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quelby
