/*
 * Fills queues with small rows and checks what the model gives back after a text round trip, a
 * removal and sorting. MakeRow sets the time but no status or date text, and Files joins the file
 * names in row order, so one short string shows the whole order. Each test builds its own queue;
 * within the sorting test, each sort starts from the order the last one left.
 */
#include "queue/queue_model.h"

#include <gtest/gtest.h>

namespace {

QueueRow MakeRow(const char* type, const char* file, std::time_t modified) {
    QueueRow row;
    row.type = type;
    row.file = file;
    row.path = "/in";
    row.settings = "S";
    row.modified = modified;
    return row;
}

std::string Files(const QueueModel& queue) {
    std::string files;
    for (int i = 0; i < queue.Count(); ++i) {
        files += queue.Row(i).file;
    }
    return files;
}

}  // namespace

TEST(QueueModel, RowsKeepTheirSixPartsAndTheirOrder) {
    QueueModel queue;
    queue.Append(MakeRow("TIFF", "a", 100));
    queue.Append(MakeRow("PNG", "b", 50));
    queue.Append(MakeRow("TXT", "c", 75));
    queue.SetStatus(1, kStatusPaused);

    QueueRow parsed = QueueRow::FromText(queue.Row(1).ToText());
    EXPECT_EQ(parsed.type, "PNG");
    EXPECT_EQ(parsed.file, "b");
    EXPECT_EQ(parsed.path, "/in");
    EXPECT_EQ(parsed.settings, "S");
    EXPECT_EQ(parsed.status, "Paused");
    // MakeRow never sets dateTime, so this text has to be derived from the modified time of 50.
    EXPECT_EQ(parsed.dateTime, QueueRow::DateTimeText(50));
    EXPECT_EQ(queue.data(queue.index(1, QueueRow::Status)).toString(), "Paused");

    queue.Remove(0);
    EXPECT_EQ(Files(queue), "bc");
    queue.Remove(7);  // out of range: nothing
    EXPECT_EQ(queue.Count(), 2);
}

TEST(QueueModel, SortsByTextByteForByteAndByDateAsTime) {
    QueueModel queue;
    queue.Append(MakeRow("TIFF", "b", 300));
    queue.Append(MakeRow("JPG", "B", 100));
    queue.Append(MakeRow("TIFF", "a", 200));

    queue.SortBy(QueueRow::File, Qt::AscendingOrder);
    EXPECT_EQ(Files(queue), "Bab");  // case-sensitive: upper case first
    queue.SortBy(QueueRow::DateTime, Qt::AscendingOrder);
    EXPECT_EQ(Files(queue), "Bab");
    queue.SortBy(QueueRow::DateTime, Qt::DescendingOrder);
    EXPECT_EQ(Files(queue), "baB");
    queue.SortBy(QueueRow::Type, Qt::AscendingOrder);  // equal types keep their order
    // From b, a, B the one JPG row moves to the front, and the two TIFF rows stay as b, a.
    EXPECT_EQ(Files(queue), "Bba");
    queue.sort(QueueRow::Settings, Qt::DescendingOrder);  // the setting column does not sort
    EXPECT_EQ(Files(queue), "Bba");
}

TEST(QueueModel, ALongQueueSortsAndAppends) {
    QueueModel queue;
    for (int i = 0; i < 20000; ++i) {
        // Names count down while times count up, so sorting newest first has to reverse all 20000
        // rows.
        queue.Append(MakeRow("TIFF", std::to_string(20000 - i).c_str(), i));
    }
    queue.SortBy(QueueRow::DateTime, Qt::DescendingOrder);
    EXPECT_EQ(queue.Row(0).modified, 19999);
    EXPECT_EQ(queue.Row(19999).modified, 0);
}
