#pragma once
// Points XDG_CONFIG_HOME (where the top ten and the game's settings file are kept) at a folder
// of the test's own, and puts back what was there when it goes: the old value, or no variable
// at all when there was none.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>
#include <optional>

class ScopedConfigHome {
  public:
    // Takes note of the variable as it stands; pointAt then moves it.
    ScopedConfigHome() {
        if (qEnvironmentVariableIsSet(Name))
            saved_ = qgetenv(Name);
    }
    explicit ScopedConfigHome(const QString& folder) : ScopedConfigHome() { pointAt(folder); }
    ~ScopedConfigHome() {
        if (saved_)
            qputenv(Name, *saved_);
        else
            qunsetenv(Name);
    }
    ScopedConfigHome(const ScopedConfigHome&) = delete;
    ScopedConfigHome& operator=(const ScopedConfigHome&) = delete;

    void pointAt(const QString& folder) { qputenv(Name, QFile::encodeName(folder)); }

  private:
    static constexpr const char* Name = "XDG_CONFIG_HOME";
    std::optional<QByteArray> saved_;
};
