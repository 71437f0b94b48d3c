#pragma once
// A small read-only stand-in for the local machine's registry, enough for the about window to
// look up where the system-information program lives.
//
// The keys and values come from a text file: the one named by the environment variable
// ZOBRAK_REGISTRY, else /etc/Zobrak_prj/registry.ini. Where that file cannot be read, every key
// fails to open. The file is read again at every open, so a change shows without a restart.
//
// File format (UTF-8 text, one item per line):
//
//   # a comment (also ; at the start of a line); blank lines are ignored
//   [SOFTWARE\Microsoft\Shared Tools\MSINFO]     a key under HKEY_LOCAL_MACHINE
//   PATH=sz:/usr/bin/gnome-system-monitor        REG_SZ: the text to the end of the line
//   Count=dword:0000002a                         REG_DWORD: up to 8 hexadecimal digits
//   Blob=hex:01,02,ff                            REG_BINARY: bytes in hexadecimal
//   Other=hex(7):41,00,00                        any type (hexadecimal number) with raw bytes
//   @=sz:text                                    the key's unnamed (default) value
//
// A key header may begin with "HKEY_LOCAL_MACHINE\" or "HKLM\"; that prefix is dropped. Key and
// value names are compared without regard to letter case, as the registry does; the keys above
// a listed key exist too. A later line for the same value replaces an earlier one. Lines that
// are not understood are skipped. A REG_SZ value is stored with its terminating zero byte, so
// its size is the length of the text plus one.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace zobrak::reg {

using HKEY = std::uint32_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;

inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;

inline constexpr DWORD KEY_ALL_ACCESS = 0x2003F;

inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_MORE_DATA = 234;

// Opens `subKey` (backslash-separated, may be empty) under `key`, which is HKEY_LOCAL_MACHINE or
// a key opened here. The store is read-only, so every access mask is granted for reading;
// `options` is not used. On success `*result` is a new handle for RegCloseKey.
LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, DWORD samDesired, HKEY* result);

// Reads the value `valueName` (null or "" for the unnamed value) of an opened key. `reserved`
// must be null. `*type` (when given) receives the value's type. With `data` null, `*cbData`
// receives the size. With `data`, `*cbData` is the buffer's size on entry and the value's size
// on return; a value larger than the buffer gives ERROR_MORE_DATA and copies nothing.
LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type,
                      unsigned char* data, DWORD* cbData);

// A value as text, as RegQueryValueExA gave it (`size` bytes at `data`): REG_SZ its text
// without the terminating zero byte, REG_DWORD the number in decimal digits; nothing for a
// value of any other type.
std::optional<std::string> ValueText(DWORD type, const unsigned char* data, DWORD size);

// Closes a handle from RegOpenKeyExA. Closing HKEY_LOCAL_MACHINE succeeds and does nothing.
LONG RegCloseKey(HKEY key);

// The largest store file that is read; a larger one (or one that is not a regular file) cannot
// be read, so every key fails to open.
inline constexpr std::size_t MaxStoreBytes = 1024 * 1024;

// The file the store reads: $ZOBRAK_REGISTRY when set and not empty, else the machine-wide one.
std::string RegistryFilePath();

} // namespace zobrak::reg
