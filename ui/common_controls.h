// The common controls (version 6 through the manifest) made ready for the dialogs.
#pragma once

namespace qlx::ui {

// comctl32 is loaded here, after the DLL-search defence, not imported: what it loads on its own
// start (uxtheme and others) would otherwise be looked for beside the program first. It goes by
// name, not by system path, so that the manifest's activation context gives version 6.
void initCommonControls();

}  // namespace qlx::ui
