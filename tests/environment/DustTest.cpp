// Dust unit tests.
