/*
 * Lays radio buttons out in a grid and gives each its position as id in the button group, so the
 * position, the id and the number sent by itemIndexChanged are the same.
 */
#include "ui/radio_group.h"

#include <QGridLayout>
#include <QRadioButton>

RadioGroup::RadioGroup(const QString& title, const QStringList& keys, const QStringList& texts, int columns,
                       QWidget* parent)
    : QGroupBox(title, parent), keys_(keys) {
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(6, 2, 6, 4);
    layout->setVerticalSpacing(1);
    for (int i = 0; i < keys.size(); ++i) {
        auto* button = new QRadioButton(i < texts.size() ? texts[i] : keys[i], this);
        button->setObjectName(keys[i]);
        buttons_.addButton(button, i);
        // Filled row by row: with 2 columns, entry 3 lands in row 1, column 1.
        layout->addWidget(button, i / columns, i % columns);
    }
    // A new choice toggles two buttons, the old one off and the new one on. Reporting just the one
    // turned on gives one signal per change, and none when the choice is cleared.
    connect(&buttons_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked) {
            emit itemIndexChanged(id);
        }
    });
}

QString RadioGroup::ItemText(int position) const {
    QAbstractButton* button = buttons_.button(position);
    return button ? button->text() : QString();
}

void RadioGroup::SetItemText(int position, const QString& text) {
    if (QAbstractButton* button = buttons_.button(position)) {
        button->setText(text);
    }
}

int RadioGroup::ItemIndex() const {
    return buttons_.checkedId();
}

void RadioGroup::SetItemIndex(int position) {
    if (QAbstractButton* button = buttons_.button(position)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked; lift that for a moment to choose none.
    buttons_.setExclusive(false);
    for (QAbstractButton* button : buttons_.buttons()) {
        button->setChecked(false);
    }
    buttons_.setExclusive(true);
}
