/*
 * Fills both prompt functions with modal Qt message boxes that block the caller until the user
 * answers. The lambdas keep the bare parent pointer, so a parent must outlive their use.
 */
#include "ui/user_prompts.h"

#include <QApplication>

UserPrompts MessageBoxPrompts(QWidget* parent) {
    UserPrompts prompts;
    prompts.message = [parent](const QString& caption, const QString& text, QMessageBox::Icon icon) {
        QMessageBox box(icon, caption.isEmpty() ? QApplication::applicationName() : caption, text,
                        QMessageBox::Ok, parent);
        box.exec();
    };
    prompts.confirm = [parent](const QString& text) {
        return QMessageBox::question(parent, "Confirmation", text, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    };
    return prompts;
}
