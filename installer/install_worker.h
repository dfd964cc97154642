// The install worker's run: the plan, then the wait for the progress bar, then the report.
#pragma once

#include <cstdint>
#include <vector>

#include "installer/install_runner.h"

namespace qlx {

// What the worker needs of its dialog and of the clock.
struct WorkerHost {
    // Puts the dialog among the non-topmost windows.
    virtual void leaveTopmostBand() = 0;
    // The dialog's progress counter.
    virtual std::int32_t progress() = 0;
    virtual void sleep(unsigned milliseconds) = 0;
    // Tells the dialog, and returns once it has handled the report.
    virtual void installDone(const InstallReport& report) = 0;

protected:
    ~WorkerHost() = default;  // never destroyed through the interface: no destructor in its vtable
};

// The install never ends before the bar has nearly run full.
inline constexpr std::int32_t kProgressAwaited = 99;
inline constexpr unsigned kProgressPollMs = 100;

// Runs the whole install on the calling thread and returns what was done.
InstallReport runInstallWorker(const std::vector<InstallStep>& plan, InstallHost& host, WorkerHost& dialog,
                               StepObserver* observer = nullptr);

}  // namespace qlx
