// Lamps unit tests.
