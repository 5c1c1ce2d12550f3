#pragma once

#include "places/place_records.h"

#include <QCoroTask>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

class QToolButton;
class QVBoxLayout;

namespace quelby {

class PlaceSearchClient;

// The address search field: each pause of typing sends the text to the
// maps proxy, and the suggestions hang in a list just below the field. A
// tap on one sets the field's text and fetches its coordinates. Only the
// coordinates of the latest pick are reported: a pick's answer that arrives
// after another pick, or after the staff typed again, is dropped, however
// late it comes.
class GooglePlaceAutoCompleteTextField : public QLineEdit
{
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 600;
    // The most suggestions kept and shown: a screenful of rows below the
    // field. An answer may list thousands; the rest are left out.
    static constexpr qsizetype kMostShown = 10;

    struct Options
    {
        QStringList countries {};
        QString rid {};
        QString language = QStringLiteral("en");
        int debounceTime = kDebounceMs;
        std::function<void(const Prediction &)> itemClick {};
        std::function<void(const Prediction &)> onPlaceDetails {};
        // The proxy's base address; the load-balanced host's when empty.
        QString baseUrl {};
    };

    explicit GooglePlaceAutoCompleteTextField(Options options, QWidget *parent = nullptr);
    ~GooglePlaceAutoCompleteTextField() override;

    // The suggestions on show, at most kMostShown of the answer's first.
    const QList<Prediction> &suggestions() const { return _suggestions; }
    // The list below the field, while shown.
    QWidget *overlay() const { return _overlay; }
    // Taps a suggestion (also what a tap on its row does).
    void choose(const Prediction &prediction);
    void clearData();

signals:
    // A pick's details request has ended: its coordinates reported, or the
    // answer dropped (a later pick or an edit came first, or it failed).
    void detailsSettled(const QString &placeId, bool reported);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void edited(const QString &text);
    QCoro::Task<> getLocation(QString text);
    QCoro::Task<> getPlaceDetailsFromPlaceId(Prediction prediction, quint64 pick);
    void showOverlay();
    void removeOverlay();
    void placeOverlay();

    Options _options;
    PlaceSearchClient *_client;
    QTimer _debounce;
    QString _pending;
    std::optional<QString> _lastStreamed;
    QList<Prediction> _suggestions;
    QPointer<QWidget> _overlay;
    QToolButton *_clear;
    bool _showClear = true;
    // Counts the picks and the edits; a details answer is reported only
    // while it is still the count of its own pick.
    quint64 _pick = 0;
};

} // namespace quelby
