// The common frame of the tests that print through the private CUPS scheduler of scripts/test-spooler: a
// printer and engine context of their own, the spool folder where held jobs' documents can be read back,
// and the cancelling of every job a test made. Without the scheduler the tests skip.
#pragma once

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <QtGlobal>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "support/printing_fixture.h"

class SpoolerFixture : public PrintingFixture {
  protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("KELVANE_TEST_SPOOLER")) {
            GTEST_SKIP() << "needs the test spooler (scripts/test-spooler)";
        }
        spoolFolder = qEnvironmentVariable("KELVANE_TEST_SPOOL_DIR").toStdString();
    }

    void TearDown() override {
        for (const auto& [printerName, id] : submitted) {
            cupsCancelJob2(CUPS_HTTP_DEFAULT, printerName.c_str(), id, 1);
        }
    }

    // The document CUPS keeps for a held job.
    std::string Document(int jobId) const {
        char name[32];
        std::snprintf(name, sizeof name, "/d%05d-001", jobId);
        return spoolFolder + name;
    }

    std::string spoolFolder;
    std::vector<std::pair<std::string, int>> submitted;  // (printer, job id) to cancel
};
