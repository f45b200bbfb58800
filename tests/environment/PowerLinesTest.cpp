// PowerLines unit tests.
