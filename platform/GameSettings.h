#pragma once
// The game's own per-user settings that are not the top ten, kept in their own file:
// $XDG_CONFIG_HOME/Zobrak_prj/settings.ini (~/.config/... when XDG_CONFIG_HOME is unset).
//
//   [Access]
//   ClearBoardPhrase=lorbek sunavi
//   HotstuffPhrase=tomber vaskil
//
// Values are read afresh at every call (one read of the file), so an edit of the file counts
// at the next question. A phrase is the whole text after "=" to the end of its line, ";", "#",
// "," and "=" included; blanks at its ends are dropped unless it is written in double quotes.
// A file that is not a regular file, or is bigger than 64 KiB, is not read: the defaults hold.

#include <QString>

namespace zobrak {

// Full path of the settings file.
QString GameSettingsPath();

// The phrase that unlocks clearing the stored top ten ("lorbek sunavi" when not set).
QString ClearBoardPhrase();
// The phrase that unlocks the Hotstuff option ("tomber vaskil" when not set).
QString HotstuffPhrase();

} // namespace zobrak
