// fuzz_topten: arbitrary bytes as the settings file, through the INI reader and the top-ten row
// reader, then written back. What is written must read back as it was read.

#include "platform/IniText.h"
#include "topten/TopTenRow.h"

#include <QByteArrayView>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace platform;

namespace {

void check(bool ok, int line) {
    if (!ok) {
        std::fprintf(stderr, "check failed at line %d\n", line);
        std::abort();
    }
}
#define check(ok) check((ok), __LINE__) // says which check failed

const QString Section = QStringLiteral("HiScores");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ini::Document doc =
        ini::parse(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QMap<QString, ini::Value> values = ini::sectionValues(doc, Section);

    std::array<modHiScores::TopTenEntry, 10> rows;
    for (int k = 0; k < 10; ++k) {
        const auto it = values.find(QString::number(k));
        if (it == values.end() || it->kind != ini::Value::Kind::Text)
            continue;
        const modHiScores::TopTenEntry before = rows[k];
        const QString why = modHiScores::readRow(it->text, k, rows[k]);
        if (why.isEmpty())
            check(modHiScores::charCount(rows[k].Name) == modHiScores::NameLength &&
                  rows[k].Score >= 0);
        else
            check(rows[k].Name == before.Name && rows[k].Score == before.Score);
    }

    // The lines that read are written back unchanged, and read the same again.
    const QByteArray written = ini::render(doc);
    ini::Document again = ini::parse(written);
    check(again.isIni());
    check(ini::render(again) == written);
    const QMap<QString, ini::Value> reread = ini::sectionValues(again, Section);
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (it->kind != ini::Value::Kind::Text)
            continue;
        check(reread.contains(it.key()) && reread[it.key()].text == it->text);
        // Any text read is stored so that it reads back exactly.
        const ini::Value back = ini::decodeValue(ini::encodeValue(it->text));
        check(back.kind == ini::Value::Kind::Text && back.text == it->text);
    }

    // A save of the rows over this file: they read back as saved.
    QList<std::pair<QString, QString>> saved;
    for (int k = 0; k < 10; ++k)
        saved.append({QString::number(k), modHiScores::rowValue(rows[k])});
    ini::setValues(again, Section, saved);
    const QMap<QString, ini::Value> stored =
        ini::sectionValues(ini::parse(ini::render(again)), Section);
    for (const auto& [key, value] : saved)
        check(stored.contains(key) && stored[key].kind == ini::Value::Kind::Text &&
              stored[key].text == value);
    return 0;
}
