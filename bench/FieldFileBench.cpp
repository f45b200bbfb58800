// Filled in by the fields work.
