// The application object that QPrinter, fonts and image plug-ins need, made once per test process before the
// first test.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "support/qt_application.h"

namespace {

class QtEnvironment : public testing::Environment {
  public:
    void SetUp() override { EnsureQtApplication<QGuiApplication>(); }
};

testing::Environment* const kQtEnvironment = testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
