// The widget tests run on Qt's offscreen platform inside one QApplication, with the program
// folder pointed at a fresh temporary folder and the registry kept in memory, so no test
// touches the developer's own files or registry.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>

#include "platform/program_folder.h"
#include "platform/registry.h"
#include "ui/support/background.h"
#include "ui/support/interface_language.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);

    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "cannot create a temporary program folder\n");
        return 1;
    }
    keldo::platform::set_program_folder(std::filesystem::path(folder.path().toStdU16String()));
    keldo::platform::ScopedRegistryBackend registry(keldo::platform::make_memory_registry());
    // As in the program: the translators follow every language change.
    keldo::follow_interface_language();

    const int status = RUN_ALL_TESTS();
    // No pool thread may outlive the application and the fakes.
    keldo::wait_for_background_work(30000);
    return status;
}
