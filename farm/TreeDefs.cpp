#include "farm/TreeDefs.h"

// Stand-in: no orchard definitions yet.
void TreeDefs::Read() {}
