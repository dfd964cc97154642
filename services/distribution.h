// What the setup program expects to find in its distribution folder.
#pragma once

namespace qlx::dist {

// Relative to the current directory, which must be the distribution folder; the component folders are
// taken below /SOURCE's folder when it is given. The ASCII paths the program only appends are kept one byte a
// character.
inline constexpr const char* kUsbMarker = "usbinstall";

inline constexpr const char* kDriverXpUsb = "driver\\xp\\usb\\drvInstall.exe";
inline constexpr const char* kDriver2003Usb = "driver\\win2003\\usb\\drvInstall.exe";
inline constexpr const char* kDriver7Usb = "driver\\win7\\usb\\drvInstall.exe";
inline constexpr const char* kDriverX64Usb = "driver\\x64\\usb\\drvInstall.exe";
inline constexpr const char* kDriverXpPci = "driver\\xp\\qlx_Install.exe";
inline constexpr const char* kDriver2003Pci = "driver\\win2003\\qlx_Install.exe";
inline constexpr const char* kDriver7Pci = "driver\\win7\\qlx_Install.exe";
inline constexpr const char* kDriverX64Pci = "driver\\x64\\qlx_Install.exe";
inline constexpr const char* kDriverX64Batch = "driver\\x64\\QLX64.bat";

inline constexpr const wchar_t* kServerFolder = L".\\server";
inline constexpr const wchar_t* kDriverFolder = L".\\driver";
inline constexpr const wchar_t* kChineseManualFolder = L".\\document_说明文档";
inline constexpr const wchar_t* kEnglishManualFolder = L".\\document_english";
inline constexpr const wchar_t* kCmsFolder = L".\\cms";
inline constexpr const wchar_t* kPlayerFolder = L".\\PLAY";

// Relative to the setup program's own folder, or to /SOURCE's.
inline constexpr const char* kIeSetup = "server\\iesetup.exe";
inline constexpr const char* kUninstaller = "server\\uninstall.exe";

// Programs inside the copied folders that shortcuts point at.
inline constexpr const wchar_t* kDvrServer = L"qlxserver.exe";
inline constexpr const wchar_t* kDvrInit = L"dvr_init.exe";
inline constexpr const wchar_t* kCmsClient = L"cms_qlx.exe";
inline constexpr const wchar_t* kPlayer = L"qlx_play_36.exe";
inline constexpr const wchar_t* kOneChannelPlayer = L"QLX_ONECHANEL_PLAY.exe";

// At the root of the system drive: the letter followed by these.
inline constexpr const char* kDefaultInstallDir = ":\\qlxdvr";
inline constexpr const char* kUninstallLog = ":\\qlxunistall.config";
inline constexpr const char* kUninstallerCopy = ":\\uninstall.exe";
inline constexpr const char* kRoot = ":\\";

}  // namespace qlx::dist
