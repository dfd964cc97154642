// Control ids of the install dialog (template 130); shared with install_dialog.rc.
#pragma once

#define IDC_BROWSE_BUTTON 1000
#define IDC_INSTALL_BUTTON 1001
#define IDC_QUIT_BUTTON 1003
#define IDC_INSTALL_DIR 1008
#define IDC_SHORTCUT_NAME 1009
#define IDC_PROGRESS 1010
#define IDC_COMPONENT_DESCRIPTION 1011
#define IDC_DIR_LABEL 1012
#define IDC_NAME_LABEL 1013
#define IDC_PROGRESS_LABEL 1014
