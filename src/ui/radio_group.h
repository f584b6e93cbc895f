// A titled group of radio buttons whose value is the position of the chosen entry, as settings store it.
// Each entry has a key (its untranslated name) besides the text it shows, so that translating the text
// never changes what is stored.
#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>

class RadioGroup : public QGroupBox {
    Q_OBJECT
  public:
    // `keys` name the entries (e.g. "Portrait"); `texts` are what they show, in the same order.
    RadioGroup(const QString& title, const QStringList& keys, const QStringList& texts, int columns,
               QWidget* parent = nullptr);

    int Count() const { return static_cast<int>(keys_.size()); }
    const QStringList& Keys() const { return keys_; }
    QString ItemText(int position) const;
    void SetItemText(int position, const QString& text);

    // -1 when no entry is chosen.
    int ItemIndex() const;
    // A position outside the entries chooses none.
    void SetItemIndex(int position);

  signals:
    void itemIndexChanged(int position);

  private:
    QStringList keys_;
    QButtonGroup buttons_;
};
