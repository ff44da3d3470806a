#include "routegen/progress.h"

#include "routegen/state.h"
#include "services/platform.h"
#include "services/terminal.h"

namespace tarnvel {
void StartProgressScreen() {}
void ShowHeader() { Term().WriteStdout(Join({"Processing ", NetworkName, " Nodelist File...\r\n\r\n"})); }
void ShowZone() { Term().WriteStdout(Join({"Found Zone : \r\n", CurrentZone, ":\r\n"})); }
void ShowHost() {
  Term().WriteStdout(Join({"Found Host : \r\n", Text(24, ' '), "\r\n", CurrentZone, ":", CurrentNet, "\\\r\n"}));
}
void ShowCompletion() { Term().WriteStdout("Processing Completed!\r\n"); }
}  // namespace tarnvel
