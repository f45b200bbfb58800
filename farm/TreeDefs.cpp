#include "farm/TreeDefs.h"

// Stand-in: no orchard definitions yet.
void TreeDefs::Read() {}
bool TreeDefs::Save(FILE*) { return true; }
bool TreeDefs::Load(FILE*) { return true; }
