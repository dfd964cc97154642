// The application object: one per process, runs the launcher until it closes.
#pragma once

namespace qlx {

class CQLX_DVR_SETUPApp {
public:
    // Prepares the common controls and runs the main menu modally. Returns false, as
    // there is no message loop of the application's own to enter afterwards.
    bool InitInstance();
};

}  // namespace qlx
