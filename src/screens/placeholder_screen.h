#pragma once

#include <QWidget>

class QLabel;

namespace quelby {

// The page of a route whose screen is not part of the program yet: it shows
// the route's name.
class PlaceholderScreen : public QWidget
{
    Q_OBJECT
public:
    explicit PlaceholderScreen(const QString &route, QWidget *parent = nullptr);

    QString route() const { return _route; }

private:
    QString _route;
};

} // namespace quelby
