/*
 * Searches for addresses while the user types, and fetches the coordinates of the one picked. An
 * edit restarts a timer; when it runs out, getLocation asks the client and rebuilds the list of
 * rows under the field. A tapped row leads to choose, which sets the text and starts a details
 * request. Its answer reaches the onPlaceDetails callback only while `_pick` is unchanged. Both
 * requests are coroutines that the field may not outlive, so each looks at a QPointer to it after
 * waiting. The list is a child of the window, so the field itself has to move, hide and delete it.
 */
#include "place_autocomplete_field.h"

#include "assets.h"
#include "helpers/async.h"
#include "places/place_search_client.h"
#include "snack_bar.h"
#include "theme.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quelby {

namespace {

// One suggestion: a map pin and the address.
class SuggestionRow : public QWidget
{
public:
    SuggestionRow(const Prediction &p, std::function<void()> tap, QWidget *parent)
        : QWidget(parent)
        , _tap(std::move(tap))
    {
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(44);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 7, 12, 7);
        row->setSpacing(7);
        auto *pin = Theme::plainLabel();
        pin->setPixmap(Assets::pixmap(u"pin"_s, QSize(20, 20), devicePixelRatioF(), Theme::main));
        row->addWidget(pin);
        auto *text = Theme::label(p.description, 15, Theme::text);
        text->setWordWrap(true);
        row->addWidget(text, 1);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A release after the pointer has slid off the row is not a tap.
        if (rect().contains(event->position().toPoint()))
            _tap();
    }

private:
    std::function<void()> _tap;
};

} // namespace

GooglePlaceAutoCompleteTextField::GooglePlaceAutoCompleteTextField(Options options, QWidget *parent)
    : QLineEdit(parent)
    , _options(std::move(options))
    , _client(new PlaceSearchClient(_options.baseUrl, this))
    , _clear(new QToolButton(this))
{
    setMinimumHeight(48);
    setMaxLength(500);
    // Single-shot and restarted by each new text, so a run of keystrokes ends in one search.
    _debounce.setSingleShot(true);
    _debounce.setInterval(_options.debounceTime);
    // `_pending` is read when the timer fires, so the search takes the latest text typed.
    connect(&_debounce, &QTimer::timeout, this,
        [this] { fireAndForget(getLocation(_pending), u"getLocation"_s); });
    // textEdited comes from the user's edits and not from setText, so the text that choose sets
    // neither starts a search nor counts as an edit in `_pick`.
    connect(this, &QLineEdit::textEdited, this, &GooglePlaceAutoCompleteTextField::edited);
    _clear->setObjectName(u"placeClear"_s);
    _clear->setCursor(Qt::PointingHandCursor);
    _clear->setAutoRaise(true);
    _clear->setIcon(Assets::icon(u"close"_s, QSize(20, 20), Theme::darkGrey));
    _clear->setFixedSize(40, 40);
    _clear->hide();
    connect(_clear, &QToolButton::clicked, this, &GooglePlaceAutoCompleteTextField::clearData);
    // textChanged also follows setText and clear, which edited does not see. `_showClear` starts
    // true, so a text set by the program before any edit shows the button too.
    connect(this, &QLineEdit::textChanged, this,
        [this](const QString &text) { _clear->setVisible(_showClear && !text.isEmpty()); });
    // Keeps the text from running under the button, which is 40 pixels wide.
    setTextMargins(0, 0, 40, 0);
}

GooglePlaceAutoCompleteTextField::~GooglePlaceAutoCompleteTextField()
{
    // The window owns the list, so it would outlive a field deleted on its own. If the window has
    // deleted it already, the QPointer is null and this does nothing.
    delete _overlay;
}

void GooglePlaceAutoCompleteTextField::edited(const QString &text)
{
    // What the staff type now is no longer the pick's text.
    ++_pick;
    _showClear = !text.isEmpty();
    _clear->setVisible(_showClear);
    // The same text twice in a row is one search.
    if (_lastStreamed && *_lastStreamed == text)
        return;
    _lastStreamed = text;
    _pending = text;
    // With the default 600 ms, four letters typed 100 ms apart restart the timer each time and
    // give one search, 600 ms after the fourth.
    _debounce.start();
}

// The text is taken by value because the coroutine goes on after its caller has returned. A failed
// search leaves the earlier suggestions on show, unless the text searched for was empty.
QCoro::Task<> GooglePlaceAutoCompleteTextField::getLocation(QString text)
{
    QPointer<GooglePlaceAutoCompleteTextField> self(this);
    try {
        QCoro::Task<PlacesAutocompleteResponse> asking
            = _client->autocomplete(text, _options.rid, _options.countries, _options.language);
        const PlacesAutocompleteResponse answer = co_await asking;
        if (!self)
            co_return;
        if (SnackBar *bar = SnackBar::current(this))
            bar->hide();
        _suggestions.clear();
        // An empty text is still sent, but its answer only takes the list away.
        if (text.isEmpty()) {
            removeOverlay();
            co_return;
        }
        // The field's present text is tested, not the one sent: it may have been emptied while the
        // answer was on its way. Of 25 predictions the first 10 are kept, of 3 all 3.
        if (answer.predictions && !answer.predictions->isEmpty() && !this->text().trimmed().isEmpty())
            _suggestions = answer.predictions->first(qMin(answer.predictions->size(), kMostShown));
        // With no suggestions this only removes the old list.
        showOverlay();
    } catch (const std::exception &e) {
        qDebug().noquote() << u"errorHandler.message "_s + PlaceSearchClient::errorMessage(e);
        if (self && text.isEmpty()) {
            _suggestions.clear();
            removeOverlay();
        }
    }
}

void GooglePlaceAutoCompleteTextField::choose(const Prediction &prediction)
{
    // Only a suggestion of the current list counts, matched by both place id and description;
    // anything else is ignored.
    const bool listed = std::any_of(_suggestions.cbegin(), _suggestions.cend(), [&](const Prediction &p) {
        return p.placeId == prediction.placeId && p.description == prediction.description;
    });
    if (!listed)
        return;
    setText(prediction.description);
    setCursorPosition(static_cast<int>(text().size()));
    if (_options.itemClick)
        _options.itemClick(prediction);
    // The request carries its own number. If `_pick` was 4, this one gets 5; a keystroke then
    // makes it 6, and the answer numbered 5 is dropped.
    fireAndForget(getPlaceDetailsFromPlaceId(prediction, ++_pick), u"getPlaceDetailsFromPlaceId"_s);
    // This comes last because `prediction` may refer to the copy held by the tapped row, which is
    // deleted with the list.
    removeOverlay();
}

QCoro::Task<> GooglePlaceAutoCompleteTextField::getPlaceDetailsFromPlaceId(
    Prediction prediction, quint64 pick)
{
    QPointer<GooglePlaceAutoCompleteTextField> self(this);
    try {
        QCoro::Task<PlaceLocation> asking = _client->details(prediction.placeId);
        const PlaceLocation location = co_await asking;
        if (!self)
            co_return;
        // The request is never cancelled, so an earlier pick's answer may
        // land after a later pick's: it would put its coordinates under
        // the text the field shows now.
        if (pick != _pick) {
            qDebug().noquote() << u"Place details of an earlier pick dropped"_s;
            emit detailsSettled(prediction.placeId, false);
            co_return;
        }
        prediction.lat = coordinateText(location.lat);
        prediction.lng = coordinateText(location.lng);
        if (_options.onPlaceDetails)
            _options.onPlaceDetails(prediction);
        // Looked at again, since the callback may have deleted the field.
        if (self)
            emit detailsSettled(prediction.placeId, true);
    } catch (const std::exception &e) {
        qDebug().noquote() << u"errorHandler.message "_s + PlaceSearchClient::errorMessage(e);
        if (self)
            emit detailsSettled(prediction.placeId, false);
    }
}

void GooglePlaceAutoCompleteTextField::clearData()
{
    clear();
    _client->cancelSearch();
    // Otherwise a text typed just before the clearing would still be searched for.
    _debounce.stop();
    _suggestions.clear();
    _showClear = false;
    _clear->hide();
    removeOverlay();
}

void GooglePlaceAutoCompleteTextField::showOverlay()
{
    removeOverlay();
    if (_suggestions.isEmpty())
        return;
    // As a child of the window the list can reach beyond the field's own parent.
    QWidget *host = window();
    auto *frame = new QFrame(host);
    frame->setObjectName(u"placeSuggestions"_s);
    // The selector names the frame, so the border is not repeated on the rows inside it.
    frame->setStyleSheet(u"#placeSuggestions { background: white; border: 1px solid #D9D9D9; }"_s);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (qsizetype i = 0; i < _suggestions.size(); ++i) {
        if (i > 0) {
            auto *line = new QFrame;
            line->setFrameShape(QFrame::HLine);
            line->setStyleSheet(u"color: #E5E5E5;"_s);
            column->addWidget(line);
        }
        // Each row keeps its own copy, independent of later changes to `_suggestions`.
        const Prediction p = _suggestions.at(i);
        column->addWidget(new SuggestionRow(
            p, [this, p] { choose(p); }, frame));
    }
    _overlay = frame;
    placeOverlay();
    frame->show();
    frame->raise();
}

void GooglePlaceAutoCompleteTextField::removeOverlay()
{
    if (!_overlay)
        return;
    // The layout goes first, in one step, so that no row leaves it one by
    // one as the rows are deleted.
    _overlay->hide();
    delete _overlay->layout();
    // Deleting the frame also nulls the QPointer, so a second call returns at once.
    delete _overlay;
}

void GooglePlaceAutoCompleteTextField::placeOverlay()
{
    if (!_overlay)
        return;
    // In window coordinates, 5 pixels below the field: one at y 100 and 48 high puts the list at y
    // 153.
    const QPoint below = mapTo(window(), QPoint(0, height() + 5));
    // The width is fixed before adjustSize, so that the height allows for addresses wrapped at
    // that width.
    _overlay->setFixedWidth(width());
    _overlay->adjustSize();
    _overlay->move(below);
    _overlay->setVisible(isVisible());
}

void GooglePlaceAutoCompleteTextField::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    _clear->move(width() - _clear->width() - 4, (height() - _clear->height()) / 2);
    placeOverlay();
}

void GooglePlaceAutoCompleteTextField::moveEvent(QMoveEvent *event)
{
    QLineEdit::moveEvent(event);
    // The list does not move along with the field, being no child of it.
    placeOverlay();
}

void GooglePlaceAutoCompleteTextField::hideEvent(QHideEvent *event)
{
    QLineEdit::hideEvent(event);
    if (_overlay)
        _overlay->hide();
}

} // namespace quelby
