// Name rules of the os layer, shared by path resolution and folder listing:
// the one case-insensitive order of names and the wildcard match. Internal to
// platform/os.
#pragma once

#include <string_view>

namespace plat {

// Orders names ignoring the case of A-Z (folded to upper case, so '_' sorts
// after the letters); names equal that way are ordered by their bytes
// (unsigned), so the order is total and the same on every run.
int CompareNames(std::string_view a, std::string_view b);
bool NamesEqualIgnoringCase(std::string_view a, std::string_view b);

// True when `name` matches `pattern` ('*' any run of characters, '?' one
// character), ignoring the case of A-Z. As on the game's original platform,
// a pattern ending in ".*" also matches the names without that extension, so
// "*.*" matches every name.
bool WildcardMatch(std::string_view pattern, std::string_view name);

} // namespace plat
