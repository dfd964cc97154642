// Resource ids shared by the .rc files and the code.
#pragma once

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_LAUNCHER 102
#define IDR_MAINFRAME 128
#define IDB_SKIN 129
#define IDD_INSTALL 130
