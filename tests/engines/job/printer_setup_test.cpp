#include "engines/job/printer_setup.h"

#include <gtest/gtest.h>

#include <QPageLayout>
#include <QPrinter>
#include <QtGlobal>
#include <chrono>

#include "engines/job/device_mode.h"
#include "engines/job/printer.h"
#include "engines/job/printer_choice_ahead.h"
#include "engines/job/printer_error.h"
#include "platform/printers.h"
#include "support/recording_errors.h"
#include "support/scratch_queue.h"

namespace {

// Device settings are tested on the built-in PDF printer, which every machine has; the same mapping on a
// CUPS printer is covered by the spooler tests.
class PrinterSetupTest : public testing::Test {
  protected:
    void SetUp() override {
        SelectPtr(printer, kBuiltinPdfPrinter);
        ASSERT_EQ(printer.PrinterName(), kBuiltinPdfPrinter);
        // A known starting point: A4 portrait in colour.
        WriteOrientation(printer.Device(), DeviceMode::kPortrait);
        WritePaper(printer.Device(), 9, 0, 0);
        WriteColor(printer.Device(), true);
    }

    QPageLayout Layout() { return printer.Device().pageLayout(); }

    Printer printer;
    RecordingErrors errors;
};

TEST_F(PrinterSetupTest, SetPtrMapsOrientationUserPaperAndColourOntoThePageLayout) {
    SetPtr(printer, errors, kBuiltinPdfPrinter, 1, 200, 150, false, true);

    EXPECT_TRUE(errors.lines.empty());
    EXPECT_EQ(Layout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(Layout().pageSize().size(QPageSize::Millimeter), QSizeF(200, 150));
    EXPECT_EQ(printer.Device().colorMode(), QPrinter::GrayScale);
    const DeviceMode mode = ReadDeviceMode(printer.Device());
    EXPECT_EQ(mode.orientation, DeviceMode::kLandscape);
    EXPECT_EQ(mode.paperSize, DeviceMode::kUserPaper);
    EXPECT_EQ(mode.paperWidth, 2000);
    EXPECT_EQ(mode.paperLength, 1500);
    EXPECT_FALSE(mode.color);
    // What was there before is saved for ReSetPtr.
    EXPECT_EQ(printer.Saved().orientation, DeviceMode::kPortrait);
    EXPECT_EQ(printer.Saved().paperSize, 9);
    EXPECT_EQ(printer.Saved().paperWidth, 2100);
    EXPECT_EQ(printer.Saved().paperLength, 2970);
    EXPECT_TRUE(printer.Saved().color);
}

TEST_F(PrinterSetupTest, A4SizedUserPaperIsExactlyA4) {
    SetPtr(printer, errors, kBuiltinPdfPrinter, 0, 210, 297, true, true);
    const DeviceMode mode = ReadDeviceMode(printer.Device());
    EXPECT_EQ(mode.paperWidth, 2100);
    EXPECT_EQ(mode.paperLength, 2970);
    EXPECT_EQ(mode.orientation, DeviceMode::kPortrait);
}

TEST_F(PrinterSetupTest, LandscapeWithoutPaperSizeKeepsTheCurrentPaper) {
    WritePaper(printer.Device(), 11, 0, 0);  // A5
    SetPtr(printer, errors, kBuiltinPdfPrinter, 1, 100, 100, true, false);
    EXPECT_EQ(Layout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(Layout().pageSize().id(), QPageSize::A5);
}

TEST_F(PrinterSetupTest, ReSetPtrPutsTheSavedSettingsBackAndKeepsThePrinter) {
    WritePaper(printer.Device(), 11, 0, 0);  // A5
    SetPtr(printer, errors, kBuiltinPdfPrinter, 1, 200, 150, false, true);
    ReSetPtr(printer, errors);

    EXPECT_TRUE(errors.lines.empty());
    EXPECT_EQ(Layout().orientation(), QPageLayout::Portrait);
    EXPECT_EQ(Layout().pageSize().id(), QPageSize::A5);
    EXPECT_EQ(printer.Device().colorMode(), QPrinter::Color);
    EXPECT_EQ(printer.PrinterName(), kBuiltinPdfPrinter);

    // A user size saved by one job comes back as that size.
    SetPtr(printer, errors, kBuiltinPdfPrinter, 0, 123, 234, true, true);
    SetPtr(printer, errors, kBuiltinPdfPrinter, 1, 100, 100, true, true);
    ReSetPtr(printer, errors);
    EXPECT_EQ(Layout().pageSize().size(QPageSize::Millimeter), QSizeF(123, 234));
}

TEST_F(PrinterSetupTest, AFailingStepWritesTwoLinesAndKeepsWhatWasChanged) {
    SetPtr(printer, errors, kBuiltinPdfPrinter, 1, 0, 297, true, true);

    ASSERT_EQ(errors.lines.size(), 2u);
    EXPECT_EQ(errors.lines[0], "Invalid paper size (KelvanePDF)");
    EXPECT_EQ(errors.lines[1],
              "SetPtr (SetPtr - Printer = KelvanePDF, Orientation = 1, Width = 0, Height = 297, Color = 1, "
              "SetPaperSize = 1)");
    EXPECT_EQ(Layout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(Layout().pageSize().id(), QPageSize::A4);

    errors.lines.clear();
    printer.Saved().paperSize = DeviceMode::kUserPaper;
    printer.Saved().paperWidth = -5;
    ReSetPtr(printer, errors);
    ASSERT_EQ(errors.lines.size(), 2u);
    EXPECT_EQ(errors.lines[0], "Invalid paper size ()");
    EXPECT_EQ(errors.lines[1], "ReSetPtr (failed)");
    EXPECT_EQ(Layout().orientation(), QPageLayout::Portrait);  // written before the paper failed
}

TEST_F(PrinterSetupTest, DefaultAndUnknownNamesSelectTheSystemDefault) {
    for (const char* name : {"default", "no such printer", "kelvanepdf", ""}) {
        SelectPtr(printer, kBuiltinPdfPrinter);
        SelectPtr(printer, name);
        EXPECT_EQ(printer.PrinterName(), DefaultPrinterName()) << name;
    }
}

// A pass reuses an answer that a printer takes jobs for a bounded number of jobs, and asks again about a
// printer that cannot take them; outside a pass every job asks. The printer is one of the test's own, made
// and removed here, so that no other test sees it stopped.
TEST(PrinterAnswersForPassTest, AReadyAnswerIsReusedBoundedlyAndAnyOtherIsAskedAgain) {
    if (qEnvironmentVariableIsEmpty("KELVANE_TEST_SPOOLER")) {
        GTEST_SKIP() << "needs the test spooler (scripts/test-spooler)";
    }
    const ScratchQueue queue("kv-answers");
    const std::string& name = queue.Name();
    {
        const PrinterAnswersForPass pass(std::chrono::hours(1), 2);
        EXPECT_EQ(ChoosePrinter(name).printer, name);  // asked: a printer that appeared is seen
        RunCupsAdmin("cupsdisable " + name);
        for (int use = 1; use <= 2; ++use) {
            SCOPED_TRACE(use);
            EXPECT_EQ(ChoosePrinter(name).readiness, PrinterReadiness::Ready);  // reused
        }
        EXPECT_EQ(ChoosePrinter(name).readiness, PrinterReadiness::Stopped);  // asked again
        RunCupsAdmin("cupsenable " + name);
        EXPECT_EQ(ChoosePrinter(name).readiness, PrinterReadiness::Ready);  // not kept: asked again
    }
    RunCupsAdmin("cupsreject " + name);
    EXPECT_EQ(ChoosePrinter(name).readiness, PrinterReadiness::Rejecting);  // no pass: asked
    RunCupsAdmin("lpadmin -x " + name);
    EXPECT_EQ(ChoosePrinter(name).printer, DefaultPrinterName());  // gone: the default
}

// A job chooses ahead of the answer only on the setting's last ready answer, and its confirmation before CUPS
// tells whether that answer still holds; with no such answer the job waits for its question as before.
TEST(PrinterChoiceAheadTest, TheLastReadyAnswerIsConfirmedBeforeCupsOrOvertakenByTheNewAnswer) {
    if (qEnvironmentVariableIsEmpty("KELVANE_TEST_SPOOLER")) {
        GTEST_SKIP() << "needs the test spooler (scripts/test-spooler)";
    }
    const ScratchQueue queue("kv-choice-ahead");
    const std::string& name = queue.Name();
    EXPECT_EQ(ChoosePrinter(name).readiness, PrinterReadiness::Ready);  // now the setting's last answer
    {
        PrinterChoiceAhead ahead(name);
        EXPECT_EQ(ahead.Choice().printer, name);
        EXPECT_NO_THROW(ConfirmPrinterForJob());
        EXPECT_FALSE(ahead.Overtaken());
    }
    RunCupsAdmin("cupsdisable " + name);
    {
        PrinterChoiceAhead ahead(name);
        EXPECT_EQ(ahead.Choice().readiness, PrinterReadiness::Ready);  // started on the last answer
        try {
            ConfirmPrinterForJob();
            ADD_FAILURE() << "a stopped printer was confirmed";
        } catch (const PrinterWaiting& e) {
            EXPECT_EQ(e.Reason(), WaitReason::PrinterStopped);
        }
        EXPECT_TRUE(ahead.Overtaken());
        EXPECT_EQ(ahead.Answer().readiness, PrinterReadiness::Stopped);
        EXPECT_NO_THROW(ConfirmPrinterForJob());  // the job's second run, on the answer
    }
    EXPECT_FALSE(LastReadyAnswer(name).has_value());
    {
        PrinterChoiceAhead ahead(name);  // nothing to start on: asked at once
        EXPECT_EQ(ahead.Choice().readiness, PrinterReadiness::Stopped);
        EXPECT_NO_THROW(ConfirmPrinterForJob());
    }
    EXPECT_NO_THROW(ConfirmPrinterForJob());  // no job on the thread
}

}  // namespace
