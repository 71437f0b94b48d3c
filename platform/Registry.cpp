#include "platform/Registry.h"

#include "platform/IniLines.h"
#include "platform/RegularFile.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zobrak::reg {

namespace {

struct Value {
    DWORD type = REG_NONE;
    std::vector<unsigned char> data;
};

// An opened key: its path and a snapshot of its values, keyed by the lower-cased name.
struct OpenKey {
    std::string path;
    std::map<std::string, Value> values;
};

std::mutex handlesMutex;
std::map<HKEY, OpenKey> handles;
HKEY nextHandle = 0x100;

std::string lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return s;
}

std::string trim(const std::string& s) {
    const char* ws = " \t\r\n";
    const auto b = s.find_first_not_of(ws);
    if (b == std::string::npos) {
        return {};
    }
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

bool startsWithNoCase(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() && lower(s.substr(0, prefix.size())) == lower(prefix);
}

// A key path as we compare it: lower case, no backslashes at either end.
std::string normalKey(std::string path) {
    path = trim(path);
    for (const char* prefix : {"HKEY_LOCAL_MACHINE", "HKLM"}) {
        const std::string p = prefix;
        if (startsWithNoCase(path, p) && (path.size() == p.size() || path[p.size()] == '\\')) {
            path.erase(0, p.size());
            break;
        }
    }
    const auto b = path.find_first_not_of('\\');
    if (b == std::string::npos) {
        return {};
    }
    path = path.substr(b, path.find_last_not_of('\\') - b + 1);
    return lower(path);
}

std::string joinKey(const std::string& parent, const std::string& sub) {
    if (parent.empty()) {
        return sub;
    }
    if (sub.empty()) {
        return parent;
    }
    return parent + "\\" + sub;
}

std::optional<std::uint64_t> parseHex(const std::string& text, std::size_t maxDigits) {
    const std::string t = trim(text);
    if (t.empty() || t.size() > maxDigits) {
        return std::nullopt;
    }
    std::uint64_t v = 0;
    for (char c : t) {
        const int d = platform::lines::hexDigit(c);
        if (d < 0) {
            return std::nullopt;
        }
        v = v * 16 + static_cast<std::uint64_t>(d);
    }
    return v;
}

// "01,02,ff" -> bytes; an empty list is an empty value.
std::optional<std::vector<unsigned char>> parseBytes(const std::string& text) {
    std::vector<unsigned char> bytes;
    if (trim(text).empty()) {
        return bytes;
    }
    std::size_t start = 0;
    while (true) {
        const auto comma = text.find(',', start);
        const auto b = parseHex(text.substr(start, comma - start), 2);
        if (!b) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<unsigned char>(*b));
        if (comma == std::string::npos) {
            return bytes;
        }
        start = comma + 1;
    }
}

// "sz:...", "dword:...", "hex:...", "hex(N):..."
std::optional<Value> parseValue(const std::string& text) {
    const auto colon = text.find(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    const std::string kind = lower(trim(text.substr(0, colon)));
    const std::string rest = text.substr(colon + 1);
    Value v;
    if (kind == "sz") {
        v.type = REG_SZ;
        v.data.assign(rest.begin(), rest.end());
        v.data.push_back(0);
        return v;
    }
    if (kind == "dword") {
        const auto n = parseHex(rest, 8);
        if (!n) {
            return std::nullopt;
        }
        v.type = REG_DWORD;
        for (int i = 0; i < 4; ++i) {
            v.data.push_back(static_cast<unsigned char>((*n >> (8 * i)) & 0xff));
        }
        return v;
    }
    std::optional<std::uint64_t> type;
    if (kind == "hex") {
        type = REG_BINARY;
    } else if (kind.size() > 5 && kind.compare(0, 4, "hex(") == 0 && kind.back() == ')') {
        type = parseHex(kind.substr(4, kind.size() - 5), 8);
    }
    if (!type) {
        return std::nullopt;
    }
    auto bytes = parseBytes(rest);
    if (!bytes) {
        return std::nullopt;
    }
    v.type = static_cast<DWORD>(*type);
    v.data = std::move(*bytes);
    return v;
}

// True when `key` lies below `parent` (every key lies below the root).
bool isBelow(const std::string& key, const std::string& parent) {
    return parent.empty() ||
           (key.size() > parent.size() && key.compare(0, parent.size(), parent) == 0 &&
            key[parent.size()] == '\\');
}

// A value line of the opened key: "name=type:data", "@" naming the unnamed value; the data
// runs to the line's end without the blanks there. A line whose value does not read is skipped.
void addValue(OpenKey& key, const platform::lines::Line& line) {
    std::string name(line.name);
    if (name == "@") {
        name.clear();
    }
    std::string_view data = line.value;
    while (!data.empty() && platform::lines::isBlank(data.back())) {
        data.remove_suffix(1);
    }
    if (auto v = parseValue(std::string(data))) {
        key.values[lower(name)] = std::move(*v);
    }
}

// The whole store, read at once; nothing when it cannot be read. Only a regular file of a
// bounded size is read: a fifo or a device such as /dev/zero would be read for ever.
std::optional<std::string> readStore() {
    platform::RegularFileRead r =
        platform::ReadRegularFile(RegistryFilePath().c_str(), MaxStoreBytes);
    if (!r.ok()) {
        return std::nullopt;
    }
    return std::move(r.bytes);
}

// Reads the store and gives the key at `path` (normalised), or nothing when the file cannot be
// read or no such key is listed (neither itself nor a key below it).
std::optional<OpenKey> loadKey(const std::string& path) {
    const std::optional<std::string> store = readStore();
    if (!store) {
        return std::nullopt;
    }
    bool found = path.empty(); // the root exists whenever the store does
    bool inKey = false;
    OpenKey key;
    key.path = path;
    platform::lines::Reader reader(*store);
    for (platform::lines::Line line; reader.next(line);) {
        if (line.kind == platform::lines::Line::Kind::Section) {
            const std::string header = normalKey(std::string(line.name));
            inKey = header == path;
            found = found || inKey || isBelow(header, path);
        } else if (line.kind == platform::lines::Line::Kind::Entry && inKey) {
            addValue(key, line);
        }
    }
    if (!found) {
        return std::nullopt;
    }
    return key;
}

} // namespace

std::string RegistryFilePath() {
    const char* env = std::getenv("ZOBRAK_REGISTRY");
    if (env != nullptr && *env != '\0') {
        return env;
    }
    return "/etc/Zobrak_prj/registry.ini";
}

LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD /*options*/, DWORD /*samDesired*/,
                   HKEY* result) {
    if (result == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    std::string parent;
    if (key != HKEY_LOCAL_MACHINE) {
        std::lock_guard lock(handlesMutex);
        const auto it = handles.find(key);
        if (it == handles.end()) {
            return ERROR_INVALID_HANDLE;
        }
        parent = it->second.path;
    }
    const std::string path = joinKey(parent, normalKey(subKey != nullptr ? subKey : ""));
    auto opened = loadKey(path);
    if (!opened) {
        return ERROR_FILE_NOT_FOUND;
    }
    std::lock_guard lock(handlesMutex);
    while (handles.count(nextHandle) != 0 || nextHandle == HKEY_LOCAL_MACHINE || nextHandle == 0) {
        ++nextHandle;
    }
    *result = nextHandle++;
    handles.emplace(*result, std::move(*opened));
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type,
                      unsigned char* data, DWORD* cbData) {
    if (reserved != nullptr || (data != nullptr && cbData == nullptr)) {
        return ERROR_INVALID_PARAMETER;
    }
    std::lock_guard lock(handlesMutex);
    const auto it = handles.find(key);
    if (it == handles.end()) {
        // The root of the store holds no values of its own.
        return key == HKEY_LOCAL_MACHINE ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_HANDLE;
    }
    const auto v = it->second.values.find(lower(valueName != nullptr ? valueName : ""));
    if (v == it->second.values.end()) {
        return ERROR_FILE_NOT_FOUND;
    }
    if (type != nullptr) {
        *type = v->second.type;
    }
    const auto size = static_cast<DWORD>(v->second.data.size());
    if (cbData == nullptr) {
        return ERROR_SUCCESS;
    }
    if (data != nullptr && *cbData < size) {
        *cbData = size;
        return ERROR_MORE_DATA;
    }
    if (data != nullptr && size > 0) {
        std::memcpy(data, v->second.data.data(), size);
    }
    *cbData = size;
    return ERROR_SUCCESS;
}

std::optional<std::string> ValueText(DWORD type, const unsigned char* data, DWORD size) {
    if (type == REG_SZ) {
        std::string text(reinterpret_cast<const char*>(data), size);
        if (!text.empty() && text.back() == '\0') {
            text.pop_back();
        }
        return text;
    }
    if (type == REG_DWORD) {
        // Stored low byte first; missing bytes count as zero.
        DWORD n = 0;
        for (DWORD i = 0; i < 4 && i < size; ++i) {
            n |= DWORD(data[i]) << (8 * i);
        }
        return std::to_string(n);
    }
    return std::nullopt;
}

LONG RegCloseKey(HKEY key) {
    if (key == HKEY_LOCAL_MACHINE) {
        return ERROR_SUCCESS;
    }
    std::lock_guard lock(handlesMutex);
    return handles.erase(key) != 0 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

} // namespace zobrak::reg
