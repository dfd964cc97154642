#include "installer/install_worker.h"

namespace qlx {

InstallReport runInstallWorker(const std::vector<InstallStep>& plan, InstallHost& host, WorkerHost& dialog,
                               StepObserver* observer) {
    dialog.leaveTopmostBand();
    InstallReport report = runInstallSteps(plan, host, observer);
    // Looked at before the first sleep, so that a bar already there costs nothing.
    while (dialog.progress() < kProgressAwaited) dialog.sleep(kProgressPollMs);
    dialog.installDone(report);
    return report;
}

}  // namespace qlx
