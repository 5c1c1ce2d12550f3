#pragma once

#include <QString>

namespace quelby {

// Whether the text has the form of an e-mail address: a local part of the
// usual characters (dots neither first, last nor doubled), "@", and a domain
// name of at least two labels (letters, digits and inner hyphens, a last label
// that is not all digits). Letters of other alphabets count as letters. The
// text is taken as it is: surrounding spaces make it wrong.
bool isValidEmail(const QString &text);

} // namespace quelby
