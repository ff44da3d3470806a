#include "routegen/driver.h"

namespace tarnvel {

int TarnvelMain(int, char**) { return 0; }

}  // namespace tarnvel
