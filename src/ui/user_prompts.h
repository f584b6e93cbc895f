// How the windows ask the user: message boxes by default, replaceable so that tests answer instead of a
// person and can read what would have been shown.
#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

struct UserPrompts {
    // A box with an OK button. An empty caption shows the application's name.
    std::function<void(const QString& caption, const QString& text, QMessageBox::Icon icon)> message;
    // The "Confirmation" box with Yes and No; true on Yes.
    std::function<bool(const QString& text)> confirm;
};

// Real message boxes with `parent` as their owner.
UserPrompts MessageBoxPrompts(QWidget* parent);
