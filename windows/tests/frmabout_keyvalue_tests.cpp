// The about window's GetKeyValue over the registry stand-in.

#include "platform/tests/RegistryFile.h"
#include "windows/frmAbout.h"

#include <QString>
#include <gtest/gtest.h>
#include <string>

using namespace zobrak::reg;
using zobrak::reg::test::RegistryFile;

namespace {

// GetKeyValue: what the about window makes of each value.
TEST_F(RegistryFile, GetKeyValueGivesTextNumbersOrKeepsAndFailsWithAnEmptyText) {
    // Full holds 1023 characters and TooLong holds 1024. The pair sits on either side of the
    // longest text GetKeyValue still returns.
    write("[K]\n"
          "Sz=sz:/opt/tool/run\n"
          "NoZero=hex(1):41,42\n"
          "TwoZeros=hex(1):41,00,00\n"
          "Empty=hex(1):\n"
          "Dword=dword:0000002a\n"
          "BigDword=dword:fffffffe\n"
          "Binary=hex:2f,62,69,6e,00\n"
          "Full=sz:" +
          std::string(1023, 'a') +
          "\n"
          "TooLong=sz:" +
          std::string(1024, 'a') + "\n");
    struct Case {
        const char* key;
        const char* value;
        bool result;
        QString keyVal;
    };
    // Every case starts from this text, so a case that expects it back shows that GetKeyValue left
    // the string untouched. Only the binary value does that while still returning true; each
    // failure empties the string.
    const QString kept = QStringLiteral("held before");
    const Case cases[] = {
        {"K", "Sz", true, "/opt/tool/run"},
        {"K", "NoZero", true, "AB"},
        {"K", "TwoZeros", true, QString("A") + QChar(u'\0')},
        {"K", "Empty", true, ""},
        {"K", "Dword", true, "42"},
        {"K", "BigDword", true, "4294967294"},
        {"K", "Binary", true, kept},
        {"K", "Full", true, QString(1023, 'a')},
        {"K", "TooLong", false, ""},
        {"K", "Missing", false, ""},
        {"NoSuchKey", "Sz", false, ""},
    };
    for (const Case& c : cases) {
        QString keyVal = kept;
        const bool result =
            zobrak::frmAbout::GetKeyValue(HKEY_LOCAL_MACHINE, c.key, c.value, keyVal);
        EXPECT_EQ(result, c.result) << c.value;
        EXPECT_EQ(keyVal, c.keyVal) << c.value;
    }
}

TEST_F(RegistryFile, GetKeyValueClosesEveryKeyItOpens) {
    write("[K]\nSz=sz:x\n");
    // Handles are numbered upwards; a leaked one would leave a gap before the next.
    const HKEY first = open("K");
    // Zero means the open failed, and the handle counting below would then mean nothing.
    ASSERT_NE(first, 0u);
    RegCloseKey(first);
    // Both a found and a missing value are looked up, so the failing path is checked for a leaked
    // handle as well as the successful one.
    for (const char* value : {"Sz", "Missing"}) {
        QString keyVal;
        zobrak::frmAbout::GetKeyValue(HKEY_LOCAL_MACHINE, "K", value, keyVal);
    }
    const HKEY next = open("K");
    // first + 3 means the two calls took exactly first + 1 and first + 2 between them. The probes
    // below show that both are already closed.
    EXPECT_EQ(next, first + 3);
    DWORD probe = 0;
    EXPECT_EQ(RegQueryValueExA(first + 1, "Sz", nullptr, nullptr, nullptr, &probe),
              ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExA(first + 2, "Sz", nullptr, nullptr, nullptr, &probe),
              ERROR_INVALID_HANDLE);
    RegCloseKey(next);
}

} // namespace
