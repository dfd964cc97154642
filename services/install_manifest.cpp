#include "services/install_manifest.h"

#include <algorithm>
#include <iterator>

#include "services/paths.h"
#include "services/strings.h"

namespace qlx {

namespace {

// ----- text: UTF-8 of wide strings whatever the width of wchar_t, and the escapes of the fields

bool appendUtf8(std::string& out, std::wstring_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t c = static_cast<std::uint32_t>(text[i]);
        if constexpr (sizeof(wchar_t) == 2) {
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
                const std::uint32_t low = static_cast<std::uint32_t>(text[i + 1]);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    ++i;
                }
            }
        }
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
        // Separators and controls never stand raw in a field.
        if (c < 0x20 || c == 0x7F || c == '%') {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // A lead byte of two, three or four with the highest bits, then six bits a byte.
            const int extra = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
            out += static_cast<char>((0xF0 << (3 - extra)) | (c >> (6 * extra)));
            for (int k = extra; k-- > 0;) out += static_cast<char>(0x80 | ((c >> (6 * k)) & 0x3F));
        }
    }
    return true;
}

void appendCodePoint(std::wstring& out, std::uint32_t c) {
    if (sizeof(wchar_t) == 2 && c >= 0x10000) {
        c -= 0x10000;
        out += static_cast<wchar_t>(0xD800 + (c >> 10));
        out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
    } else {
        out += static_cast<wchar_t>(c);
    }
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Strict UTF-8 (no overlong form, no surrogate, nothing above U+10FFFF), escapes only where the
// writer puts them.
bool readField(std::string_view bytes, std::wstring& out) {
    out.clear();
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == '%') {
            if (i + 2 >= bytes.size()) return false;
            const int high = hexValue(bytes[i + 1]), low = hexValue(bytes[i + 2]);
            if (high < 0 || low < 0) return false;
            const int c = high * 16 + low;
            if (!(c < 0x20 || c == 0x7F || c == '%')) return false;
            out += static_cast<wchar_t>(c);
            i += 3;
            continue;
        }
        if (b < 0x20 || b == 0x7F) return false;
        if (b < 0x80) {
            out += static_cast<wchar_t>(b);
            ++i;
            continue;
        }
        if (b < 0xC0 || b >= 0xF8) return false;
        // Two, three or four bytes: the lead's bits below its length's, and the least value of that length.
        const std::size_t extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
        std::uint32_t c = b & (0x3F >> extra);
        const std::uint32_t least = extra == 1 ? 0x80 : 1u << (5 * extra + 1);
        if (i + extra >= bytes.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            c = (c << 6) | (next & 0x3F);
        }
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        appendCodePoint(out, c);
        i += extra + 1;
    }
    return true;
}

std::optional<std::uint64_t> readNumber(std::string_view digits) {
    if (digits.empty() || digits.size() > 20 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
    std::uint64_t value = 0;
    for (const char d : digits) {
        if (d < '0' || d > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(d - '0');
        // value * 10 + digit would pass UINT64_MAX (no 64-bit division: it would bring the runtime's in).
        constexpr std::uint64_t kMost = UINT64_MAX / 10;
        if (value > kMost || (value == kMost && digit > UINT64_MAX % 10)) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// The digits as the writer puts them: 64 in lower case, so that one hash has one text. Read from the bytes
// as they stand: no wide text of them made and written back to compare.
std::optional<Sha256> readHash(std::string_view hex) {
    if (hex.size() != 64) return std::nullopt;
    Sha256 hash{};
    for (std::size_t i = 0; i < hex.size(); ++i) {
        const char c = hex[i];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) return std::nullopt;
        hash[i / 2] = static_cast<std::uint8_t>(hash[i / 2] << 4 | digit);
    }
    return hash;
}

void appendNumber(std::string& out, std::uint64_t value) {
    char buffer[20];
    out += decimalDigits(value, buffer);
}

// ASCII text that we made (hex digits, a version) appended one byte a character.
void appendAscii(std::string& out, const std::wstring& ascii) {
    for (const wchar_t c : ascii) out += static_cast<char>(c);
}

wchar_t foldAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool samePath(std::wstring_view a, std::wstring_view b) { return a.size() == b.size() && comparePaths(a, b) == 0; }

template <typename T, typename Key>
T* findBy(std::vector<T>& items, std::wstring_view key, Key keyOf) {
    for (T& item : items)
        if (samePath(keyOf(item), key)) return &item;
    return nullptr;
}

bool containsPath(std::vector<std::wstring>& paths, std::wstring_view path) {
    return findBy(paths, path, [](const std::wstring& p) -> std::wstring_view { return p; }) != nullptr;
}

bool isPlainPart(std::wstring_view part) {
    if (part.empty() || part == L"." || part == L"..") return false;
    for (const wchar_t c : part)
        if (c < 0x20 || c == 0x7F || std::wstring_view(L"<>:\"/\\|?*").find(c) != std::wstring_view::npos) return false;
    // Windows drops trailing dots and spaces: "data." would name "data".
    if (part.back() == L'.' || part.back() == L' ') return false;
    return !isReservedDeviceName(part);
}

// `emptyAllowed`: a full path the plan made may double a backslash or end in one, which Windows reads
// as one; a path below the install directory is written by us and never does.
bool allPartsPlain(std::wstring_view parts, bool emptyAllowed) {
    std::size_t at = 0;
    while (true) {
        const std::size_t end = parts.find(L'\\', at);
        const std::wstring_view part =
            parts.substr(at, end == std::wstring_view::npos ? std::wstring_view::npos : end - at);
        if (!(part.empty() && emptyAllowed) && !isPlainPart(part)) return false;
        if (end == std::wstring_view::npos) return true;
        at = end + 1;
    }
}

std::wstring_view withoutTrailingBackslashes(std::wstring_view directory) {
    while (directory.size() > 3 && directory.back() == L'\\') directory.remove_suffix(1);
    return directory;
}

}  // namespace

int comparePaths(std::wstring_view a, std::wstring_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (foldAscii(a[i]) != foldAscii(b[i])) return foldAscii(a[i]) < foldAscii(b[i]) ? -1 : 1;
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

namespace {

// Of two entries with the same path the earlier comes first: no two indexes are equal.
bool listedBefore(const std::vector<ManifestFile>& files, std::size_t a, std::size_t b) {
    const int order = comparePaths(files[a].path, files[b].path);
    return order < 0 || (order == 0 && a < b);
}

// A heap sort of the indexes: a few hundred bytes of std::sort's introsort and heap templates spared, still
// n log n for a manifest of many thousand files.
void sortIndexes(std::vector<std::size_t>& at, const std::vector<ManifestFile>& files) {
    const auto siftDown = [&](std::size_t root, std::size_t size) {
        for (std::size_t child; (child = 2 * root + 1) < size; root = child) {
            if (child + 1 < size && listedBefore(files, at[child], at[child + 1])) ++child;
            if (!listedBefore(files, at[root], at[child])) return;
            std::swap(at[root], at[child]);
        }
    };
    for (std::size_t i = at.size() / 2; i-- > 0;) siftDown(i, at.size());
    for (std::size_t end = at.size(); end > 1;) {
        std::swap(at[0], at[--end]);
        siftDown(0, end);
    }
}

}  // namespace

FileLookup::FileLookup(const std::vector<ManifestFile>& files) : m_files(files) {
    for (std::size_t i = 0; i < files.size(); ++i) m_sorted.push_back(i);
    sortIndexes(m_sorted, files);
}

std::optional<std::size_t> FileLookup::find(std::wstring_view path) const {
    const auto at = std::lower_bound(m_sorted.begin(), m_sorted.end(), path, [&](std::size_t i, std::wstring_view p) {
        return comparePaths(m_files[i].path, p) < 0;
    });
    if (at == m_sorted.end() || comparePaths(m_files[*at].path, path) != 0) return std::nullopt;
    return *at;
}

std::optional<std::size_t> FileLookup::duplicate() const {
    for (std::size_t i = 1; i < m_sorted.size(); ++i)
        if (comparePaths(m_files[m_sorted[i - 1]].path, m_files[m_sorted[i]].path) == 0) return m_sorted[i];
    return std::nullopt;
}

namespace {

constexpr const char* kComponentWords[] = {"dvr", "cms", "player"};

}  // namespace

const char* componentWord(ManifestComponent component) { return kComponentWords[static_cast<int>(component)]; }

std::wstring componentName(ManifestComponent component) { return toWide(componentWord(component)); }

const char* manifestFaultName(ManifestFault fault) {
    static constexpr const char* kNames[] = {"none",      "missing",       "unreadable",    "not-a-file",  "untrusted",
                                             "too-large", "schema",        "malformed",     "bad-path",    "duplicate",
                                             "truncated", "other-install", "cannot-encode", "cannot-write"};
    static_assert(std::size(kNames) == static_cast<std::size_t>(ManifestFault::CannotWrite) + 1);
    return kNames[static_cast<int>(fault)];
}

bool isPlainRelativePath(std::wstring_view relative) { return allPartsPlain(relative, false); }

bool isPlainFullPath(std::wstring_view path) {
    std::wstring_view rest;
    const wchar_t drive = path.empty() ? 0 : foldAscii(path[0]);
    if (path.size() >= 3 && drive >= L'a' && drive <= L'z' && path[1] == L':' && path[2] == L'\\') {
        rest = path.substr(3);
    } else if (path.starts_with(L"\\\\")) {
        // \\server\share: both names plain, which also refuses \\?\ and \\.\ (devices, no name rules).
        const std::size_t share = path.find(L'\\', 2);
        if (share == std::wstring_view::npos || !isPlainPart(path.substr(2, share - 2))) return false;
        const std::size_t afterShare = path.find(L'\\', share + 1);
        if (!isPlainPart(
                path.substr(share + 1, afterShare == std::wstring_view::npos ? afterShare : afterShare - share - 1)))
            return false;
        if (afterShare != std::wstring_view::npos) rest = path.substr(afterShare + 1);
    } else {
        return false;
    }
    return allPartsPlain(rest, true);
}

std::wstring manifestPath(const std::wstring& installDirectory, ManifestComponent component) {
    std::wstring_view directory = installDirectory;
    while (!directory.empty() && directory.back() == L'\\') directory.remove_suffix(1);
    return joined({directory, "\\qlx-", componentWord(component), ".manifest"});
}

bool isManifestOf(const InstallManifest& manifest, ManifestComponent component, std::wstring_view directory) {
    return manifest.component == component &&
           samePath(withoutTrailingBackslashes(manifest.directory), withoutTrailingBackslashes(directory));
}

std::optional<std::string> serializeManifest(const InstallManifest& m) {
    std::string out = kManifestSchema;
    bool encoded = true;
    // Each line's kind, then each field behind a tab: a text encoded, a word or a number as it is.
    const auto kind = [&](const char* name) {
        out += '\n';
        out += name;
    };
    const auto text = [&](std::wstring_view field) {
        out += '\t';
        encoded &= appendUtf8(out, field);
    };
    const auto word = [&](const char* field) {
        out += '\t';
        out += field;
    };
    const auto ascii = [&](const std::wstring& field) {
        out += '\t';
        appendAscii(out, field);
    };
    const auto number = [&](std::uint64_t value) {
        out += '\t';
        appendNumber(out, value);
    };
    kind("component");
    word(componentWord(m.component));
    kind("directory");
    text(m.directory);
    word(m.madeDirectory ? "made" : "found");
    kind("name");
    text(m.shortcutName);
    kind("setup");
    ascii(versionText(m.setupVersion));
    for (const ManifestFile& f : m.files) {
        kind("file");
        text(f.path);
        number(f.size);
        ascii(sha256Hex(f.sha256));
        if (f.version)
            ascii(versionText(*f.version));
        else
            word("-");
        number(f.lastWrite);
        word(f.program ? "program" : "data");
    }
    for (const ManifestShortcut& s : m.shortcuts) {
        kind("shortcut");
        text(s.link);
        text(s.target);
    }
    std::size_t entries = m.files.size() + m.shortcuts.size();
    for (const ManifestPathList& list : kManifestPathLists) {
        for (const std::wstring& path : m.*list.paths) {
            kind(list.kind);
            text(path);
        }
        entries += (m.*list.paths).size();
    }
    kind("end");
    number(entries);
    out += '\n';
    // Nothing is written that would not read back as it is.
    if (!encoded || parseManifest(out).manifest != m) return std::nullopt;
    return out;
}

namespace {

// The kinds of line, each with its number of fields: the header's four in their order, then the end and the
// entries.
enum LineKind { Component, Directory, Name, Setup, End, File, Shortcut, PathLists, Unknown = PathLists + 3 };
constexpr struct {
    const char* name;
    std::size_t fields;
} kLineKinds[] = {{"component", 1}, {"directory", 2}, {"name", 1},   {"setup", 1},           {"end", 1},
                  {"file", 6},      {"shortcut", 2},  {"record", 1}, {"shortcut-folder", 1}, {"folder", 1}};
static_assert(std::size(kLineKinds) == Unknown);

// The index of `field` among `count` words, or `count`.
int wordIndex(std::string_view field, const char* const* words, int count) {
    int at = 0;
    while (at < count && field != words[at]) ++at;
    return at;
}

}  // namespace

ManifestParse parseManifest(std::string_view text) {
    InstallManifest m;
    std::size_t lineNumber = 0, at = 0, entries = 0;
    std::vector<std::size_t> fileLines;  // where each file entry stands
    bool ended = false;
    // A refusal made as it is returned: no parse with its manifest copied out.
    auto refuse = [&](ManifestFault fault) { return ManifestParse{std::nullopt, fault, lineNumber}; };
    // No kind has more fields than a file: a line of more is none of them.
    constexpr std::size_t kMostFields = 6;
    std::string_view raw[kMostFields + 1];  // the kind and the fields as they stand
    std::wstring fields[kMostFields];       // the fields read
    while (at < text.size()) {
        const std::size_t newline = text.find('\n', at);
        ++lineNumber;
        if (newline == std::string_view::npos) return refuse(ManifestFault::Truncated);
        const std::string_view line = text.substr(at, newline - at);
        at = newline + 1;
        if (ended) return refuse(ManifestFault::Malformed);
        if (lineNumber == 1) {
            if (line != kManifestSchema) return refuse(ManifestFault::Schema);
            continue;
        }
        std::size_t count = 0;  // fields
        for (std::size_t from = 0;; ++count) {
            const std::size_t tab = line.find('\t', from);
            if (count > kMostFields) return refuse(ManifestFault::Malformed);
            raw[count] = line.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from);
            if (count > 0 && !readField(raw[count], fields[count - 1])) return refuse(ManifestFault::Malformed);
            if (tab == std::string_view::npos) break;
            from = tab + 1;
        }
        int kind = 0;
        while (kind < Unknown && !(raw[0] == kLineKinds[kind].name && count == kLineKinds[kind].fields)) ++kind;
        // The header, in its order, before any entry.
        if (lineNumber <= 5 ? kind != static_cast<int>(lineNumber) - 2 : kind < End)
            return refuse(ManifestFault::Malformed);
        if (kind > End) ++entries;
        switch (kind) {
            case Component: {
                const int named = wordIndex(raw[1], kComponentWords, 3);
                if (named == 3) return refuse(ManifestFault::Malformed);
                m.component = static_cast<ManifestComponent>(named);
                break;
            }
            case Directory: {
                static constexpr const char* kWhose[] = {"made", "found"};
                const int whose = wordIndex(raw[2], kWhose, 2);
                if (whose == 2) return refuse(ManifestFault::Malformed);
                if (!isPlainFullPath(fields[0])) return refuse(ManifestFault::BadPath);
                m.directory = std::move(fields[0]);
                m.madeDirectory = whose == 0;
                break;
            }
            case Name:
                if (fields[0].empty()) return refuse(ManifestFault::Malformed);
                m.shortcutName = std::move(fields[0]);
                break;
            case Setup: {
                const std::optional<FileVersion> version = versionFromText(fields[0]);
                if (!version) return refuse(ManifestFault::Malformed);
                m.setupVersion = *version;
                break;
            }
            case End: {
                const std::optional<std::uint64_t> number = readNumber(raw[1]);
                if (!number) return refuse(ManifestFault::Malformed);
                if (*number != entries) return refuse(ManifestFault::Truncated);
                ended = true;
                break;
            }
            case File: {
                ManifestFile f;
                if (!isPlainRelativePath(fields[0])) return refuse(ManifestFault::BadPath);
                const std::optional<std::uint64_t> size = readNumber(raw[2]), lastWrite = readNumber(raw[5]);
                const std::optional<Sha256> hash = readHash(raw[3]);
                if (!size || !lastWrite || !hash) return refuse(ManifestFault::Malformed);
                if (raw[4] != "-") {
                    f.version = versionFromText(fields[3]);
                    if (!f.version) return refuse(ManifestFault::Malformed);
                }
                static constexpr const char* kFileKinds[] = {"program", "data"};
                const int fileKind = wordIndex(raw[6], kFileKinds, 2);
                if (fileKind == 2) return refuse(ManifestFault::Malformed);
                f.path = std::move(fields[0]);
                f.size = *size;
                f.sha256 = *hash;
                f.lastWrite = *lastWrite;
                f.program = fileKind == 0;
                m.files.push_back(std::move(f));
                fileLines.push_back(lineNumber);
                break;
            }
            case Shortcut:
                if (!isPlainFullPath(fields[0]) || !isPlainFullPath(fields[1])) return refuse(ManifestFault::BadPath);
                if (findBy(m.shortcuts, fields[0],
                           [](const ManifestShortcut& s) -> std::wstring_view { return s.link; }))
                    return refuse(ManifestFault::Duplicate);
                m.shortcuts.push_back({std::move(fields[0]), std::move(fields[1])});
                break;
            case Unknown:
                return refuse(ManifestFault::Malformed);
            default: {
                const ManifestPathList& list = kManifestPathLists[kind - PathLists];
                std::vector<std::wstring>& paths = m.*list.paths;
                if (!(list.full ? isPlainFullPath(fields[0]) : isPlainRelativePath(fields[0])))
                    return refuse(ManifestFault::BadPath);
                if (containsPath(paths, fields[0])) return refuse(ManifestFault::Duplicate);
                paths.push_back(std::move(fields[0]));
                break;
            }
        }
    }
    if (!ended) return refuse(ManifestFault::Truncated);
    if (const std::optional<std::size_t> twice = FileLookup(m.files).duplicate()) {
        lineNumber = fileLines[*twice];
        return refuse(ManifestFault::Duplicate);
    }
    return ManifestParse{std::move(m)};
}

InstallManifest mergeManifest(const std::optional<InstallManifest>& previous, const InstallManifest& current,
                              const std::vector<CopiedFile>& copied) {
    // What the last run left here, or nothing.
    const InstallManifest none;
    const InstallManifest& earlier =
        previous && isManifestOf(*previous, current.component, current.directory) ? *previous : none;
    // This run's header, the last run's files and shortcuts to start from, the lists made below: nothing of `current`
    // copied only to be replaced.
    InstallManifest merged{current.component,
                           std::wstring(withoutTrailingBackslashes(current.directory)),
                           current.madeDirectory || earlier.madeDirectory,
                           current.shortcutName,
                           current.setupVersion,
                           earlier.files,
                           earlier.shortcuts,
                           {},
                           {},
                           {}};
    // The copy lists each file once; what it brings anew is added behind what was listed.
    const FileLookup listedBefore(earlier.files);
    for (const CopiedFile& file : copied) {
        const std::optional<std::size_t> at = listedBefore.find(file.relative);
        ManifestFile* listed = at ? &merged.files[*at] : nullptr;
        const bool written =
            file.outcome == CopiedFile::Outcome::Written || file.outcome == CopiedFile::Outcome::PendingRestart;
        if (listed && !written) continue;  // left or failed: the entry the install first wrote
        if (!written && file.outcome != CopiedFile::Outcome::Left) continue;
        const FileFacts& facts = written ? file.facts : file.distribution;
        ManifestFile entry{file.relative, facts.size, facts.sha256, facts.version, facts.lastWrite, facts.program};
        if (listed)
            *listed = std::move(entry);
        else
            merged.files.push_back(std::move(entry));
    }
    // Each path once, the last run's first: a plan may record the same path more than once.
    for (const ManifestPathList& list : kManifestPathLists) {
        std::vector<std::wstring>& all = merged.*list.paths;
        for (const std::vector<std::wstring>* paths : {&(earlier.*list.paths), &(current.*list.paths)})
            for (const std::wstring& path : *paths)
                if (!containsPath(all, path)) all.push_back(path);
    }
    for (const ManifestShortcut& s : current.shortcuts) {
        ManifestShortcut* listed =
            findBy(merged.shortcuts, s.link, [](const ManifestShortcut& e) -> std::wstring_view { return e.link; });
        if (listed)
            listed->target = s.target;
        else
            merged.shortcuts.push_back(ManifestShortcut(s));  // moved in, as the parse adds them
    }
    return merged;
}

ManifestRead acceptManifest(const ManifestFileRead& file, ManifestComponent component,
                            std::wstring_view installDirectory) {
    ManifestRead result;
    result.fault = file.fault;
    if (file.fault == ManifestFault::None && !onlyAdministratorsMayWrite(file.rights))
        result.fault = ManifestFault::Untrusted;
    if (result.fault != ManifestFault::None) return result;
    ManifestParse parsed = parseManifest(file.bytes);
    result.fault = parsed.fault;
    result.line = parsed.line;
    if (parsed.manifest && !isManifestOf(*parsed.manifest, component, installDirectory))
        result.fault = ManifestFault::OtherInstall;
    else
        result.manifest = std::move(parsed.manifest);
    return result;
}

bool onlyAdministratorsMayWrite(const FileRights& rights) {
    auto administrative = [&](std::wstring_view sid) {
        return sid == L"S-1-5-18" || sid == L"S-1-5-32-544" ||
               (!rights.runningAccount.empty() && sid == rights.runningAccount);
    };
    if (!rights.readable || !rights.hasDacl || !administrative(rights.owner)) return false;
    // FILE_WRITE_DATA, FILE_APPEND_DATA, DELETE, WRITE_DAC, WRITE_OWNER, GENERIC_ALL, GENERIC_WRITE
    constexpr std::uint32_t kChanges = 0x2 | 0x4 | 0x10000 | 0x40000 | 0x80000 | 0x10000000 | 0x40000000;
    for (const AccessEntry& ace : rights.dacl) {
        // Deny entries are not counted on: each allow entry is judged on its own.
        if (ace.type == AccessEntry::Type::Deny || ace.inheritOnly) continue;
        if ((ace.mask & kChanges) && !administrative(ace.sid)) return false;
    }
    return true;
}

}  // namespace qlx
