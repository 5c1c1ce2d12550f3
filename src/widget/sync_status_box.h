#pragma once

#include "popup_frame.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QPointer>

class QTimer;

namespace quelby {

class ProviderTree;
class WideWatcher;

// The synchronisation light of the bars: red after a failed
// synchronisation, dark green online, light green offline. In a wide window
// a round light (a turning ring while a synchronisation runs) that opens a
// menu with the details and "Sync settings"; in a narrow one a coloured
// strip without a menu. When the engine reports "unauthorized" it signs the
// session out and replaces every page with the sign-in screen, once.
class SyncStatusBox : public QAbstractButton
{
    Q_OBJECT
public:
    explicit SyncStatusBox(ProviderTree &providers, QWidget *parent = nullptr);

    // The colour shown now.
    QColor color() const;
    bool isStrip() const;
    // Opens the menu (wide windows only), or closes it when open.
    void toggleMenu();
    PopupFrame *menu() const { return _menu; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void buildMenu();
    static QCoro::Task<> signOut(QPointer<SyncStatusBox> self, ProviderTree &providers);

    ProviderTree &_providers;
    WideWatcher *_wide;
    QTimer *_spin;
    int _angle = 0;
    bool _signOutScheduled = false;
    QPointer<PopupFrame> _menu;

    // A sign-out under way, from any bar: later requests are dropped.
    static inline bool s_signingOut = false;
};

} // namespace quelby
