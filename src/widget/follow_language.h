#pragma once

#include <functional>

class QObject;

namespace quelby {

// Runs `apply` now, and again each time the application's language changes
// for as long as `owner` lives, so that texts set once at construction follow
// a language switch. `apply` sets the texts with tr(); the owner is a widget
// (or any object under one) that receives the language-change event.
void followLanguage(QObject *owner, std::function<void()> apply);

} // namespace quelby
