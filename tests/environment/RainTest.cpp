// Rain unit tests.
