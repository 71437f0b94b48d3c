#pragma once
// One key of the settings store at a time, as the tests set up and look at a stored board: the
// game itself reads and writes whole sections.

#include "platform/SettingsStore.h"

#include <QString>

namespace platform {

// The text stored under section/key, or `defaultValue` when the key does not exist. Fails as
// readSection does, and when the value there is not text.
inline StoreResult readSetting(const QString& application, const QString& section,
                               const QString& key, const QString& defaultValue) {
    const SectionResult s = readSection(application, section);
    StoreResult r;
    if (!s) {
        r.ok = false;
        r.error = s.error;
        return r;
    }
    const auto it = s.values.find(key);
    if (it == s.values.end()) {
        r.value = defaultValue;
    } else if (!it->ok) {
        r.ok = false;
        r.error = it->error;
    } else {
        r.value = it->text;
    }
    return r;
}

// Stores one value.
inline StoreResult writeSetting(const QString& application, const QString& section,
                                const QString& key, const QString& value) {
    return writeSettings(application, section, {{key, value}});
}

} // namespace platform
