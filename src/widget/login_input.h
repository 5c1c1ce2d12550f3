#pragma once

#include <QLineEdit>

#include <functional>

namespace quelby {

class WideWatcher;

// The text field of the sign-in screens: no caption, a white outline (red
// with the error flag), dark teal when focused. A hint too long for the
// field is drawn smaller rather than cut; typed text keeps its size.
class LoginInput : public QLineEdit
{
    Q_OBJECT
public:
    struct Options
    {
        QString value {};
        QString hint {};
        bool obscure = false;
        bool readOnly = false;
        bool error = false;
        std::function<void(const QString &)> onChanged {};
    };

    // Typed or pasted text past this many characters is cut: an e-mail
    // address has at most 254, and no password needs more.
    static constexpr int kMaxLength = 256;

    explicit LoginInput(Options options, QWidget *parent = nullptr);

    void setError(bool error);
    bool hasError() const { return _error; }
    // Sets the hint shown while the field is empty.
    void setHint(const QString &hint);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitHint();

    WideWatcher *_wide;
    bool _error = false;
};

} // namespace quelby
