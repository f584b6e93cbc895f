// The application object that QPrinter, fonts and image plug-ins need, made once per test process.
#include <gtest/gtest.h>

#include <QGuiApplication>

namespace {

class QtEnvironment : public testing::Environment {
  public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        static int argc = 1;
        static char name[] = "engines_test";
        static char* argv[] = {name, nullptr};
        // Never deleted: the process-wide printer object may outlive the tests.
        new QGuiApplication(argc, argv);
    }
};

testing::Environment* const kQtEnvironment = testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
