// Animal manager tests (filled in by its work).
