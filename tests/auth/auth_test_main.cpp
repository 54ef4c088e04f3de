// The auth tests run inside one QCoreApplication (the flows' worker threads and the fake
// provider need Qt's event loops), with the program folder and the per-user data protection
// key in a fresh temporary folder, so no test touches the developer's own files.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>

#include "core/logging.h"
#include "platform/program_folder.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);

    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "cannot create a temporary folder for the tests\n");
        return 2;
    }
    const std::filesystem::path root(folder.path().toStdU16String());
    std::filesystem::create_directories(root / "program");
    std::filesystem::create_directories(root / "user-config");
    keldo::platform::set_program_folder(root / "program");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((root / "user-config").string()));

    const int result = RUN_ALL_TESTS();
    keldo::shutdown_logging();
    return result;
}
