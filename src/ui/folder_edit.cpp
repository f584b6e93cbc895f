/*
 * Joins a line edit and a browse button into one control. The edit holds the only copy of the
 * path, so typing, setText and a chosen folder all raise the same textChanged signal.
 */
#include "ui/folder_edit.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

FolderEdit::FolderEdit(QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), browse_(new QToolButton(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(edit_, 1);
    layout->addWidget(browse_);
    browse_->setText("...");
    browse_->setToolTip("Browse");
    setFocusProxy(edit_);
    connect(edit_, &QLineEdit::textChanged, this, &FolderEdit::textChanged);
    connect(browse_, &QToolButton::clicked, this, &FolderEdit::Browse);
}

QString FolderEdit::text() const {
    return edit_->text();
}

void FolderEdit::setText(const QString& text) {
    edit_->setText(text);
}

void FolderEdit::Browse() {
    // The empty path needs its own test: QDir takes it as the current directory, which exists.
    QString start =
        edit_->text().isEmpty() || !QDir(edit_->text()).exists() ? QDir::homePath() : edit_->text();
    QString folder = QFileDialog::getExistingDirectory(this, QString(), start);
    // Cancelling the chooser returns an empty string, and the path then stays.
    if (!folder.isEmpty()) {
        edit_->setText(folder);
    }
}
