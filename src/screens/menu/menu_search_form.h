#pragma once

#include "screens/menu/search_timer.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLineEdit;
class QToolButton;

namespace quelby {

class WideWatcher;

// The menu search: in a wide window while the search is closed only a
// magnifier button, which opens it; otherwise a text field with a clear
// control. Each change of the text restarts a 500-millisecond delay, at
// whose end the text callback receives the text as it stood at that change.
// Clearing stops the delay, empties the field and reports the empty text at
// once, then closes the search.
class MenuSearchForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDelayMs = 500;

    struct Options
    {
        std::function<void(const QString &)> onChange {};
        std::function<void(bool)> onToggle {};
        bool open = false;
        SearchTimerFactory timer {};
    };

    explicit MenuSearchForm(Options options, QWidget *parent = nullptr);

    void setOpen(bool open);
    QLineEdit *field() const { return _field; }
    QToolButton *searchButton() const { return _search; }
    QToolButton *clearButton() const { return _clear; }
    bool isDelayRunning() const { return _timer->isActive(); }
    void clear();

private:
    void edited(const QString &text);
    void applyShape();

    Options _options;
    std::unique_ptr<SearchTimer> _timer;
    QLineEdit *_field;
    QToolButton *_search;
    QToolButton *_clear;
    QWidget *_box;
    WideWatcher *_wide;
};

} // namespace quelby
