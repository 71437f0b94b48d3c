#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // No test reads the machine's own registry file by accident.
    setenv("ZOBRAK_REGISTRY", "/nonexistent/zobrak-registry.ini", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
