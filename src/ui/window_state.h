// The main window's per-user state in the user hive: the queue's sort column and direction (read back by
// the controller at start as well), the two check boxes and the window placement. Absent or damaged values
// read as the design state; a hive that cannot be written loses the state, never the program.
#pragma once

#include <QByteArray>
#include <string>

#include "queue/controller.h"

class WindowState {
  public:
    struct Sort {
        int column = 0;
        Qt::SortOrder order = Qt::AscendingOrder;
    };

    // userHive: the INI file of the current user's hive; key: the window's key in it (the dialogs keep
    // their placement under keys of their own).
    explicit WindowState(std::string userHive, std::string key = Controller::kUserKey)
        : userHive_(std::move(userHive)), key_(std::move(key)) {}

    // "pzlCurrent_SortedColumn" as decimal text and "pzlCurrent_SortedDirection" as "sdAscending" or
    // "sdDescending", the way the controller reads them.
    Sort ReadSort() const;
    void WriteSort(const Sort& sort);

    bool ReadCheckBox(const std::string& name) const;
    void WriteCheckBox(const std::string& name, bool checked);

    // QWidget::saveGeometry() data; empty when none was stored.
    QByteArray ReadPlacement() const;
    void WritePlacement(const QByteArray& placement);

  private:
    std::string userHive_;
    std::string key_;
};
