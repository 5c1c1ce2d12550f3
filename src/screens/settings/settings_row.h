#pragma once

#include <QList>
#include <QWidget>

class QBoxLayout;

namespace quelby {

class WideWatcher;

// Settings blocks in a row: side by side sharing the width in a wide window
// (a single block takes half, an empty filler the other half), one under the
// other in a narrow one.
class SettingsRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSpacing = 16;

    explicit SettingsRow(const QList<QWidget *> &blocks, QWidget *parent = nullptr);

private:
    void arrange(bool wide);

    WideWatcher *_wide;
    QBoxLayout *_layout;
    QWidget *_filler;
};

} // namespace quelby
