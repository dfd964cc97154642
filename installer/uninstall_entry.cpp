/*
 * Turns the facts of an install into the registry values of its uninstall entry, and answers
 * questions about such an entry once it is read back. Version and publisher come from a program's
 * version resource, which blockAt walks block by block for programVersionOf; uninstallEntryValues
 * then puts them beside the paths and commands built from the install directory. In the other
 * direction installedDirectory takes the folder out of an entry, sameDirectory compares two
 * folders and installedElsewhereText words the refusal. The functions here work on values passed
 * in and keep no state between calls.
 */
#include "installer/uninstall_entry.h"

#include "installer/install_texts.h"
#include "services/distribution.h"
#include "services/folder.h"
#include "services/install_manifest.h"
#include "services/strings.h"

namespace qlx {

namespace {

const wchar_t* switchName(InstallType component) {
    return component == InstallCmsClient ? L"cms" : component == InstallPlayer ? L"player" : L"dvr";
}

// Reads 16 bits, low byte first: 34 12 gives 0x1234. The casts to unsigned char keep a byte of
// 0x80 or more from being sign-extended over the high byte. The caller must have checked that at +
// 1 lies within bytes.
std::uint16_t word(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

// One block of a version resource: its key, its value's bytes and its children's.
struct Block {
    std::wstring key;
    // This view and children point into the resource's bytes, so a Block must not outlive them.
    std::string_view value;
    std::string_view children;
    // Set from the header's type word, where 1 means text; it decides the unit in which the
    // value's length is counted.
    bool textValue = false;
};

// Rounds up to a multiple of four: 5 gives 8, and 8 stays 8.
std::size_t aligned(std::size_t at) { return (at + 3) & ~std::size_t(3); }

// Reads the block at `at` and moves `at` to its next sibling, so a loop over siblings needs no
// step of its own. On a malformed block or at the end it returns nothing and leaves `at` alone,
// which ends such a loop.
std::optional<Block> blockAt(std::string_view bytes, std::size_t& at) {
    if (at + 6 > bytes.size()) return std::nullopt;
    const std::size_t length = word(bytes, at), valueLength = word(bytes, at + 2);
    // A length below the 6 header bytes is refused: the type word could not be read from it, and a
    // length of 0 would leave `at` in place and the callers' loops without an end.
    if (length < 6 || at + length > bytes.size()) return std::nullopt;
    const std::string_view block = bytes.substr(at, length);
    Block b;
    b.textValue = word(block, 4) == 1;
    std::size_t p = 6;
    for (; p + 1 < block.size() && word(block, p) != 0; p += 2) b.key.push_back(static_cast<wchar_t>(word(block, p)));
    // Skips the key's terminating zero and the padding. "CompanyName" takes 22 bytes after the
    // header, so its zero stands at 28 and the value starts at 32.
    p = aligned(p + 2);
    // A text value's length counts UTF-16 units, a binary one's bytes.
    const std::size_t valueBytes = b.textValue ? valueLength * 2 : valueLength;
    // The first test must come first: with p past the end the subtraction would wrap to a huge
    // number and let any value length through.
    if (p > block.size() || valueBytes > block.size() - p) return std::nullopt;
    b.value = block.substr(p, valueBytes);
    p = aligned(p + valueBytes);
    // The padding after the last value may be absent, which puts p past the block's end; the block
    // then has no children.
    b.children = p < block.size() ? block.substr(p) : std::string_view();
    at = aligned(at + length);
    return b;
}

// Stops at the first zero unit or the end of the value, whichever comes first, and ignores an odd
// last byte.
std::wstring textOf(std::string_view value) {
    std::wstring text;
    for (std::size_t i = 0; i + 1 < value.size(); i += 2) {
        const std::uint16_t unit = word(value, i);
        if (unit == 0) break;
        text.push_back(static_cast<wchar_t>(unit));
    }
    return text;
}

// CompanyName of the first string table.
std::wstring companyName(std::string_view children) {
    // Other blocks, such as VarFileInfo, are passed over. When the first table has no CompanyName
    // the search goes on with the next block, and an empty text means that none was found.
    for (std::size_t at = 0; auto info = blockAt(children, at);) {
        if (info->key != L"StringFileInfo") continue;
        std::size_t t = 0;
        if (auto table = blockAt(info->children, t))
            for (std::size_t s = 0; auto entry = blockAt(table->children, s);)
                if (entry->key == L"CompanyName") return textOf(entry->value);
    }
    return {};
}

}  // namespace

std::wstring uninstallEntryKey(ManifestComponent component) {
    return joined({"QLX_DVR_SETUP.", componentName(component)});
}

std::wstring uninstallEntryKey(InstallType component) {
    return uninstallEntryKey(component == InstallCmsClient ? ManifestComponent::Cms
                             : component == InstallPlayer  ? ManifestComponent::Player
                                                           : ManifestComponent::Dvr);
}

std::wstring setupCopyPath(const std::wstring& installDir) {
    return joined({withoutTrailingBackslashes(installDir), "\\QLX_DVR_SETUP.exe"});
}

std::wstring mainProgramPath(InstallType component, const std::wstring& installDir) {
    const wchar_t* folder = dist::kServerFolder;
    const wchar_t* program = dist::kDvrServer;
    if (component == InstallCmsClient) folder = dist::kCmsFolder, program = dist::kCmsClient;
    if (component == InstallPlayer) folder = dist::kPlayerFolder, program = dist::kPlayer;
    return joined({withoutTrailingBackslashes(installDir), "\\", copiedFolderName(folder), "\\", program});
}

// Only a missing fixed version makes the result empty. A block tree that cannot be read, or one
// without a company, still gives the version, with an empty publisher.
std::optional<ProgramVersion> programVersionOf(std::string_view resource) {
    const std::optional<FileVersion> fixed = fixedFileVersion(resource);
    if (!fixed) return std::nullopt;
    std::size_t at = 0;
    const std::optional<Block> root = blockAt(resource, at);
    return ProgramVersion{fixed, root ? companyName(root->children) : std::wstring()};
}

// Month and day are padded to two digits, so month 3 and day 7 become 0307 behind the year.
std::wstring installDateText(unsigned year, unsigned month, unsigned day) {
    const auto two = [](unsigned n) { return (n < 10 ? L"0" : L"") + decimalText(n); };
    return decimalText(year) + two(month) + two(day);
}

// Rounds up, so 1 byte counts as 1 KB and 1025 bytes as 2, and caps the result at the largest
// number 32 bits hold.
std::uint32_t estimatedSizeKb(std::uint64_t bytes) {
    const std::uint64_t kb = (bytes + 1023) / 1024;
    return kb > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(kb);
}

RegistryValues uninstallEntryValues(const EntryFacts& f) {
    const std::wstring dir = withoutTrailingBackslashes(f.installDir);
    // The quotes keep a directory with blanks in one piece when the command line is split. The
    // quiet command is this text with " /S" behind it.
    const std::wstring uninstall =
        joined({"\"", setupCopyPath(dir), "\" /UNINSTALL /COMPONENT=", switchName(f.component)});
    std::wstring name = defaultShortcutName(f.component, f.englishUi);
    while (!name.empty() && name.back() == L' ') name.pop_back();  // the shortcut names keep a trailing blank
    // The values in their order, each made in its place by one loop: a text, or a number (the size in KB, else 1).
    static constexpr const char* kNames[] = {"DisplayName",          "DisplayVersion", "Publisher",   "InstallLocation",
                                             "InstallDate",          "EstimatedSize",  "DisplayIcon", "UninstallString",
                                             "QuietUninstallString", "NoModify",       "NoRepair"};
    // Positions in kNames: EstimatedSize, and the first of the closing run of numbers. Inserting
    // or moving a name means changing these too.
    enum { kSize = 5, kNoModify = 9 };
    const std::wstring texts[] = {name,
                                  f.version.version ? versionText(*f.version.version) : std::wstring(),
                                  f.version.publisher,
                                  dir,
                                  f.installDate,
                                  {},
                                  mainProgramPath(f.component, dir),
                                  uninstall,
                                  joined({uninstall, " /S"}),
                                  {},
                                  {}};
    // Catches a name without a text or the reverse, but not two entries in a different order.
    static_assert(std::size(texts) == std::size(kNames));
    RegistryValues values;
    for (int i = 0; i < static_cast<int>(std::size(kNames)); ++i) {
        const bool number = i == kSize || i >= kNoModify;
        // For NoModify and NoRepair the flag itself supplies the number 1; for a text it supplies
        // 0.
        values.push_back({toWide(kNames[i]), number, texts[i], i == kSize ? estimatedSizeKb(f.bytes) : number});
    }
    return values;
}

// Ignores case, as the registry does for value names. The pointer is into `values` and holds only
// while that list is unchanged.
const RegistryValue* findValue(const RegistryValues& values, std::wstring_view name) {
    for (const RegistryValue& v : values)
        if (equalNoCase(v.name, name)) return &v;
    return nullptr;
}

// The four names excepted are filled from the version resource, the install date and the size,
// whereas the other values follow from component, directory and language. Case matters here,
// unlike in findValue.
bool entryValueIsPlanned(std::wstring_view name) {
    // One loop over the names: four comparisons written out are inlined into the entry's judgement.
    for (const wchar_t* unplanned : {L"DisplayVersion", L"Publisher", L"InstallDate", L"EstimatedSize"})
        if (name == unplanned) return false;
    return true;
}

// No entry, no InstallLocation, a number in its place and an empty text all count as no known
// directory. The text is returned as stored, so compare it through sameDirectory.
std::optional<std::wstring> installedDirectory(const std::optional<RegistryValues>& entry) {
    const RegistryValue* location = entry ? findValue(*entry, L"InstallLocation") : nullptr;
    if (!location || location->number || location->text.empty()) return std::nullopt;
    return location->text;
}

bool sameDirectory(const std::wstring& a, const std::wstring& b) {
    return equalNoCase(withoutTrailingBackslashes(a), withoutTrailingBackslashes(b));
}

}  // namespace qlx

namespace qlx {

// The parts are not word for word alike: Chinese names the other folder before the bracketed
// command, English after it. The command shown is the switches alone, without the program's path.
std::wstring installedElsewhereText(bool englishUi, InstallType component, const std::wstring& installedAt) {
    const std::wstring uninstall = joined({"/UNINSTALL /COMPONENT=", switchName(component)});
    return joined({defaultShortcutName(component, englishUi),
                   inUiLanguage(englishUi, " is installed already in ", L" 已安装在 "), installedAt,
                   inUiLanguage(englishUi, ": uninstall it first (", L": 要安装到其他文件夹, 请先卸载它 ("), uninstall,
                   inUiLanguage(englishUi, ") to install it into another folder.", L")。")});
}

std::wstring sourceIsInstallDirectoryText(bool englishUi, const std::wstring& installDir) {
    return joined({inUiLanguage(englishUi,
                                "The distribution folder (the current directory, or /SOURCE=) is the install directory "
                                "itself, which is no distribution: the installed folders would be copied onto "
                                "themselves. Start the setup from the distribution (the disc or the share): ",
                                L"安装源文件夹 (当前文件夹或 /SOURCE=) 就是安装目录本身, 该目录不是安装源: "
                                L"已安装的文件夹会被复制到自身。请从安装盘或共享文件夹启动安装程序: "),
                   installDir});
}

}  // namespace qlx
