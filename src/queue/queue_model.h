// The print queue: the rows that collection appends and job processing works through from the top. It is
// also the item model that the main window's list shows, so that the view is the queue, as users expect.
#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "queue/queue_row.h"

class QueueModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit QueueModel(QObject* parent = nullptr);

    void Append(QueueRow row);
    int Count() const { return static_cast<int>(rows_.size()); }
    const QueueRow& Row(int index) const { return rows_.at(static_cast<size_t>(index)).row; }
    // The row's current index, or -1 when it was removed.
    int IndexOf(unsigned long long id) const;
    void SetStatus(int index, const std::string& status);
    void Remove(int index);
    void Clear();
    // Sorts by one column: the date/time column by time stamp, every other column by its text, byte by byte
    // and case-sensitively. Stable, so rows that compare equal keep their processing order.
    void SortBy(int column, Qt::SortOrder order);

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Column captions, set from the translated texts by the window.
    void SetCaptions(const QStringList& captions);
    // Makes the date/time texts again in the locale now in force, after the language changed.
    void RefreshDates();

  private:
    // A row with its date/time text as shown, made once: formatting a date asks the time zone every time,
    // and a view asks for every visible row whenever it measures or paints.
    struct Entry {
        QueueRow row;
        QString dateTime;
    };
    std::vector<Entry> rows_;
    unsigned long long nextId_ = 1;
    QStringList captions_{"Type", "File", "Path", "Settings", "Status", "Date / time"};
};
