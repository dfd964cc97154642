#include <windows.h>
#include <shellapi.h>

#include "services/folder.h"

namespace qlx {

int CFolder::CopyFolder(const std::wstring& source, const std::wstring& destination) {
    const auto lists = folderCopyLists(source, destination);
    if (!lists) return 0;
    SHFILEOPSTRUCTW request = {};
    request.hwnd = nullptr;
    request.wFunc = FO_COPY;
    request.pFrom = lists->from.c_str();
    request.pTo = lists->to.c_str();
    request.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;  // 0x414: nothing asks or shows
    return SHFileOperationW(&request) == 0 ? 1 : 0;
}

}  // namespace qlx
