/*
 * Keeps the queue's rows in processing order and announces each change to attached views through
 * Qt's model signals. Positions shift with Remove and SortBy while ids stay, so code that holds on
 * to a row keeps its id and asks IndexOf for the position. The date text is cached beside the row
 * when it is appended, and data serves it from there; the other columns are read from the row
 * itself.
 */
#include "queue/queue_model.h"

#include <QDateTime>
#include <algorithm>

QueueModel::QueueModel(QObject* parent) : QAbstractTableModel(parent) {}

void QueueModel::Append(QueueRow row) {
    int at = Count();
    // Clear does not reset the counter, so the id of a removed row never finds a later one.
    row.id = nextId_++;
    if (row.queuedAt == 0) {
        row.queuedAt = QDateTime::currentMSecsSinceEpoch();
    }
    // The text has to be made before `row` is moved from below.
    QString dateTime = QString::fromStdString(row.Part(QueueRow::DateTime));
    // First and last are inclusive, so one new row is `at` to `at`. The vector may change only
    // between the begin and end calls.
    beginInsertRows({}, at, at);
    rows_.push_back({std::move(row), std::move(dateTime)});
    endInsertRows();
}

int QueueModel::IndexOf(unsigned long long id) const {
    for (int i = 0; i < Count(); ++i) {
        if (rows_[static_cast<size_t>(i)].row.id == id) {
            return i;
        }
    }
    return -1;
}

void QueueModel::SetStatus(int index, const std::string& status) {
    // An index out of range throws here, whereas Remove ignores it, so a -1 from IndexOf must be
    // handled before this call.
    rows_.at(static_cast<size_t>(index)).row.status = status;
    QModelIndex cell = this->index(index, QueueRow::Status);
    emit dataChanged(cell, cell);
}

void QueueModel::Remove(int index) {
    if (index < 0 || index >= Count()) {
        return;
    }
    beginRemoveRows({}, index, index);
    rows_.erase(rows_.begin() + index);
    endRemoveRows();
}

void QueueModel::Clear() {
    beginResetModel();
    rows_.clear();
    endResetModel();
}

void QueueModel::SortBy(int column, Qt::SortOrder order) {
    if (column < 0 || column >= QueueRow::kColumnCount) {
        return;
    }
    emit layoutAboutToBeChanged();
    // The members stand in column order. The date column has no entry, so the comparison must deal
    // with it before using the table.
    static std::string QueueRow::*const kText[] = {&QueueRow::type, &QueueRow::file, &QueueRow::path,
                                                   &QueueRow::settings, &QueueRow::status};
    auto compare = [column](const QueueRow& a, const QueueRow& b) -> int {
        if (column == QueueRow::DateTime) {
            return a.modified < b.modified ? -1 : (a.modified > b.modified ? 1 : 0);
        }
        int c = (a.*kText[column]).compare(b.*kText[column]);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    };
    std::stable_sort(rows_.begin(), rows_.end(), [&](const Entry& a, const Entry& b) {
        int c = compare(a.row, b.row);
        // Descending order swaps the test instead of reversing the sorted rows, so equal rows keep
        // their order both ways and the comparison stays strict, as stable_sort requires.
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    emit layoutChanged();
}

int QueueModel::rowCount(const QModelIndex& parent) const {
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : Count();
}

int QueueModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : QueueRow::kColumnCount;
}

QVariant QueueModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Count() || role != Qt::DisplayRole) {
        return {};
    }
    if (index.column() == QueueRow::DateTime) {
        return rows_[static_cast<size_t>(index.row())].dateTime;
    }
    return QString::fromStdString(Row(index.row()).Part(index.column()));
}

QVariant QueueModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // A caption list shorter than the columns leaves the remaining headers empty.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= captions_.size()) {
        return {};
    }
    return captions_.at(section);
}

void QueueModel::sort(int column, Qt::SortOrder order) {
    // The setting column is not sortable.
    if (column != QueueRow::Settings) {
        SortBy(column, order);
    }
}

void QueueModel::SetCaptions(const QStringList& captions) {
    captions_ = captions;
    emit headerDataChanged(Qt::Horizontal, 0, QueueRow::kColumnCount - 1);
}

void QueueModel::RefreshDates() {
    // Without rows the last index would be -1 and the changed range invalid.
    if (rows_.empty()) {
        return;
    }
    for (Entry& entry : rows_) {
        entry.dateTime = QString::fromStdString(entry.row.Part(QueueRow::DateTime));
    }
    emit dataChanged(index(0, QueueRow::DateTime), index(Count() - 1, QueueRow::DateTime));
}
