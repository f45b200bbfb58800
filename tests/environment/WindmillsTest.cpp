// Windmills unit tests.
