#pragma once

#include "form_field_frame.h"

#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace quelby {

// The keyboard a field asks for; on a desktop it sets the input hints.
enum class KeyboardType { text, number, decimal, phone, email };

// A labelled text field. One line with maxLines 1; otherwise it wraps and
// grows with its text (up to maxLines lines when given) and Enter starts a
// new line.
class FormInput : public FormFieldFrame
{
    Q_OBJECT
public:
    using Filter = std::function<QString(const QString &)>;

    // The most a field takes unless its form keeps less: every typed text
    // is bounded.
    static constexpr int kMaxLength = 1000;

    struct Options
    {
        QString value {};
        QString label {};
        QString hint {};
        int left = 0;
        int top = 10;
        std::optional<int> maxLines {};
        bool readOnly = false;
        KeyboardType keyboardType = KeyboardType::text;
        QList<Filter> inputFormatters {}; // each edit passes through them in order
        std::function<void(const QString &)> onChanged {};
        std::function<QString(const QString &)> validator {}; // error text, or empty
        int flex = 1;
        // Typed or pasted text past this many characters is cut.
        int maxLength = kMaxLength;
    };

    explicit FormInput(Options options, QWidget *parent = nullptr);

    QString text() const;
    // Sets the text without calling onChanged (the caller's own change).
    void setText(const QString &text);
    void setReadOnly(bool readOnly);
    // The empty field's hint (another language).
    void setHint(const QString &hint);
    bool isMultiLine() const { return _multi != nullptr; }
    // The number of lines the field shows now.
    int visibleLines() const;

    bool validate() override;

private:
    void edited();
    void fitHeight();

    Options _options;
    QLineEdit *_line = nullptr;
    QPlainTextEdit *_multi = nullptr;
    bool _filtering = false;
    bool _settingText = false;
};

} // namespace quelby
