// Control ids of the main menu and the window-menu About item; shared with launcher.rc.
#pragma once

#define IDM_ABOUT 16

#define IDC_DRIVER_BUTTON 1000
#define IDC_DVR_SYSTEM_BUTTON 1001
#define IDC_CMS_BUTTON 1002
#define IDC_IE_CONTROL_BUTTON 1003
#define IDC_PLAYER_BUTTON 1004
#define IDC_EXIT_BUTTON 1005
#define IDC_DESCRIPTION 1006
#define IDC_WELCOME 1015
#define IDC_DETAILS_GROUP 1016
#define IDC_UNINSTALL_BUTTON 1017
#define IDC_CARD_TYPE 1019

// Static texts and pictures that code never addresses.
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
