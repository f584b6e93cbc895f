// A folder box: a line edit for the path with a browse button that opens the folder chooser. Whatever is
// typed is kept as typed; the chooser only offers a way to pick an existing folder.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

class FolderEdit : public QWidget {
    Q_OBJECT
  public:
    explicit FolderEdit(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    QLineEdit* LineEdit() const { return edit_; }

  signals:
    void textChanged(const QString& text);

  private:
    void Browse();

    QLineEdit* edit_;
    QToolButton* browse_;
};
