#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <wrl/client.h>

#include "services/program_file.h"
#include "services/shortcut.h"

namespace qlx {
namespace {

bool saveShortcut(const ShortcutRequest& request) {
    Microsoft::WRL::ComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(link.GetAddressOf()))))
        return false;
    Microsoft::WRL::ComPtr<IPersistStream> file;
    if (FAILED(link.As(&file))) return false;
    // A target or working directory the shell refuses does not stop the save.
    link->SetPath(request.target.c_str());
    if (request.workingDirectory) link->SetWorkingDirectory(request.workingDirectory->c_str());
    link->SetHotkey(request.hotkey);
    if (request.description) link->SetDescription(request.description->c_str());
    link->SetShowCmd(request.showCommand);
    // The link's bytes into memory, then into a new file of ours moved over the name: saved to its name, the shell
    // would write through a link or second name a user put there into what it leads to.
    Microsoft::WRL::ComPtr<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf())) || FAILED(file->Save(stream.Get(), TRUE)))
        return false;
    HGLOBAL memory = nullptr;
    ULARGE_INTEGER size{};
    if (FAILED(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &size)) ||
        FAILED(GetHGlobalFromStream(stream.Get(), &memory)) || size.HighPart != 0)
        return false;
    const void* bytes = GlobalLock(memory);
    const bool placed = bytes && placeBytes(request.linkPath, {static_cast<const char*>(bytes), size.LowPart}, nullptr);
    if (bytes) GlobalUnlock(memory);
    if (placed) SHChangeNotify(SHCNE_CREATE, SHCNF_PATHW, request.linkPath.c_str(), nullptr);
    return placed;
}

}  // namespace

std::optional<ShortcutFields> readShortcut(const std::wstring& linkPath) {
    Microsoft::WRL::ComPtr<IShellLinkW> link;
    Microsoft::WRL::ComPtr<IPersistFile> file;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(link.GetAddressOf()))) ||
        FAILED(link.As(&file)) || FAILED(file->Load(linkPath.c_str(), STGM_READ)))
        return std::nullopt;
    ShortcutFields fields;
    wchar_t text[1024];  // INFOTIPSIZE: the longest description the shell keeps
    // The path as stored, not resolved against what is on disk now.
    // Each field assigned in place from the buffer, no string made and moved for each.
    const auto read = [&](std::wstring& field, HRESULT result) { field.assign(SUCCEEDED(result) ? text : L""); };
    text[0] = 0;
    read(fields.target, link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH));
    text[0] = 0;
    read(fields.workingDirectory, link->GetWorkingDirectory(text, MAX_PATH));
    text[0] = 0;
    read(fields.description, link->GetDescription(text, 1024));
    link->GetShowCmd(&fields.showCommand);
    WORD hotkey = 0;
    link->GetHotkey(&hotkey);
    fields.hotkey = hotkey;
    return fields;
}

bool writeShortcut(const std::wstring& target, const std::wstring& folder, const std::wstring& linkFileName,
                   const std::optional<std::wstring>& workingDirectory,
                   const std::optional<std::wstring>& description) {
    const auto request = shortcutRequest(target, folder, linkFileName, workingDirectory, description);
    // Without a request the && stops here, before a COM object is created.
    return request && saveShortcut(*request);
}

bool writePlayShortcut(const std::wstring& target, const std::wstring& folder, const std::wstring& linkFileName,
                       const std::optional<std::wstring>& workingDirectory) {
    const auto request = playShortcutRequest(target, folder, linkFileName, workingDirectory);
    return request && saveShortcut(*request);
}

}  // namespace qlx
