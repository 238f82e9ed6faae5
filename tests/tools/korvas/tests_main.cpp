// Test entry of the migration tool's tests: a console application and a private engine lock folder.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The children inherit it: the tests need neither the shared system lock folder nor its rights.
    QTemporaryDir lockFolder;
    if (lockFolder.isValid() && qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        qputenv("FIREBIRD_LOCK", QFile::encodeName(lockFolder.path()));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
